#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>

#include "state/dem_stream.h"
#include "fixture/dem_fixture.h"
#include "test_support.h"

namespace {

std::string writeFile(const std::string& name, const std::string& bytes) {
  return writeBytes(fixture::tempPath(name), bytes);
}

std::string readText(DemStream& s, int count, int stop = '\n') {
  char text[256];
  s.read(text, count, stop);
  return text;
}

}  // namespace

TEST(DemStream, ReadStopsBeforeItsStopCharacterOrALineFeed) {
  DemStream s;
  s.open(writeFile("stops.txt", "ABC-DEF\nGHI").c_str());
  EXPECT_EQ(readText(s, 10, '-'), "ABC");
  EXPECT_EQ(readText(s, 10, '-'), "");  // stops at the '-' again: nothing read, not failed
  EXPECT_FALSE(s.failed());
  EXPECT_EQ(readText(s, 2), "-D");
  EXPECT_EQ(readText(s, 10, '('), "EF");  // a line feed stops every read
  EXPECT_EQ(readText(s, 10, DemStream::kNoStop), "\nGHI");
}

TEST(DemStream, CarriageReturnsAreDroppedWhilePositionsStayRaw) {
  DemStream s;
  s.open(writeFile("cr.txt", "A\r\rBC\r\nD").c_str());
  EXPECT_EQ(readText(s, 2), "AB");
  EXPECT_EQ(readText(s, 5), "C");
  s.seek(3);
  EXPECT_EQ(readText(s, 1), "B");
  s.seek(5);
  EXPECT_EQ(readText(s, 1, DemStream::kNoStop), "\n");  // CR LF reads as a line feed
}

TEST(DemStream, ReadingNothingAtTheEndFailsUntilReopened) {
  std::string path = writeFile("end.txt", "XYZ");
  DemStream s;
  s.open(path.c_str());
  s.seek(1);
  EXPECT_EQ(readText(s, 10), "YZ");  // met the end, but read something
  EXPECT_FALSE(s.failed());
  s.seek(0);  // a seek clears the end-of-file condition
  EXPECT_EQ(readText(s, 1), "X");
  s.seek(3);
  EXPECT_EQ(readText(s, 1), "");
  EXPECT_TRUE(s.failed());
  s.seek(0);  // ignored while failed
  EXPECT_EQ(readText(s, 3), "");
  s.open(path.c_str());
  EXPECT_FALSE(s.failed());
  EXPECT_EQ(readText(s, 3), "XYZ");
}

TEST(DemStream, AFileThatCannotBeOpenedIsFailedFromTheStart) {
  DemStream s;
  s.open(fixture::tempPath("does-not-exist.dem").c_str());
  EXPECT_TRUE(s.failed());
  EXPECT_EQ(readText(s, 5), "");
  s.open(writeFile("ok.txt", "ok").c_str());
  EXPECT_EQ(readText(s, 5), "ok");
  s.seek(-1);
  EXPECT_TRUE(s.failed());
}

// Random seeks and reads over a file several buffers long, with carriage
// returns and line feeds scattered in it, against a plain reference reader.
TEST(DemStream, BufferedReadsMatchAReferenceAcrossBufferBoundaries) {
  std::mt19937 random(7);
  std::string bytes(300000, ' ');
  for (auto& c : bytes) {
    int r = static_cast<int>(random() % 100);
    c = r < 3 ? '\r' : r < 5 ? '\n' : r < 8 ? '-' : static_cast<char>('0' + r % 10);
  }
  DemStream s;
  s.open(writeFile("big.txt", bytes).c_str());
  std::size_t position = 0;
  for (int i = 0; i < 20000; ++i) {
    if (random() % 3 == 0) position = random() % (bytes.size() + 10);
    s.seek(static_cast<std::int32_t>(position));
    int count = static_cast<int>(random() % 60) + 1;
    int stop = random() % 2 ? '-' : '\n';
    std::string expected;
    std::size_t p = position;
    while (p < bytes.size() && static_cast<int>(expected.size()) < count) {
      char c = bytes[p];
      if (c == '\r') {
        ++p;
        continue;
      }
      if (c == '\n' || c == stop) break;
      expected += c;
      ++p;
    }
    if (expected.empty() && p >= bytes.size()) break;  // would fail the stream; covered above
    ASSERT_EQ(readText(s, count, stop), expected) << "at " << position;
    position = p;
  }
  EXPECT_FALSE(s.failed());
}
