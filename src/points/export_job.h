// One export, as asked (ExportJob) and as it ended (ExportOutcome). The
// window's Save and the command line both fill a job and hand it to the
// export's front door (export/export_front_door.h); whichever engine writes
// it reports the outcome. Nothing of an export travels any other way: the
// engines' threads read the job through a const reference and work on their
// own copies of what changes as it is used (an area, a transformation).
#pragma once

#include <cmath>
#include <cstdint>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dem/profile_census.h"
#include "points/column_area.h"
#include "points/coordinate_transform.h"
#include "points/las_layout.h"

// A DEM file as File, Open read it: what the engines need of its header.
struct ExportSource {
  std::string path;
  float exactSpacingX = 0, exactSpacingY = 0;
  float vertRes = 0;
  std::int16_t convertFeet = 0;
  std::int16_t columnCount = 0;
  // Metres in a unit of the elevations as written: 1 for metres (and for
  // feet written as metres), 0.3048 for feet.
  double zUnitMetres = 1;
  // The file as the user named it, for messages (the path may be a copy in
  // the record layout); empty: the path.
  std::string name;
  // The z resolution as the header writes it (vertRes is its single-precision
  // value), for elevations written with more decimals.
  double exactVertRes = 1;
  // What the header says its profiles are: each is checked against it
  // before anything is written.
  ProfileGrid grid;
  // The ground its header's corners enclose (MINX MINY MAXX MAXY); none:
  // not known, the file is always walked.
  std::optional<std::array<double, 4>> extent;
  const std::string& named() const { return name.empty() ? path : name; }
};

// The unit z is written in: as the file's elevations are written (metres,
// or feet on a grid in feet), or converted into metres, feet or US survey feet.
enum class ZUnit { AsWritten, Metres, Feet, UsSurveyFeet };
constexpr double kUsSurveyFoot = 1200.0 / 3937.0;

// What a z written in `source`'s unit is multiplied by to be in `unit`.
inline double zFactor(const ExportSource& source, ZUnit unit) {
  switch (unit) {
    case ZUnit::AsWritten: return 1;
    case ZUnit::Metres: return source.zUnitMetres;
    case ZUnit::Feet: return source.zUnitMetres / 0.3048;
    case ZUnit::UsSurveyFeet: return source.zUnitMetres / kUsSurveyFoot;
  }
  return 1;
}

// The posts an export writes: a rectangle or a circle in ground units (as
// the record holds a dragged or typed one), or an area that decides a
// column at a time (a polygon, a selection in another coordinate system).
struct ExportSelection {
  enum class Shape { Rectangle, Circle, Area };
  Shape shape = Shape::Rectangle;
  std::int32_t minX = 0, minY = 0, maxX = 0, maxY = 0;
  std::int32_t centerX = 0, centerY = 0, radius = 0;
  const ColumnArea* area = nullptr;  // the caller's; each walker decides with a clone of its own

  // A box (MINX MINY MAXX MAXY) that holds every post the selection can
  // hold: a rectangle's own bounds; a circle's square, widened by the unit
  // its distances are cut to; an area's where it has one.
  std::optional<std::array<double, 4>> bounds() const {
    switch (shape) {
      case Shape::Rectangle: return std::array<double, 4>{double(minX), double(minY), double(maxX), double(maxY)};
      case Shape::Circle: {
        const double reach = double(radius) + 1;
        return std::array<double, 4>{centerX - reach, centerY - reach, centerX + reach, centerY + reach};
      }
      default: return area ? area->boundsOnGrid() : std::nullopt;
    }
  }
  // The bound tests a rectangle's or circle's post at (x, y) fails, as the
  // window counts them: 0 inside.
  int outside(double x, double y) const {
    if (shape == Shape::Rectangle) return (minX > x) + (maxX < x) + (minY > y) + (maxY < y);
    // The true distance: no 16-bit reduction of dx and dy.
    double dx = std::fabs(std::trunc(x - centerX)), dy = std::fabs(std::trunc(y - centerY));
    return std::sqrt(dx * dx + dy * dy) > radius ? 1 : 0;
  }
};

// What the points are written as: text lines (x, y, z), PNEZD lines for
// survey software (point number, northing, easting, elevation,
// description), or a LAS point cloud.
enum class PointFormat { Text, Pnezd, Las };

struct ExportJob {
  std::vector<ExportSource> sources;  // one DEM, or tiles of one grid
  ExportSelection selection;
  std::int16_t thin = 0;              // profiles and elevations passed over between two visited
  char separator = ',';               // ',' for csv, ' ' for txt
  bool skipVoids = false;             // posts stored as -32767 are left out and counted (always in PNEZD and LAS)
  std::string voidText = "-32767.0";  // a void's z in text lines: never scaled, shifted or converted
  int zDecimals = -1;                 // z correctly rounded to this many decimals; -1: the window's text
  bool headerLine = false;            // "x,y,z" ("x y z", "P,N,E,Z,D") first
  PointFormat format = PointFormat::Text;
  std::int64_t firstNumber = 1;       // PNEZD: the first point's number
  std::string description;            // PNEZD: every point's
  las::Frame lasFrame;                // LAS: how x, y and z become the records' integers
  std::string lasWkt;                 // LAS: the system as OGC WKT; empty: unknown
  std::string lasSoftware = "Tarnwick";
  ZUnit zUnit = ZUnit::AsWritten;
  // x and y written in another system, with `decimals` places (9 for
  // longitude and latitude, 3 projected); null: ground units as stored.
  const CoordinateTransform* transform = nullptr;
  int decimals = 3;
  // x and y in ground units with their fractions kept (arc-second grids);
  // false: cut to whole units, as the window writes them.
  bool fractions = false;
  std::string output;                 // the point file; empty: standard output
  int threads = 1;                    // the grid engine's; the record's walk has one
  // Told the share of the walk done (0 to 1) as it grows, from one thread
  // at a time, in order; none: nothing is told.
  std::function<void(double)> progress;
  // Which engine writes: the fastest that gives the record walk's bytes (the
  // grid engine for a regular grid or tiles), or one named. Tiles have only
  // the grid engine.
  enum class Engine { Fastest, RecordWalk, Grid };
  Engine engine = Engine::Fastest;
  // The grid engine passes over what the selection's box leaves out: the
  // columns and rows outside it are not read, and a tile whose extent lies
  // outside it costs its header only. False walks every post: the reference
  // the seeking walk is held to.
  bool seek = true;

  bool toStandardOutput() const { return output.empty(); }
  // The box outside which the grid engine reads nothing; none: every post.
  std::optional<std::array<double, 4>> seekBox() const { return seek ? selection.bounds() : std::nullopt; }
  // One of several files (tiles) that the selection cannot touch: its extent
  // lies outside the selection's box by more than a spacing. Its profiles
  // are neither checked nor walked; it still shows that it lies on the grid.
  // Thinned, every tile's columns and rows are counted, so none is missed.
  bool misses(const ExportSource& source) const {
    if (sources.size() < 2 || !source.extent || thin > 0) return false;
    std::optional<std::array<double, 4>> box = seekBox();
    if (!box) return false;
    const std::array<double, 4>& e = *source.extent;
    const double mx = std::fabs(double(source.exactSpacingX)), my = std::fabs(double(source.exactSpacingY));
    return e[2] + mx < (*box)[0] || e[0] - mx > (*box)[2] || e[3] + my < (*box)[1] || e[1] - my > (*box)[3];
  }
  const char* headerText() const {
    if (format == PointFormat::Pnezd) return "P,N,E,Z,D\n";
    return separator == ',' ? "x,y,z\n" : "x y z\n";
  }
};

struct ExportOutcome {
  std::int32_t written = 0;
  std::int32_t voidsSkipped = 0;
  bool endedEarly = false;           // an included post lay past the file's end
  std::string endedEarlyIn;          // the first file that did
  std::string notTransformed;        // the first point that could not be transformed, and why; none after it is written
  std::string damaged;               // where a walk met a field that is no number; nothing is kept then
  std::vector<std::string> filesWalked;  // west to east by their first column
  // Why nothing (or not all) was written, when something failed before or
  // after the walk.
  enum class Failure { None, NotOneGrid, OutputUnwritable, DemUnopenable, Damaged, ReplacesDem };
  Failure failure = Failure::None;
  std::string error;                 // NotOneGrid: which files, and where; Damaged: which file, profile and byte
  bool byGrid = false;               // the grid engine wrote it (else the record's walk)
  las::Box box;                      // LAS: the written points' integers

  // The words for a failure before or after the walk, as the window's box
  // and the command line say them; empty for none (and for NotOneGrid,
  // whose words are `error`).
  std::string failureText(const std::string& outputName, const std::string& demName) const {
    return failure == Failure::Damaged ? error : failureWords(failure, outputName, demName);
  }
  // The same for a failure met before the job runs (the output is the DEM,
  // or cannot be created).
  static std::string failureWords(Failure f, const std::string& outputName, const std::string& demName = "") {
    switch (f) {
      case Failure::OutputUnwritable: return "The point file could not be written:\n" + outputName;
      case Failure::DemUnopenable: return "The DEM file could not be opened:\n" + demName;
      case Failure::ReplacesDem: return "The point file would replace the DEM file it is read from:\n" + outputName;
      default: return "";
    }
  }
  // "N points written to OUT", and ", M voids left out" when voids were
  // asked to be left out or were (PNEZD and LAS hold none).
  std::string completion(const std::string& outputName, bool skipVoids) const {
    std::string line = std::to_string(written) + " points written to " + outputName;
    if (skipVoids || voidsSkipped > 0) line += ", " + std::to_string(voidsSkipped) + " voids left out";
    return line;
  }
  // Nothing more is written: after a point that could not be transformed,
  // or in a damaged file.
  bool stopped() const { return !notTransformed.empty() || !damaged.empty(); }
  // A post asked for lay past the end of `file`: the export ended early
  // (the first such file is named).
  void endedEarlyAt(const std::string& file) {
    if (!endedEarly) endedEarlyIn = file;
    endedEarly = true;
  }
  // The counts of a run of the same export (written after this one's posts)
  // added: what stopped the first run that stopped stays.
  void add(const ExportOutcome& run) {
    written += run.written;
    voidsSkipped += run.voidsSkipped;
    if (run.endedEarly) endedEarlyAt(run.endedEarlyIn);
    if (notTransformed.empty()) notTransformed = run.notTransformed;
    if (damaged.empty()) damaged = run.damaged;
    box.add(run.box);
  }
  // Every post asked for was written: no failure, no point left
  // untransformed, no file that ended early. Only a whole export is kept.
  bool whole() const { return failure == Failure::None && notTransformed.empty() && !endedEarly; }
};
