// The driver's commands, each from its parsed command line to an exit code (0: every check passed).
#pragma once

#include <map>
#include <string>
#include <vector>

namespace e2e {

struct Arguments {
  std::map<std::string, std::vector<std::string>> values;

  // The flag's one value; throws std::invalid_argument when it is missing.
  const std::string& One(const std::string& flag) const;
  std::string Or(const std::string& flag, const std::string& fallback) const;
  std::vector<std::string> All(const std::string& flag) const;
};

int RunCommand(const Arguments& arguments);
int ComputerCommand(const Arguments& arguments);
int DisplayCommand(const Arguments& arguments);

}  // namespace e2e
