// The one walk over the profiles and their elevations, thinned (thinning.h):
// the profiles passed over are passed by whole blocks, reading only their
// counts, and the elevations passed over are not read. The plot and the
// record's export are its two visitors.
#pragma once

#include <cstdint>

#include "dem/conversions.h"
#include "dem/profile_cursor.h"
#include "dem/thinning.h"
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
void walkProfiles(Thinning thin, OnProfile&& profile, OnPoint&& point) {
  startWalk();
  // Each visited profile and elevation is followed by one that is passed
  // over first (or visited, unthinned): the count passed over restarts at 0.
  for (app.columnIndex = 0; app.columnIndex < app.columnCount; ++app.columnIndex) {
    beginProfile();
    std::int64_t passed = 0;
    for (; !thin.visitsAfter(passed) && app.columnIndex + 1 < app.columnCount; passed = thin.next(passed)) {
      skipProfile();
      ++app.columnIndex;
    }
    if (!thin.visitsAfter(passed)) break;  // the profiles ran out while passing over
    readProfileOrigin();
    profile();
    for (app.rowIndex = 0; app.rowIndex < app.profileRows; ++app.rowIndex) {
      for (passed = 0; !thin.visitsAfter(passed) && app.rowIndex < app.profileRows; passed = thin.next(passed)) {
        stepElevation(app.rowIndex);
        stepNorth();
        ++app.rowIndex;
      }
      // Passing over can end on the last row; the 16-bit counter must not
      // step past 32767, where it would wrap negative and the walk never end.
      if (app.rowIndex >= app.profileRows) break;
      app.demStream.seek(app.filePos);
      point();
      stepNorth();
      stepElevation(app.rowIndex);
    }
    finishProfile();
  }
}
