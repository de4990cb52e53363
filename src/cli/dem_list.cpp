/*
 * Reads a list of DEM paths, one per line, and appends them to `dems` only when at least one path
 * was read.
 */
#include "cli/dem_list.h"

#include <fstream>

namespace {

void readLines(std::istream& in, std::vector<std::string>& paths) {
  for (std::string line; std::getline(in, line);) {
    const std::size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos) continue;
    const std::size_t last = line.find_last_not_of(" \t\r");
    // For example, "  a.dem\r" gives first 2 and last 6, so substr(2, 5) is "a.dem".
    paths.push_back(line.substr(first, last - first + 1));
  }
}

}  // namespace

bool readDemList(const std::string& list, std::istream& standardInput, std::vector<std::string>& dems,
                 std::string& error) {
  std::vector<std::string> paths;
  if (list == "-") {
    readLines(standardInput, paths);
  } else {
    std::ifstream in(list, std::ios::binary);
    if (!in) {
      error = "--from-list: cannot read " + list;
      return false;
    }
    readLines(in, paths);
    // Tests `bad` rather than `fail`, because `getline` stopping at end of file sets failbit.
    if (in.bad()) {
      error = "--from-list: cannot read " + list;
      return false;
    }
  }
  if (paths.empty()) {
    error = "--from-list: " + std::string(list == "-" ? "standard input" : list) + " names no DEM";
    return false;
  }
  dems.insert(dems.end(), paths.begin(), paths.end());
  return true;
}
