// No glyphs: the suite's Windows build has neither FreeType nor fontconfig.
// Texts are still recorded by TextOutA, which is what its tests read.
#include "platform/gdi/glyphs.h"

namespace platform {

bool drawGlyphs(HDC, const HFONT__*, int, int, const std::string&) { return true; }

}  // namespace platform
