// An accepted file exported: the selection (rectangle or circle, typed in
// ground units or dragged in client pixels, negative and huge values) and
// the thinning count come from the front of the input, the file from the
// rest. A file the census calls whole (no damage, nothing cut short) and
// the window saved must hold no made-up coordinate: every written x is a
// profile's own.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "resources/resource.h"
#include "state/app_state.h"
#include "dem/conversions.h"
#include "dem/profile_census.h"
#include "export/export_front_door.h"
#include "export/window_save.h"
#include "grid/grid_index.h"
#include "fuzz_support.h"
#include "platform/headless/headless.h"

namespace {

void typedSelection(FuzzedDataProvider& input, HWND window, bool rectangle) {
  SendMessageA(window, WM_COMMAND, rectangle ? IDM_RECTANGLE : IDM_CIRCLE, 0);
  if (rectangle) {
    app.selMinX = input.ConsumeIntegral<std::int32_t>(), app.selMinY = input.ConsumeIntegral<std::int32_t>();
    app.selMaxX = input.ConsumeIntegral<std::int32_t>(), app.selMaxY = input.ConsumeIntegral<std::int32_t>();
  } else {
    app.circleCenterX = input.ConsumeIntegral<std::int32_t>();
    app.circleCenterY = input.ConsumeIntegral<std::int32_t>();
    app.circleRadius = input.ConsumeIntegral<std::int32_t>();
  }
  app.csvFormat = input.ConsumeBool() ? 1 : 0;
  app.removeCount = input.ConsumeIntegral<std::int16_t>();
  writeSelectedPoints(window);
}

void draggedSelection(FuzzedDataProvider& input, HWND window, bool rectangle) {
  SendMessageA(window, WM_COMMAND, rectangle ? IDM_RECTANGLE : IDM_CIRCLE, 0);
  int x0 = input.ConsumeIntegral<std::int16_t>(), y0 = input.ConsumeIntegral<std::int16_t>();
  int x1 = input.ConsumeIntegral<std::int16_t>(), y1 = input.ConsumeIntegral<std::int16_t>();
  bool space = input.ConsumeBool();
  std::string thin = input.ConsumeBytesAsString(3);  // the field takes what it takes
  headless::answerDialog([&](HWND dialog) {
    if (space) headless::clickButton(dialog, IDC_SPACE);
    headless::typeInto(dialog, IDC_REMOVE, thin);
    headless::clickButton(dialog, IDOK);
  });
  headless::press(window, x0, y0);
  headless::move(window, x1, y1);
  headless::release(window, x1, y1);
}

// Every line's x among the profiles' own x (cut to whole units, as written).
void everyXIsAProfiles(const std::string& points) {
  std::vector<ExportSource> sources = {sourceOfRecord()};
  GridIndex index = indexGrid(sources);
  std::set<std::int32_t> xs;
  for (const GridProfile& p : index.files[0].profiles) xs.insert(truncate32(p.x));
  std::ifstream in(points, std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    std::int32_t x = static_cast<std::int32_t>(std::strtol(line.c_str(), nullptr, 10));
    if (!xs.count(x)) __builtin_trap();  // a coordinate no profile of a whole file holds
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  bool dragged = input.ConsumeBool(), rectangle = input.ConsumeBool();
  std::string choices = input.ConsumeBytesAsString(32);  // the selection's own bytes, apart from the file's
  std::vector<std::uint8_t> file = input.ConsumeRemainingBytes<std::uint8_t>();
  std::string path = fuzz::writeDem(file.data(), file.size(), true);
  Session& session = fuzz::freshSession();
  if (!session.open(path).empty()) return 0;
  headless::answerSave(fuzz::scratchPath("points.csv"));
  FuzzedDataProvider selection(reinterpret_cast<const std::uint8_t*>(choices.data()), choices.size());
  if (dragged)
    draggedSelection(selection, session.window(), rectangle);
  else
    typedSelection(selection, session.window(), rectangle);
  ProfileCensus census = censusOfProfiles(path, gridOfRecord(), CensusDepth::Elevations);
  const auto& boxes = headless::messageBoxes();
  bool saved = !boxes.empty() && boxes.back().caption == "File Saved";
  if (saved && !census.damage.found() && !census.cutShort()) everyXIsAProfiles(fuzz::scratchPath("points.csv"));
  return 0;
}
