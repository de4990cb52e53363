/*
 * Runs the window's Save command. askForOutputPath fills app.outPath from the Save dialog, and
 * writeSelectedPoints refuses a path that is the DEM itself. It then creates or empties that file
 * and hands the record's job to runExportJob. The outcome is reported in a message box built in
 * app.lineText, and the output file is emptied again when the DEM proved damaged.
 */
#include "export/window_save.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "export/export_front_door.h"
#include "grid/grid_engine.h"
#include "points/same_file.h"
#include "state/app_state.h"
#include "state/text_field.h"

namespace {

void showError(HWND owner, const char* text) {
  copyText(app.lineText, text);
  MessageBoxA(owner, app.lineText, "Error", MB_OK | MB_ICONEXCLAMATION);
}

bool askForOutputPath(HWND owner) {
  // The dialog's return value is not read, so the result comes from the buffer alone and must
  // start empty; a cancelled dialog leaves it so.
  app.outPath[0] = '\0';
  bool csv = app.csvFormat == 1;
  OPENFILENAMEA ofn;
  std::memset(&ofn, 0, sizeof ofn);
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  // Each literal's own closing null supplies the filter list's second terminating null.
  ofn.lpstrFilter = csv ? "CSV Files (*.csv)\0*.csv\0" : "TXT Files (*.txt)\0*.txt\0";
  ofn.lpstrFile = app.outPath;
  ofn.nMaxFile = kPathCapacity;
  ofn.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
  ofn.lpstrDefExt = csv ? "csv" : "txt";
  GetSaveFileNameA(&ofn);
  // Guarantees termination even if the dialog filled all kPathCapacity characters.
  app.outPath[kPathCapacity - 1] = '\0';
  return app.outPath[0] != '\0';
}

// Creates (or empties) the chosen file at once, before anything else.
bool createOutputFile() {
  HANDLE file = CreateFileA(app.outPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

void exportPoints(HWND owner) {
  ExportOutcome last = runExportJob(jobOfRecord());
  // Empty when the export succeeded, even if it ended early; anything else goes to the error box.
  std::string failed = last.failureText(app.outPath, app.demPath);
  if (last.failure == ExportOutcome::Failure::Damaged) {
    // Nothing of a damaged file is kept: the file is left as Save made it, empty.
    std::error_code error;
    if (std::filesystem::is_regular_file(app.outPath, error)) std::filesystem::resize_file(app.outPath, 0, error);
  }
  if (!failed.empty()) {
    showError(owner, failed.c_str());
    return;
  }
  // An early end prefixes the completion text and turns the box into an error, so the user still
  // learns how much was written.
  copyText(app.lineText, last.endedEarly ? "The DEM file ended early.\n" : "");
  appendText(app.lineText, last.completion(app.outPath, false).c_str());
  if (last.endedEarly)
    MessageBoxA(owner, app.lineText, "Error", MB_OK | MB_ICONEXCLAMATION);
  else
    MessageBoxA(owner, app.lineText, "File Saved", MB_OK);
}

}  // namespace

ExportJob jobOfRecord() {
  ExportJob job;
  job.sources.push_back(sourceOfRecord());
  ExportSelection& s = job.selection;
  s.shape = app.areaType == AreaType::Rectangle ? ExportSelection::Shape::Rectangle : ExportSelection::Shape::Circle;
  s.minX = app.selMinX, s.minY = app.selMinY, s.maxX = app.selMaxX, s.maxY = app.selMaxY;
  s.centerX = app.circleCenterX, s.centerY = app.circleCenterY, s.radius = app.circleRadius;
  job.thin = app.removeCount;
  // csvFormat 1 gives "x,y,z" lines; any other value gives "x y z".
  job.separator = app.csvFormat == 1 ? ',' : ' ';
  job.output = app.outPath;
  job.threads = availableThreads();
  return job;
}

int writeSelectedPoints(HWND owner) {
  bool chosen = askForOutputPath(owner);
  // The DEM itself under any name: creating the output first would empty it.
  if (chosen && sameFile(app.outPath, app.demPath)) {
    showError(owner, ExportOutcome::failureWords(ExportOutcome::Failure::ReplacesDem, app.outPath).c_str());
    return 0;
  }
  // createOutputFile is not called when the dialog was cancelled.
  bool created = chosen && createOutputFile();
  SetCursor(LoadCursorA(nullptr, IDC_WAIT));
  // A cancelled dialog reaches neither branch and only the cursor changes.
  if (chosen && !created)
    showError(owner, ExportOutcome::failureWords(ExportOutcome::Failure::OutputUnwritable, app.outPath).c_str());
  else if (chosen)
    exportPoints(owner);
  SetCursor(LoadCursorA(nullptr, IDC_ARROW));
  return 0;
}
