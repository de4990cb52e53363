/*
 * Builds each text line of the map banner in the record's shared lineText buffer: a label is
 * copied first, then a value is appended, either text from the record or a number formatted
 * through numText. Every call overwrites the line before, so the caller must use the returned
 * pointer before asking for the next one. The vertical datum code is shown by a fixed name, whole
 * numbers go through snprintf, and decimals go through to_chars.
 */
#include "display/banner_text.h"

#include <charconv>
#include <cstdio>
#include <cstring>

#include "state/app_state.h"
#include "state/text_field.h"

namespace {

// Any code outside 1 to 3, including 0 from a blank header field, shows as "? ?".
const char* datumName(int datum) {
  switch (datum) {
    case 1: return "Sea Level";
    case 2: return "NGV29";
    case 3: return "NGVD88";
    default: return "? ?";
  }
}

// "%.1f" padded to `width` ("%3.1f"), formed without the C runtime's printf:
// the exact value rounded to one decimal, exact halves to even, the same on
// every build (a Windows C runtime may round 0.25 up to 0.3).
void appendOneDecimal(double value, int width) {
  char digits[sizeof app.numText];
  // to_chars writes no terminator, so the length comes from the returned end pointer and the
  // digits are copied after `pad` spaces into numText; width 0 never pads, and with width 3 a
  // value of 7 gives "7.0" with no padding.
  char* end = std::to_chars(digits, digits + sizeof digits - 1, value, std::chars_format::fixed, 1).ptr;
  int length = static_cast<int>(end - digits);
  int pad = width > length ? width - length : 0;
  std::memset(app.numText, ' ', static_cast<std::size_t>(pad));
  std::memcpy(app.numText + pad, digits, static_cast<std::size_t>(length));
  app.numText[pad + length] = '\0';
  appendText(app.lineText, app.numText);
}

void appendInteger(long value) {
  std::snprintf(app.numText, sizeof app.numText, "%ld", value);
  appendText(app.lineText, app.numText);
}

void lowerCaseInPlace(char* text) {
  for (char* p = text; *p; ++p)
    if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p - 'A' + 'a');
}

}  // namespace

const char* composeBannerLine(BannerLine line) {
  switch (line) {
    case TitleLine:
      copyText(app.lineText, "Topo Name: ");
      appendText(app.lineText, app.topoName);
      break;
    case DatumLine:
      copyText(app.lineText, "V.Data: ");
      copyText(app.fieldText, datumName(app.verticalDatum));
      appendText(app.lineText, app.fieldText);
      break;
    case ZoneLine:
      copyText(app.lineText, "Zone: ");
      appendInteger(app.zone);
      break;
    case FilenameLine:
      // This lower-cases the record's fileTitle itself, not a copy, so the title stays lower case
      // after the banner is drawn.
      lowerCaseInPlace(app.fileTitle);
      copyText(app.lineText, "Filename: ");
      appendText(app.lineText, app.fileTitle);
      break;
    case GridSpacingLine:
      copyText(app.lineText, "Grid Sp: ");
      // A spacing of a fraction (an arc-second grid read with the command
      // line's --read-any) is not cut to its whole part.
      if (app.readAny && app.exactSpacingX != static_cast<float>(app.gridSpacingX))
        std::snprintf(app.fieldText, sizeof app.fieldText, "%g", double(app.exactSpacingX));
      else
        std::snprintf(app.fieldText, sizeof app.fieldText, "%d", app.gridSpacingX);
      appendText(app.lineText, app.fieldText);
      appendText(app.lineText, app.groundUnitText);
      break;
    case MinElevationLine:
      copyText(app.lineText, "Min. El: ");
      appendOneDecimal(app.minElevation, 0);
      break;
    case MaxElevationLine:
      copyText(app.lineText, "Max. El: ");
      appendOneDecimal(app.maxElevation, 0);
      break;
    case VertResLine:
      copyText(app.lineText, "Vert Res: ");
      appendOneDecimal(app.vertRes, 3);
      appendText(app.lineText, app.elevUnitText);
      break;
    case ColumnsLine:
      copyText(app.lineText, "No. Cols: ");
      appendInteger(app.columnCount);
      break;
    case TotalPointsLine:
      copyText(app.lineText, "Total # Points: ");
      appendInteger(app.totalPoints);
      break;
  }
  return app.lineText;
}
