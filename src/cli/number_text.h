// How the command line writes a number, one way for each purpose, so that
// the same kind of number reads the same in every message.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

// A header's real (a corner, a spacing, a resolution) with every digit the
// header's field holds: up to 15 significant digits.
std::string headerNumber(double value);
// A place a user typed or a file gave (a selection's bounds, an extent):
// up to 10 significant digits.
std::string placeNumber(double value);
// A measure in a sentence (a spacing two files differ in, an accuracy in
// metres): up to 6 significant digits.
std::string measureNumber(double value);
// A single-precision field of the record in JSON: the shortest text that
// reads back as the same float; null for an infinity or NaN (JSON has none).
nlohmann::json singleJson(float value);
