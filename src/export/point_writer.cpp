#include "export/point_writer.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "state/app_state.h"
#include "dem/conversions.h"
#include "dem/profile_cursor.h"
#include "dem/profile_walk.h"
#include "state/text_field.h"
#include "export/elevation_text.h"
#include "export/point_line.h"

namespace {


void showError(HWND owner, const char* what, const char* path) {
  copyText(app.lineText, what);
  appendText(app.lineText, path);
  MessageBoxA(owner, app.lineText, "Error", MB_OK | MB_ICONEXCLAMATION);
}

bool askForOutputPath(HWND owner) {
  app.outPath[0] = '\0';
  bool csv = app.csvFormat == 1;
  OPENFILENAMEA ofn;
  std::memset(&ofn, 0, sizeof ofn);
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = csv ? "CSV Files (*.csv)\0*.csv\0" : "TXT Files (*.txt)\0*.txt\0";
  ofn.lpstrFile = app.outPath;
  ofn.nMaxFile = kPathCapacity;
  ofn.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
  ofn.lpstrDefExt = csv ? "csv" : "txt";
  GetSaveFileNameA(&ofn);
  app.outPath[kPathCapacity - 1] = '\0';
  return app.outPath[0] != '\0';
}

// The chosen file is the DEM itself under any name (a relative path, "..",
// a symbolic or hard link): same file identity, not same text. Creating the
// output first would empty the DEM before it is read.
bool replacesDemFile() {
  std::error_code error;
  return std::filesystem::equivalent(app.outPath, app.demPath, error) && !error;
}

// Creates (or empties) the chosen file at once, before anything else.
bool createOutputFile() {
  HANDLE file = CreateFileA(app.outPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

ExportExtras extras;
ExportSummary summary;

}  // namespace

bool insideSelection(double x, double y) {
  if (extras.area) return extras.area->contains(y);
  app.outsideCount = 0;
  if (app.areaType == AreaType::Rectangle) {
    app.outsideCount += app.selMinX > x;
    app.outsideCount += app.selMaxX < x;
    app.outsideCount += app.selMinY > y;
    app.outsideCount += app.selMaxY < y;
  } else {
    // The true distance: no 16-bit reduction of dx and dy.
    double dx = std::fabs(std::trunc(x - app.circleCenterX)), dy = std::fabs(std::trunc(y - app.circleCenterY));
    if (std::sqrt(dx * dx + dy * dy) > app.circleRadius) app.outsideCount = 1;
  }
  return app.outsideCount == 0;
}

namespace {

enum class Post { Written, Void, Cut };

// Reads the point's elevation and writes its line, unless its six characters
// were cut off by the end of the file, or it is a void left out.
Post writePoint(std::size_t xLength) {
  app.demStream.read(app.fieldText, kElevationWidth);
  if (app.demStream.endOfFile()) return Post::Cut;
  double stored = toReal(app.fieldText);
  if (extras.skipVoids && stored == kVoidValue) return Post::Void;
  float z = toSingle(stored * app.vertRes);
  if (app.convertFeet == 1) z = toSingle(z * kFeetToMetres);
  writePointLine(app.outStream, app.xText, xLength, app.separator[0], app.pointY, z);
  return Post::Written;
}

// Walks every profile, thinned by removeCount; returns the count written.
// `cutShort` tells whether an included point could not be read whole.
std::int32_t walkAndWrite(bool& cutShort) {
  std::int32_t written = 0;
  std::size_t xLength = 0;
  walkProfiles(
      app.removeCount,
      [&] {
        xLength = integerText(app.xText, app.profileX);
        if (extras.area) extras.area->beginColumn(app.profileX);
      },
      [&] {
        if (!insideSelection(app.profileX, app.pointY)) return;
        switch (writePoint(xLength)) {
          case Post::Written: ++written; break;
          case Post::Void: ++summary.voidsSkipped; break;
          case Post::Cut: cutShort = true; break;
        }
      });
  return written;
}

void exportPoints(HWND owner) {
  if (extras.standardOutput)
    app.outStream.openStandardOutput();
  else
    app.outStream.open(app.outPath);
  app.demStream.open(app.demPath);
  if (!app.outStream.good()) {
    app.outStream.close();
    app.demStream.close();
    return showError(owner, "The point file could not be written:\n", app.outPath);
  }
  if (app.demStream.failed()) {
    app.outStream.close();
    return showError(owner, "The DEM file could not be opened:\n", app.demPath);
  }
  copyText(app.separator, app.csvFormat == 1 ? "," : " ");
  if (extras.headerLine) app.outStream.write(app.csvFormat == 1 ? "x,y,z\n" : "x y z\n");
  bool cutShort = false;
  std::int32_t written = walkAndWrite(cutShort);
  // A file shorter than its profiles say fails the stream on the way.
  bool endedEarly = cutShort || app.demStream.failed();
  summary.written = written;
  summary.endedEarly = endedEarly;
  bool saved = app.outStream.close();
  app.demStream.close();
  if (!saved) return showError(owner, "The point file could not be written:\n", app.outPath);

  std::snprintf(app.numText, sizeof app.numText, "%ld", static_cast<long>(written));
  copyText(app.lineText, endedEarly ? "The DEM file ended early.\n" : "");
  appendText(app.lineText, app.numText);
  appendText(app.lineText, " points written to ");
  appendText(app.lineText, app.outPath);
  if (extras.skipVoids) {
    std::snprintf(app.numText, sizeof app.numText, ", %ld voids left out", static_cast<long>(summary.voidsSkipped));
    appendText(app.lineText, app.numText);
  }
  if (endedEarly)
    MessageBoxA(owner, app.lineText, "Error", MB_OK | MB_ICONEXCLAMATION);
  else
    MessageBoxA(owner, app.lineText, "File Saved", MB_OK);
}

}  // namespace

ExportExtras& exportExtras() { return extras; }
const ExportSummary& lastExport() { return summary; }

int writeSelectedPoints(HWND owner) {
  summary = ExportSummary{};
  if (extras.standardOutput) copyText(app.outPath, "standard output");
  bool chosen = extras.standardOutput || askForOutputPath(owner);
  if (chosen && !extras.standardOutput && replacesDemFile()) {
    showError(owner, "The point file would replace the DEM file it is read from:\n", app.outPath);
    return 0;
  }
  bool created = chosen && (extras.standardOutput || createOutputFile());
  SetCursor(LoadCursorA(nullptr, IDC_WAIT));
  if (chosen && !created)
    showError(owner, "The point file could not be written:\n", app.outPath);
  else if (chosen)
    exportPoints(owner);
  SetCursor(LoadCursorA(nullptr, IDC_ARROW));
  return 0;
}
