// The glyph rasteriser TextOutA draws with: FreeType where the build has it
// (glyphs_freetype.cpp), nothing where it does not (glyphs_none.cpp).
#pragma once

#ifndef TARNWICK_PLATFORM_INTERNAL
#error "platform internals: only the layer's own files read them"
#endif

#include <string>

#include "platform/platform_state.h"

namespace platform {

// Draws `text` in `font` at (x, y) by the DC's alignment and text colour.
// False when the font cannot be sized.
bool drawGlyphs(HDC dc, const HFONT__* font, int x, int y, const std::string& text);

}  // namespace platform
