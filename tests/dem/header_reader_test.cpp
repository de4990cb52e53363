/*
 * Checks what opening a DEM does with its first 1024-byte record through the session fixture:
 * which producer signatures are accepted and with what map code and topo name, which files are
 * refused and with what message and message box, and which header fields reach the shared app
 * state. Cases start from validDem and are changed in place by put, producer, units and the like
 * before being written and opened. Loops that need a fresh state call SetUp() per case, because
 * app carries over from one open to the next.
 */
#include <algorithm>
#include <cstring>
#include <fstream>

#include "dem/header_reader.h"
#include "test_support.h"

using HeaderReader = SessionTest;

TEST_F(HeaderReader, RecognisesEachProducerSignature) {
  struct Case {
    const char* header;
    std::int16_t code;
    const char* topoName;
  } cases[] = {
      {"Digital Elevation Model by Qarn", 1, "Digital Elevation Model by Qarn"},
      {"Tarn Lake, OR- by Qarn", 2, "Tarn Lake, ORby Qarn "},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZABC- by Qarn", 2, "ABCDEFGHIJKLMNOPQRSTUVWXYZABC- by rn      "},
      {"Elkhorn Pk,MON-24000 - by Qarn", 4, "Elkhorn Pk,MON"},
      {"BEAR CREEK, CO                         grid           (SDTS2DEM v.0.018)", 3, "BEAR CREEK, CO  "},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.header);
    fixture::DemFile dem = validDem();
    // The 144 characters are blanked first so nothing of validDem's own name survives around the
    // signature; each topoName is expected exactly as the reader leaves it, trailing blanks
    // included.
    dem.put(0, std::string(144, ' ')).producer(c.header);
    EXPECT_EQ(open(dem), "");
    EXPECT_EQ(app.mapShown, c.code);
    EXPECT_EQ(app.fileRejected, 0);
    EXPECT_STREQ(app.topoName, c.topoName);
  }
}

// Every refusal must leave the same state: fileRejected 1, mapShown 0, fileChosen 1, the stream
// closed and the arrow cursor back. A line feed anywhere in the first record, even behind a NUL,
// or right at byte 1024, refuses the file.
TEST_F(HeaderReader, RejectsEachUnusableFileWithItsMessage) {
  std::string longHeaderOnly = validDem().bytes().substr(0, 1024);
  struct Case {
    const char* name;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"line feed after the header", validDem().put(1024, "\n").bytes(), kLineBreakMessage},
      {"carriage return and line feed", validDem().put(1024, "\r\n").bytes(), kLineBreakMessage},
      {"line feed inside the header (lines of another length)", validDem().put(892, "\n").bytes(), kLineBreakMessage},
      {"line feed at the very first byte", validDem().put(0, "\n").bytes(), kLineBreakMessage},
      {"line feed behind a NUL byte", validDem().put(900, std::string("\0\n", 2)).bytes(), kLineBreakMessage},
      {"arc-second ground unit", validDem().units(3, 2).bytes(), kArcSecondMessage},
      {"no signature", validDem().producer("SDTS2DEM v.0.013").bytes(), kUnknownProducerMessage},
      {"unterminated SDTS2DEM signature", validDem().put(0, std::string(144, ' ')).put(60, "(SDTS2DEM v.0.01").bytes(),
       kUnknownProducerMessage},
      {"empty file", "", kUnknownProducerMessage},
      {"header only", longHeaderOnly, kUnknownProducerMessage},
      {"equal west and east x", validDem().extent(500000, 4000000, 500000, 4007000).bytes(), kZeroExtentMessage},
      {"equal south and north y", validDem().extent(500000, 4000000, 510000, 4000000).bytes(), kZeroExtentMessage},
      {"corners holding no number", validDem().put(546, std::string(192, ' ')).bytes(), kZeroExtentMessage},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    std::string path = fixture::tempPath("rejected.dem");
    writeBytes(path, c.bytes);
    EXPECT_EQ(session->open(path), c.message);
    ASSERT_FALSE(headless::messageBoxes().empty());
    auto& box = headless::messageBoxes().back();
    EXPECT_EQ(box.caption, "Error");
    // 0x30 is the Windows exclamation icon flag for a message box.
    EXPECT_EQ(box.type, 0x30u);
    EXPECT_EQ(box.owner, session->window());
    EXPECT_EQ(app.fileRejected, 1);
    EXPECT_EQ(app.mapShown, 0);
    EXPECT_EQ(app.fileChosen, 1);
    EXPECT_FALSE(app.demStream.isOpen());
    EXPECT_EQ(headless::currentCursor(), kArrowCursor);
  }
  // A path that cannot be opened gets the same message as a file with no signature.
  SetUp();
  EXPECT_EQ(session->open(fixture::tempPath("missing.dem")), kUnknownProducerMessage);
}

TEST_F(HeaderReader, ArcSecondMessageNamesTheHelpPage) {
  EXPECT_STREQ(kArcSecondMessage,
               "       Can't read files based on arc seconds.\nOpen file with Qarn "
               "(https://qarn.example.org/help/save-as-utm)  \n       and save dem file to UTM projection.");
  // Ground codes 0, 1 and 2 are all accepted with elevation unit 2; only code 3, arc seconds, is
  // refused.
  for (int ground : {0, 1, 2}) {
    SetUp();
    EXPECT_EQ(open(validDem().units(ground, 2)), "") << ground;
  }
}

TEST_F(HeaderReader, ReadsTheHeaderFacts) {
  fixture::DemFile dem = validDem();
  // Ground unit 2 (meters) with elevation unit 1 (feet) sets convertFeet; spacings 30.7 and 0.5
  // come out as the whole numbers 30 and 0.
  dem.units(2, 1).zone(-3).datum(3).resolution(30.7, 0.5, 0.5).elevationRange(-12.5, 2000.25);
  // North-west x west of south-west x; north-east x east of south-east x;
  // a D exponent and an E exponent for the same value.
  dem.corners(500010, 4000000, 500000, 4007000, 510020, 4007000, 510000, 4000000);
  // The E-exponent text replaces the D-written y at byte 570 and must read to the same 4000000.
  dem.put(570, fixture::fortranReal(4000000, 24, 'E'));
  EXPECT_EQ(open(dem), "");
  EXPECT_STREQ(app.groundUnitText, " meters");
  EXPECT_STREQ(app.elevUnitText, " feet");
  EXPECT_EQ(app.convertFeet, 1);
  EXPECT_EQ(app.zone, -3);
  EXPECT_EQ(app.verticalDatum, 3);
  EXPECT_EQ(app.gridSpacingX, 30);
  EXPECT_EQ(app.gridSpacingY, 0);
  EXPECT_EQ(app.vertRes, 0.5f);
  EXPECT_EQ(app.minX, 500000);
  EXPECT_EQ(app.maxX, 510020);
  EXPECT_EQ(app.minY, 4000000);
  EXPECT_EQ(app.maxY, 4007000);
  EXPECT_EQ(app.extentX, 10020);
  EXPECT_EQ(app.extentY, 7000);
  EXPECT_EQ(app.minElevation, -12.5f);
  EXPECT_EQ(app.maxElevation, 2000.25f);
  EXPECT_EQ(app.columnCount, 1);
  EXPECT_EQ(app.totalPoints, 3);
  EXPECT_FALSE(app.demStream.isOpen());

  SetUp();
  EXPECT_EQ(open(validDem().units(1, 2)), "");
  EXPECT_STREQ(app.groundUnitText, " feet");
  EXPECT_EQ(app.convertFeet, 0);
}

TEST_F(HeaderReader, UnknownUnitCodesKeepThePreviousTexts) {
  // No SetUp between the opens: codes 0 and 4 are unknown, so the " feet" texts from the first
  // open stay.
  EXPECT_EQ(open(validDem().units(1, 1)), "");
  EXPECT_EQ(open(validDem().units(0, 4)), "");
  EXPECT_STREQ(app.groundUnitText, " feet");
  EXPECT_STREQ(app.elevUnitText, " feet");
}

TEST_F(HeaderReader, NegativeExtentIsAccepted) {
  // East x below west x gives 500000 - 510000 = -10000, and the file still opens.
  EXPECT_EQ(open(validDem().extent(510000, 4000000, 500000, 4007000)), "");
  EXPECT_EQ(app.extentX, -10000);
}
