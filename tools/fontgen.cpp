// Placeholder until the font generator lands: writes an empty table file.
#include <fstream>
int main(int argc, char** argv) {
  if (argc < 2) return 1;
  std::ofstream(argv[1]) << "// no fonts yet\n";
  return 0;
}
