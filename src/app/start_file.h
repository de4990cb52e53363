// A DEM named when the program starts (`tarnwick FILE.dem`, or a file dropped
// on tarnwick.exe's icon): opened as if it had been chosen in the Open dialog.
#pragma once

#include <string>
#include <vector>

#include "platform/win32.h"

extern const char* const kStartUsageMessage;

// The arguments of a command line as Windows splits them: blanks and tabs
// separate, double quotes group, backslashes escape only the quotes they
// stand before.
std::vector<std::string> splitCommandLine(const char* commandLine);

// No argument: nothing happens. One that is not an option: File, Open on it.
// Anything else: a message box that says how the program is started.
void openStartFile(HWND window, const char* commandLine);
