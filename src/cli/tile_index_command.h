// A collection's tile index on the command line (collection/tile_index.h):
// `index` writes or updates one from DEM files, `info` sums one up, and
// `export` of an index alone exports the tiles its selection meets, as
// today's tiles, grid after grid where they lie on several. Relative
// locations are relative to the index's own folder, so that the index and
// its tiles move together. The suite's Windows build has no SQLite: there
// each says so.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "cli/export_request.h"

struct IndexRequest {
  std::vector<std::string> dems;
  std::string out;
  bool update = false;    // --update: add new files, refresh changed ones, drop missing ones
  bool absolute = false;  // --absolute: locations as absolute paths
  bool readAny = false;   // --read-any
  bool json = false;
};

int runIndex(const IndexRequest& request, std::ostream& out, std::ostream& err);
// Whether `path` is a database (an index, or a file that claims to be one):
// what `info` and `export` tell apart from a DEM file by its first bytes.
bool isTileIndex(const std::string& path);
int indexInfo(const std::string& path, bool json, std::ostream& out, std::ostream& err);
int exportFromIndex(const ExportRequest& request, std::ostream& out, std::ostream& err);
// The paths of the tiles of the index request.dems[0] its selection meets
// (every tile for --all); 0, or the exit status with the refusal on `err`.
int tilesOfIndex(const ExportRequest& request, std::vector<std::string>& paths, std::ostream& err);
