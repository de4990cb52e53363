/*
 * Stores the chosen path and its last component in the record, then reads and checks the DEM, and
 * lays out its map only when that read raises no refusal.
 */
#include "dem/open_record.h"

#include "dem/header_reader.h"
#include "dem/map_layout.h"
#include "state/app_state.h"
#include "state/text_field.h"

const char* const kPathTooLongMessage = "path longer than 259 characters";

const char* openRecord(const std::string& path, bool countPosts) {
  if (path.size() >= kPathCapacity) {
    // Cut to fit, it would name another file.
    app.demPath[0] = app.fileTitle[0] = '\0';
    app.fileRejected = 1;
    app.mapShown = 0;
    return kPathTooLongMessage;
  }
  copyText(app.demPath, path.c_str());
  std::size_t slash = path.find_last_of("/\\");
  // With no slash or backslash, the whole path becomes the title.
  copyText(app.fileTitle, app.demPath + (slash == std::string::npos ? 0 : slash + 1));
  app.fileRejected = 0;
  if (const char* rejection = readDemFile(countPosts)) return rejection;
  computeMapLayout();
  return nullptr;
}
