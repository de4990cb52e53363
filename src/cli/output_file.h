// Where tarnwick-cli export's points go, and what a failure leaves there. A
// regular file (or a name not yet taken) is written as a temporary file in
// the same folder and renamed over the name only when the export succeeds:
// a DEM that ends early, a point that cannot be transformed, a full disk, or
// SIGINT or SIGTERM in the middle leave the name holding what it held, and
// no temporary file behind. A device, a named pipe or standard output is
// written directly, as it comes.
#pragma once

#include <string>

#include "points/same_file.h"  // what every caller asks before it writes

class OutputFile {
 public:
  // `path` empty: standard output.
  explicit OutputFile(const std::string& path);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // What the export writes to: the temporary file, or the path itself.
  const std::string& writePath() const { return temporary_.empty() ? path_ : temporary_; }
  // Written as it comes: a failure leaves what went out.
  bool direct() const { return temporary_.empty(); }
  // The temporary file renamed over the path; false, with the reason, when
  // that fails (the temporary file is removed).
  bool commit(std::string& why);

 private:
  std::string path_, temporary_;
};
