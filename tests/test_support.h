// What most suites share: a fresh program session per test and a valid DEM
// to vary.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cli/session.h"
#include "state/app_state.h"
#include "fixture/dem_fixture.h"
#include "platform/headless/headless.h"

// A file's bytes, all of them.
inline std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Writes exactly `bytes` to `path` (replacing what was there); returns the path.
inline std::string writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  return path;
}

// The client area is all black (nothing drawn, or blacked out).
inline bool allBlack(HWND window) {
  const auto& p = headless::pixels(window);
  return std::all_of(p.begin(), p.end(), [](std::uint32_t c) { return c == 0; });
}

// Back to the program's start, for a test that runs WinMain or the bare
// functions itself: no windows, no records, a fresh state record.
inline void restartSession() {
  headless::reset();
  resetAppState();
}

// A menu command, as choosing it sends it.
inline void command(HWND window, int id) { SendMessageA(window, WM_COMMAND, static_cast<WPARAM>(id), 0); }

// The cursors the program shows, as the layer reports them.
constexpr platform::CursorKind kArrowCursor = platform::CursorKind::Arrow;
constexpr platform::CursorKind kWaitCursor = platform::CursorKind::Wait;

// An accepted header in metres over the given extent, 30 m apart in x and
// `spacingY` apart along each profile; no profiles yet.
inline fixture::DemFile metricDem(double minX, double minY, double maxX, double maxY, double spacingY = 30) {
  fixture::DemFile dem;
  dem.producer("Digital Elevation Model by Qarn").units(2, 2).resolution(30, spacingY, 1).extent(minX, minY, maxX, maxY);
  return dem;
}

// `columns` profiles of `rows` posts, 30 m apart from (500000, 4000000) (the
// central meridian's easting) in UTM zone 10 north on horizontal datum
// `datum`; post (c, r) holds (c * 37 + r * 11) % 1000, or a void where
// `voidEvery` is given and c * rows + r is a multiple of it.
inline fixture::DemFile utmGrid(int columns, int rows, int datum = 3, int voidEvery = 0,
                                std::vector<double> datumElevations = {}) {
  fixture::DemFile dem = metricDem(500000, 4000000, 500000 + 30 * (columns - 1), 4000000 + 30 * (rows - 1));
  dem.planimetric(1).zone(10).horizontalDatum(datum).elevationRange(0, 1000).datumElevations(datumElevations);
  for (int c = 0; c < columns; ++c) {
    std::vector<int> values;
    for (int r = 0; r < rows; ++r)
      values.push_back(voidEvery && (c * rows + r) % voidEvery == 0 ? -32767 : (c * 37 + r * 11) % 1000);
    dem.profile(500000 + 30 * c, 4000000, values);
  }
  return dem;
}

// A DEM every check accepts: 10000 x 7000 m, 30 m spacing, metres, one profile.
inline fixture::DemFile validDem() {
  fixture::DemFile dem = metricDem(500000, 4000000, 510000, 4007000);
  dem.zone(17).datum(2).elevationRange(100, 1300).profile(500000, 4000000, {100, 200, 300});
  return dem;
}

class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    session.reset();  // the old session is gone before the new one starts
    session = std::make_unique<Session>();
  }
  void TearDown() override { session.reset(); }
  // Writes `dem` under `name` and opens it as File, Open would.
  std::string open(const fixture::DemFile& dem, const std::string& name = "test.dem") {
    return session->open(dem.write(fixture::tempPath(name)));
  }
  std::unique_ptr<Session> session;
};
