// Compiled as a file of the display layer: an include of the shell above it
// must not compile (tests/layers/check_layers.cmake expects the failure).
#include "app/main_window.h"
