#include "app/open_command.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "state/app_state.h"
#include "dem/open_record.h"
#include "state/text_field.h"
#include "display/map_view.h"

const char* const kFirstUseNote =
    "This program doesn't automatically repaint the screen.\nClick Redraw on the menu if you lose any screen "
    "data.\n\nSelect AreaType and drag area around points to write.   ";

namespace {

// The Open dialog's answer in demPath (empty when cancelled).
void askForDemPath(HWND window) {
  app.demPath[0] = '\0';
  OPENFILENAMEA ofn;
  std::memset(&ofn, 0, sizeof ofn);
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = window;
  ofn.lpstrFilter = "Dem Files (*.dem)\0*.dem\0";
  ofn.lpstrFile = app.demPath;
  ofn.nMaxFile = kPathCapacity;
  ofn.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
  ofn.lpstrDefExt = "dem";
  GetOpenFileNameA(&ofn);
  app.demPath[kPathCapacity - 1] = '\0';
}

// A path named at start takes the place of the dialog's answer. The dialog
// lets only an existing file through (and gives a full path, which stays
// right when a later dialog changes the current folder): a named one that
// does not exist, or does not fit the dialog's buffer, is reported and
// counts as a cancelled choice.
void takeGivenPath(HWND window, const char* given) {
  app.demPath[0] = '\0';
  std::error_code error;
  std::filesystem::path path = std::filesystem::absolute(given, error);
  std::string full = path.string();
  if (!*given || error || !std::filesystem::is_regular_file(path, error) || full.size() >= kPathCapacity) {
    std::string message = std::string(given) + kGivenFileMissingMessage;
    MessageBoxA(window, message.c_str(), "Error", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  copyText(app.demPath, full.c_str());
}

}  // namespace

const char* const kGivenFileMissingMessage = "\nFile not found.\nCheck the file name and try again.";

void openDemFile(HWND window, const char* givenPath) {
  if (app.fileChosen == 0) MessageBoxA(window, kFirstUseNote, "Note:", MB_OK);
  if (app.fileChosen == 1) clearScreen(window);

  if (givenPath)
    takeGivenPath(window, givenPath);
  else
    askForDemPath(window);
  if (app.demPath[0] == '\0') {
    app.mapShown = 0;
    app.fileRejected = 1;
    return;
  }
  app.fileChosen = 1;

  SetCursor(LoadCursorA(nullptr, IDC_WAIT));
  if (const char* rejection = openRecord(app.demPath))
    MessageBoxA(window, rejection, "Error", MB_OK | MB_ICONEXCLAMATION);
  // Also after a rejection: the wait cursor must not stay up.
  SetCursor(LoadCursorA(nullptr, IDC_ARROW));
}

void openCommand(HWND window, const char* givenPath) {
  openDemFile(window, givenPath);
  if (app.mapShown > 0) drawMap(window);
}
