// The export's front door: every field of a job, through each engine (the
// record's walk, the grid engine on 1, 2 and 3 threads), writes the same
// bytes and ends the same way. An option only one engine honours fails
// here. The window's Save takes the grid engine for a regular grid and the
// record's walk for any other file.
#include <cstdio>
#include <filesystem>

#include "dem/open_record.h"
#include "export/export_front_door.h"
#include "export/window_save.h"
#include "test_support.h"

namespace {

// 100 profiles of 300 posts, a void every 49 (so that thinned rows meet
// some): three runs of columns on several threads.
fixture::DemFile wideDem() { return utmGrid(100, 300, 3, 49); }
// The same above local datums that change from profile to profile, at a
// z resolution finer than the text.
fixture::DemFile datumDem() {
  return utmGrid(100, 300, 3, 49, {0, 1522.6, -12.25, 0.5}).resolution(30, 30, 0.001844);
}

// An area of our own: a band that rises to the east, so that each column
// decides other rows.
class Band : public ColumnArea {
 public:
  std::unique_ptr<ColumnArea> clone() const override { return std::make_unique<Band>(*this); }
  void beginColumn(double x) override { low_ = 4000000 + (x - 500000) * 2; }
  bool contains(double y) override { return y >= low_ && y <= low_ + 3000; }

 private:
  double low_ = 0;
};

// x and y into kilometres from an origin, y turned south (negative
// values, decimals); points east of `limit` cannot be transformed.
class Kilometres : public CoordinateTransform {
 public:
  explicit Kilometres(double limit = 1e300) : limit_(limit) {}
  std::unique_ptr<CoordinateTransform> another() const override { return std::make_unique<Kilometres>(*this); }
  std::size_t forward(double* x, double* y, std::size_t count) override {
    for (std::size_t i = 0; i < count; ++i) {
      if (x[i] > limit_) {
        failure_ = "east of the limit";
        return i;
      }
      x[i] = (x[i] - 500000) / 1000.0 + 0.0004, y[i] = -(y[i] - 4000000) / 1000.0;
    }
    return count;
  }
  const std::string& failure() const override { return failure_; }

 private:
  double limit_;
  std::string failure_;
};

}  // namespace

class FrontDoor : public SessionTest {};

TEST_F(FrontDoor, EveryFieldThroughEveryEngine) {
  std::string path = wideDem().write(fixture::tempPath("wide.dem"));
  std::string datumPath = datumDem().write(fixture::tempPath("datums.dem"));
  Band band;
  Kilometres kilometres, limited(501500);
  ExportSelection rectangle{ExportSelection::Shape::Rectangle, 500100, 4001000, 502500, 4007000};
  ExportSelection circle{ExportSelection::Shape::Circle, 0, 0, 0, 0, 501500, 4004500, 1200};
  ExportSelection area{ExportSelection::Shape::Area};
  area.area = &band;
  struct Case {
    const char* name;
    ExportSelection selection;
    std::int16_t thin;
    char separator;
    bool skipVoids, headerLine;
    const CoordinateTransform* transform;
    PointFormat format = PointFormat::Text;
    bool datums = false;          // the file above local datums (datumDem)
    const char* voidText = nullptr;
    int zDecimals = -1;
    ZUnit zUnit = ZUnit::AsWritten;
  } cases[] = {
      {"rectangle", rectangle, 0, ',', false, false, nullptr},
      {"circle, txt", circle, 0, ' ', false, false, nullptr},
      {"area", area, 0, ',', false, false, nullptr},
      {"rectangle thinned by 1, voids left out", rectangle, 1, ',', true, false, nullptr},
      {"circle thinned by 7, header", circle, 7, ' ', false, true, nullptr},
      {"area thinned by 7, voids left out, header", area, 7, ',', true, true, nullptr},
      {"a negative thinning (as none)", rectangle, -3, ',', false, false, nullptr},
      {"into kilometres", rectangle, 0, ',', false, false, &kilometres},
      {"area into kilometres, thinned by 1, voids left out, txt", area, 1, ' ', true, true, &kilometres},
      {"a point that cannot be transformed", circle, 0, ',', true, false, &limited},
      // The formats the window does not write: LAS on one thread takes the
      // grid engine for a regular grid, so the record walk's LAS is held here.
      {"rectangle as LAS", rectangle, 0, ',', false, false, nullptr, PointFormat::Las},
      {"area thinned by 1, voids left out, as LAS", area, 1, ',', true, false, nullptr, PointFormat::Las},
      {"circle into kilometres as LAS", circle, 0, ',', false, false, &kilometres, PointFormat::Las},
      {"circle as PNEZD, header", circle, 0, ',', false, true, nullptr, PointFormat::Pnezd},
      {"area into kilometres, thinned by 7, voids left out, as PNEZD", area, 7, ',', true, false, &kilometres,
       PointFormat::Pnezd},
      // Elevations above each profile's datum; voids kept as voids.
      {"above datums", rectangle, 0, ',', false, false, nullptr, PointFormat::Text, true},
      {"above datums, voids as -9999, 4 decimals, thinned by 1", rectangle, 1, ' ', false, true, nullptr,
       PointFormat::Text, true, "-9999", 4},
      {"above datums into US survey feet, 3 decimals, circle", circle, 0, ',', false, false, nullptr,
       PointFormat::Text, true, nullptr, 3, ZUnit::UsSurveyFeet},
      {"above datums, into kilometres, 2 decimals", area, 0, ',', false, false, &kilometres, PointFormat::Text, true,
       nullptr, 2},
      {"above datums as PNEZD in feet", rectangle, 0, ',', false, false, nullptr, PointFormat::Pnezd, true, nullptr, -1,
       ZUnit::Feet},
      {"above datums as LAS, 3 decimals", rectangle, 0, ',', false, false, nullptr, PointFormat::Las, true, nullptr, 3},
  };
  struct Engine {
    const char* name;
    ExportJob::Engine engine;
    int threads;
  } engines[] = {{"record walk", ExportJob::Engine::RecordWalk, 1},
                 {"grid on 1", ExportJob::Engine::Grid, 1},
                 {"grid on 2", ExportJob::Engine::Grid, 2},
                 {"grid on 3", ExportJob::Engine::Grid, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(openRecord(c.datums ? datumPath : path), nullptr);  // the record's walk reads the record's file
    ExportSource source = sourceOfRecord();
    std::string expected;
    ExportOutcome reference;
    for (const Engine& e : engines) {
      SCOPED_TRACE(e.name);
      ExportJob job;
      job.sources = {source};
      if (c.voidText) job.voidText = c.voidText;
      job.zDecimals = c.zDecimals, job.zUnit = c.zUnit;
      job.selection = c.selection;
      job.thin = c.thin, job.separator = c.separator, job.skipVoids = c.skipVoids, job.headerLine = c.headerLine;
      job.transform = c.transform;
      job.decimals = 3;
      job.format = c.format;
      job.firstNumber = 998;  // the numbers' carries fall inside the runs
      if (!c.transform) job.lasFrame.offset[0] = 500000, job.lasFrame.offset[1] = 4000000;
      job.output = fixture::tempPath("door.out");
      job.engine = e.engine, job.threads = e.threads;
      std::filesystem::remove(job.output);
      ExportOutcome outcome = runExportJob(job);
      EXPECT_EQ(outcome.byGrid, e.engine == ExportJob::Engine::Grid);
      std::string bytes = slurp(job.output);
      if (e.engine == ExportJob::Engine::RecordWalk) {
        expected = bytes, reference = outcome;
        EXPECT_GT(outcome.written, 20);
        continue;
      }
      EXPECT_TRUE(bytes == expected) << bytes.size() << " bytes against " << expected.size();
      EXPECT_EQ(outcome.written, reference.written);
      EXPECT_EQ(outcome.voidsSkipped, reference.voidsSkipped);
      EXPECT_EQ(outcome.endedEarly, reference.endedEarly);
      EXPECT_EQ(outcome.notTransformed, reference.notTransformed);
      EXPECT_EQ(outcome.filesWalked, reference.filesWalked);
      EXPECT_EQ(outcome.failure, reference.failure);
    }
    // LAS and PNEZD leave voids out always: a survey point at -32767 is a blunder.
    EXPECT_EQ(reference.voidsSkipped > 0, c.skipVoids || c.format != PointFormat::Text);
    EXPECT_EQ(!reference.notTransformed.empty(), c.transform == &limited);
    // A void stays a void above any datum, in any unit.
    if (c.datums && c.format == PointFormat::Text) {
      EXPECT_NE(expected.find(std::string(1, c.separator) + (c.voidText ? c.voidText : "-32767.0") + "\r\n"),
                std::string::npos);
    }
  }
}

TEST_F(FrontDoor, EachEngineSaysWhichFileEndedEarly) {
  std::string whole = slurp(wideDem().write(fixture::tempPath("whole.dem")));
  std::string cut = writeBytes(fixture::tempPath("cut.dem"), whole.substr(0, 1024 + 99 * 2048 + 700));
  ASSERT_EQ(openRecord(cut), nullptr);
  for (ExportJob::Engine engine : {ExportJob::Engine::RecordWalk, ExportJob::Engine::Grid}) {
    ExportJob job;
    job.sources = {sourceOfRecord()};
    job.selection = {ExportSelection::Shape::Rectangle, 0, 0, 9999999, 9999999};
    job.output = fixture::tempPath("cut.csv");
    job.engine = engine, job.threads = 2;
    ExportOutcome outcome = runExportJob(job);
    EXPECT_EQ(outcome.failure, ExportOutcome::Failure::None) << outcome.error;
    EXPECT_TRUE(outcome.endedEarly);
    EXPECT_EQ(outcome.endedEarlyIn, cut);
    EXPECT_EQ(outcome.written, 99 * 300 + 92);  // cut in the last profile: every header is there
  }
}

TEST_F(FrontDoor, TheWindowTakesTheGridEngineForARegularGridOnly) {
  fixture::DemFile regular = wideDem();
  fixture::DemFile irregular = wideDem().profile(498980, 4000000, {1, 2, 3});  // a profile west of the first
  for (auto [dem, regularGrid] : {std::pair{&regular, true}, std::pair{&irregular, false}}) {
    SCOPED_TRACE(regularGrid ? "regular" : "irregular");
    SetUp();
    ASSERT_EQ(open(*dem, "window.dem"), "");
    app.areaType = AreaType::Rectangle;
    app.selMinX = 0, app.selMinY = 0, app.selMaxX = 9999999, app.selMaxY = 9999999;
    app.csvFormat = 1, app.removeCount = 0;
    std::string out = fixture::tempPath("window.csv");
    headless::answerSave(out);
    writeSelectedPoints(session->window());
    EXPECT_EQ(headless::messageBoxes().back().caption, "File Saved");
    ExportJob saved = jobOfRecord();  // the job that Save ran, again
    saved.output = fixture::tempPath("again.csv");
    EXPECT_EQ(runExportJob(saved).byGrid, regularGrid);
    // The bytes are the record walk's.
    ExportJob job;
    job.sources = {sourceOfRecord()};
    job.selection = {ExportSelection::Shape::Rectangle, 0, 0, 9999999, 9999999};
    job.output = fixture::tempPath("walked.csv");
    job.engine = ExportJob::Engine::RecordWalk;
    runExportJob(job);
    EXPECT_TRUE(slurp(out) == slurp(job.output));
    EXPECT_EQ(headless::messageBoxes().back().text,
              std::to_string(regularGrid ? 30000 : 30003) + " points written to " + out);
  }
}
