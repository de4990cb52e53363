// The narrow contract between our Win32 subset and whatever shows it: present
// the framebuffer, deliver the user's input as messages, run the modal parts
// (message boxes, file dialogs, dialogs). A backend sees the layer through
// this header (the view below) and the layer's public headers: win32.h,
// user/command_line.h for its main(), and, to build a dialog of its own from
// a template, dialogs/resources.h and dialogs/control_styles.h. Never the
// records behind the handles (platform_state.h) or the GDI internals: those
// stop the build outside the layer's own library. The headless backend, the
// default, is built into that library and reads the records directly.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32.h"

namespace platform {

class Backend {
 public:
  virtual ~Backend() = default;
  // The queue is empty and a message is wanted: post the user's next input.
  // Returns false when the user will do nothing more.
  virtual bool waitForInput() = 0;
  // The window's framebuffer has changed.
  virtual void present(HWND window) = 0;
  virtual int messageBox(HWND owner, const char* text, const char* caption, UINT type) = 0;
  // The path the user chose in an Open (save = false) or Save dialog; empty
  // when cancelled.
  virtual std::string chooseFile(const OPENFILENAMEA& request, bool save) = 0;
  // The Save dialog's question before an existing file is replaced.
  virtual bool confirmOverwrite(HWND owner, const std::string& path) = 0;
  // Runs a modal dialog whose procedure has had WM_INITDIALOG: the user acts
  // on it (clickButton, typeInto) until it is ended.
  virtual void runDialog(HWND dialog) = 0;
  // SetCursor chose another cursor; it shows at once, also during a long
  // pass that dispatches no messages.
  virtual void cursorChanged() {}
  // EndDialog: the dialog leaves the screen at once, though its procedure
  // (and what it started, such as the export) may still be running.
  virtual void dialogEnded(HWND) {}
};

Backend& backend();
void setBackend(Backend* backend);  // null restores the headless backend

// --- What a backend may see and do

// Windows: alive, shown, a dialog or a top-level window.
bool isWindow(HWND window);
bool isVisible(HWND window);
bool isDialog(HWND window);
HWND mainWindow();  // the first top-level window still alive, or null
std::string windowTitle(HWND window);

// The client area as our GDI drew it: 0x00BBGGRR pixels, row after row.
struct Framebuffer {
  const std::uint32_t* pixels;
  int width, height;
};
Framebuffer framebuffer(HWND window);

// The window's menu bar as it stands: commands (id) and drop-downs (id 0,
// with their items), texts as stored, check marks as CheckMenuItem left them.
struct MenuEntry {
  UINT id;
  std::string text;
  bool checked;
  std::vector<MenuEntry> items;
};
std::vector<MenuEntry> menuBar(HWND window);

// The mouse: the cursor SetCursor chose, and the ClipCursor rectangle
// (screen coordinates) while one is active.
enum class CursorKind { None, Arrow, Wait };
CursorKind cursorKind();
bool cursorClip(RECT* clip);
// A mouse position in `window`'s client area packed for a mouse message, held
// inside an active cursor clip as the system holds the pointer there.
LPARAM heldPosition(HWND window, int x, int y);

// A dialog: the resource it was built from, its controls as the procedure
// left them (text, check mark, the most characters an edit field takes),
// whether it has ended and with what result.
struct DialogItemState {
  int id;
  std::string text;
  bool checked;
  int textLimit;
};
int dialogTemplateId(HWND dialog);
std::vector<DialogItemState> dialogItems(HWND dialog);
bool dialogHasEnded(HWND dialog, INT_PTR* result);
// What the user does in a dialog: a click on a button (radio buttons mark
// themselves), typing into an edit field (as much of `text` as it takes).
void clickButton(HWND dialog, int id);
void typeInto(HWND dialog, int id, const std::string& text);

}  // namespace platform
