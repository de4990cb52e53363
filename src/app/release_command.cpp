/*
 * A release while the map is shown finishes the selection. An export then hides and blacks out the
 * map, releases the device context, and opens the modal export dialog.
 */
#include "app/release_command.h"

#include "display/map_view.h"
#include "export/export_dialog.h"
#include "resources/resource.h"
#include "selection/selection_ground.h"
#include "state/app_state.h"

void onLeftButtonUp(HWND window, LPARAM position) {
  if (app.mapShown <= 0) return;
  HDC dc = GetDC(window);
  bool exporting = finishSelection(dc, position);
  if (exporting) {
    app.mapShown = 0;
    fillClientBlack(window, dc);
  }
  // Released before the dialog: its modal loop outlives this message.
  ReleaseDC(window, dc);
  if (exporting)
    DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_EXPORT), window, exportDialogProc, 0);
}
