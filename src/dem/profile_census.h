// How many of the profiles a header promises its file holds whole: what the
// command line warns of when a file is cut short (the window's plot simply
// stops where the file does).
#pragma once

#include <cstdint>
#include <string>

struct ProfileCensus {
  std::int32_t promised = 0;  // the header's count of profiles
  std::int32_t whole = 0;     // those whose every elevation is in the file
  bool cutShort() const { return whole < promised; }
};
ProfileCensus censusOfProfiles(const std::string& path, std::int16_t columnCount);
