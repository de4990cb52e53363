// The grid engine's index: each file's profiles found by the counts in
// their headers (as the count scan at File, Open walks them) and placed on
// the grid of the first file's first profile. No grid is held: a column is
// a list of the profiles the files have there.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "dem/thinning.h"
#include "points/elevation_text.h"
#include "points/export_job.h"

struct GridProfile {
  std::int32_t start;     // its first byte
  std::int32_t rows;      // posts, 0 for a count below 1
  float x, y;             // its origin as the walk reads it (single precision)
  double exactX, exactY;  // and as the header has it, to place it on the grid
  std::int64_t column;    // on the merged grid
  std::int64_t firstRow;
  std::uint32_t rule;     // how its fields become elevations: of its file's rules
};

struct GridFile {
  const ExportSource* source;
  // How its fields become elevations: one rule for each local datum its
  // profiles name (most files have one, a datum of 0).
  std::vector<ElevationRule> rules;
  std::vector<GridProfile> profiles;
  std::map<std::int64_t, std::size_t> byColumn;  // the profile at a column, the first one the file has there
  std::int64_t lastColumn = 0;
  bool cutShort = false;  // the file ends before a profile its header promises begins
  // A tile the selection misses: only its first profile is read, to show
  // that it lies on the grid; it has no columns.
  bool missed = false;
  const ElevationRule& ruleOf(const GridProfile& p) const { return rules[p.rule]; }
  // Its place in the file, counted from 1, for messages.
  std::int32_t ordinalOf(const GridProfile& p) const { return static_cast<std::int32_t>(&p - profiles.data()) + 1; }
};

struct GridIndex {
  std::vector<GridFile> files;
  std::string error;  // why the files are not one grid (a profile off it); nothing is written then
  bool tooLarge = false;  // a file's profiles reach past 2 GB (the error says which): no engine reads it
  // The grid: the first file's first profile's origin, and that file's spacings.
  double originX = 0, originY = 0, spacingX = 0, spacingY = 0;

  bool placed() const { return error.empty(); }
  // One file whose profiles are one regular grid: column after column in
  // the file's order, each with posts. Only such a file's export is the
  // record walk's byte for byte.
  bool regularSingle() const;
  // The files with posts, west to east by their first column.
  std::vector<std::string> filesWalked() const;
  // The columns thinning by `thin` keeps, west to east.
  std::vector<std::int64_t> visitedColumns(Thinning thin) const;
  // Of `columns`, those whose x can lie in [minX, maxX]: within half a
  // spacing of it (the walk decides each post; the columns passed over are
  // not read).
  std::vector<std::int64_t> columnsWithin(const std::vector<std::int64_t>& columns, double minX, double maxX) const;
  // The most posts a profile has.
  std::int64_t longestColumn() const;
};

// Indexes and places the sources' profiles, their elevations to be written
// in `zUnit` with `zDecimals` decimals (-1: the window's text); `error` says
// where they leave one grid, or which file reaches past 2 GB. The sources
// `missed` names (by position; none: every one is walked) show only that
// they lie on the grid.
GridIndex indexGrid(const std::vector<ExportSource>& sources, ZUnit zUnit = ZUnit::AsWritten, int zDecimals = -1,
                    const std::vector<bool>& missed = {});
