// A DEM named on the command line, opened as File, Open opens it: where it
// is, or with --read-any through its copy in the record layout
// (input/record_copy.h), any producer and arc-second grids let through. A
// refusal that --read-any would have read, or of a path that is no file, is
// followed by a line of its own saying so: the window's message stays as
// the window shows it.
#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "cli/session.h"
#include "input/record_copy.h"

class DemArgument {
 public:
  DemArgument(const std::string& path, bool readAny);
  ~DemArgument();
  DemArgument(const DemArgument&) = delete;
  DemArgument& operator=(const DemArgument&) = delete;
  // Opens the DEM into a fresh record as File, Open does, without a
  // window; empty when accepted, else the message: the window's, or why the
  // layout cannot be read. `countPosts` false: the header alone, for a tile
  // among many (the export reads the profiles of those it walks).
  std::string read(bool countPosts = true);
  // The same through File, Open in `session`'s window, which draws the map.
  std::string show(Session& session);
  // What the readers open: the path, or the copy in the record layout.
  const std::string& readPath() const { return copy_ ? copy_->path() : path_; }
  // How --read-any's copy was packed ("gzip", ...); empty for a file read where it is.
  std::string packing() const { return copy_ ? copy_->how() : ""; }
  // After a refusal: what is different and that --read-any reads it, or
  // what the path is when it is no file; empty when there is nothing to say.
  const std::string& hint() const { return hint_; }

 private:
  std::string open(const std::function<std::string()>& opening);
  std::string path_, hint_;
  bool readAny_;
  std::unique_ptr<RecordFile> copy_;
  std::vector<std::string> madeFiles_;  // the copy's folder and file, while they exist
};

// The refusal as the command line says it: the window's message as it
// stands, then the hint, if any, on a line of its own.
void sayRefusal(const std::string& dem, const std::string& failure, const std::string& hint, std::ostream& err);
