// The grid engine seeks: it reads only the columns and rows a selection's box
// can hold, and a tile the selection misses costs its header and first
// profile. Whatever it passes over, it writes what the walk of every post
// writes (ExportJob::seek false): the same bytes and the same ending, for
// each shape, place, thinning, void choice and thread count, on a regular
// grid, on one whose profiles start and end on slants, on tiles, and on a
// file cut short.
#include <array>
#include <cmath>

#include "dem/open_record.h"
#include "export/export_front_door.h"
#include "test_support.h"

namespace {

constexpr int kVoid = -32767;
constexpr double kX0 = 500000, kY0 = 4000000, kSpacing = 30;

// Column c holds rows first(c) .. first(c) + rows(c) - 1 of a grid on
// (kX0, kY0); a void now and then.
int slantFirst(int c) { return c % 7 * 3; }
int slantRows(int c) { return 290 - c % 5 * 9; }
int valueAt(int c, int r) { return (c * 31 + r * 17) % 97 == 0 ? kVoid : 300 + 5 * c + 2 * r + (c * r) % 13; }

// Columns c0..c1, rows r0..r1 of the slanted grid, as a file.
std::string slantedPart(const std::string& name, int c0, int c1, int r0, int r1) {
  fixture::DemFile dem = metricDem(kX0 + c0 * kSpacing, kY0 + r0 * kSpacing, kX0 + c1 * kSpacing, kY0 + r1 * kSpacing);
  dem.planimetric(1).zone(10).elevationRange(0, 1000);
  for (int c = c0; c <= c1; ++c) {
    int from = std::max(r0, slantFirst(c)), to = std::min(r1, slantFirst(c) + slantRows(c) - 1);
    if (from > to) continue;
    std::vector<int> values;
    for (int r = from; r <= to; ++r) values.push_back(valueAt(c, r));
    dem.profile(kX0 + c * kSpacing, kY0 + from * kSpacing, values);
  }
  return dem.write(fixture::tempPath(name));
}

// An area of our own with a box: a lens around a centre, narrower to the
// east and west.
class Lens : public ColumnArea {
 public:
  Lens(double cx, double cy, double half) : cx_(cx), cy_(cy), half_(half) {}
  std::unique_ptr<ColumnArea> clone() const override { return std::make_unique<Lens>(*this); }
  void beginColumn(double x) override { reach_ = half_ - std::fabs(x - cx_) / 2; }
  bool contains(double y) override { return std::fabs(y - cy_) <= reach_; }
  std::optional<std::array<double, 4>> boundsOnGrid() const override {
    return std::array<double, 4>{cx_ - 2 * half_, cy_ - half_, cx_ + 2 * half_, cy_ + half_};
  }

 private:
  double cx_, cy_, half_, reach_ = 0;
};

ExportSelection rectangle(double minX, double minY, double maxX, double maxY) {
  ExportSelection s;
  s.minX = std::int32_t(minX), s.minY = std::int32_t(minY), s.maxX = std::int32_t(maxX), s.maxY = std::int32_t(maxY);
  return s;
}
ExportSelection circle(double cx, double cy, double radius) {
  ExportSelection s;
  s.shape = ExportSelection::Shape::Circle;
  s.centerX = std::int32_t(cx), s.centerY = std::int32_t(cy), s.radius = std::int32_t(radius);
  return s;
}
// Column c, row r of the grid, in ground units.
double xOf(double c) { return kX0 + c * kSpacing; }
double yOf(double r) { return kY0 + r * kSpacing; }

std::vector<ExportSource> sourcesOf(const std::vector<std::string>& paths) {
  std::vector<ExportSource> sources;
  for (const std::string& path : paths) {
    EXPECT_EQ(openRecord(path, paths.size() == 1), nullptr) << path;
    sources.push_back(sourceOfRecord());
  }
  return sources;
}

}  // namespace

using SeekingWalk = SessionTest;

TEST_F(SeekingWalk, WritesWhatTheWalkOfEveryPostWrites) {
  const std::string regular = utmGrid(100, 300, 3, 49).write(fixture::tempPath("seek-regular.dem"));
  const std::string slanted = slantedPart("seek-slanted.dem", 0, 99, 0, 320);
  // 2 x 2 tiles of the slanted grid sharing their middle column and row.
  const std::vector<std::string> tiles = {slantedPart("seek-sw.dem", 0, 50, 0, 160),
                                          slantedPart("seek-se.dem", 50, 99, 0, 160),
                                          slantedPart("seek-nw.dem", 0, 50, 160, 320),
                                          slantedPart("seek-ne.dem", 50, 99, 160, 320)};
  // Cut in the middle of column 80 (2 blocks a profile): every profile
  // before it is whole.
  const std::string whole = slurp(regular);
  const std::string cut = writeBytes(fixture::tempPath("seek-cut.dem"), whole.substr(0, 1024 + 80 * 2048 + 700));
  Lens lens(xOf(40), yOf(150), 400);

  struct Files {
    const char* name;
    std::vector<std::string> paths;
  } files[] = {{"regular", {regular}}, {"slanted rows", {slanted}}, {"2 x 2 tiles", tiles}, {"cut short", {cut}}};
  struct Selection {
    const char* name;
    ExportSelection selection;
  } selections[] = {
      {"south-west corner", rectangle(xOf(-1), yOf(-1), xOf(3.5), yOf(2.5))},
      {"north-east corner", rectangle(xOf(96), yOf(296), xOf(104), yOf(330))},
      {"west edge", rectangle(xOf(-5), yOf(100), xOf(0), yOf(120))},
      {"inside one record", rectangle(xOf(20), yOf(10), xOf(24), yOf(20))},
      {"across a record boundary", rectangle(xOf(30), yOf(140), xOf(33), yOf(150))},
      {"across runs of columns", rectangle(xOf(20), yOf(60), xOf(70), yOf(64))},
      {"one tile's middle", rectangle(xOf(20), yOf(40), xOf(25), yOf(45))},
      {"two tiles", rectangle(xOf(45), yOf(40), xOf(55), yOf(45))},
      {"four tiles", rectangle(xOf(48), yOf(158), xOf(53), yOf(163))},
      {"outside everything", rectangle(xOf(200), yOf(500), xOf(210), yOf(510))},
      {"a circle inside", circle(xOf(60.3), yOf(200.7), 100)},
      {"a circle over the south edge", circle(xOf(10), yOf(0), 125)},
      {"an area with a box", ExportSelection{ExportSelection::Shape::Area, 0, 0, 0, 0, 0, 0, 0, &lens}},
  };
  for (const Files& f : files) {
    std::vector<ExportSource> sources = sourcesOf(f.paths);
    for (const Selection& s : selections)
      for (int thin : {0, 1, 7})
        for (bool skipVoids : {false, true})
          for (int threads : {1, 2}) {
            SCOPED_TRACE(std::string(f.name) + ", " + s.name + ", thin " + std::to_string(thin) +
                         (skipVoids ? ", voids skipped" : "") + ", threads " + std::to_string(threads));
            ExportJob job;
            job.sources = sources;
            job.selection = s.selection;
            job.thin = static_cast<std::int16_t>(thin);
            job.skipVoids = skipVoids;
            job.engine = ExportJob::Engine::Grid;
            job.threads = threads;
            job.seek = false;
            job.output = fixture::tempPath("every-post.csv");
            ExportOutcome everyPost = runExportJob(job);
            job.seek = true;
            job.output = fixture::tempPath("seeking.csv");
            ExportOutcome seeking = runExportJob(job);
            EXPECT_TRUE(slurp(job.output) == slurp(fixture::tempPath("every-post.csv")));
            EXPECT_EQ(seeking.written, everyPost.written);
            EXPECT_EQ(seeking.voidsSkipped, everyPost.voidsSkipped);
            EXPECT_EQ(seeking.endedEarly, everyPost.endedEarly);
            EXPECT_EQ(seeking.endedEarlyIn, everyPost.endedEarlyIn);
            EXPECT_EQ(seeking.failure, everyPost.failure);
            EXPECT_EQ(seeking.damaged, everyPost.damaged);
          }
  }
}

// A tile the selection misses is neither checked nor walked, but it must
// still lie on the grid: a tile off it is refused as before.
TEST_F(SeekingWalk, AMissedTileStillShowsItLiesOnTheGrid) {
  const std::string a = slantedPart("seek-a.dem", 0, 50, 0, 160);
  fixture::DemFile off = metricDem(xOf(60) + 7, yOf(0), xOf(90) + 7, yOf(100));
  off.planimetric(1).zone(10).elevationRange(0, 1000);
  for (int c = 60; c <= 90; ++c) off.profile(xOf(c) + 7, yOf(0), std::vector<int>(101, 500));
  const std::string b = off.write(fixture::tempPath("seek-off.dem"));
  ExportJob job;
  job.sources = sourcesOf({a, b});
  job.selection = rectangle(xOf(10), yOf(10), xOf(12), yOf(12));  // in a only
  job.output = fixture::tempPath("seek-off.csv");
  ASSERT_TRUE(job.misses(job.sources[1]));
  ExportOutcome outcome = runExportJob(job);
  EXPECT_EQ(outcome.failure, ExportOutcome::Failure::NotOneGrid);
  EXPECT_NE(outcome.error.find("do not lie on one grid"), std::string::npos) << outcome.error;
}
