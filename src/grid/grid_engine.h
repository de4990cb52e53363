// The grid engine: the job's files, indexed and placed on one grid (see
// grid_index.h), written column by column west to east, each column from
// its first post north; thinning counts over that grid. A post several
// files hold takes the first file's value in the order given, except that
// a value wins over a void. With the job's threads above 1 (where the build
// has oneTBB) runs of columns are read and formed on that many threads and
// written in order: the same bytes.
#pragma once

#include "grid/grid_index.h"
#include "points/export_job.h"
#include "state/out_stream.h"

// Writes the job's posts of the placed `index` to `out`; counts into `outcome`.
void writeGrid(const GridIndex& index, const ExportJob& job, OutStream& out, ExportOutcome& outcome);

// The threads an export may use on this machine (1 where the build has no oneTBB).
int availableThreads();
