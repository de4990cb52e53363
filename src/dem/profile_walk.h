// The one walk over the profiles and their elevations, thinned by a count N:
// N profiles are passed over between two visited ones (by whole blocks,
// reading only their counts), and inside each visited profile N elevations
// between two visited ones (visited indexes N, 2N+1, 3N+2, ... from 0). The
// plot and the writer are its two visitors.
#pragma once

#include <cstdint>

#include "dem/conversions.h"
#include "dem/profile_cursor.h"
#include "state/app_state.h"

// Steps pointY one elevation north. The header's exact spacing is used: for a
// whole-number spacing it is gridSpacingY itself, and for a 1.4 m LIDAR grid
// the truncated value would put every elevation at the wrong y.
inline void stepNorth() { app.pointY = toSingle(double(app.pointY) + double(app.exactSpacingY)); }

// `profile()` runs for each visited profile once its origin is read
// (profileX, and pointY at its first elevation); `point()` for each visited
// elevation, with pointY at its y and demStream placed at its six
// characters. Neither moves the cursor. The caller opens and closes demStream.
template <class OnProfile, class OnPoint>
void walkProfiles(std::int16_t skip, OnProfile&& profile, OnPoint&& point) {
  startWalk();
  for (app.columnIndex = 0; app.columnIndex < app.columnCount; ++app.columnIndex) {
    beginProfile();
    for (app.columnSkip = 0; app.columnSkip < skip && app.columnIndex + 1 < app.columnCount; ++app.columnSkip) {
      skipProfile();
      ++app.columnIndex;
    }
    if (app.columnSkip < skip) break;  // the profiles ran out while skipping
    readProfileOrigin();
    profile();
    for (app.rowIndex = 0; app.rowIndex < app.profileRows; ++app.rowIndex) {
      for (app.skipCount = 0; app.skipCount < skip && app.rowIndex < app.profileRows; ++app.skipCount) {
        stepElevation(app.rowIndex);
        stepNorth();
        ++app.rowIndex;
      }
      // The skip can end on the last row; the 16-bit counter must not step
      // past 32767, where it would wrap negative and the walk never end.
      if (app.rowIndex >= app.profileRows) break;
      app.demStream.seek(app.filePos);
      point();
      stepNorth();
      stepElevation(app.rowIndex);
    }
    finishProfile();
  }
}
