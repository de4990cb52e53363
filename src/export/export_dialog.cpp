/*
 * Runs the export dialog: WM_INITDIALOG resets the format and thinning and shows the selection's
 * size, and OK stores the thinning count and format in the record before writing the selected
 * points.
 */
#include "export/export_dialog.h"

#include "resources/resource.h"
#include "state/app_state.h"
#include "state/wrap_int.h"
#include "export/window_save.h"

namespace {

INT_PTR initialise(HWND dialog) {
  // Comma separated and no thinning every time: nothing carries over.
  CheckRadioButton(dialog, IDC_COMMA, IDC_SPACE, IDC_COMMA);
  SetDlgItemInt(dialog, IDC_COLS, static_cast<UINT>(static_cast<int>(app.selCols)), FALSE);
  SetDlgItemInt(dialog, IDC_ROWS, static_cast<UINT>(static_cast<int>(app.selRows)), FALSE);
  SetDlgItemInt(dialog, IDC_REMOVE, 0, FALSE);
  SendDlgItemMessageA(dialog, IDC_REMOVE, EM_LIMITTEXT, kRemoveFieldDigits, 0);
  return TRUE;
}

INT_PTR confirm(HWND dialog) {
  BOOL translated;
  app.removeCount = wrap16(GetDlgItemInt(dialog, IDC_REMOVE, &translated, FALSE));
  app.csvFormat = static_cast<std::int16_t>(IsDlgButtonChecked(dialog, IDC_COMMA));
  EndDialog(dialog, IDOK);
  // EndDialog only marks the dialog to close after this procedure returns, so `dialog` is still a
  // valid window while the points are written.
  writeSelectedPoints(dialog);
  return TRUE;
}

}  // namespace

INT_PTR CALLBACK exportDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: return initialise(dialog);
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) return confirm(dialog);
      if (LOWORD(wParam) == IDCANCEL) EndDialog(dialog, IDCANCEL);
      return TRUE;
    default: return FALSE;
  }
}
