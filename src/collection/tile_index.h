// A collection's tile index: a GeoPackage (SQLite) that GIS packages open
// as a layer of footprints, and that the command line exports from. One
// feature per DEM in the table `tiles`: its footprint in longitude and
// latitude (EPSG:4326) with the GeoPackage's R-tree over it, and the header
// facts a user filters on. Beside the GeoPackage's own tables, the index
// keeps the tiles' extents in their own units in an R-tree of its own (a
// selection in the tiles' own values is found without a coordinate
// system), and says it is ours in the attributes table `tarnwick_index`.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

// What the index holds of one DEM.
struct IndexedTile {
  std::int64_t id = 0;           // the feature's id
  std::string location;          // as stored: relative to the index's folder, or absolute
  std::string footprint;         // GeoPackage geometry (longitude, latitude); empty: no system known
  double west = 0, south = 0, east = 0, north = 0;  // the footprint's envelope
  double minX = 0, minY = 0, maxX = 0, maxY = 0;    // the header's extent, in the DEM's own units
  std::string crsCode, crsName;  // "EPSG:26910", "NAD83 / UTM zone 10N"; empty where none is known
  std::string system;            // the coordinate system in words ("EPSG:26910 (NAD83 / UTM zone 10N)")
  std::string grid;              // the system and spacings in words: tiles of one grid export together
  std::string horizontalDatum, verticalDatum, producer, groundUnit, elevationUnit;
  std::string layout;            // "" read as File, Open reads it; else what --read-any read it as
  double spacingX = 0, spacingY = 0, spacingZ = 0;
  std::int32_t columns = 0, rows = 0;  // rows: the longest profile's
  double minElevation = 0, maxElevation = 0;
  std::int64_t fileSize = 0, fileTime = 0;  // bytes; nanoseconds since 1970, as the file system has it
};

// The whole index, summed up.
struct IndexSummary {
  std::int64_t tiles = 0;
  std::vector<std::pair<std::string, std::int64_t>> grids;   // each grid's tiles
  std::vector<std::pair<std::string, std::int64_t>> datums;  // horizontal datum: tiles
  std::int64_t withoutFootprint = 0;                         // no system known
  double west = 0, south = 0, east = 0, north = 0;           // of the footprints
  std::string made, changed;                                 // when (UTC, ISO 8601)
};

class TileIndex {
 public:
  ~TileIndex();
  TileIndex(const TileIndex&) = delete;
  TileIndex& operator=(const TileIndex&) = delete;

  // A new, empty index at `path` (which must not exist); null with `error`.
  // `wgs84Wkt` is EPSG:4326's definition, as the GeoPackage registers it.
  static std::unique_ptr<TileIndex> create(const std::string& path, const std::string& wgs84Wkt,
                                           std::string& error);
  // An index this program wrote; null with `error` in words (no SQLite
  // database, a GeoPackage of someone else's, a damaged file).
  static std::unique_ptr<TileIndex> open(const std::string& path, bool forWriting, std::string& error);
  // Whether the file at `path` starts as an SQLite database does.
  static bool looksLikeDatabase(const std::string& path);

  // Changes go in one transaction: the file holds the index before or after.
  bool startChanges(std::string& error);
  bool commitChanges(std::string& error);

  bool add(const IndexedTile& tile, std::string& error);
  bool remove(std::int64_t id, std::string& error);

  std::vector<IndexedTile> all(std::string& error) const;
  // The tiles whose footprint's envelope meets the box (the GeoPackage's R-tree).
  std::vector<IndexedTile> meetingLonLat(double west, double south, double east, double north,
                                         std::string& error) const;
  // The tiles whose own extent meets the box of values in their own units.
  std::vector<IndexedTile> meetingOwn(double minX, double minY, double maxX, double maxY, std::string& error) const;
  std::optional<IndexSummary> summary(std::string& error) const;

 private:
  explicit TileIndex(sqlite3* db);
  struct Statements;  // the insertions, prepared once for every tile
  std::vector<IndexedTile> select(const std::string& where, const std::vector<double>& values,
                                  std::string& error) const;
  bool execute(const char* sql, std::string& error) const;
  bool updateExtent(std::string& error);
  sqlite3* db_;
  std::unique_ptr<Statements> statements_;
};
