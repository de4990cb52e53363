/*
 * Tile indexes of DEMs are built, updated, described and exported from here. runIndex reads each
 * DEM through tileOf, which shares one TileReader that caches systems by their header codes, and
 * adds it either to a fresh database written beside its name and renamed on success, or in place
 * under --update, which compares each tile's recorded file stamp. findTiles picks the tiles a
 * selection meets: by longitude-latitude footprints when the selection is in another system, by
 * the tiles' own extents otherwise. exportFromIndex groups those tiles by grid and runs one
 * export, or one export per grid joined into a single output.
 */
#include "cli/tile_index_command.h"


#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>

#include "cli/dem_argument.h"
#include "cli/export_command.h"
#include "cli/file_stamp.h"
#include "cli/export_format.h"
#include "cli/export_run.h"
#include "cli/export_systems.h"
#include "cli/number_text.h"
#include "cli/output_file.h"
#include "cli/signal_cleanup.h"
#include "collection/footprint.h"
#include "collection/tile_index.h"
#include "dem/header_reader.h"
#include "dem/header_system.h"
#include "dem/profile_census.h"
#include "geo/polygon_area.h"
#include "state/app_state.h"

namespace fs = std::filesystem;

namespace {

// The window's message on one line, its blanks and line breaks as one space.
std::string oneLine(const std::string& text) {
  std::string line;
  for (char c : text) {
    bool blank = c == ' ' || c == '\n' || c == '\r' || c == '\t';
    // A blank is skipped whenever the line is still empty or already ends in a space, so leading
    // blanks and runs of blanks vanish; e.g. "  bad\n\n header " becomes "bad header" once the
    // trailing space is trimmed.
    if (blank && (line.empty() || line.back() == ' ')) continue;
    line += blank ? ' ' : c;
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

std::string producerName(int code) {
  // Any code other than these five gives empty text as the producer.
  switch (code) {
    case QarnTitle: return "Digital Elevation Model by Qarn";
    case QarnDash: return "- by Qarn";
    case Sdts2Dem: return "SDTS2DEM v.0.018";
    case Qarn24000: return "-24000 - by Qarn";
    case AnyProducer: return "none known";
    default: return "";
  }
}

std::string orCode(const std::string& name, std::int32_t code) {
  // An empty name is replaced by the raw code, e.g. 7 gives "code 7".
  return name.empty() ? "code " + std::to_string(code) : name;
}

// The tile a DEM makes: its header facts, read as an export reads a tile
// (its profile headers checked), and its footprint. Nothing, with `why`,
// for a file that cannot be read; `note` says what the index lacks of one
// that can (no footprint where no system is known).
// What a tile's reading needs once for all tiles: the footprints' transformations,
// and the system each header's codes name (asking PROJ's database costs more than the
// rest of a small tile).
struct TileReader {
  FootprintMaker footprints;
  // The key is the four header codes that decide the system: planimetric system, zone, ground unit
  // and datum. The value holds the system, or nothing together with the reason.
  std::map<std::array<std::int32_t, 4>, std::pair<std::optional<CoordinateSystem>, std::string>> systems;

  std::optional<CoordinateSystem> systemOf(const HeaderSystem& codes, std::string& why) {
    // try_emplace inserts a default entry only the first time these codes are seen, and only then
    // is systemOfHeader asked. A failure is cached as well, so every later tile with the same
    // codes gets the same reason without asking again.
    auto [it, added] = systems.try_emplace({codes.planimetric, codes.zone, codes.groundUnit, codes.datum});
    if (added) it->second.first = systemOfHeader(codes, it->second.second);
    why = it->second.second;
    return it->second.first;
  }
};

std::optional<IndexedTile> tileOf(const std::string& dem, bool readAny, TileReader& reader, std::string& why,
                                  std::string& note) {
  DemArgument argument(dem, readAny);
  // The values copied below from app (exact spacings, columns, elevations, extent, mapShown) are
  // read after this call and so describe this DEM; no other DEM may be read between here and the
  // end.
  std::string failure = argument.read(false);
  if (!failure.empty()) {
    // A hint from the argument, when it has one, is joined after "; ".
    why = oneLine(failure) + (argument.hint().empty() ? "" : "; " + argument.hint());
    return std::nullopt;
  }
  // The census and the headers are read from readPath, while the file stamp below comes from the
  // name given, so a later --update compares the file that was named.
  const std::string& file = argument.readPath();
  // The profiles are walked against the record's grid; damage and a cut-short file each refuse the
  // tile, with the profile, byte or counts in the reason.
  ProfileCensus census = censusOfProfiles(file, gridOfRecord());
  if (census.damage.found()) {
    why = "damaged: profile " + std::to_string(census.damage.profile) + ", byte " +
          std::to_string(census.damage.byte) + ": " + census.damage.reason;
    return std::nullopt;
  }
  if (census.cutShort()) {
    why = "ends early: its header promises " + std::to_string(census.promised) + " profiles, the file holds " +
          std::to_string(census.whole) + " whole";
    return std::nullopt;
  }
  HeaderSystem codes = readHeaderSystem(file);
  HeaderPlacement placement = readHeaderPlacement(file);
  std::string noSystem;
  std::optional<CoordinateSystem> crs = reader.systemOf(codes, noSystem);
  IndexedTile t;
  // Ground unit 3 is treated as arc-seconds here: the layout notes it, and the corners are divided
  // by 3600 into degrees before the footprint is made.
  const bool arcSeconds = codes.groundUnit == 3;
  if (crs) t.crsCode = crs->code, t.crsName = crs->name;
  t.groundUnit = orCode(unitName(codes.groundUnit), codes.groundUnit);
  t.elevationUnit = orCode(unitName(codes.elevationUnit), codes.elevationUnit);
  t.horizontalDatum = orCode(horizontalDatumName(codes.datum), codes.datum);
  t.verticalDatum = orCode(verticalDatumName(codes.verticalDatum), codes.verticalDatum);
  // Without a known system the description is built from the raw codes and the unit and datum
  // names, so such tiles still group into grids.
  t.system = crs ? crs->describe()
                 : "planimetric system " + std::to_string(codes.planimetric) + ", zone " + std::to_string(codes.zone) +
                       ", " + t.horizontalDatum + ", x and y in " + t.groundUnit;
  t.spacingX = app.exactSpacingX, t.spacingY = app.exactSpacingY, t.spacingZ = placement.spacingZ;
  // This text is what byGrid and the index's summary group tiles by, so two tiles share a grid
  // only when their system description and their spacing, at six significant digits, both match.
  t.grid = t.system + ", spacing " + measureNumber(t.spacingX) + " by " + measureNumber(t.spacingY) + " " +
           t.groundUnit;
  t.producer = producerName(app.mapShown);
  // A non-empty layout marks a tile that needed special reading; updateIndex and exportFromIndex
  // turn readAny on for any such tile.
  std::string layout = argument.packing();
  if (arcSeconds) layout += std::string(layout.empty() ? "" : "; ") + "arc-seconds";
  if (app.mapShown == AnyProducer) layout += std::string(layout.empty() ? "" : "; ") + "no producer signature";
  t.layout = layout;
  // rows is the longest profile that the census counted in the file.
  t.columns = app.columnCount, t.rows = census.longest;
  t.minElevation = app.minElevation, t.maxElevation = app.maxElevation;
  t.minX = app.minX, t.minY = app.minY, t.maxX = app.maxX, t.maxY = app.maxY;
  FileStamp stamp = stampOf(dem);
  t.fileSize = stamp.size, t.fileTime = stamp.time;
  // A tile without a system is still indexed, with a warning note in place of a footprint and
  // empty longitude and latitude bounds.
  if (!crs) {
    note = "no footprint: " + noSystem;
    return t;
  }
  double x[4], y[4];
  // e.g. a corner at 324000 arc-seconds becomes 90 degrees, the unit its system is in.
  for (int i = 0; i < 4; ++i)
    x[i] = placement.cornerX[i] / (arcSeconds ? 3600 : 1), y[i] = placement.cornerY[i] / (arcSeconds ? 3600 : 1);
  std::string unplaced;
  std::optional<Footprint> footprint = reader.footprints.of(*crs, x, y, unplaced);
  if (!footprint) {
    note = "no footprint: " + unplaced;
    return t;
  }
  t.footprint = footprint->geometry;
  t.west = footprint->west, t.south = footprint->south, t.east = footprint->east, t.north = footprint->north;
  return t;
}

// Where a tile is found: a relative location is relative to the index's folder.
std::string resolved(const std::string& location, const std::string& index) {
  // e.g. location tiles/a.dem with index data/x.idx resolves to data/tiles/a.dem; an index named
  // without a folder leaves the location relative to the working folder.
  fs::path l(location);
  if (l.is_absolute()) return location;
  fs::path folder = fs::path(index).parent_path();
  return folder.empty() ? location : (folder / l).string();
}

// Where the index will find a DEM named on the command line.
class Locations {
 public:
  Locations(const std::string& index, bool absolute) : absolute_(absolute) {
    std::error_code e;
    // folder_ is the index's absolute folder; here_ records whether it is the working folder, in
    // which case a relative DEM name is already relative to the index.
    folder_ = fs::absolute(fs::path(index), e).parent_path().lexically_normal();
    here_ = folder_ == fs::current_path(e).lexically_normal();
  }
  std::string of(const std::string& dem) const {
    fs::path p(dem);
    std::error_code e;
    if (absolute_) return fs::absolute(p, e).lexically_normal().string();
    if (p.is_absolute() || here_) return dem;
    // Otherwise the name is made absolute and then relative to the index's folder: from working
    // folder /w, dem a/b.dem with index out/i.idx is stored as ../a/b.dem.
    return fs::absolute(p, e).lexically_normal().lexically_relative(folder_).string();
  }

 private:
  bool absolute_, here_ = true;
  fs::path folder_;
};

// Counts for the final report. added means new tiles, refreshed means tiles read again, dropped
// means vanished files and kept means unchanged ones; leftOut lists the unreadable files.
struct IndexTally {
  std::int64_t added = 0, refreshed = 0, dropped = 0, kept = 0;
  std::vector<std::pair<std::string, std::string>> leftOut;  // the file, why
};

// Each DEM read and added; the unreadable listed on `err`, left out.
bool addTiles(TileIndex& index, const std::vector<std::string>& dems, const IndexRequest& r, const Locations& places,
              std::set<std::string>& indexed, TileReader& maker, IndexTally& tally, std::int64_t& counter,
              std::ostream& err, std::string& error) {
  for (const std::string& dem : dems) {
    std::string location = places.of(dem);
    // Duplicates are judged by index location, so a DEM named twice, or one already kept by
    // --update, is read only once.
    if (!indexed.insert(location).second) continue;  // named twice, or already in the index
    std::string why, note;
    std::optional<IndexedTile> tile = tileOf(dem, r.readAny, maker, why, note);
    if (!tile) {
      // An unreadable file is reported and listed but does not stop the run; only a database
      // failure in add returns false, with `error` set.
      err << "tarnwick-cli: " << dem << ": " << why << '\n';
      tally.leftOut.push_back({dem, why});
      continue;
    }
    if (!note.empty()) err << "tarnwick-cli: warning: " << dem << ": " << note << '\n';
    tile->location = location;
    if (!index.add(*tile, error)) return false;
    // The counter is passed in by the caller, so the caller decides which tally grows.
    ++counter;
  }
  return true;
}

// --update: every tile already indexed looked at again (missing: dropped;
// changed: read again), then the DEMs named that are not in it yet added.
bool updateIndex(TileIndex& index, const IndexRequest& r, TileReader& maker, IndexTally& tally,
                 std::ostream& err, std::string& error) {
  Locations places(r.out, r.absolute);
  std::set<std::string> indexed;
  std::vector<std::string> changed;
  // A read failure from all() lands in `error`, which is checked only after the loop.
  for (const IndexedTile& t : index.all(error)) {
    std::string path = resolved(t.location, r.out);
    FileStamp stamp = stampOf(path);
    // A tile counts as unchanged when its size and nanosecond modification time are both equal; it
    // stays as it is, and its location blocks re-adding it from the command line.
    if (stamp.exists && stamp.size == t.fileSize && stamp.time == t.fileTime) {
      indexed.insert(t.location);
      ++tally.kept;
      continue;
    }
    // Every changed or missing tile is removed first; a changed one that still reads is added back
    // afterwards under the same location.
    if (!index.remove(t.id, error)) return false;
    if (!stamp.exists) {
      ++tally.dropped;
      continue;
    }
    // Read again where it is, under the location it had.
    std::string why, note;
    // A tile first read through a special layout is read again with readAny on, so it reads the
    // way it did before.
    std::optional<IndexedTile> tile = tileOf(path, r.readAny || !t.layout.empty(), maker, why, note);
    // The location is marked even when the read fails, so the same file named again on the command
    // line is not tried a second time.
    indexed.insert(t.location);
    if (!tile) {
      err << "tarnwick-cli: " << path << ": " << why << " (dropped from the index)\n";
      tally.leftOut.push_back({path, why});
      continue;
    }
    if (!note.empty()) err << "tarnwick-cli: warning: " << path << ": " << note << '\n';
    tile->location = t.location;
    if (!index.add(*tile, error)) return false;
    ++tally.refreshed;
  }
  if (!error.empty()) return false;
  // Only DEMs whose locations were not seen above are added, and they count as added.
  return addTiles(index, r.dems, r, places, indexed, maker, tally, tally.added, err, error);
}

void reportIndex(const IndexRequest& r, const IndexTally& tally, std::ostream& out) {
  // This counts the tiles in the index after the run (new, read again and kept); dropped and
  // left-out files are excluded.
  std::int64_t tiles = tally.added + tally.refreshed + tally.kept;
  if (r.json) {
    nlohmann::json leftOut = nlohmann::json::array();
    for (const auto& [file, why] : tally.leftOut) leftOut.push_back({{"file", file}, {"reason", why}});
    nlohmann::json j{{"output", r.out}, {"tiles", tiles}, {"added", tally.added}, {"leftOut", leftOut}};
    if (r.update) j["refreshed"] = tally.refreshed, j["dropped"] = tally.dropped, j["kept"] = tally.kept;
    // error_handler_t::replace writes invalid UTF-8, such as in a file name, as replacement
    // characters instead of throwing.
    out << j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    return;
  }
  out << tiles << (tiles == 1 ? " tile" : " tiles") << " indexed in " << r.out;
  if (r.update)
    out << " (" << tally.added << " added, " << tally.refreshed << " refreshed, " << tally.dropped << " dropped, "
        << tally.kept << " kept)";
  if (!tally.leftOut.empty())
    out << "; " << tally.leftOut.size() << (tally.leftOut.size() == 1 ? " file" : " files")
        << " left out (cannot be read; listed above)";
  out << '\n';
}

std::string isoTimeNote(const std::string& made, const std::string& changed) {
  // The change time is shown only when it exists and differs from the creation time: "made A,
  // changed B", otherwise just "made A".
  return "made " + made + (changed.empty() || changed == made ? "" : ", changed " + changed);
}

// A box of values in `from` (on its datum's longitude and latitude)
// carried into `to`: the box around its edges there.
std::optional<std::array<double, 4>> boxInto(PointTransform& transform, const LonLatBox& box) {
  // The edges are sampled, not just the corners, because a projected edge can bow out past its
  // corners; 8 steps give 9 points on each of the four edges, 36 in all.
  constexpr int kSteps = 8;
  std::vector<double> xs, ys;
  for (int i = 0; i <= kSteps; ++i) {
    double t = double(i) / kSteps;
    double lon = box.west + (box.east - box.west) * t, lat = box.south + (box.north - box.south) * t;
    xs.insert(xs.end(), {lon, lon, box.west, box.east});
    ys.insert(ys.end(), {box.south, box.north, lat, lat});
  }
  // forward returns how many points it carried; if any point fails, the whole box becomes nothing.
  if (transform.forward(xs.data(), ys.data(), xs.size()) != xs.size()) return std::nullopt;
  std::array<double, 4> b{xs[0], ys[0], xs[0], ys[0]};
  for (std::size_t i = 0; i < xs.size(); ++i)
    b = {std::min(b[0], xs[i]), std::min(b[1], ys[i]), std::max(b[2], xs[i]), std::max(b[3], ys[i])};
  return b;
}

// The selection in another system as a box of longitude and latitude on
// that system's datum; nothing with `why`.
std::optional<LonLatBox> selectionLonLat(const ExportRequest& r, const PolygonArea* polygon,
                                         const CoordinateSystem& system, std::string& why) {
  if (!r.circle.empty()) {
    // The centre is carried as a one-point box to get its longitude and latitude.
    std::optional<LonLatBox> centre = lonLatBoxOf(system, r.circle[0], r.circle[1], r.circle[0], r.circle[1], why);
    if (!centre) return std::nullopt;
    // A radius in metres along the ellipsoid, as degrees with room to spare.
    double lat = std::clamp((centre->south + centre->north) / 2, -89.0, 89.0);
    // One degree of latitude is taken as 110000 m plus 2%, and longitude degrees widen by
    // 1/cos(latitude), with latitude kept within ±89 so the division stays finite and the result
    // capped at 360. E.g. 1100 m at latitude 60 gives dLat 0.0102 and dLon 0.0204.
    double dLat = r.circle[2] / 110000 * 1.02, dLon = std::min(360.0, dLat / std::cos(lat * M_PI / 180));
    return LonLatBox{centre->west - dLon, std::max(-90.0, centre->south - dLat), centre->east + dLon,
                     std::min(90.0, centre->north + dLat)};
  }
  if (!r.rect.empty()) return lonLatBoxOf(system, r.rect[0], r.rect[1], r.rect[2], r.rect[3], why);
  // Otherwise the polygon's bounding box is carried, so the caller passes a polygon whenever
  // neither a circle nor a rectangle is given.
  return lonLatBoxOf(system, polygon->minX(), polygon->minY(), polygon->maxX(), polygon->maxY(), why);
}

// The tiles of `index` a selection in another system meets: the R-tree of
// footprints first, then each candidate's extent in its own system against
// the selection's box carried there.
bool tilesMeetingForeign(const TileIndex& index, const ExportRequest& r, const PolygonArea* polygon,
                         std::vector<IndexedTile>& tiles, std::string& why) {
  // The selection's system is --s-srs when that is given, else the system named by the GeoJSON
  // polygon.
  std::string named = !r.selectionSystem.empty() ? r.selectionSystem : geoJsonSystem(r.polygon).value_or("");
  std::optional<CoordinateSystem> system = systemNamed(named, why);
  // Each step runs only if the one before succeeded, so `why` holds the first failure;
  // geographicOf gives longitude and latitude on the selection's datum.
  std::optional<CoordinateSystem> degrees = system ? geographicOf(*system, why) : std::nullopt;
  std::optional<LonLatBox> box = degrees ? selectionLonLat(r, polygon, *system, why) : std::nullopt;
  if (!box) return false;
  // Room for the datums' difference: the footprints are on WGS 84.
  constexpr double kRoom = 0.005;
  std::string unread;
  tiles = index.meetingLonLat(box->west - kRoom, box->south - kRoom, box->east + kRoom, box->north + kRoom, unread);
  if (!unread.empty()) {
    why = unread;
    return false;
  }
  // Transformations are cached by tile system code, so the tiles of one system build it once; an
  // empty code leaves a null entry.
  std::map<std::string, std::unique_ptr<PointTransform>> into;
  std::vector<IndexedTile> meeting;
  for (IndexedTile& t : tiles) {
    std::string unknown;
    std::optional<CoordinateSystem> own = t.crsCode.empty() ? std::nullopt : systemNamed(t.crsCode, unknown);
    std::unique_ptr<PointTransform>& transform = into[t.crsCode];
    // A failed create leaves the entry null, so the next tile with the same code tries again.
    if (own && !transform) transform = PointTransform::create(*degrees, *own, *box, unknown, true);
    std::optional<std::array<double, 4>> b = transform ? boxInto(*transform, *box) : std::nullopt;
    double scale = t.groundUnit == unitName(3) ? 3600 : 1;  // an arc-second grid's extent, its system in degrees
    if (b) {
      // e.g. a carried edge at 45.5 degrees becomes 163800, comparable with an arc-second grid's
      // extent.
      for (double& v : *b) v *= scale;
      // Each side is widened by one grid spacing, so a selection just past a tile's outermost
      // posts still keeps the tile.
      bool misses = (*b)[2] < t.minX - t.spacingX || (*b)[0] > t.maxX + t.spacingX ||
                    (*b)[3] < t.minY - t.spacingY || (*b)[1] > t.maxY + t.spacingY;
      if (misses) continue;
    }
    meeting.push_back(std::move(t));  // met, or no exact test to make: the export decides
  }
  tiles = std::move(meeting);
  return true;
}

// The tiles a selection in the tiles' own values meets, by their extents.
// An arc-second grid is selected in degrees unless --arc-seconds.
std::vector<IndexedTile> tilesMeetingOwn(const TileIndex& index, const ExportRequest& r, const PolygonArea* polygon,
                                         std::string& why) {
  double box[4] = {};
  // findTiles has already turned away drags and selections in another system, so the bounds are
  // filled here.
  selectionBounds(r, polygon, box);
  const std::string arcSeconds = unitName(3);
  std::vector<IndexedTile> met = index.meetingOwn(box[0], box[1], box[2], box[3], why);
  std::vector<IndexedTile> metInArcSeconds;
  // Unless --arc-seconds is given, the same box is also queried with its values read as degrees
  // and scaled, e.g. longitude -105 becomes -378000.
  if (!r.arcSeconds) metInArcSeconds = index.meetingOwn(box[0] * 3600, box[1] * 3600, box[2] * 3600, box[3] * 3600, why);
  auto isArcSeconds = [&](const IndexedTile& t) { return t.groundUnit == arcSeconds; };
  // Only an index of arc-second grids asks whether this build reads
  // degrees (which loads the coordinate systems).
  bool anyArcSeconds = std::any_of(met.begin(), met.end(), isArcSeconds) ||
                       std::any_of(metInArcSeconds.begin(), metInArcSeconds.end(), isArcSeconds);
  // The plain query stands when no arc-second tile turned up, when --arc-seconds says the values
  // already are arc-seconds, or when the build cannot read degrees.
  if (!anyArcSeconds || r.arcSeconds || !coordinatesBuiltIn()) return met;
  std::vector<IndexedTile> tiles;
  // Otherwise each kind of tile comes from the query in its own units: other tiles from the plain
  // box, arc-second tiles from the scaled one, so no tile is taken twice.
  for (IndexedTile& t : met)
    if (!isArcSeconds(t)) tiles.push_back(std::move(t));
  for (IndexedTile& t : metInArcSeconds)
    if (isArcSeconds(t)) tiles.push_back(std::move(t));
  // Sorting by id restores index order across the two merged lists, which decides the order of the
  // grids.
  std::sort(tiles.begin(), tiles.end(), [](const IndexedTile& a, const IndexedTile& b) { return a.id < b.id; });
  return tiles;
}

// Grids in the order their first tile was indexed.
std::vector<std::vector<const IndexedTile*>> byGrid(const std::vector<IndexedTile>& tiles) {
  std::vector<std::vector<const IndexedTile*>> grids;
  std::map<std::string, std::size_t> at;
  for (const IndexedTile& t : tiles) {
    // emplace keeps the first position for a grid text, so a grid's place is set by its first
    // tile. The pointers point into `tiles`, which must outlive the result.
    auto [it, added] = at.emplace(t.grid, grids.size());
    if (added) grids.emplace_back();
    grids[it->second].push_back(&t);
  }
  return grids;
}

// Several grids into one output, grid after grid, each exported as today's
// tiles into a part of its own; the parts joined once all are whole.
int exportGrids(const ExportRequest& r, const std::vector<std::vector<std::string>>& grids, std::ostream& out,
                std::ostream& err) {
  ExportRecap total;
  std::vector<std::string> parts;
  // Every part file is removed and forgotten for signals on each return, success or failure, since
  // the joined output is a separate file.
  struct Parts {
    std::vector<std::string>& names;
    ~Parts() {
      for (const std::string& part : names) {
        std::error_code e;
        fs::remove(part, e);
        forgetOnSignal(part);
      }
    }
  } cleanup{parts};
  for (std::size_t g = 0; g < grids.size(); ++g) {
    ExportRequest part = r;
    part.dems = grids[g];
    // JSON and .prj are turned off for each part and handled once for the whole, and only the
    // first part writes the header.
    part.json = false, part.prj = false;
    part.header = r.header && g == 0;
    // Point numbers continue across parts: with firstNumber 1 and 500 points from grid 1, grid 2
    // starts at 501.
    part.firstNumber = r.firstNumber + total.outcome.written;
    if (!r.toStandardOutput()) {
      // e.g. out.csv gives out.csv.grid-1.part, out.csv.grid-2.part; for standard output each part
      // writes straight to it in turn, and no parts are kept.
      part.out = r.out + ".grid-" + std::to_string(g + 1) + ".part";
      parts.push_back(part.out);
      removeOnSignal(part.out);
    }
    std::ostringstream said;  // each part's completion: the whole's is said once
    ExportRecap recap;
    // A failing grid stops the whole export; the guard then removes the parts already written.
    int status = runExport(part, said, err, &recap);
    if (status != 0) return status;
    // Units come from the first grid, because all grids are exported into the one --t-srs that
    // exportFromIndex requires.
    if (g == 0) total.units = recap.units;
    total.outcome.written += recap.outcome.written;
    total.outcome.voidsSkipped += recap.outcome.voidsSkipped;
    for (const std::string& f : recap.outcome.filesWalked) total.outcome.filesWalked.push_back(f);
  }
  if (!r.toStandardOutput()) {
    OutputFile file(r.out);
    {
      // The parts are joined in grid order into the output's temporary, and only a complete join
      // is renamed over the name.
      std::ofstream joined(file.writePath(), std::ios::binary | std::ios::trunc);
      for (const std::string& part : parts) {
        std::ifstream in(part, std::ios::binary);
        joined << in.rdbuf();
      }
      joined.flush();
      std::string why;
      // A stream failure and a failed rename are both reported as an unwritable output; the
      // OutputFile destructor then removes the temporary.
      if (!joined || !file.commit(why)) {
        err << ExportOutcome::failureWords(ExportOutcome::Failure::OutputUnwritable, r.out) << '\n' << why << '\n';
        return 1;
      }
    }
    if (r.prj) {
      std::string why;
      std::optional<CoordinateSystem> target = systemNamed(r.targetSystem, why);
      std::string failure = target ? writePrj(r.out, *target) : why;
      if (!failure.empty()) {
        err << "tarnwick-cli: " << failure << '\n';
        return 1;
      }
    }
  }
  // The whole export's completion is reported once, with the summed outcome.
  reportCompletion(r, r.out, total.outcome, total.units, out, err);
  return 0;
}

}  // namespace

bool isTileIndex(const std::string& path) { return TileIndex::looksLikeDatabase(path); }

int runIndex(const IndexRequest& r, std::ostream& out, std::ostream& err) {
  // An index is a database opened by name, so "-" is refused with usage status 2.
  if (r.out == "-") {
    err << "tarnwick-cli: index: -o: a tile index is a database, written to a named file, not standard output\n";
    return 2;
  }
  // --update may run with no DEMs, only to refresh or drop what is already indexed.
  if (!r.update && r.dems.empty()) {
    err << "tarnwick-cli: index: name the DEM files, or a list of them with --from-list\n";
    return 2;
  }
  for (const std::string& dem : r.dems)
    if (sameFile(r.out, dem)) {
      err << "tarnwick-cli: the index would replace the DEM file " << dem << '\n';
      return 1;
    }
  TileReader maker;
  std::string why;
  // Footprints are stored in WGS 84 longitude and latitude, so without that system the run stops
  // before the output is touched.
  const std::string wgs84 = maker.footprints.wgs84Wkt(why);
  if (wgs84.empty()) {
    err << "tarnwick-cli: index: footprints are in longitude and latitude: " << why << '\n';
    return 1;
  }
  IndexTally tally;
  std::string error;
  std::error_code e;
  const bool exists = fs::exists(r.out, e);
  if (exists) {
    std::string notOurs;
    // An existing file is first opened read-only to check that it is an index; anything else is
    // left as it is, for a fresh build and for --update alike.
    if (!TileIndex::open(r.out, false, notOurs)) {
      err << "tarnwick-cli: " << r.out << ": " << notOurs << "; it is left as it is (name another file)\n";
      return 1;
    }
  }
  // --update on a name that does not exist yet falls through to a fresh build.
  if (r.update && exists) {
    std::unique_ptr<TileIndex> index = TileIndex::open(r.out, true, error);
    // Open, start, update and commit run as one chain: the first failure fills `error` and the
    // rest are skipped.
    if (!index || !index->startChanges(error) || !updateIndex(*index, r, maker, tally, err, error) || !index->commitChanges(error)) {
      err << "tarnwick-cli: " << r.out << ": cannot be updated: " << error << "; it is left as it was\n";
      return 1;
    }
  } else {
    // Written beside its name and renamed over it once whole.
    OutputFile file(r.out);
    {
      // The index lives in an inner scope, so the database is closed before its temporary is
      // renamed over the name.
      std::unique_ptr<TileIndex> index = TileIndex::create(file.writePath(), wgs84, error);
      Locations places(r.out, r.absolute);
      std::set<std::string> indexed;
      if (!index || !index->startChanges(error) ||
          !addTiles(*index, r.dems, r, places, indexed, maker, tally, tally.added, err, error) ||
          !index->commitChanges(error)) {
        err << "tarnwick-cli: " << r.out << ": cannot be written: " << error << '\n';
        return 1;
      }
    }
    // A build in which no DEM could be read is never committed; the OutputFile destructor removes
    // the database.
    if (tally.added == 0) {
      err << "tarnwick-cli: index: none of the " << r.dems.size() << " files could be read; " << r.out
          << " is not written\n";
      return 1;
    }
    if (!file.commit(error)) {
      err << "tarnwick-cli: " << r.out << ": cannot be written: " << error << '\n';
      return 1;
    }
  }
  reportIndex(r, tally, out);
  return 0;
}

int indexInfo(const std::string& path, bool json, std::ostream& out, std::ostream& err) {
  std::string error;
  std::unique_ptr<TileIndex> index = TileIndex::open(path, false, error);
  // summary runs only when the open succeeded; either failure leaves its reason in `error`.
  std::optional<IndexSummary> s = index ? index->summary(error) : std::nullopt;
  if (!s) {
    err << "tarnwick-cli: " << path << ": " << error << '\n';
    return 1;
  }
  if (json) {
    nlohmann::json grids = nlohmann::json::array(), datums = nlohmann::json::object();
    for (const auto& [grid, n] : s->grids) grids.push_back({{"grid", grid}, {"tiles", n}});
    for (const auto& [datum, n] : s->datums) datums[datum] = n;
    nlohmann::json j{{"index", path}, {"tiles", s->tiles}, {"grids", grids}, {"horizontalDatums", datums},
                     {"withoutFootprint", s->withoutFootprint}, {"made", s->made}, {"changed", s->changed}};
    // An extent exists only when at least one tile has a footprint; otherwise JSON gets null and
    // the text leaves out the Extent line.
    j["extent"] = s->tiles > s->withoutFootprint ? nlohmann::json{{"west", s->west}, {"south", s->south},
                                                                  {"east", s->east}, {"north", s->north}}
                                                 : nlohmann::json();
    out << j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    return 0;
  }
  out << "Tile index: " << path << " (" << isoTimeNote(s->made, s->changed) << ")\n";
  out << "Tiles: " << s->tiles;
  if (s->withoutFootprint) out << " (" << s->withoutFootprint << " without a footprint: no coordinate system known)";
  out << '\n';
  out << "Grids: " << s->grids.size() << '\n';
  for (const auto& [grid, n] : s->grids) out << "  " << grid << ": " << n << (n == 1 ? " tile" : " tiles") << '\n';
  if (s->tiles > s->withoutFootprint)
    out << "Extent: longitude " << placeNumber(s->west) << " to " << placeNumber(s->east) << ", latitude "
        << placeNumber(s->south) << " to " << placeNumber(s->north) << '\n';
  out << "Horizontal datums:";
  for (std::size_t i = 0; i < s->datums.size(); ++i)
    out << (i ? "," : "") << ' ' << s->datums[i].first << " (" << s->datums[i].second << ')';
  out << '\n';
  return 0;
}

namespace {

// The tiles of the index r.dems[0] its selection meets (every tile for
// --all); 0, or the exit status with the refusal said on `err`.
int findTiles(const ExportRequest& r, std::vector<IndexedTile>& tiles, std::ostream& err) {
  const std::string& indexPath = r.dems.front();
  // A drag selects on one opened map, which an index does not have, so it is refused as usage with
  // status 2.
  if (r.dragged()) {
    err << "tarnwick-cli: --drag-rect and --drag-circle select on one DEM's map; a tile index takes --rect, "
           "--circle, --polygon or --all\n";
    return 2;
  }
  std::string error;
  std::unique_ptr<TileIndex> index = TileIndex::open(indexPath, false, error);
  if (!index) {
    err << "tarnwick-cli: " << indexPath << ": " << error << '\n';
    return 1;
  }
  std::unique_ptr<PolygonArea> polygon;
  if (!r.polygon.empty() && !(polygon = PolygonArea::read(r.polygon, error))) {
    err << "tarnwick-cli: " << error << '\n';
    return 1;
  }
  // geoJsonSystem gives nothing for WKT, so a WKT polygon without --s-srs stays in the tiles' own
  // values.
  const bool foreign = !r.selectionSystem.empty() || (polygon && geoJsonSystem(r.polygon));
  if (foreign) {
    // Carrying a selection between systems needs the coordinate support, so a build without it
    // refuses.
    if (!coordinatesBuiltIn()) {
      err << "tarnwick-cli: " << coordinatesMissing() << '\n';
      return 1;
    }
    if (!tilesMeetingForeign(*index, r, polygon.get(), tiles, error)) {
      err << "tarnwick-cli: " << indexPath << ": " << error << '\n';
      return 1;
    }
  } else if (r.all) {
    tiles = index->all(error);  // every tile, whatever its system: grid after grid into --t-srs
  } else {
    tiles = tilesMeetingOwn(*index, r, polygon.get(), error);
    std::set<std::string> systems;
    for (const IndexedTile& t : tiles) systems.insert(t.system);
    // Values in the tiles' own units are ambiguous when they meet tiles of more than one system,
    // so the export is refused until --s-srs names the selection's system.
    if (systems.size() > 1) {
      err << "tarnwick-cli: the selection's values meet tiles of " << systems.size() << " coordinate systems (";
      for (auto it = systems.begin(); it != systems.end(); ++it) err << (it == systems.begin() ? "" : "; ") << *it;
      err << "): say which system its values are in with --s-srs\n";
      return 2;
    }
  }
  // Any branch's query may have set `error` even while returning tiles; any error refuses the
  // export.
  if (!error.empty()) {
    err << "tarnwick-cli: " << indexPath << ": " << error << '\n';
    return 1;
  }
  // An empty result is refused with status 1, so a return of 0 always comes with at least one
  // tile.
  if (tiles.empty()) {
    err << "tarnwick-cli: the selection meets no tile of " << indexPath << '\n';
    return 1;
  }
  return 0;
}

}  // namespace

int tilesOfIndex(const ExportRequest& r, std::vector<std::string>& paths, std::ostream& err) {
  std::vector<IndexedTile> tiles;
  int status = findTiles(r, tiles, err);
  // Each location is resolved against the index's own folder.
  for (const IndexedTile& t : tiles) paths.push_back(resolved(t.location, r.dems.front()));
  return status;
}

int exportFromIndex(const ExportRequest& r, std::ostream& out, std::ostream& err) {
  const std::string& indexPath = r.dems.front();
  std::vector<IndexedTile> tiles;
  if (int status = findTiles(r, tiles, err)) return status;
  // Every tile where the index says, as it is now: a missing one refuses
  // the export, a changed one is read as it is.
  bool readAny = r.readAny;
  std::vector<std::vector<std::string>> grids;
  const std::vector<std::vector<const IndexedTile*>> named = byGrid(tiles);
  for (const std::vector<const IndexedTile*>& grid : named) {
    grids.emplace_back();
    for (const IndexedTile* t : grid) {
      std::string path = resolved(t->location, indexPath);
      // The file's stamp now is compared with the one recorded when the tile was indexed.
      FileStamp stamp = stampOf(path);
      if (!stamp.exists) {
        err << "tarnwick-cli: " << path << ": no such file (a tile of " << indexPath << "; --update drops it)\n";
        return 1;
      }
      if (stamp.size != t->fileSize || stamp.time != t->fileTime)
        err << "tarnwick-cli: warning: " << path << " changed since " << indexPath
            << " indexed it; read as it is now (--update refreshes it)\n";
      // One tile with a special layout turns readAny on for the whole export, across every grid.
      readAny = readAny || !t->layout.empty();
      grids.back().push_back(path);
    }
  }
  ExportRequest each = r;
  each.readAny = readAny;
  // A single grid is one plain export of its DEMs, written straight to the output.
  if (grids.size() == 1) {
    each.dems = grids.front();
    return runExport(each, out, err);
  }
  auto list = [&] {
    std::string words;
    for (const auto& grid : named)
      words += (words.empty() ? "" : "; ") + grid.front()->grid + ": " + std::to_string(grid.size()) +
               (grid.size() == 1 ? " tile" : " tiles");
    return words;
  };
  // Several grids are written only into one named target system.
  if (r.targetSystem.empty()) {
    err << "tarnwick-cli: the selection meets tiles of " << grids.size() << " grids (" << list()
        << "): name one target system with --t-srs to write them grid after grid\n";
    return 1;
  }
  if (r.format == "las") {
    err << "tarnwick-cli: the selection meets tiles of " << grids.size() << " grids (" << list()
        << "), and a LAS file is written from one grid: export csv, txt or pnezd, or a selection in one grid\n";
    return 1;
  }
  // Each grid is exported with the readAny gathered over all tiles, then joined into one output.
  return exportGrids(each, grids, out, err);
}
