// Whether two paths name one file (a relative path, "..", a symbolic or hard
// link): same file identity, not same text. An output that is one of its
// DEMs would destroy what it is made from; every command and the window's
// Save ask this before they create anything.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

bool sameFile(const std::string& a, const std::string& b);

// The first two of `paths` that name one file (their positions), if any: in
// one look at each file where the system gives files an identity, so that
// a collection of thousands costs thousands of looks, not millions.
std::optional<std::pair<std::size_t, std::size_t>> firstSameFiles(const std::vector<std::string>& paths);
