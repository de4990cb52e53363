/*
 * Up to 16 registered paths and one message are kept in static buffers that the handler reads
 * without allocating. Registering a path installs the handler for SIGINT and SIGTERM, and
 * forgetting the last one restores the defaults. On a signal the handler unlinks, removes folders,
 * writes the message and re-raises the signal.
 */
#include "cli/signal_cleanup.h"

#include <csignal>
#include <cstdio>
#include <cstring>

#if defined(_WIN32)
#include <direct.h>
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

// Fixed buffers the handler reads without allocating: a few paths (the
// output's temporary file, each DEM's copy and its folder) and one line.
constexpr int kSlots = 16;
char paths[kSlots][4096];
volatile std::sig_atomic_t used[kSlots] = {};
char said[4200];
volatile std::sig_atomic_t haveSaid = 0;

extern "C" void removeAndStop(int signal) {
  // unlink fails on a folder and rmdir on a file, so each pass acts only on its own kind; folders
  // go in reverse order, later registrations first.
  for (int i = 0; i < kSlots; ++i)  // files first, then the folders they were in
    if (used[i]) {
#if defined(_WIN32)
      std::remove(paths[i]);
#else
      unlink(paths[i]);
#endif
    }
  for (int i = kSlots - 1; i >= 0; --i)
    if (used[i]) {
#if defined(_WIN32)
      _rmdir(paths[i]);
#else
      rmdir(paths[i]);
#endif
    }
  if (haveSaid) {
#if defined(_WIN32)
    _write(2, said, static_cast<unsigned>(std::strlen(said)));
#else
    ssize_t ignored = write(2, said, std::strlen(said));
    (void)ignored;
#endif
  }
  // With the default action restored, raising the signal again ends the process with the signal's
  // own status.
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

void arm() {
  std::signal(SIGINT, removeAndStop);
  std::signal(SIGTERM, removeAndStop);
}

}  // namespace

void removeOnSignal(const std::string& path) {
  if (path.empty() || path.size() >= sizeof paths[0]) return;
  for (int i = 0; i < kSlots; ++i)
    if (!used[i]) {
      std::snprintf(paths[i], sizeof paths[i], "%s", path.c_str());
      // The slot is marked used only after its path is copied, so the handler never reads a
      // half-written path.
      used[i] = 1;
      arm();
      return;
    }
}

void forgetOnSignal(const std::string& path) {
  bool any = false;
  for (int i = 0; i < kSlots; ++i) {
    if (used[i] && path == paths[i]) used[i] = 0;
    any = any || used[i];
  }
  if (!any) {
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
  }
}

void sayOnSignal(const std::string& line) {
  // The flag is cleared before the buffer is rewritten, so a signal arriving mid-copy writes
  // nothing rather than a torn line; a line that snprintf would cut short is not said at all.
  haveSaid = 0;
  if (line.empty()) return;
  std::snprintf(said, sizeof said, "%s\n", line.c_str());
  haveSaid = line.size() + 1 < sizeof said;
}
