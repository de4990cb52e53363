// The record's walk: the window's own export of one DEM, over the record's
// streams and cursor (dem/profile_walk.h), in the file's order of profiles,
// whatever they hold. It takes any job of one file, and is the only engine
// for a file whose profiles are not one regular grid.
#pragma once

#include "points/export_job.h"

// Walks the record's file (File, Open read it: the job's one source) into
// the record's outStream, opened by the caller. Opens and closes demStream;
// DemUnopenable when it cannot.
void walkRecord(const ExportJob& job, ExportOutcome& outcome);
