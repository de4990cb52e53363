// Fonts and text: CreateFontA keeps the request, TextOutA records every text
// drawn and hands it to the glyph rasteriser of the build (glyphs.h).
#include <cstring>

#include "platform/gdi/glyphs.h"
#include "platform/gdi/text_record.h"
#include "platform/platform_state.h"

namespace platform {

// A function-local static, so it exists on first use. TextOutA appends every text drawn, and this
// is the list that readers of the record see.
std::vector<TextRecord>& textRecord() {
  static std::vector<TextRecord> record;
  return record;
}

}  // namespace platform

HFONT WINAPI CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                         DWORD underline, DWORD strikeOut, DWORD, DWORD, DWORD, DWORD, DWORD, LPCSTR face) {
  // Unsupported parameters are reported, but a font is still made from the height, weight, italic
  // flag and face; a null face becomes an empty string.
  if (width || escapement || orientation || underline || strikeOut || height <= 0)
    PLATFORM_UNIMPLEMENTED("CreateFontA beyond a positive cell height, weight and italic");
  return new HFONT__(height, weight, italic != 0, face ? face : "");
}

COLORREF WINAPI SetTextColor(HDC dc, COLORREF colour) {
  if (!dc) return CLR_INVALID;
  COLORREF previous = dc->textColour;
  // Only the low 24 bits are kept; the top byte is dropped.
  dc->textColour = colour & 0xFFFFFF;
  return previous;
}

int WINAPI SetBkMode(HDC dc, int mode) {
  if (!dc) return 0;
  int previous = dc->bkMode;
  dc->bkMode = mode;
  return previous;
}

UINT WINAPI SetTextAlign(HDC dc, UINT align) {
  // 0xFFFFFFFF is GDI's error value for SetTextAlign.
  if (!dc) return 0xFFFFFFFF;
  if (align & ~UINT(TA_CENTER | TA_BASELINE)) PLATFORM_UNIMPLEMENTED("SetTextAlign beyond centre and baseline");
  UINT previous = dc->textAlign;
  dc->textAlign = align;
  return previous;
}

int WINAPI lstrlenA(LPCSTR text) { return text ? static_cast<int>(std::strlen(text)) : 0; }

BOOL WINAPI TextOutA(HDC dc, int x, int y, LPCSTR text, int length) {
  if (!dc || !text || length < 0) return FALSE;
  if (dc->bkMode != TRANSPARENT) PLATFORM_UNIMPLEMENTED("TextOutA with an opaque background");
  std::string s(text, static_cast<std::size_t>(length));
  HFONT__* font = dc->font;
  auto& record = platform::textRecord();
  // At 100000 entries the oldest 50000 are dropped, so the record stays bounded and keeps its
  // newest half.
  if (record.size() >= 100000) record.erase(record.begin(), record.begin() + 50000);
  // The text is recorded before any drawing, so it appears even when no font is selected or no
  // glyph can be drawn.
  record.push_back({s, x, y, dc->textAlign, font ? font->height : 0, font ? font->weight : 0,
                    font ? font->italic : false, dc->textColour});
  // With no font selected, the text is recorded but not drawn, and the call still succeeds.
  if (!font) return TRUE;
  return platform::drawGlyphs(dc, font, x, y, s) ? TRUE : FALSE;
}
