// The layer's shared core: its one record of state and the loud failure of
// a call it does not support. Every part of the layer (windows, dialogs,
// GDI, the backends' view) reaches the record from here, and this file
// reaches none of them.
#include "platform/platform_state.h"

#include <cstdio>
#include <cstdlib>

void platformUnimplemented(const char* what, const char* file, int line) {
  std::fprintf(stderr, "tarnwick platform: unimplemented: %s (%s:%d)\n", what, file, line);
#ifndef NDEBUG
  std::abort();
#endif
}

namespace platform {

State& state() {
  static State s;
  return s;
}

void resetState() { state() = State{}; }

}  // namespace platform
