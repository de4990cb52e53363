// Compiled as a file of the display layer: the platform layer's records are
// its own; this include must not compile.
#include "platform/platform_state.h"
