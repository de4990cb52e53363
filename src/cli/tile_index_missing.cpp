// The suite's Windows build has no SQLite (Debian packages none for
// mingw-w64): an index is still told from a DEM file by its first bytes, and
// each command of one says what the build lacks.
#include "cli/tile_index_command.h"

#include <cstring>
#include <fstream>

#include "cli/build_lacks.h"

bool isTileIndex(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char start[16] = {};
  in.read(start, sizeof start);
  return in.gcount() == 16 && std::memcmp(start, "SQLite format 3\0", 16) == 0;
}

int runIndex(const IndexRequest&, std::ostream&, std::ostream& err) {
  err << "tarnwick-cli: index: " << lacksIndex() << '\n';
  return 1;
}

int indexInfo(const std::string& path, bool, std::ostream&, std::ostream& err) {
  err << "tarnwick-cli: " << path << ": a tile index: " << lacksIndex() << '\n';
  return 1;
}

int exportFromIndex(const ExportRequest& r, std::ostream&, std::ostream& err) {
  err << "tarnwick-cli: " << r.dems.front() << ": a tile index: " << lacksIndex() << '\n';
  return 1;
}

int tilesOfIndex(const ExportRequest& r, std::vector<std::string>&, std::ostream& err) {
  return exportFromIndex(r, err, err);
}
