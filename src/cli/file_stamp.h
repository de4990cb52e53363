// A file's size and modification time, exactly as the file system keeps
// them: how a tile index knows a tile changed since it was indexed, and how a
// batch knows an input it did is still the same.
#pragma once

#include <cstdint>
#include <string>

struct FileStamp {
  bool exists = false;               // a regular file
  std::int64_t size = 0, time = 0;   // bytes; nanoseconds since 1970
};

FileStamp stampOf(const std::string& path);
