#include "points/same_file.h"

#include <filesystem>
#include <system_error>

bool sameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  return std::filesystem::equivalent(a, b, error) && !error;
}
