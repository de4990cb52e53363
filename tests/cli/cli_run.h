// tarnwick-cli run in the test's own process: its arguments, exit status,
// standard output and standard error.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"

struct CliRun {
  int status;
  std::string out, err;
};

inline CliRun cli(std::vector<std::string> args) {
  args.insert(args.begin(), "tarnwick-cli");
  std::vector<const char*> argv;
  for (auto& a : args) argv.push_back(a.c_str());
  std::ostringstream out, err;
  int status = runCli(static_cast<int>(argv.size()), argv.data(), out, err);
  return {status, out.str(), err.str()};
}
