// tarnwick-cli: the program's own code run through the headless backend, for
// batch work and tests.
#pragma once

#include <istream>
#include <ostream>

// `in` is what "-" names as an input (--from-list -); standard input when not given.
int runCli(int argc, const char* const* argv, std::istream& in, std::ostream& out, std::ostream& err);
int runCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err);
