// The view of the layer a backend has (backend.h): read from the records
// behind the handles, which stay the layer's own.
#include "platform/backend.h"
#include "platform/platform_state.h"

namespace platform {

namespace {

std::vector<MenuEntry> entriesOf(const std::vector<HMENU__::Item>& items) {
  std::vector<MenuEntry> entries;
  // Submenus are converted recursively, so the result has the bar's full tree with ids, texts and
  // check marks.
  for (const HMENU__::Item& item : items) entries.push_back({item.id, item.text, item.checked, entriesOf(item.items)});
  return entries;
}

}  // namespace

bool isWindow(HWND window) {
  // Every accessor here checks a handle this way before reading through it, so a stale handle
  // gives a default answer and is never dereferenced.
  for (auto& w : state().windows)
    if (w.get() == window) return true;
  return false;
}

bool isVisible(HWND window) { return isWindow(window) && window->visible; }
bool isDialog(HWND window) { return isWindow(window) && window->dialogProc; }
// This is the earliest-created window that is still alive, or null when there is none.
HWND mainWindow() { return state().windows.empty() ? nullptr : state().windows.front().get(); }
std::string windowTitle(HWND window) { return isWindow(window) ? window->title : ""; }

Framebuffer framebuffer(HWND window) {
  if (!isWindow(window)) return {nullptr, 0, 0};
  // The pointer is valid only until the window is destroyed or its pixels are reassigned.
  return {window->pixels.data(), window->clientWidth, window->clientHeight};
}

std::vector<MenuEntry> menuBar(HWND window) {
  return isWindow(window) && window->menu ? entriesOf(window->menu->bar) : std::vector<MenuEntry>{};
}

CursorKind cursorKind() {
  HCURSOR cursor = state().cursor;
  if (!cursor) return CursorKind::None;
  // Any cursor other than the wait cursor is shown as the arrow.
  return cursor->id == kWaitCursorId ? CursorKind::Wait : CursorKind::Arrow;
}

bool cursorClip(RECT* clip) {
  // The rectangle is written only while a clip is active.
  if (state().clipActive && clip) *clip = state().clip;
  return state().clipActive;
}

int dialogTemplateId(HWND dialog) { return isDialog(dialog) ? dialog->dialogTemplate : 0; }

std::vector<DialogItemState> dialogItems(HWND dialog) {
  std::vector<DialogItemState> items;
  if (isDialog(dialog))
    for (const DialogItem& item : dialog->items) items.push_back({item.id, item.text, item.checked, item.textLimit});
  return items;
}

bool dialogHasEnded(HWND dialog, INT_PTR* result) {
  // A result is reported only once EndDialog has marked the dialog as ended.
  if (!isDialog(dialog) || !dialog->ended) return false;
  if (result) *result = dialog->result;
  return true;
}

}  // namespace platform
