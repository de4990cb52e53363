#include "export/export_front_door.h"

#include <optional>

#include "export/record_walk.h"
#include "grid/grid_engine.h"
#include "state/app_state.h"

namespace {

// The grid engine's index when it writes the job, else nothing (the
// record's walk does). Several files need the grid; one file takes it
// unless the record's walk is asked for, when it gives the record walk's
// bytes: a regular grid (faster on one thread too: most posts cost it a
// lookup).
std::optional<GridIndex> gridFor(const ExportJob& job, const std::vector<bool>& missed) {
  using Engine = ExportJob::Engine;
  bool single = job.sources.size() == 1;
  if (single && job.engine == Engine::RecordWalk) return std::nullopt;
  GridIndex index = indexGrid(job.sources, job.zUnit, job.zDecimals, missed);
  if (index.tooLarge) return index;  // refused: the record's walk would read at wrong places
  if (single && job.engine == Engine::Fastest && !index.regularSingle()) return std::nullopt;
  return index;
}

// A LAS file's header and system record, for what was written (nothing yet
// as the export starts).
std::string lasHead(const ExportJob& job, const las::Box& written) {
  return las::headerAndRecords(job.lasFrame, written, job.lasWkt, job.lasSoftware);
}

bool openOutput(const ExportJob& job) {
  if (job.toStandardOutput())
    app.outStream.openStandardOutput();
  else
    app.outStream.open(job.output.c_str());
  if (!app.outStream.good()) return false;
  if (job.format == PointFormat::Las) {
    std::string head = lasHead(job, {});
    app.outStream.writeBlock(head.data(), head.size());
  } else if (job.headerLine) {
    app.outStream.write(job.headerText());
  }
  if (job.format == PointFormat::Pnezd) app.outStream.numberLines(job.firstNumber);
  return app.outStream.good();
}

// The first damaged profile header of the job's files (those it walks), in
// words; empty when every header is where and what the layout says. Checked
// before the output is opened, so a damaged file costs nothing written.
std::string damagedHeader(const ExportJob& job, const std::vector<bool>& missed) {
  for (std::size_t i = 0; i < job.sources.size(); ++i) {
    if (missed[i]) continue;
    const ExportSource& source = job.sources[i];
    ProfileCensus census = censusOfProfiles(source.path, source.grid);
    if (census.damage.found()) return profileDamageText(source.named(), census.damage);
  }
  return "";
}

}  // namespace

ExportSource sourceOfRecord() {
  // Feet are written as metres on a grid in metres; on a grid in feet they stay feet.
  double zUnitMetres = app.elevUnitText[1] == 'f' && app.convertFeet != 1 ? 0.3048 : 1;
  return {app.demPath,     app.exactSpacingX, app.exactSpacingY, app.vertRes,
          app.convertFeet, app.columnCount,   zUnitMetres,       app.demPath,
          app.exactVertRes, gridOfRecord(),
          std::array<double, 4>{double(app.minX), double(app.minY), double(app.maxX), double(app.maxY)}};
}

ExportOutcome runExportJob(const ExportJob& job) {
  ExportOutcome outcome;
  std::vector<bool> missed;
  for (const ExportSource& source : job.sources) missed.push_back(job.misses(source));
  if (std::string damage = damagedHeader(job, missed); !damage.empty()) {
    outcome.failure = ExportOutcome::Failure::Damaged;
    outcome.error = damage;
    return outcome;
  }
  std::optional<GridIndex> grid = gridFor(job, missed);
  if (grid && !grid->placed()) {
    outcome.failure = ExportOutcome::Failure::NotOneGrid;
    outcome.error = grid->error;
    return outcome;
  }
  if (!openOutput(job)) {
    app.outStream.close();
    outcome.failure = ExportOutcome::Failure::OutputUnwritable;
    return outcome;
  }
  if (grid) {
    writeGrid(*grid, job, app.outStream, outcome);
    // Profiles past a file's end are no posts of the grid: it ended early
    // all the same, as the record's walk finds it on its way.
    for (const GridFile& f : grid->files)
      if (f.cutShort) outcome.endedEarlyAt(f.source->named());
  } else
    walkRecord(job, outcome);
  if (job.format == PointFormat::Las) {  // its counts and bounds, now known
    std::string head = lasHead(job, outcome.box);
    app.outStream.rewriteStart(head.data(), head.size());
  }
  bool saved = app.outStream.close();
  if (!outcome.damaged.empty()) {  // an elevation that is no number: nothing of the file is worth keeping
    outcome.failure = ExportOutcome::Failure::Damaged;
    outcome.error = outcome.damaged;
  }
  if (!saved && outcome.failure == ExportOutcome::Failure::None)
    outcome.failure = ExportOutcome::Failure::OutputUnwritable;
  return outcome;
}
