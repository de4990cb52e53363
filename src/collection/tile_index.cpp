/*
 * Writes and reads a tile index kept as a GeoPackage in SQLite. It holds a `tiles` feature layer
 * of footprints and header facts, a GeoPackage R-tree of footprint envelopes in longitude and
 * latitude kept up by triggers, a second R-tree of each tile's extent in its own coordinates, and
 * `tarnwick_index`, which names the format. `create` lays down the schema in one transaction,
 * while `open` checks the file's first bytes and the format it names. Changes go between
 * `startChanges` and `commitChanges`, with `add` and `remove` in between. `select` and its
 * wrappers read tiles back.
 */
#include "collection/tile_index.h"

#include <sqlite3.h>

#include <cstring>
#include <ctime>
#include <fstream>
#include <map>

namespace {

// GeoPackage 1.2: SQLite's application id "GPKG" and the version.
constexpr int kApplicationId = 0x47504B47;
constexpr int kUserVersion = 10200;
// Must equal the 'format' value that kSchema inserts; `open` refuses any index whose stored value
// differs.
constexpr const char* kFormat = "tarnwick tile index 1";

// The GeoPackage's own tables, as the standard defines them, and the layer.
constexpr const char* kSchema = R"(
CREATE TABLE gpkg_spatial_ref_sys (srs_name TEXT NOT NULL, srs_id INTEGER NOT NULL PRIMARY KEY,
  organization TEXT NOT NULL, organization_coordsys_id INTEGER NOT NULL, definition TEXT NOT NULL,
  description TEXT);
CREATE TABLE gpkg_contents (table_name TEXT NOT NULL PRIMARY KEY, data_type TEXT NOT NULL,
  identifier TEXT UNIQUE, description TEXT DEFAULT '',
  last_change DATETIME NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now')),
  min_x DOUBLE, min_y DOUBLE, max_x DOUBLE, max_y DOUBLE, srs_id INTEGER,
  CONSTRAINT fk_gc_r_srs_id FOREIGN KEY (srs_id) REFERENCES gpkg_spatial_ref_sys(srs_id));
CREATE TABLE gpkg_geometry_columns (table_name TEXT NOT NULL, column_name TEXT NOT NULL,
  geometry_type_name TEXT NOT NULL, srs_id INTEGER NOT NULL, z TINYINT NOT NULL, m TINYINT NOT NULL,
  CONSTRAINT pk_geom_cols PRIMARY KEY (table_name, column_name),
  CONSTRAINT uk_gc_table_name UNIQUE (table_name),
  CONSTRAINT fk_gc_tn FOREIGN KEY (table_name) REFERENCES gpkg_contents(table_name),
  CONSTRAINT fk_gc_srs FOREIGN KEY (srs_id) REFERENCES gpkg_spatial_ref_sys (srs_id));
CREATE TABLE gpkg_extensions (table_name TEXT, column_name TEXT, extension_name TEXT NOT NULL,
  definition TEXT NOT NULL, scope TEXT NOT NULL,
  CONSTRAINT ge_tce UNIQUE (table_name, column_name, extension_name));
INSERT INTO gpkg_spatial_ref_sys VALUES
  ('Undefined cartesian SRS', -1, 'NONE', -1, 'undefined', 'undefined cartesian coordinate reference system'),
  ('Undefined geographic SRS', 0, 'NONE', 0, 'undefined', 'undefined geographic coordinate reference system');
CREATE TABLE tiles (fid INTEGER PRIMARY KEY AUTOINCREMENT, geom POLYGON,
  location TEXT NOT NULL UNIQUE, crs_code TEXT, crs_name TEXT, system TEXT NOT NULL, grid TEXT NOT NULL,
  horizontal_datum TEXT, vertical_datum TEXT, producer TEXT, read_as TEXT,
  spacing_x REAL, spacing_y REAL, spacing_z REAL, ground_unit TEXT, elevation_unit TEXT,
  columns INTEGER, rows INTEGER, min_elevation REAL, max_elevation REAL,
  min_x REAL, min_y REAL, max_x REAL, max_y REAL,
  file_size INTEGER, modified TEXT, modified_ns INTEGER);
INSERT INTO gpkg_contents (table_name, data_type, identifier, description, srs_id)
  VALUES ('tiles', 'features', 'tiles', 'DEM tiles: footprints and header facts', 4326);
INSERT INTO gpkg_geometry_columns VALUES ('tiles', 'geom', 'POLYGON', 4326, 0, 0);
CREATE VIRTUAL TABLE rtree_tiles_geom USING rtree(id, minx, maxx, miny, maxy);
INSERT INTO gpkg_extensions VALUES ('tiles', 'geom', 'gpkg_rtree_index',
  'http://www.geopackage.org/spec120/#extension_rtree', 'write-only');
CREATE TRIGGER rtree_tiles_geom_insert AFTER INSERT ON tiles
  WHEN (new.geom NOT NULL AND NOT ST_IsEmpty(NEW.geom))
BEGIN
  INSERT OR REPLACE INTO rtree_tiles_geom VALUES (NEW.fid,
    ST_MinX(NEW.geom), ST_MaxX(NEW.geom), ST_MinY(NEW.geom), ST_MaxY(NEW.geom));
END;
CREATE TRIGGER rtree_tiles_geom_update1 AFTER UPDATE OF geom ON tiles
  WHEN OLD.fid = NEW.fid AND (NEW.geom NOTNULL AND NOT ST_IsEmpty(NEW.geom))
BEGIN
  INSERT OR REPLACE INTO rtree_tiles_geom VALUES (NEW.fid,
    ST_MinX(NEW.geom), ST_MaxX(NEW.geom), ST_MinY(NEW.geom), ST_MaxY(NEW.geom));
END;
CREATE TRIGGER rtree_tiles_geom_update2 AFTER UPDATE OF geom ON tiles
  WHEN OLD.fid = NEW.fid AND (NEW.geom ISNULL OR ST_IsEmpty(NEW.geom))
BEGIN
  DELETE FROM rtree_tiles_geom WHERE id = OLD.fid;
END;
CREATE TRIGGER rtree_tiles_geom_update3 AFTER UPDATE ON tiles
  WHEN OLD.fid != NEW.fid AND (NEW.geom NOTNULL AND NOT ST_IsEmpty(NEW.geom))
BEGIN
  DELETE FROM rtree_tiles_geom WHERE id = OLD.fid;
  INSERT OR REPLACE INTO rtree_tiles_geom VALUES (NEW.fid,
    ST_MinX(NEW.geom), ST_MaxX(NEW.geom), ST_MinY(NEW.geom), ST_MaxY(NEW.geom));
END;
CREATE TRIGGER rtree_tiles_geom_update4 AFTER UPDATE ON tiles
  WHEN OLD.fid != NEW.fid AND (NEW.geom ISNULL OR ST_IsEmpty(NEW.geom))
BEGIN
  DELETE FROM rtree_tiles_geom WHERE id IN (OLD.fid, NEW.fid);
END;
CREATE TRIGGER rtree_tiles_geom_delete AFTER DELETE ON tiles WHEN old.geom NOT NULL
BEGIN
  DELETE FROM rtree_tiles_geom WHERE id = OLD.fid;
END;
CREATE VIRTUAL TABLE tarnwick_extents USING rtree(id, min_x, max_x, min_y, max_y);
CREATE TRIGGER tarnwick_extents_delete AFTER DELETE ON tiles
BEGIN
  DELETE FROM tarnwick_extents WHERE id = OLD.fid;
END;
CREATE TABLE tarnwick_index (fid INTEGER PRIMARY KEY AUTOINCREMENT, key TEXT NOT NULL UNIQUE, value TEXT);
INSERT INTO gpkg_contents (table_name, data_type, identifier, description)
  VALUES ('tarnwick_index', 'attributes', 'tarnwick_index', 'What made the tile index, and when');
INSERT INTO tarnwick_index (key, value) VALUES ('format', 'tarnwick tile index 1'),
  ('made', strftime('%Y-%m-%dT%H:%M:%SZ','now')), ('changed', strftime('%Y-%m-%dT%H:%M:%SZ','now'));
)";

// The column order fixes the indices `select` reads. The text `modified` is left out, so
// `modified_ns` sits at index 25.
constexpr const char* kColumns =
    "fid, geom, location, crs_code, crs_name, system, grid, horizontal_datum, vertical_datum, producer, read_as, "
    "spacing_x, spacing_y, spacing_z, ground_unit, elevation_unit, columns, rows, min_elevation, max_elevation, "
    "min_x, min_y, max_x, max_y, file_size, modified_ns";

// The envelope a GeoPackage geometry's header carries (x and y; the index
// writes every footprint with one): what the R-tree's triggers ask of a
// footprint, as the GeoPackage names the functions (ST_MinX ...). An empty
// geometry or one without an envelope gives null.
struct Envelope {
  bool empty = true;
  double box[4] = {};  // min x, max x, min y, max y
};

// In flags, bit 0 is the byte order, bits 1–3 the envelope kind and bit 4 the empty flag. Example:
// flags 0x03 gives little-endian, kind 1 and not empty, so four doubles are read from bytes 8 to
// 39. A big-endian header gives an empty result, and the triggers then add no R-tree row for it.
Envelope envelopeOf(sqlite3_value* value) {
  Envelope e;
  if (sqlite3_value_type(value) != SQLITE_BLOB) return e;
  const auto* blob = static_cast<const unsigned char*>(sqlite3_value_blob(value));
  int size = sqlite3_value_bytes(value);
  if (size < 8 || blob[0] != 'G' || blob[1] != 'P') return e;
  const unsigned char flags = blob[3];
  const bool emptyFlag = (flags >> 4) & 1, littleEndian = flags & 1;
  const int envelopeKind = (flags >> 1) & 7;
  if (emptyFlag || envelopeKind == 0 || size < 8 + 32 || !littleEndian) return e;
  for (int i = 0; i < 4; ++i) std::memcpy(&e.box[i], blob + 8 + 8 * i, sizeof(double));
  e.empty = false;
  return e;
}

// Corner indexes the box as min x, max x, min y, max y, so envelopeFunction<2> serves ST_MinY.
template <int Corner>
void envelopeFunction(sqlite3_context* context, int, sqlite3_value** values) {
  Envelope e = envelopeOf(values[0]);
  if (e.empty) sqlite3_result_null(context);
  else sqlite3_result_double(context, e.box[Corner]);
}

// This also gives 1 for a non-blob or a blob without a GP header, so the triggers' NOT ST_IsEmpty
// test skips those.
void isEmptyFunction(sqlite3_context* context, int, sqlite3_value** values) {
  sqlite3_result_int(context, envelopeOf(values[0]).empty ? 1 : 0);
}

// The trigger bodies call these names, and SQLite functions belong to a connection. Both `create`
// and `open` therefore register them before any tile is written; without them an insert into tiles
// fails.
void registerFunctions(sqlite3* db) {
  const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
  sqlite3_create_function(db, "ST_MinX", 1, flags, nullptr, envelopeFunction<0>, nullptr, nullptr);
  sqlite3_create_function(db, "ST_MaxX", 1, flags, nullptr, envelopeFunction<1>, nullptr, nullptr);
  sqlite3_create_function(db, "ST_MinY", 1, flags, nullptr, envelopeFunction<2>, nullptr, nullptr);
  sqlite3_create_function(db, "ST_MaxY", 1, flags, nullptr, envelopeFunction<3>, nullptr, nullptr);
  sqlite3_create_function(db, "ST_IsEmpty", 1, flags, nullptr, isEmptyFunction, nullptr, nullptr);
}

// A statement that finalises itself.
class Statement {
 public:
  // When preparing fails, ok_ is false and s_ stays null. sqlite3_finalize on null does nothing,
  // so the destructor is harmless either way.
  Statement(sqlite3* db, const std::string& sql) { ok_ = sqlite3_prepare_v2(db, sql.c_str(), -1, &s_, nullptr) == SQLITE_OK; }
  ~Statement() { sqlite3_finalize(s_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  bool ok() const { return ok_; }
  sqlite3_stmt* get() const { return s_; }
  void text(int i, const std::string& value) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so `value` may go away right after binding.
    sqlite3_bind_text(s_, i, value.c_str(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
  }
  // Empty text is stored as NULL, and `column` reads NULL back as an empty string, so the round
  // trip gives "" again.
  void textOrNull(int i, const std::string& value) {
    if (value.empty()) sqlite3_bind_null(s_, i);
    else text(i, value);
  }
  // Taking the byte count, not the first NUL, keeps the whole stored text.
  std::string column(int i) const {
    const unsigned char* t = sqlite3_column_text(s_, i);
    return t ? std::string(reinterpret_cast<const char*>(t), static_cast<std::size_t>(sqlite3_column_bytes(s_, i)))
             : std::string();
  }

 private:
  sqlite3_stmt* s_ = nullptr;
  bool ok_ = false;
};

// sqlite3_open_v2 leaves the handle null only when it could not allocate one.
std::string databaseError(sqlite3* db) { return db ? sqlite3_errmsg(db) : "out of memory"; }

// "2026-12-13T21:40:05Z" of nanoseconds since 1970.
std::string isoTime(std::int64_t ns) {
  std::time_t seconds = static_cast<std::time_t>(ns / 1000000000);
  // Integer division truncates toward zero, so this rounds negative times down. Example: ns = -1
  // gives 0 and then -1 seconds, which prints as 1969-12-31T23:59:59Z.
  if (ns < 0 && ns % 1000000000) --seconds;
  std::tm utc{};
#if defined(_WIN32)
  gmtime_s(&utc, &seconds);
#else
  gmtime_r(&seconds, &utc);
#endif
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

}  // namespace

// Prepared once per index, on the first `add`. The 26 placeholders follow the order in which `add`
// binds them.
struct TileIndex::Statements {
  Statement tile, extent;
  explicit Statements(sqlite3* db)
      : tile(db,
             "INSERT INTO tiles (geom, location, crs_code, crs_name, system, grid, horizontal_datum, vertical_datum, "
             "producer, read_as, spacing_x, spacing_y, spacing_z, ground_unit, elevation_unit, columns, rows, "
             "min_elevation, max_elevation, min_x, min_y, max_x, max_y, file_size, modified, modified_ns) "
             "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
        extent(db, "INSERT INTO tarnwick_extents VALUES (?, ?, ?, ?, ?)") {}
};

TileIndex::TileIndex(sqlite3* db) : db_(db) {}

// Statements are finalised before the close, because sqlite3_close returns SQLITE_BUSY and leaves
// open a connection with unfinalised statements.
TileIndex::~TileIndex() {
  statements_.reset();
  sqlite3_close(db_);
}

// Checks the 16-byte SQLite header string, including its closing NUL. A file shorter than 16 bytes
// gives false.
bool TileIndex::looksLikeDatabase(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char start[16] = {};
  in.read(start, sizeof start);
  return in.gcount() == 16 && std::memcmp(start, "SQLite format 3\0", 16) == 0;
}

// sqlite3_exec runs every statement in `sql` in turn and stops at the first failure. The error is
// its message, or the connection's when it gives none.
bool TileIndex::execute(const char* sql, std::string& error) const {
  char* message = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
  error = message ? message : databaseError(db_);
  sqlite3_free(message);
  return false;
}

std::unique_ptr<TileIndex> TileIndex::create(const std::string& path, const std::string& wgs84Wkt,
                                             std::string& error) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    error = databaseError(db);
    sqlite3_close(db);
    return nullptr;
  }
  // Wrapping the handle at once means every early return below closes it through the destructor.
  std::unique_ptr<TileIndex> index(new TileIndex(db));
  registerFunctions(db);
  // A new index is written beside its name and renamed over it only when
  // whole: it needs no journal of its own while it is made.
  const std::string pragmas = "PRAGMA application_id = " + std::to_string(kApplicationId) +
                              "; PRAGMA user_version = " + std::to_string(kUserVersion) +
                              "; PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; PRAGMA cache_size = -32768;";
  if (!index->execute(pragmas.c_str(), error) || !index->execute("BEGIN", error) || !index->execute(kSchema, error))
    return nullptr;
  // The 4326 row is inserted apart from kSchema because its definition is the caller's WKT, bound
  // as a parameter rather than spliced into SQL.
  Statement srs(db, "INSERT INTO gpkg_spatial_ref_sys VALUES ('WGS 84 geodetic', 4326, 'EPSG', 4326, ?, "
                    "'longitude/latitude coordinates in decimal degrees on the WGS 84 spheroid')");
  srs.text(1, wgs84Wkt);
  if (!srs.ok() || sqlite3_step(srs.get()) != SQLITE_DONE) {
    error = databaseError(db);
    return nullptr;
  }
  if (!index->execute("COMMIT", error)) return nullptr;
  return index;
}

std::unique_ptr<TileIndex> TileIndex::open(const std::string& path, bool forWriting, std::string& error) {
  if (!looksLikeDatabase(path)) {
    error = "not a tile index (no GeoPackage: not an SQLite database)";
    return nullptr;
  }
  sqlite3* db = nullptr;
  int flags = forWriting ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
  if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    error = "cannot be opened (" + databaseError(db) + ")";
    sqlite3_close(db);
    return nullptr;
  }
  std::unique_ptr<TileIndex> index(new TileIndex(db));
  registerFunctions(db);
  // A negative cache_size counts KiB, here 32 MiB. It holds per connection, so it is set again on
  // each open.
  sqlite3_exec(db, "PRAGMA cache_size = -32768", nullptr, nullptr, nullptr);
  Statement format(db, "SELECT value FROM tarnwick_index WHERE key = 'format'");
  if (!format.ok()) {
    std::string why = databaseError(db);
    // Failing to prepare with "no such table" means the file is a database without tarnwick_index;
    // any other failure is reported as damage.
    error = why.find("no such table") != std::string::npos
                ? "a GeoPackage or SQLite database, but no tile index this program wrote (it has no tarnwick_index)"
                : "damaged, or no database (" + why + ")";
    return nullptr;
  }
  int step = sqlite3_step(format.get());
  if (step != SQLITE_ROW) {
    error = step == SQLITE_DONE ? "a GeoPackage, but its tarnwick_index names no format"
                                : "damaged (" + databaseError(db) + ")";
    return nullptr;
  }
  std::string said = format.column(0);
  if (said != kFormat) {
    error = "a tile index of a format this version does not read (" + said + "; it reads " + kFormat + ")";
    return nullptr;
  }
  return index;
}

// IMMEDIATE takes the write lock at once, so a second writer is refused here rather than at its
// first change.
bool TileIndex::startChanges(std::string& error) { return execute("BEGIN IMMEDIATE", error); }

bool TileIndex::commitChanges(std::string& error) {
  // The extent and both timestamps are written inside the same transaction as the changes. `&&`
  // stops at the first failure, so COMMIT never runs after one.
  return updateExtent(error) &&
         execute("UPDATE tarnwick_index SET value = strftime('%Y-%m-%dT%H:%M:%SZ','now') WHERE key = 'changed'; "
             "UPDATE gpkg_contents SET last_change = strftime('%Y-%m-%dT%H:%M:%fZ','now') WHERE table_name = 'tiles';"
             "COMMIT",
             error);
}

// The layer's extent in gpkg_contents, as readers show it before they read a feature.
bool TileIndex::updateExtent(std::string& error) {
  // With an empty R-tree, min and max give NULL and the layer's extent columns become NULL. Tiles
  // without a footprint have no R-tree row and count for nothing here.
  return execute("UPDATE gpkg_contents SET (min_x, max_x, min_y, max_y) = "
             "(SELECT min(minx), max(maxx), min(miny), max(maxy) FROM rtree_tiles_geom) WHERE table_name = 'tiles'",
             error);
}

bool TileIndex::add(const IndexedTile& t, std::string& error) {
  if (!statements_) statements_ = std::make_unique<Statements>(db_);
  Statement& insert = statements_->tile;
  if (!insert.ok() || !statements_->extent.ok()) {
    error = databaseError(db_);
    return false;
  }
  // Reset keeps the old bindings, but all 26 parameters are bound again below.
  sqlite3_reset(insert.get());
  sqlite3_stmt* s = insert.get();
  // A NULL geom makes the insert trigger's condition false, so the tile gets no row in
  // rtree_tiles_geom and `meetingLonLat` never returns it. It still gets a tarnwick_extents row
  // below.
  if (t.footprint.empty()) sqlite3_bind_null(s, 1);
  else sqlite3_bind_blob(s, 1, t.footprint.data(), static_cast<int>(t.footprint.size()), SQLITE_TRANSIENT);
  insert.text(2, t.location);
  insert.textOrNull(3, t.crsCode);
  insert.textOrNull(4, t.crsName);
  insert.text(5, t.system);
  insert.text(6, t.grid);
  insert.textOrNull(7, t.horizontalDatum);
  insert.textOrNull(8, t.verticalDatum);
  insert.textOrNull(9, t.producer);
  insert.textOrNull(10, t.layout);
  const double reals[] = {t.spacingX, t.spacingY, t.spacingZ};
  for (int i = 0; i < 3; ++i) sqlite3_bind_double(s, 11 + i, reals[i]);
  insert.textOrNull(14, t.groundUnit);
  insert.textOrNull(15, t.elevationUnit);
  sqlite3_bind_int(s, 16, t.columns);
  sqlite3_bind_int(s, 17, t.rows);
  const double more[] = {t.minElevation, t.maxElevation, t.minX, t.minY, t.maxX, t.maxY};
  for (int i = 0; i < 6; ++i) sqlite3_bind_double(s, 18 + i, more[i]);
  sqlite3_bind_int64(s, 24, t.fileSize);
  // Both columns come from the same fileTime; `select` reads back only the nanoseconds.
  insert.text(25, isoTime(t.fileTime));
  sqlite3_bind_int64(s, 26, t.fileTime);
  if (sqlite3_step(s) != SQLITE_DONE) {
    error = databaseError(db_);
    return false;
  }
  Statement& extent = statements_->extent;
  sqlite3_reset(extent.get());
  // A rowid set inside a trigger lasts only while the trigger runs, so this is the new tiles row's
  // fid. The extent row shares that id, as tarnwick_extents_delete expects.
  sqlite3_bind_int64(extent.get(), 1, sqlite3_last_insert_rowid(db_));
  const double box[] = {t.minX, t.maxX, t.minY, t.maxY};
  for (int i = 0; i < 4; ++i) sqlite3_bind_double(extent.get(), 2 + i, box[i]);
  if (!extent.ok() || sqlite3_step(extent.get()) != SQLITE_DONE) {
    error = databaseError(db_);
    return false;
  }
  return true;
}

bool TileIndex::remove(std::int64_t id, std::string& error) {
  // Deleting the row fires the delete triggers, which drop its rows from both R-trees; the
  // footprint row only when geom is not NULL.
  Statement erase(db_, "DELETE FROM tiles WHERE fid = ?");
  sqlite3_bind_int64(erase.get(), 1, id);
  if (!erase.ok() || sqlite3_step(erase.get()) != SQLITE_DONE) {
    error = databaseError(db_);
    return false;
  }
  return true;
}

std::vector<IndexedTile> TileIndex::select(const std::string& where, const std::vector<double>& values,
                                           std::string& error) const {
  std::vector<IndexedTile> tiles;
  // `where` is spliced into the SQL as it stands, and `values` are bound as doubles to its ? marks
  // in order. ORDER BY fid returns tiles in the order they were inserted.
  Statement query(db_, std::string("SELECT ") + kColumns + " FROM tiles " + where + " ORDER BY fid");
  if (!query.ok()) {
    error = databaseError(db_);
    return tiles;
  }
  for (std::size_t i = 0; i < values.size(); ++i)
    sqlite3_bind_double(query.get(), static_cast<int>(i + 1), values[i]);
  sqlite3_stmt* s = query.get();
  int step;
  while ((step = sqlite3_step(s)) == SQLITE_ROW) {
    IndexedTile t;
    t.id = sqlite3_column_int64(s, 0);
    if (sqlite3_column_type(s, 1) == SQLITE_BLOB) {
      const char* blob = static_cast<const char*>(sqlite3_column_blob(s, 1));
      t.footprint.assign(blob, static_cast<std::size_t>(sqlite3_column_bytes(s, 1)));
      // The four doubles after the 8-byte header are taken as west, east, south, north: the layout
      // `FootprintMaker::of` writes.
      if (t.footprint.size() >= 40) {
        double box[4];
        std::memcpy(box, t.footprint.data() + 8, sizeof box);
        t.west = box[0], t.east = box[1], t.south = box[2], t.north = box[3];
      }
    }
    std::string* texts[] = {&t.location, &t.crsCode, &t.crsName, &t.system, &t.grid, &t.horizontalDatum,
                            &t.verticalDatum, &t.producer, &t.layout};
    // Indices 2 to 10 follow kColumns: location through read_as. NULL reads back as "".
    for (int i = 0; i < 9; ++i) *texts[i] = query.column(2 + i);
    t.spacingX = sqlite3_column_double(s, 11), t.spacingY = sqlite3_column_double(s, 12);
    t.spacingZ = sqlite3_column_double(s, 13);
    t.groundUnit = query.column(14), t.elevationUnit = query.column(15);
    t.columns = sqlite3_column_int(s, 16), t.rows = sqlite3_column_int(s, 17);
    t.minElevation = sqlite3_column_double(s, 18), t.maxElevation = sqlite3_column_double(s, 19);
    t.minX = sqlite3_column_double(s, 20), t.minY = sqlite3_column_double(s, 21);
    t.maxX = sqlite3_column_double(s, 22), t.maxY = sqlite3_column_double(s, 23);
    t.fileSize = sqlite3_column_int64(s, 24), t.fileTime = sqlite3_column_int64(s, 25);
    tiles.push_back(std::move(t));
  }
  // Any result but SQLITE_DONE drops the tiles already read, so the caller gets either every row
  // or none, plus an error.
  if (step != SQLITE_DONE) {
    error = "damaged (" + databaseError(db_) + ")";
    tiles.clear();
  }
  return tiles;
}

std::vector<IndexedTile> TileIndex::all(std::string& error) const { return select("", {}, error); }

std::vector<IndexedTile> TileIndex::meetingLonLat(double west, double south, double east, double north,
                                                  std::string& error) const {
  // The boxes meet when they overlap or only touch. Example: a tile spanning longitude -1..0 meets
  // a query with west = 0. SQLite's R-tree stores 32-bit floats rounded outward, so a tile just
  // outside may also be returned.
  return select("WHERE fid IN (SELECT id FROM rtree_tiles_geom WHERE maxx >= ? AND minx <= ? AND maxy >= ? AND "
                "miny <= ?)",
                {west, east, south, north}, error);
}

std::vector<IndexedTile> TileIndex::meetingOwn(double minX, double minY, double maxX, double maxY,
                                               std::string& error) const {
  // tarnwick_extents has no system column, so the boxes of tiles in every coordinate system are
  // compared against the same four numbers.
  return select("WHERE fid IN (SELECT id FROM tarnwick_extents WHERE max_x >= ? AND min_x <= ? AND max_y >= ? AND "
                "min_y <= ?)",
                {minX, maxX, minY, maxY}, error);
}

std::optional<IndexSummary> TileIndex::summary(std::string& error) const {
  IndexSummary s;
  std::map<std::string, std::int64_t> grids, datums;
  {
    // One row per grid, horizontal datum and footprint presence. Example: three tiles of grid "A"
    // with a NULL datum, one without geom, give rows (A, NULL, 0, 2) and (A, NULL, 1, 1). That
    // yields 3 tiles, A = 3, unknown = 3 and withoutFootprint = 1.
    Statement counts(db_, "SELECT grid, horizontal_datum, geom IS NULL, count(*) FROM tiles GROUP BY 1, 2, 3");
    if (!counts.ok()) {
      error = databaseError(db_);
      return std::nullopt;
    }
    while (sqlite3_step(counts.get()) == SQLITE_ROW) {
      std::int64_t n = sqlite3_column_int64(counts.get(), 3);
      s.tiles += n;
      grids[counts.column(0)] += n;
      datums[counts.column(1).empty() ? "unknown" : counts.column(1)] += n;
      if (sqlite3_column_int(counts.get(), 2)) s.withoutFootprint += n;
    }
  }
  // The maps sort by name, so grids and datums come out in key order.
  s.grids.assign(grids.begin(), grids.end());
  s.datums.assign(datums.begin(), datums.end());
  // With no footprints, min and max are NULL and sqlite3_column_double reads them as 0.0. If the
  // query fails, the fields keep their defaults.
  Statement extent(db_, "SELECT min(minx), min(miny), max(maxx), max(maxy) FROM rtree_tiles_geom");
  if (extent.ok() && sqlite3_step(extent.get()) == SQLITE_ROW) {
    s.west = sqlite3_column_double(extent.get(), 0), s.south = sqlite3_column_double(extent.get(), 1);
    s.east = sqlite3_column_double(extent.get(), 2), s.north = sqlite3_column_double(extent.get(), 3);
  }
  Statement when(db_, "SELECT key, value FROM tarnwick_index WHERE key IN ('made', 'changed')");
  while (when.ok() && sqlite3_step(when.get()) == SQLITE_ROW)
    (when.column(0) == "made" ? s.made : s.changed) = when.column(1);
  return s;
}
