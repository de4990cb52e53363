/*
 * A hidden name beside the target, ending in the process id, is chosen when the target is a
 * regular file or does not exist yet, and it is registered for removal on a signal. commit renames
 * it over the target, and the destructor removes whatever was not committed. Constructor, commit
 * and destructor each set or clear the signal message, so a stop reports the target left as it was
 * only while a temporary exists.
 */
#include "cli/output_file.h"

#include "cli/signal_cleanup.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#if defined(_WIN32)
#include <process.h>
#define getpid _getpid
#else
#include <unistd.h>
#endif


OutputFile::OutputFile(const std::string& path) : path_(path) {
  if (path.empty()) return;
  std::error_code error;
  std::filesystem::file_status status = std::filesystem::status(path, error);
  bool regular = std::filesystem::is_regular_file(status) || status.type() == std::filesystem::file_type::not_found;
  if (!regular) return;  // a device or a pipe
  std::filesystem::path p(path);
  // The same folder keeps the final rename within one file system, and the process id keeps two
  // runs that write the same name from sharing a temporary.
  temporary_ = (p.parent_path() / ("." + p.filename().string() + ".tarnwick-" + std::to_string(getpid()))).string();
  removeOnSignal(temporary_);
  sayOnSignal("tarnwick-cli: stopped by a signal; " + path + " left as it was");
}

OutputFile::~OutputFile() {
  if (temporary_.empty()) return;
  std::error_code error;
  std::filesystem::remove(temporary_, error);
  forgetOnSignal(temporary_);
  sayOnSignal("");
}

bool OutputFile::commit(std::string& why) {
  if (temporary_.empty()) return true;
  std::error_code error;
  // The name keeps the permissions it had.
  std::filesystem::file_status before = std::filesystem::status(path_, error);
  // Only an existing regular file lends its permissions; a new name keeps the ones the temporary
  // was created with.
  if (!error && std::filesystem::is_regular_file(before))
    std::filesystem::permissions(temporary_, before.permissions(), error);
#if defined(_WIN32)
  std::filesystem::remove(path_, error);  // Windows' rename does not replace
#endif
  std::filesystem::rename(temporary_, path_, error);
  if (error) why = error.message();
  // After a successful rename this finds nothing; after a failed one it clears the temporary,
  // while `why` keeps the rename's reason.
  std::filesystem::remove(temporary_, error);
  forgetOnSignal(temporary_);
  sayOnSignal("");  // the name holds the new file now
  temporary_.clear();
  return why.empty();
}
