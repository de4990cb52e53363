// --from-list FILE: the DEMs of a command named one path a line in a file
// (or on standard input, "-"), for collections larger than a command line
// holds. A line's trailing carriage return (a list written on Windows) and
// its surrounding blanks are not part of the path; blank lines are passed
// over.
#pragma once

#include <istream>
#include <string>
#include <vector>

// Appends the list's paths to `dems`; false, with `error` in words, when the
// list cannot be read or names no DEM.
bool readDemList(const std::string& list, std::istream& standardInput, std::vector<std::string>& dems,
                 std::string& error);
