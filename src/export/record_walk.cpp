/*
 * Writes the DEM's posts that fall inside the job's selection to the output stream, reading the
 * file profile by profile. walkProfiles calls the first callback at each new column and the second
 * for each post. A PostDecision decides and writes each post, and its columns are opened and
 * closed in step with the walk. Reading stops short when the file ends early or a field is
 * damaged. Both cases, and the progress share, end up in the outcome.
 */
#include "export/record_walk.h"

#include "dem/conversions.h"
#include "dem/profile_census.h"
#include "dem/profile_cursor.h"
#include "dem/profile_walk.h"
#include "points/post_decision.h"
#include "state/app_state.h"

void walkRecord(const ExportJob& job, ExportOutcome& outcome) {
  outcome.filesWalked = {job.sources.front().named()};
  app.demStream.open(app.demPath);
  if (app.demStream.failed()) {
    outcome.failure = ExportOutcome::Failure::DemUnopenable;
    return;
  }
  PostDecision decision(job);
  const ExportSource& source = job.sources.front();
  // Built once for the whole walk; only its datum changes, set from each profile as its column
  // begins.
  ElevationRule rule{app.vertRes, source.exactVertRes, app.convertFeet, zFactor(source, job.zUnit), 0, job.zDecimals};
  const bool valuesOnly = decision.valuesOnly();
  CoordinateText x;
  char zText[kElevationText];
  bool cutShort = false;
  walkProfiles(
      Thinning(job.thin),
      [&] {
        // Closes the column before the one now beginning. The first call has no column open yet,
        // and the last column is closed after the walk returns.
        decision.endColumn(app.outStream, outcome);
        if (job.progress && !cutShort && !app.demStream.failed() && !outcome.stopped())
          job.progress(double(app.columnIndex) / double(app.columnCount));
        x = CoordinateText::of(app.profileX, job.fractions);
        rule.datum = app.profileDatum;
        decision.beginColumn(app.profileX);
      },
      [&] {
        // A post outside the selection, or any post once the outcome has stopped, is neither read
        // nor written.
        if (decision.outside(app.profileX, app.pointY) != 0 || outcome.stopped()) return;
        // The post's six characters, unless the end of the file cut them off.
        app.demStream.read(app.fieldText, kElevationWidth);
        if (app.demStream.endOfFile()) {
          cutShort = true;
          return;
        }
        Elevation z;
        // An unreadable field records which profile (one-based) and where in the file, and no line
        // is written for that post.
        if (!readElevationField(app.fieldText, kElevationWidth, z.stored)) [[unlikely]] {
          outcome.damaged = profileDamageText(source.named(), {app.columnIndex + 1, app.filePos,
                                                               elevationFieldReason(app.fieldText)});
          return;
        }
        describeElevation(rule, zText, z, valuesOnly);
        decision.write(app.outStream, x, CoordinateText::of(app.pointY, job.fractions), z, outcome);
      });
  // The callbacks never close the final column, so it is closed here.
  decision.endColumn(app.outStream, outcome);
  // A file shorter than its profiles say fails the stream on the way.
  if (cutShort || app.demStream.failed()) outcome.endedEarlyAt(job.sources.front().named());
  // The share done stops where a failure stopped the walk.
  if (job.progress && !outcome.endedEarly && !outcome.stopped()) job.progress(1.0);
  app.demStream.close();
}
