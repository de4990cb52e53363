// Compiled as a file of the display layer: the layers below it are there.
#include "dem/header_reader.h"
#include "display/map_view.h"
#include "platform/win32.h"
#include "resources/resource.h"
#include "state/app_state.h"
