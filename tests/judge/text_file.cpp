// Reading a text file whole.
#include "tests/judge/text_file.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace judge {

std::string ReadTextFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace judge
