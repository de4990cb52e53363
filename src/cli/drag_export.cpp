#include "cli/drag_export.h"

#include "cli/dem_argument.h"
#include "cli/export_report.h"
#include "cli/session.h"
#include "export/point_writer.h"
#include "platform/headless/headless.h"
#include "resources/resource.h"
#include "state/app_state.h"

namespace {

// The window's export options for the length of one drag, off after it.
struct OptionsScope {
  explicit OptionsScope(const WindowExportOptions& options) { setWindowExportOptions(options); }
  ~OptionsScope() { setWindowExportOptions({}); }
};

}  // namespace

int exportByDrag(const ExportRequest& r, std::ostream& out, std::ostream& err) {
  Session session;
  DemArgument dem(r.dems[0], r.readAny);
  std::string failure = dem.show(session);
  if (!failure.empty()) {
    sayRefusal(r.dems[0], failure, dem.hint(), err);
    return 1;
  }
  bool csv = r.format == "csv";
  std::size_t boxesBefore = headless::messageBoxes().size();
  headless::answerSave(r.out);
  HWND window = session.window();
  OptionsScope options({r.skipsVoids(), r.header, r.toStandardOutput()});
  bool rectangle = !r.dragRect.empty();
  const std::vector<int>& p = rectangle ? r.dragRect : r.dragCircle;
  SendMessageA(window, WM_COMMAND, rectangle ? IDM_RECTANGLE : IDM_CIRCLE, 0);
  bool dialogShown = false;
  std::string thin = std::to_string(r.thin);
  headless::answerDialog([&](HWND dialog) {
    dialogShown = true;
    headless::clickButton(dialog, csv ? IDC_COMMA : IDC_SPACE);
    headless::typeInto(dialog, IDC_REMOVE, thin);
    headless::clickButton(dialog, IDOK);
  });
  headless::press(window, p[0], p[1]);
  headless::move(window, p[2], p[3]);
  headless::release(window, p[2], p[3]);
  if (!dialogShown) {
    err << "tarnwick-cli: the selection was dropped: "
        << (rectangle ? "fewer than 6 columns or rows" : "the circle does not fit the map or is too small") << '\n';
    return 1;
  }
  const auto& boxes = headless::messageBoxes();
  for (std::size_t i = boxesBefore; i < boxes.size(); ++i) {
    if (boxes[i].caption == "File Saved") {
      if (!r.json && !r.toStandardOutput())
        out << boxes[i].text << '\n';  // the window's own words
      else
        reportCompletion(r, app.outPath, lastWindowExport(), unitsOfRecord(), out, err);  // the name the Save dialog gave
      return 0;
    }
    if (boxes[i].caption == "Error") {
      err << boxes[i].text << '\n';
      return 1;
    }
  }
  err << "tarnwick-cli: nothing was written (no output file chosen)\n";
  return 1;
}
