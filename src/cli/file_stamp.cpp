/*
 * Reads a path's size and modification time, to the nanosecond, through stat; anything that is not
 * a regular file gives the default stamp.
 */
#include "cli/file_stamp.h"

#include <sys/stat.h>

FileStamp stampOf(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  return {true, static_cast<std::int64_t>(st.st_size),
          static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}
