// What SIGINT or SIGTERM must not leave behind: the temporary file an
// output is written to, --read-any's copy of a DEM and its folder. Each is
// registered while it exists; a signal removes them (with the calls a
// signal handler may make), says what was left as it was, and stops the
// program as the signal would have.
#pragma once

#include <string>

// `path` removed on a signal (a folder: after the files registered in it).
void removeOnSignal(const std::string& path);
void forgetOnSignal(const std::string& path);
// The line written on standard error when a signal stops the program;
// empty: none.
void sayOnSignal(const std::string& line);
