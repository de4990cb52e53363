// File, Open: the one-time note, the Open dialog, and the reading and layout
// of the chosen file, with the wait cursor while it is read. A path given
// (the file named at start) takes the place of the dialog.
#pragma once

#include "platform/win32.h"

extern const char* const kFirstUseNote;
extern const char* const kGivenFileMissingMessage;  // follows the path named

void openDemFile(HWND window, const char* givenPath = nullptr);
// The command: the open, then the map of an accepted file.
void openCommand(HWND window, const char* givenPath = nullptr);
