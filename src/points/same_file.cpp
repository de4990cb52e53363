#include "points/same_file.h"

#include <cctype>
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
  // The C runtime gives Windows files no inode. A file is its canonical path
  // there (links and ".." resolved, case folded), and a file with several
  // hard links is compared with the others that have several: the few pairs
  // left to compare one by one.
  std::map<std::string, std::size_t> seen;
  std::vector<std::size_t> linked;
  for (std::size_t j = 0; j < paths.size(); ++j) {
    std::error_code error;
    if (!std::filesystem::exists(paths[j], error)) continue;
    std::string key = std::filesystem::weakly_canonical(paths[j], error).string();
    if (error) continue;
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto [at, added] = seen.emplace(key, j);
    if (!added) return std::pair{at->second, j};
    if (std::filesystem::hard_link_count(paths[j], error) > 1 && !error) {
      for (std::size_t i : linked)
        if (sameFile(paths[i], paths[j])) return std::pair{i, j};
      linked.push_back(j);
    }
  }
  return std::nullopt;
#endif
}
