// Whether two paths name one file (a relative path, "..", a symbolic or hard
// link): same file identity, not same text. An output that is one of its
// DEMs would destroy what it is made from; every command and the window's
// Save ask this before they create anything.
#pragma once

#include <string>

bool sameFile(const std::string& a, const std::string& b);
