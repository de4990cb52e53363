// On a DEM of 2000 x 2000 points (24 MB):
// - every elevation read the way the program reads it (a seek to its
//   position, then a 6-character read), through DemStream and through a
//   standard ifstream doing the same;
// - the floor: the whole file read once in large blocks;
// - File, Open with its paint, and an export of every point, as a user runs them.
#include <benchmark/benchmark.h>

#include <fstream>
#include <vector>

#include "cli/session.h"
#include "state/app_state.h"
#include "dem/profile_cursor.h"
#include "export/window_save.h"
#include "fixture/dem_fixture.h"
#include "platform/headless/headless.h"

namespace {

// The grid's size: 2000 profiles of 2000 rows each, so every pass below covers 4,000,000
// elevations, and the item counts are figured from the same pair.
constexpr int kProfiles = 2000, kRows = 2000;

// The DEM is written once, on the first call, and every benchmark after that reuses its path. Each
// profile gets the same rows, with elevation 100 + i % 900, so the values run from 100 to 999 and
// stay inside elevationRange(100, 1000); for example, row 950 gives 100 + 50 = 150.
const std::string& benchDem() {
  static const std::string path = [] {
    fixture::DemFile dem;
    std::vector<int> rows(kRows);
    for (int i = 0; i < kRows; ++i) rows[i] = 100 + i % 900;
    dem.producer("Digital Elevation Model by Qarn").units(2, 2).resolution(30, 30, 1);
    // The corners keep the 30-unit spacing of the resolution: the east edge is 500000 + 30 * 1999
    // = 559970 and the north edge is 4000000 + 30 * 1999 = 4059970.
    dem.extent(500000, 4000000, 500000 + 30 * (kProfiles - 1), 4000000 + 30 * (kRows - 1)).elevationRange(100, 1000);
    for (int p = 0; p < kProfiles; ++p) dem.profile(500000 + 30 * p, 4000000, rows);
    return dem.write(fixture::tempPath("bench.dem"));
  }();
  return path;
}

// Positions of every elevation, from the cursor arithmetic.
const std::vector<std::int32_t>& positions() {
  // The positions come from the program's own walk over the shared app state, so they change if
  // that walk changes. Before each profile's first elevation, filePos is moved 11 + 12 + 120 = 143
  // bytes, and stepElevation then moves it to each next elevation. Since the walk resets app, app
  // is left holding the walk's state when this returns.
  static const std::vector<std::int32_t> all = [] {
    std::vector<std::int32_t> p;
    p.reserve(std::size_t(kProfiles) * kRows);
    resetAppState();
    app.profileRows = kRows;
    startWalk();
    for (int c = 0; c < kProfiles; ++c) {
      app.filePos += 11 + 12 + 120;
      for (std::int16_t r = 0; r < kRows; ++r) {
        p.push_back(app.filePos);
        stepElevation(r);
      }
      finishProfile();
    }
    return p;
  }();
  return all;
}

void demStream(benchmark::State& state) {
  // The positions are fetched before the timed loop, so the walk is not part of the measurement.
  const auto& at = positions();
  long sum = 0;
  for (auto _ : state) {
    // Opening and closing the stream inside each iteration puts the cost of opening into every
    // pass. The sum of each field's sixth character goes to DoNotOptimize, so the reads cannot be
    // dropped.
    app.demStream.open(benchDem().c_str());
    for (std::int32_t position : at) {
      app.demStream.seek(position);
      app.demStream.read(app.fieldText, 6);
      sum += app.fieldText[5];
    }
    app.demStream.close();
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * static_cast<long>(at.size()));
}

void standardIfstream(benchmark::State& state) {
  const auto& at = positions();
  long sum = 0;
  char text[8];
  for (auto _ : state) {
    std::ifstream in(benchDem(), std::ios::binary);
    for (std::int32_t position : at) {
      in.seekg(position);
      // get with a count of 7 reads at most 6 characters, stops at a newline and adds a
      // terminator, which is why text has room for 8.
      in.get(text, 7, '\n');
      sum += text[5];
    }
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * static_cast<long>(at.size()));
}

void wholeFileRead(benchmark::State& state) {
  // The file is read in 1 MiB blocks, and only the last byte of each block goes into the sum.
  std::vector<char> buffer(1 << 20);
  long sum = 0;
  for (auto _ : state) {
    std::FILE* f = std::fopen(benchDem().c_str(), "rb");
    std::size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), f)) > 0) sum += buffer[n - 1];
    std::fclose(f);
  }
  benchmark::DoNotOptimize(sum);
}

void openAndPaint(benchmark::State& state) {
  for (auto _ : state) {
    // A new Session each iteration makes every open start from a fresh session.
    Session session;
    session.open(benchDem());
  }
}

void exportEveryPoint(benchmark::State& state) {
  // The file is opened once, outside the timing, so only the export is measured.
  Session session;
  session.open(benchDem());
  std::string out = fixture::tempPath("bench-out");
  for (auto _ : state) {
    app.areaType = 1;
    // Bounds of plus and minus 2,000,000,000 contain the whole extent (500000 to 559970 east,
    // 4000000 to 4059970 north), so every point is selected. The selection settings are set again
    // on each iteration because the export runs on the shared app state.
    app.selMinX = app.selMinY = -2000000000;
    app.selMaxX = app.selMaxY = 2000000000;
    app.csvFormat = 1;
    app.removeCount = 0;
    // The output path is queued before the export, so its save dialog is answered without a user.
    headless::answerSave(out);
    writeSelectedPoints(session.window());
  }
  state.SetItemsProcessed(state.iterations() * long(kProfiles) * kRows);
}

}  // namespace

// Benchmarks run in the order they are registered, and each reports in milliseconds.
BENCHMARK(wholeFileRead)->Unit(benchmark::kMillisecond);
BENCHMARK(openAndPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(exportEveryPoint)->Unit(benchmark::kMillisecond);
BENCHMARK(demStream)->Unit(benchmark::kMillisecond);
BENCHMARK(standardIfstream)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
