// What this build of tarnwick-cli cannot do, in the words it refuses it
// with. The Windows build (mingw-w64) has no GEOS, PROJ, oneTBB, libpng,
// SQLite or libarchive: Debian packages them for Linux only. Each is empty where the
// build has what it names.
#pragma once

#include <string>

std::string lacksPolygons();  // --polygon: GEOS
std::string lacksSystems();   // --t-srs, --s-srs, --prj, GeoJSON: PROJ
std::string lacksThreads();   // --threads above 1: oneTBB
std::string lacksPng();       // render: libpng
std::string lacksIndex();     // index, and info and export of an index: SQLite
std::string lacksBatch();     // batch: a process per input, nettle's SHA-256
// For --help: everything this build lacks, or empty.
std::string lacksNote();
