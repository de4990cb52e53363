#include "cli/drag_export.h"

#include "cli/dem_argument.h"
#include "cli/export_report.h"
#include "cli/export_run.h"
#include "cli/session.h"
#include "export/window_save.h"
#include "platform/headless/headless.h"
#include "resources/resource.h"
#include "state/app_state.h"

int exportByDrag(const ExportRequest& r, std::ostream& out, std::ostream& err) {
  // The window takes the press, the move and the release; the pixels are
  // placed by the map's layout, which opening the record computes: the map
  // itself need not be drawn first.
  Session session;
  DemArgument dem(r.dems[0], r.readAny);
  std::string failure = dem.read();
  if (!failure.empty()) {
    sayRefusal(r.dems[0], failure, dem.hint(), err);
    return 1;
  }
  HWND window = session.window();
  bool rectangle = !r.dragRect.empty();
  const std::vector<int>& p = rectangle ? r.dragRect : r.dragCircle;
  SendMessageA(window, WM_COMMAND, rectangle ? IDM_RECTANGLE : IDM_CIRCLE, 0);
  // Dialog 102 takes the separator and the thinning as the user gives them;
  // its Save is the command line's, so it is left by Cancel.
  bool dialogShown = false;
  std::int16_t thin = 0;
  headless::answerDialog([&](HWND dialog) {
    dialogShown = true;
    headless::typeInto(dialog, IDC_REMOVE, std::to_string(r.thin));
    BOOL translated;
    thin = static_cast<std::int16_t>(GetDlgItemInt(dialog, IDC_REMOVE, &translated, FALSE));
    headless::clickButton(dialog, IDCANCEL);
  });
  headless::press(window, p[0], p[1]);
  headless::move(window, p[2], p[3]);
  headless::release(window, p[2], p[3]);
  if (!dialogShown) {
    err << "tarnwick-cli: the selection was dropped: "
        << (rectangle ? "fewer than 6 columns or rows" : "the circle does not fit the map or is too small") << '\n';
    return 1;
  }
  app.removeCount = thin;
  app.csvFormat = r.format == "csv" ? 1 : 0;
  ExportJob job = jobOfRecord();
  job.skipVoids = r.skipsVoids();
  job.headerLine = r.header;
  job.threads = r.threads;
  return writeExport(r, job, {unitsOfRecord(), nullptr, app.totalPoints}, out, err);
}
