// The menu and the dialog template as the layer reads them from the same
// tarnwick.rc the Windows build compiles.
#include "platform/dialogs/resources.h"
#include "resources/resource.h"
#include "test_support.h"

// Looks up the export dialog's template by its resource id and checks its frame, caption and font,
// then each of its twelve controls in order.
TEST(ExportDialog, TemplateComesFromTheResourceScript) {
  const platform::DialogTemplate* t = platform::findDialogTemplate(IDD_EXPORT);
  // ASSERT rather than EXPECT ends the test on a missing template, so t is never dereferenced as
  // null.
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->style, 0x80C800C0u);
  EXPECT_EQ(t->x, 250);
  EXPECT_EQ(t->y, 100);
  EXPECT_EQ(t->width, 140);
  EXPECT_EQ(t->height, 120);
  EXPECT_EQ(t->caption, "Write File As");
  EXPECT_EQ(t->fontSize, 8);
  EXPECT_EQ(t->fontFace, "MS Sans Serif");
  // The expected controls in the template's own order; the loop pairs them with the parsed
  // controls by index.
  struct Control {
    const char* className;
    int id;
    const char* text;
    int x, y, width, height;
    DWORD style;
  } controls[] = {
      {"Static", -1, "Approx. ", 6, 8, 25, 10, 0x50020000},
      {"Static", 1003, "0000", 29, 8, 20, 10, 0x50020001},
      {"Static", -1, "cols,", 51, 8, 16, 10, 0x50020000},
      {"Static", 1004, "0000", 67, 8, 20, 10, 0x50020001},
      {"Static", -1, "rows selected.", 90, 8, 45, 10, 0x50020000},
      {"Button", -1, "Select File Type", 10, 24, 120, 45, 0x50010007},
      {"Button", 1001, "Comma Separated File (*.csv)", 17, 35, 110, 14, 0x50000009},
      {"Button", 1002, "Space Separated File (*.txt)", 17, 50, 110, 14, 0x50000009},
      {"Static", -1, "No. of Col/Rows to remove.", 14, 77, 100, 8, 0x50020000},
      {"Edit", 1005, "", 105, 77, 10, 10, 0x50812001},
      {"Button", 1, "OK", 15, 98, 50, 14, 0x50010001},
      {"Button", 2, "Cancel", 75, 98, 50, 14, 0x50010000},
  };
  // This count must hold before the loop, which indexes controls 0 to 11 directly.
  ASSERT_EQ(t->controls.size(), 12u);
  for (int i = 0; i < 12; ++i) {
    // Tags every failure inside this pass with the control's text, so a mismatch names the control
    // that differs.
    SCOPED_TRACE(controls[i].text);
    auto& c = t->controls[i];
    EXPECT_EQ(c.className, controls[i].className);
    EXPECT_EQ(c.id, controls[i].id);
    EXPECT_EQ(c.text, controls[i].text);
    EXPECT_EQ(c.x, controls[i].x);
    EXPECT_EQ(c.y, controls[i].y);
    EXPECT_EQ(c.width, controls[i].width);
    EXPECT_EQ(c.height, controls[i].height);
    EXPECT_EQ(c.style, controls[i].style);
  }
}
