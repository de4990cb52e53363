#include "points/same_file.h"

#include <filesystem>
#include <map>
#include <system_error>
#if !defined(_WIN32)
#include <sys/stat.h>
#endif

bool sameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  return std::filesystem::equivalent(a, b, error) && !error;
}

std::optional<std::pair<std::size_t, std::size_t>> firstSameFiles(const std::vector<std::string>& paths) {
#if !defined(_WIN32)
  // A file is its device and inode, whatever names it.
  std::map<std::pair<dev_t, ino_t>, std::size_t> seen;
  for (std::size_t j = 0; j < paths.size(); ++j) {
    struct stat status {};
    if (stat(paths[j].c_str(), &status) != 0) continue;  // no file: nothing to be the same as
    auto [at, added] = seen.emplace(std::pair{status.st_dev, status.st_ino}, j);
    if (!added) return std::pair{at->second, j};
  }
  return std::nullopt;
#else
  // Windows gives no inode through the C runtime: each pair is compared.
  for (std::size_t i = 0; i < paths.size(); ++i)
    for (std::size_t j = i + 1; j < paths.size(); ++j)
      if (sameFile(paths[i], paths[j])) return std::pair{i, j};
  return std::nullopt;
#endif
}
