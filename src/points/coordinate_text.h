// The text of a coordinate in another system: fixed, with 3 or 9 decimals,
// as to_chars writes it, formed mostly in integer arithmetic (it runs once
// per written point).
#pragma once

// Writes the text of `value` at `p` (room for 40 characters) and returns its end.
char* coordinateText(char* p, double value, int decimals);
