// The export's front door: the window's Save and the command line hand it
// one ExportJob and get one ExportOutcome. It opens the output, writes the
// header line, and sends the job to one of two engines:
// - the grid engine (grid/grid_engine.h): columns of one grid, on the job's
//   threads; tiles, and one DEM whose profiles are one regular grid;
// - the record's walk (export/record_walk.h): the window's own walk over
//   one file, in the file's order of profiles, whatever they hold.
// Both take every field of the job and decide each post with the same code
// (points/post_decision.h); for a regular grid they write the same bytes,
// so the fastest is taken.
#pragma once

#include "points/export_job.h"

// Writes the job. For a single DEM the record must hold it (File, Open read
// it), since the record's walk walks the record's file. Nothing is created
// when the files do not lie on one grid.
ExportOutcome runExportJob(const ExportJob& job);

// The file the record holds (File, Open read it), as a job's source.
ExportSource sourceOfRecord();
