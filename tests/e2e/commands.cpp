// The command lines of run, and the argument helpers every command shares.
#include "tests/e2e/commands.h"

#include <stdexcept>

#include "tests/judge/report.h"
#include "tests/e2e/scenario_runner.h"

namespace e2e {

// The reference points into `values`, so it holds only while that entry stays unchanged. A flag
// that is absent, has no value or is repeated throws, which also keeps `front()` off an empty
// vector.
const std::string& Arguments::One(const std::string& flag) const {
  const auto found = values.find(flag);
  if (found == values.end() || found->second.size() != 1) throw std::invalid_argument("--" + flag + " is needed once");
  return found->second.front();
}

// The fallback covers only an absent flag; one given twice still throws through `One`. Returning
// by value lets callers pass a temporary as the fallback.
std::string Arguments::Or(const std::string& flag, const std::string& fallback) const {
  return values.count(flag) != 0 ? One(flag) : fallback;
}

std::vector<std::string> Arguments::All(const std::string& flag) const {
  const auto found = values.find(flag);
  return found == values.end() ? std::vector<std::string>{} : found->second;
}

// A missing required flag or a non-numeric timeout throws out of here before the scenario starts.
int RunCommand(const Arguments& arguments) {
  ScenarioOptions options;
  options.scriptPath = arguments.One("script");
  options.gamePath = arguments.One("game");
  options.headlessPath = arguments.One("headless");
  options.outDir = arguments.One("out");
  options.environment = arguments.All("env");
  options.shotTimeoutMs = std::stoi(arguments.Or("shot-timeout", "20000"));
  options.closeBoundMs = std::stoi(arguments.Or("close-bound", "500"));
  options.wrapper = arguments.All("wrap");
  options.gameArgs = arguments.All("game-arg");
  options.appearTimeoutMs = std::stoi(arguments.Or("appear-timeout", "15000"));
  options.exitTimeoutMs = std::stoi(arguments.Or("exit-timeout", "10000"));
  Report report(arguments.One("lane"));
  RunScenario(options, report);
  // Failures reach the exit code only through the report that `RunScenario` was given: none gives
  // 0, one or more gives 1.
  return report.Failures() == 0 ? 0 : 1;
}

}  // namespace e2e
