// How many of the profiles a header promises its file holds whole, and the
// first place where the file is damaged: what the command line warns of
// (the window's plot simply stops where the file does, and draws what it
// finds), and what an export refuses before it writes anything.
//
// Damage is what no cut at the end explains: a profile header that is not
// where the layout puts it (bytes cut out or added in the middle), or
// fields that are not numbers. Each profile header is checked as it is
// reached: its row number (1), its column number (one more than the
// profile before), its count of elevations (at least 1) and of columns (1),
// and its first post on the grid the first profile and the header's
// spacings make.
#pragma once

#include <cstdint>
#include <string>

// What the header says the profiles are.
struct ProfileGrid {
  std::int16_t columnCount = 0;
  double spacingX = 0, spacingY = 0;
};
// The record's, after File, Open.
ProfileGrid gridOfRecord();

struct ProfileDamage {
  std::int32_t profile = 0;  // counted from 1 in the file's order; 0: none found
  std::int64_t byte = 0;     // where the damaged field starts
  std::string reason;
  bool found() const { return profile > 0; }
};

struct ProfileCensus {
  std::int32_t promised = 0;  // the header's count of profiles
  std::int32_t whole = 0;     // those whose every elevation is in the file
  ProfileDamage damage;       // the first, where the file is damaged before it ends
  std::int32_t longest = 0;   // the most elevations a whole profile holds: the grid's rows at most
  // Cut short at its end: fewer whole profiles than promised, and no damage
  // before the end to explain it.
  bool cutShort() const { return !damage.found() && whole < promised; }
};

// How far the census looks: the profile headers alone (a few bytes a
// profile, what an export checks before it writes), or every elevation
// field the counts promise too (the whole file, what `info` reports).
enum class CensusDepth { Headers, Elevations };

ProfileCensus censusOfProfiles(const std::string& path, const ProfileGrid& grid,
                               CensusDepth depth = CensusDepth::Headers);

// "F.dem is damaged: profile 12, byte 13456: its column number reads ...",
// as every command and the window's export say it.
std::string profileDamageText(const std::string& file, const ProfileDamage& damage);
// Why an elevation's six characters are damage.
std::string elevationFieldReason(const char* field);
