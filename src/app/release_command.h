// The release of a drag: the selection is finished, and one large enough
// blacks out the map and opens the export dialog (resource 102).
#pragma once

#include "platform/win32.h"

void onLeftButtonUp(HWND window, LPARAM position);
