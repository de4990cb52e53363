// The Write File As dialog (resource 102): shows the estimate, takes the
// format and the thinning count, and runs the export on OK.
#pragma once

#include "platform/win32.h"

// The thinning field is 10 dialog units wide and does not scroll: in the
// dialog's 8-point font it shows two digits, and takes no more.
constexpr int kRemoveFieldDigits = 2;

INT_PTR CALLBACK exportDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
