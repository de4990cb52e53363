// Files damaged in the middle (bytes cut out, a field garbled, a profile
// header that disagrees): no cut at the end explains them, so every post
// after the damage would be read at a wrong place. info says where; every
// export (one thread, two, as a tile, the window's Save) refuses, naming the
// file, profile and byte, writes nothing and leaves the old output as it was.
#include <nlohmann/json.hpp>

#include "cli/cli_run.h"
#include "export/window_save.h"
#include "test_support.h"

namespace {

// 40 profiles of 300 posts: 2048 bytes each, profile p (from 0) at 1024 + 2048p.
std::string grid() { return utmGrid(40, 300).bytes(); }
std::size_t profileAt(int p) { return 1024 + 2048 * static_cast<std::size_t>(p); }
std::string cutOut(std::size_t at, std::size_t length) { return grid().erase(at, length); }
std::string put(std::size_t at, const std::string& text) { return grid().replace(at, text.size(), text); }

struct Case {
  const char* name;
  std::string bytes;
  const char* damage;  // after "FILE is damaged: ", as every export says it
  // As info says it, where it reads the elevations before the next header.
  const char* infoDamage = nullptr;
};

}  // namespace

using DamagedFiles = SessionTest;

TEST_F(DamagedFiles, AreReportedByInfoAndRefusedByEveryExport) {
  const Case cases[] = {
      {"500 bytes cut from a profile's header", cutOut(profileAt(10) + 20, 500),
       "profile 11, byte 21522: its count of columns reads \"  52  \" where 1 belongs"},
      {"500 bytes cut from elevations", cutOut(profileAt(10) + 400, 500),
       "profile 12, byte 23552: its row number reads \"  56  \" where 1 belongs",
       "profile 11, byte 22032: the elevation \"76   9\" is not a number"},
      {"a block cut from between profiles", cutOut(profileAt(11), 1024),
       "profile 12, byte 23552: its row number reads \"    13\" where 1 belongs"},
      {"an elevation field garbled", put(profileAt(12) + 144 + 6 * 3, "12#4$5"),
       "profile 13, byte 25762: the elevation \"12#4$5\" is not a number"},
      {"an elevation field blank", put(profileAt(12) + 144 + 6 * 3, "      "),
       "profile 13, byte 25762: the elevation \"      \" is not a number"},
      {"a column number that disagrees", put(profileAt(7) + 6, "     9"),
       "profile 8, byte 15366: its column number reads \"     9\" where 8 belongs"},
      {"an x off the grid", put(profileAt(7) + 24, fixture::fortranReal(500215)),
       "profile 8, byte 15384: its x, 500215.000, is not a whole number of x spacings (30.000) from the first "
       "profile's, 500000.000"},
  };
  const std::string everything[] = {"--rect", "0", "0", "9999999", "9999999"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    std::string dem = writeBytes(fixture::tempPath("damaged.dem"), c.bytes);
    const std::string said = dem + " is damaged: " + c.damage;
    const std::string found = dem + " is damaged: " + (c.infoDamage ? c.infoDamage : c.damage);

    // The window opens it as File, Open always has; its Save refuses and keeps nothing.
    ASSERT_EQ(session->open(dem), "");
    app.areaType = AreaType::Rectangle;
    app.selMinX = app.selMinY = 0, app.selMaxX = app.selMaxY = 9999999;
    app.csvFormat = 1, app.removeCount = 0;
    std::string out = writeBytes(fixture::tempPath("kept.csv"), "what it held\n");
    headless::answerSave(out);
    writeSelectedPoints(session->window());
    EXPECT_EQ(headless::messageBoxes().back().caption, "Error");
    EXPECT_EQ(headless::messageBoxes().back().text, said);  // the window checks as the command line does
    EXPECT_EQ(slurp(out), "");

    // info: shown as far as it goes, with a warning; in --json where. It
    // checks the profile headers as an export does before it writes; with
    // --verify every elevation too.
    const bool inHeaders = std::string(c.damage).find("the elevation") == std::string::npos;
    CliRun info = cli({"info", dem});
    EXPECT_EQ(info.status, 0);
    if (inHeaders)
      EXPECT_NE(info.err.find("tarnwick-cli: warning: " + said + "\n"), std::string::npos) << info.err;
    else
      EXPECT_EQ(info.err, "");
    info = cli({"info", "--verify", dem});
    EXPECT_NE(info.err.find("tarnwick-cli: warning: " + found + "\n"), std::string::npos) << info.err;
    EXPECT_EQ(info.err.find("ends early"), std::string::npos) << info.err;
    info = cli({"info", "--json", "--verify", dem});
    auto j = nlohmann::json::parse(info.out);
    EXPECT_EQ(j["endedEarly"], false);
    EXPECT_EQ(j["checked"], "elevations");
    EXPECT_EQ(found, dem + " is damaged: profile " + std::to_string(int(j["damaged"]["profile"])) + ", byte " +
                        std::to_string(std::int64_t(j["damaged"]["byte"])) + ": " +
                        std::string(j["damaged"]["reason"]));

    // Every export: status 1, the words, the old output kept.
    writeBytes(out, "what it held\n");
    std::string neighbour = utmGrid(40, 300).write(fixture::tempPath("neighbour.dem"));
    for (auto [how, extra] : {std::pair<const char*, std::vector<std::string>>{"one thread", {"--threads", "1"}},
                              {"two threads", {"--threads", "2"}},
                              {"pnezd", {"--format", "pnezd"}},
                              {"a tile", {neighbour}}}) {
      SCOPED_TRACE(how);
      std::vector<std::string> args = {"export", dem};
      args.insert(args.end(), extra.begin(), extra.end());
      args.insert(args.end(), std::begin(everything), std::end(everything));
      args.insert(args.end(), {"-o", out});
      CliRun run = cli(args);
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.out, "");
      EXPECT_NE(run.err.find("tarnwick-cli: " + said + "; " + out + " left as it was"), std::string::npos) << run.err;
      EXPECT_EQ(slurp(out), "what it held\n");
    }
  }
}

// A file cut at its end is no damage: it ends early, as before; and one
// whose last record is not padded is whole.
TEST_F(DamagedFiles, ACutAtTheEndIsNoDamage) {
  std::string cut = writeBytes(fixture::tempPath("cut.dem"), grid().substr(0, profileAt(30) + 700));
  CliRun info = cli({"info", "--json", cut});
  auto j = nlohmann::json::parse(info.out);
  EXPECT_EQ(j["damaged"], nullptr);
  EXPECT_EQ(j["endedEarly"], true);
  EXPECT_EQ(j["profiles"]["whole"], 30);
  // The last profile's 300 posts end at byte 144 + 1800 - 1020 = 924 of its second block.
  std::string unpadded = writeBytes(fixture::tempPath("unpadded.dem"), grid().substr(0, profileAt(39) + 1024 + 924));
  info = cli({"info", "--json", unpadded});
  j = nlohmann::json::parse(info.out);
  EXPECT_EQ(j["endedEarly"], false) << info.err;
  EXPECT_EQ(j["profiles"]["whole"], 40);
  EXPECT_EQ(info.err, "");
}
