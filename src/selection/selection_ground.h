// The release: the last band comes off the map on `dc`, the mouse is freed,
// and the shape becomes ground bounds and a size estimate in the record.
#pragma once

#include "platform/win32.h"

// True when the selection is large enough to export (six or more columns
// and rows); a circle that was not on the screen gives false at once.
bool finishSelection(HDC dc, LPARAM position);
