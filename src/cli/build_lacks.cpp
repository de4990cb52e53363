/*
 * Supplies the words this build uses to refuse each optional library's feature. Under
 * TARNWICK_WINDOWS_CLI each one returns a sentence naming the library and what it does. Elsewhere
 * each returns an empty string, except that lacksPng follows TARNWICK_PNG alone. Callers test for
 * an empty result to learn whether the feature is there.
 */
#include "cli/build_lacks.h"

namespace {

#if defined(TARNWICK_WINDOWS_CLI)
// For example, lacking("GEOS", "reads polygons") gives a sentence that begins "this Windows build
// has no GEOS, which reads polygons".
std::string lacking(const char* library, const char* what) {
  return std::string("this Windows build has no ") + library + ", which " + what +
         " (Debian packages none for mingw-w64); the Linux build does";
}
#else
// An empty string, so every feature built on this function counts as present.
std::string lacking(const char*, const char*) { return ""; }
#endif

}  // namespace

std::string lacksPolygons() { return lacking("GEOS", "reads polygons"); }
std::string lacksSystems() { return lacking("PROJ", "knows coordinate systems"); }
std::string lacksThreads() { return lacking("oneTBB", "runs the export on several threads"); }
#if defined(TARNWICK_PNG)
// With TARNWICK_PNG defined, PNG writing counts as present even in the Windows build.
std::string lacksPng() { return ""; }
#else
std::string lacksPng() { return lacking("libpng", "writes PNG files"); }
#endif

std::string lacksIndex() { return lacking("SQLite", "writes and reads tile indexes (GeoPackage)"); }

std::string lacksBatch() { return lacking("nettle", "hashes a batch's outputs (nor fork, which runs its inputs)"); }

// The note for --help; it is empty wherever the build lacks nothing.
std::string lacksNote() {
#if defined(TARNWICK_WINDOWS_CLI)
  return "This Windows build has no GEOS (--polygon), PROJ (--t-srs, --s-srs, --prj, GeoJSON polygons), oneTBB "
         "(--threads above 1), libpng (render), SQLite (index, and tile indexes), nettle (batch) or libarchive (--read-any of a .zip): Debian packages them for Linux "
         "only, and the Linux build has them all.";
#else
  return "";
#endif
}
