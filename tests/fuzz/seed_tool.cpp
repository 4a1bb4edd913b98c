// korvanel-fuzz-seeds: the seed corpus's key scripts turned into the fuzzer's bytes (or recorded as
// the game's recordings), and any input of the fuzzer (a crash it found, say) turned back into a
// key script for the headless runner.
//
//   korvanel-fuzz-seeds encode OUTDIR SCRIPT.keys...   one input file per script, named after it
//   korvanel-fuzz-seeds record OUTDIR SCRIPT.keys...   the game's recording under each script, for
//                                                      the recording fuzzer
//   korvanel-fuzz-seeds decode INPUT                   the input's key script on standard output
//   korvanel-fuzz-seeds play INPUT...                  each input's run as the fuzzer makes it: how it
//                                                      ended, the games and lines, any broken invariant
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/fuzz/input_checks.h"
#include "tests/fuzz/key_bytes.h"
#include "tests/fuzz/watched_run.h"

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot read " + path);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

int Encode(const std::filesystem::path& outDir, const std::vector<std::string>& scripts) {
  std::filesystem::create_directories(outDir);
  for (const std::string& script : scripts) {
    const std::vector<std::uint8_t> bytes = reliability::BytesFromScript(ReadAll(script));
    const std::filesystem::path out = outDir / std::filesystem::path(script).stem();
    std::ofstream file(out, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!file.flush()) throw std::runtime_error("cannot write " + out.string());
  }
  return 0;
}

int Record(const std::filesystem::path& outDir, const std::vector<std::string>& scripts) {
  std::filesystem::create_directories(outDir);
  for (const std::string& script : scripts) {
    const std::filesystem::path out = outDir / (std::filesystem::path(script).stem().string() + ".rec");
    std::ofstream file(out, std::ios::binary);
    file << reliability::RecordGame(ReadAll(script));
    if (!file.flush()) throw std::runtime_error("cannot write " + out.string());
  }
  return 0;
}

int Decode(const std::string& input) {
  const std::string bytes = ReadAll(input);
  std::cout << reliability::ScriptFromBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  return 0;
}

int Play(const std::vector<std::string>& inputs) {
  int broken = 0;
  for (const std::string& input : inputs) {
    const std::string bytes = ReadAll(input);
    const std::string script = reliability::ScriptFromBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    const reliability::WatchedRun run = reliability::RunWatched(script, reliability::FuzzOptions());
    std::cout << input << ": exit " << run.result.exitCode << " at " << run.result.endMicros / 1000 << " ms, "
              << run.watch.GamesCompleted() << " of " << run.watch.GamesStarted() << " game(s) completed, "
              << run.watch.LinesSeen() << " line(s)\n";
    for (const std::string& fault : run.watch.Faults()) std::cout << "  " << fault << '\n';
    broken += !run.watch.Faults().empty();
  }
  return broken == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  try {
    if (args.size() >= 2 && args[0] == "encode") return Encode(args[1], {args.begin() + 2, args.end()});
    if (args.size() >= 2 && args[0] == "record") return Record(args[1], {args.begin() + 2, args.end()});
    if (args.size() == 2 && args[0] == "decode") return Decode(args[1]);
    if (args.size() >= 2 && args[0] == "play") return Play({args.begin() + 1, args.end()});
  } catch (const std::exception& e) {
    std::cerr << "korvanel-fuzz-seeds: " << e.what() << '\n';
    return 1;
  }
  std::cerr << "usage: korvanel-fuzz-seeds encode|record OUTDIR SCRIPT.keys... | decode INPUT | play INPUT...\n";
  return 64;
}
