// Modal dialogs built from a template in tarnwick.rc, and their controls.
#include <cstdio>
#include <cstring>
#include <algorithm>

#include "platform/backend.h"
#include "platform/dialogs/control_styles.h"
#include "platform/dialogs/resources.h"
#include "platform/platform_state.h"

namespace {

using platform::isDialog;
using platform::styles::kBsAutoRadioButton;
using platform::styles::kEsNumber;
using platform::styles::kTypeMask;
// Compared after masking with kTypeMask, so a style such as WS_GROUP | 0x0009 still masks to
// 0x0009 and counts as an auto radio button.
constexpr DWORD kAutoRadio = kBsAutoRadioButton;

// Returns 0 for every message; dialog messages go straight to the window's dialogProc instead, as
// DialogBoxParamA, clickButton and typeInto do.
LRESULT CALLBACK dialogWindowProc(HWND, UINT, WPARAM, LPARAM) { return 0; }

}  // namespace

// Only integer template ids are accepted; a string name, a null procedure or an id with no parsed
// template gives -1. The window is built from a copy of the template's controls and pushed into
// the shared window list before the procedure sees any message.
INT_PTR WINAPI DialogBoxParamA(HINSTANCE, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM param) {
  if (!IS_INTRESOURCE(templateName) || !proc) return -1;
  const platform::DialogTemplate* t =
      platform::findDialogTemplate(static_cast<int>(reinterpret_cast<UINT_PTR>(templateName)));
  if (!t) return -1;
  auto window = std::make_unique<HWND__>();
  window->proc = dialogWindowProc;
  window->dialogProc = proc;
  window->dialogTemplate = t->id;
  window->title = t->caption;
  window->style = t->style;
  for (auto& c : t->controls) window->items.push_back({c.id, c.className, c.style, c.text});
  HWND dialog = window.get();
  platform::state().windows.push_back(std::move(window));
  (void)owner;
  // The procedure may call EndDialog while handling WM_INITDIALOG, in which case the backend loop
  // is skipped entirely.
  proc(dialog, WM_INITDIALOG, 0, param);
  if (!dialog->ended) platform::backend().runDialog(dialog);
  if (!dialog->ended) proc(dialog, WM_COMMAND, IDCANCEL, 0);  // nobody ended it: as Esc would
  // If even the synthetic IDCANCEL did not end the dialog, the result falls back to IDCANCEL.
  INT_PTR result = dialog->ended ? dialog->result : IDCANCEL;
  auto& windows = platform::state().windows;
  // Erasing the owning unique_ptr destroys the window, so the HWND must not be used once this
  // returns.
  for (auto it = windows.begin(); it != windows.end(); ++it)
    if (it->get() == dialog) {
      windows.erase(it);
      break;
    }
  return result;
}

// Only marks the window and stores the result; DialogBoxParamA reads both after runDialog returns.
BOOL WINAPI EndDialog(HWND dialog, INT_PTR result) {
  if (!isDialog(dialog)) return FALSE;
  dialog->ended = true;
  dialog->result = result;
  platform::backend().dialogEnded(dialog);
  return TRUE;
}

// Every item whose id lies in [first, last] is checked exactly when its id equals check, so a
// check outside the range clears them all.
BOOL WINAPI CheckRadioButton(HWND dialog, int first, int last, int check) {
  if (!isDialog(dialog)) return FALSE;
  for (auto& item : dialog->items)
    if (item.id >= first && item.id <= last) item.checked = item.id == check;
  return TRUE;
}

BOOL WINAPI SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
  DialogItem* item = isDialog(dialog) ? dialog->item(id) : nullptr;
  if (!item) return FALSE;
  // Sixteen bytes hold the longest output, "-2147483648", with its terminator.
  char text[16];
  // With isSigned the bits are read as int, so 0xFFFFFFFF is written as "-1".
  if (isSigned)
    std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
  else
    std::snprintf(text, sizeof text, "%u", value);
  item->text = text;
  return TRUE;
}

// Accepts leading spaces, an optional '-' only when signed, then digits up to the end of the text;
// anything else returns 0 with translated FALSE. Example: " -12", signed, sets translated TRUE and
// returns 0xFFFFFFF4.
UINT WINAPI GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
  if (translated) *translated = FALSE;
  DialogItem* item = isDialog(dialog) ? dialog->item(id) : nullptr;
  if (!item) return 0;
  const char* p = item->text.c_str();
  while (*p == ' ') ++p;
  bool negative = isSigned && *p == '-';
  if (negative) ++p;
  if (*p < '0' || *p > '9') return 0;
  unsigned long long value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + static_cast<unsigned>(*p - '0');
    if (value > 0xFFFFFFFFull) return 0;  // does not fit: not translated
  }
  // Any character after the digits, a trailing space included, rejects the whole text.
  if (*p != '\0') return 0;
  if (translated) *translated = TRUE;
  return negative ? static_cast<UINT>(-static_cast<long long>(value)) : static_cast<UINT>(value);
}

LRESULT WINAPI SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM) {
  DialogItem* item = isDialog(dialog) ? dialog->item(id) : nullptr;
  if (!item) return 0;
  if (message != EM_LIMITTEXT) {
    PLATFORM_UNIMPLEMENTED("SendDlgItemMessageA with a message other than EM_LIMITTEXT");
    return 0;
  }
  // Zero means the largest limit; bigger values are clamped so the cast to int cannot overflow.
  // typeInto reads this limit.
  item->textLimit = wParam == 0 ? 0x7FFFFFFE : static_cast<int>(std::min<WPARAM>(wParam, 0x7FFFFFFE));
  return 0;
}

UINT WINAPI IsDlgButtonChecked(HWND dialog, int id) {
  DialogItem* item = isDialog(dialog) ? dialog->item(id) : nullptr;
  // A missing dialog or item reads as unchecked rather than as an error.
  return item && item->checked ? BST_CHECKED : BST_UNCHECKED;
}

namespace platform {

// Acts as a user click: an auto radio button updates its group first, then the dialog procedure
// gets WM_COMMAND with the id and a zero notification code.
void clickButton(HWND dialog, int id) {
  DialogItem* item = isDialog(dialog) ? dialog->item(id) : nullptr;
  if (!item) return;
  if ((item->style & kTypeMask) == kAutoRadio) {
    // An auto radio button marks itself and clears the others of its group.
    std::size_t at = static_cast<std::size_t>(item - dialog->items.data());
    // The group spreads out from the clicked item through neighbouring auto radio buttons and
    // stops at one carrying WS_GROUP. Example: push button, radio with WS_GROUP, radio, radio;
    // clicking index 3 gives first 1 and last 3, so item 3 is checked and items 1 and 2 are
    // cleared.
    std::size_t first = at, last = at;
    while (first > 0 && !(dialog->items[first].style & WS_GROUP) &&
           (dialog->items[first - 1].style & kTypeMask) == kAutoRadio)
      --first;
    while (last + 1 < dialog->items.size() && !(dialog->items[last + 1].style & WS_GROUP) &&
           (dialog->items[last + 1].style & kTypeMask) == kAutoRadio)
      ++last;
    for (std::size_t i = first; i <= last; ++i) dialog->items[i].checked = i == at;
  }
  dialog->dialogProc(dialog, WM_COMMAND, static_cast<WPARAM>(id), 0);
}

// Replaces the whole text instead of appending to it. Example: "a12b3" typed into an ES_NUMBER
// item limited to 2 leaves "12".
void typeInto(HWND dialog, int id, const std::string& typed) {
  DialogItem* item = isDialog(dialog) ? dialog->item(id) : nullptr;
  if (!item) return;
  std::string text;
  for (char c : typed) {
    if ((item->style & kEsNumber) && (c < '0' || c > '9')) continue;  // refused, as ES_NUMBER does
    // Refused characters are filtered first, so they never count toward the limit.
    if (text.size() >= static_cast<std::size_t>(item->textLimit)) break;  // EM_LIMITTEXT
    text += c;
  }
  item->text = text;
  // The notification code goes in the high word of wParam and the id in the low word.
  dialog->dialogProc(dialog, WM_COMMAND, static_cast<WPARAM>(id) | (0x0300u << 16), 0);  // EN_CHANGE
}

}  // namespace platform
