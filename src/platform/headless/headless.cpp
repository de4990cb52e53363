/*
 * Implements the headless backend and the test-facing headless calls. One function-local
 * HeadlessBackend answers the layer's backend calls from queues that answerOpen, answerSave,
 * answerOverwrite, answerDialog and script fill, always taking from the front. It appends what it
 * was shown to record vectors, which the readers return by reference. platform::backend() yields
 * this object unless setBackend installed another. reset empties windows, layer state, text record
 * and backend alike; forgetRecords clears only the queues and records, so the windows and their
 * pixels survive.
 */
#include "platform/headless/headless.h"

#include <algorithm>
#include <deque>

#include "platform/backend.h"
#include "platform/gdi/text_record.h"
// The session's own records (reset, the queue and the cursor's history) are
// the layer's; the backend below sees only backend.h's view.
#include "platform/platform_state.h"

namespace {

class HeadlessBackend : public platform::Backend {
 public:
  std::deque<std::string> openAnswers, saveAnswers;
  std::deque<std::function<void()>> steps;
  std::deque<bool> overwriteAnswers;
  std::deque<std::function<void(HWND)>> dialogAnswers;
  std::vector<std::string> prompts;
  std::vector<headless::MessageBoxRecord> boxes;
  std::vector<headless::FileDialogRecord> dialogs;

  // One scripted step per wait; returns false once no step remains.
  bool waitForInput() override {
    if (steps.empty()) return false;
    // Taken off the queue before it runs, so a step that queues more steps or calls reset() does
    // not destroy the function it is running from.
    auto step = std::move(steps.front());
    steps.pop_front();
    step();
    return true;
  }
  void present(HWND) override {}
  int messageBox(HWND owner, const char* text, const char* caption, UINT type) override {
    boxes.push_back({owner, text, caption, type});
    // Every box is answered with IDOK whatever its type; only the record tells a test what was
    // asked.
    return IDOK;
  }
  bool confirmOverwrite(HWND, const std::string& path) override {
    prompts.push_back(path);
    // The path is recorded either way; with no scripted answer the overwrite is confirmed.
    if (overwriteAnswers.empty()) return true;
    bool answer = overwriteAnswers.front();
    overwriteAnswers.pop_front();
    return answer;
  }
  void runDialog(HWND dialog) override {
    // With no answer queued the dialog is returned untouched.
    if (dialogAnswers.empty()) return;
    auto act = std::move(dialogAnswers.front());
    dialogAnswers.pop_front();
    act(dialog);
  }
  std::string chooseFile(const OPENFILENAMEA& request, bool save) override {
    headless::FileDialogRecord record{save, request.hwndOwner, request.lStructSize, {}, request.nMaxFile,
                                      request.Flags, request.lpstrDefExt ? request.lpstrDefExt : ""};
    // The filter is a run of strings ended by an empty one: step past each string's terminator
    // until an empty string or a null filter. "Text\0*.txt\0\0" yields {"Text", "*.txt"}.
    for (const char* p = request.lpstrFilter; p && *p; p += std::char_traits<char>::length(p) + 1)
      record.filter.emplace_back(p);
    dialogs.push_back(record);
    // Open and Save keep separate queues; an empty answer or an empty queue returns "", the
    // cancel.
    auto& answers = save ? saveAnswers : openAnswers;
    if (answers.empty()) return "";
    std::string answer = answers.front();
    answers.pop_front();
    return answer;
  }
};

HeadlessBackend& headlessBackend() {
  static HeadlessBackend b;
  return b;
}

platform::Backend* current = nullptr;

}  // namespace

namespace platform {

// With no backend set, or after setBackend(nullptr), calls fall back to the headless one.
Backend& backend() { return current ? *current : headlessBackend(); }
void setBackend(Backend* b) { current = b; }

}  // namespace platform

namespace headless {

void reset() {
  // Windows are erased from the front until mainWindow() finds none. The menu is deleted by hand
  // because the window record holds it as a raw pointer.
  while (HWND w = platform::mainWindow()) {
    // Drop windows without running their procedures: a fresh session.
    auto& windows = platform::state().windows;
    delete w->menu;
    windows.erase(windows.begin());
  }
  platform::resetState();
  platform::textRecord().clear();
  // Assigning a fresh object clears every queue and record but keeps the same object, so
  // references from messageBoxes() and the other readers stay valid.
  headlessBackend() = HeadlessBackend{};
}

void forgetRecords() {
  HeadlessBackend& b = headlessBackend();
  b.openAnswers.clear(), b.saveAnswers.clear(), b.steps.clear(), b.overwriteAnswers.clear(), b.dialogAnswers.clear();
  b.prompts.clear(), b.boxes.clear(), b.dialogs.clear();
  platform::textRecord().clear();
}

void answerOpen(const std::string& path) { headlessBackend().openAnswers.push_back(path); }
void answerSave(const std::string& path) { headlessBackend().saveAnswers.push_back(path); }
void script(std::function<void()> step) { headlessBackend().steps.push_back(std::move(step)); }
void answerOverwrite(bool replace) { headlessBackend().overwriteAnswers.push_back(replace); }
void answerDialog(std::function<void(HWND)> act) { headlessBackend().dialogAnswers.push_back(std::move(act)); }
void clickButton(HWND dialog, int id) { platform::clickButton(dialog, id); }
void typeInto(HWND dialog, int id, const std::string& text) { platform::typeInto(dialog, id, text); }
std::string itemText(HWND dialog, int id) {
  for (const platform::DialogItemState& item : platform::dialogItems(dialog))
    if (item.id == id) return item.text;
  return "";
}
bool itemChecked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
std::string dialogCaption(HWND dialog) { return platform::windowTitle(dialog); }
const std::vector<std::string>& overwritePrompts() { return headlessBackend().prompts; }

// heldPosition turns the client point into lParam, held inside an active clip.
void press(HWND window, int x, int y) { SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, platform::heldPosition(window, x, y)); }
void move(HWND window, int x, int y, WPARAM buttons) {
  SendMessageA(window, WM_MOUSEMOVE, buttons, platform::heldPosition(window, x, y));
}
void release(HWND window, int x, int y) { SendMessageA(window, WM_LBUTTONUP, 0, platform::heldPosition(window, x, y)); }

HWND mainWindow() { return platform::mainWindow(); }
const std::vector<MessageBoxRecord>& messageBoxes() { return headlessBackend().boxes; }
const std::vector<FileDialogRecord>& fileDialogs() { return headlessBackend().dialogs; }
platform::CursorKind currentCursor() { return platform::cursorKind(); }
std::vector<platform::CursorKind> cursorHistory() {
  std::vector<platform::CursorKind> kinds;
  for (int id : platform::state().cursorHistory)
    kinds.push_back(id == platform::kWaitCursorId    ? platform::CursorKind::Wait
                    : id == platform::kArrowCursorId ? platform::CursorKind::Arrow
                                                     : platform::CursorKind::None);
  return kinds;
}
std::vector<MSG> queuedMessages() { return {platform::state().queue.begin(), platform::state().queue.end()}; }
void dropQueuedMessages() { platform::state().queue.clear(); }
HWND capture() { return platform::state().capture; }
bool clipActive() { return platform::state().clipActive; }
RECT clipRect() { return platform::state().clip; }
const std::vector<std::uint32_t>& pixels(HWND window) { return window->pixels; }
int clientWidth(HWND window) { return window->clientWidth; }
int clientHeight(HWND window) { return window->clientHeight; }

}  // namespace headless

namespace headless {

std::uint32_t pixel(HWND window, int x, int y) {
  // Row-major: with clientWidth 640, (3, 2) is index 2 * 640 + 3 = 1283. The row is widened to
  // size_t before multiplying, so large frames do not overflow int.
  return window->pixels[static_cast<std::size_t>(y) * window->clientWidth + x];
}

std::string windowTitle(HWND window) { return window->title; }

// Depth first, each entry before its children, so drop-down titles appear ahead of their items.
static void collectMenuTexts(const std::vector<HMENU__::Item>& items, std::vector<std::string>& out) {
  for (auto& item : items) {
    out.push_back(item.text);
    collectMenuTexts(item.items, out);
  }
}

std::vector<std::string> menuTexts(HWND window) {
  std::vector<std::string> out;
  if (window->menu) collectMenuTexts(window->menu->bar, out);
  return out;
}

bool menuChecked(HWND window, UINT id) {
  // Without a menu, or with no item carrying `id`, the answer is false.
  HMENU__::Item* item = window->menu ? window->menu->itemWithId(id) : nullptr;
  return item && item->checked;
}

std::vector<TextRecord> texts() { return platform::textRecord(); }

void clearTexts() { platform::textRecord().clear(); }

}  // namespace headless
