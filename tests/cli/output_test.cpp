// Where tarnwick-cli export writes, and what a failure leaves there: the name
// as given; a device or a pipe written as the points come; a regular file
// replaced only by an export that succeeded, whatever stopped the others.
#include <filesystem>

#include "cli/cli_run.h"
#include "test_support.h"

namespace {

const std::vector<std::string> kEverything = {"--rect", "0", "0", "9999999", "9999999"};

std::vector<std::string> exportArgs(const std::string& dem, std::vector<std::string> more = {}) {
  std::vector<std::string> args = {"export", dem};
  args.insert(args.end(), kEverything.begin(), kEverything.end());
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// What a folder holds besides `keep`: a temporary file left behind shows here.
std::vector<std::string> othersIn(const std::string& folder, const std::vector<std::string>& keep) {
  std::vector<std::string> others;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::string name = entry.path().filename().string();
    if (std::find(keep.begin(), keep.end(), name) == keep.end()) others.push_back(name);
  }
  return others;
}

}  // namespace

TEST(Output, AFailedExportLeavesTheFileAsItWas) {
  std::string folder = fixture::tempPath("kept");
  std::filesystem::create_directories(folder);
  std::string whole = utmGrid(40, 300).write(folder + "/whole.dem");
  std::string bytes = utmGrid(40, 300).bytes();
  std::string cut = writeBytes(folder + "/cut.dem", bytes.substr(0, 1024 + 23 * 2048 + 700));
  std::string out = folder + "/points.csv";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string said;
  } cases[] = {
      {"a DEM that ends early", exportArgs(cut, {"--threads", "1"}),
       "The DEM file ended early.\n" + out + " left as it was (the 6992 points not kept)\n"},
      {"a DEM that ends early, on two threads", exportArgs(cut, {"--threads", "2"}),
       "The DEM file ended early.\n" + out + " left as it was (the 6992 points not kept)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeBytes(out, "what it held\n");
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-o", out});
    CliRun run = cli(args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.said);
    EXPECT_EQ(slurp(out), "what it held\n");
    EXPECT_EQ(othersIn(folder, {"whole.dem", "cut.dem", "points.csv"}), std::vector<std::string>{});
  }
  // An export that succeeds replaces it, and leaves nothing else.
  std::vector<std::string> args = exportArgs(whole, {"-o", out});
  ASSERT_EQ(cli(args).status, 0);
  EXPECT_EQ(slurp(out).substr(0, 22), "500000,4000000,0.0\r\n50");
  EXPECT_EQ(othersIn(folder, {"whole.dem", "cut.dem", "points.csv"}), std::vector<std::string>{});
}

#if !defined(_WIN32)
TEST(Output, DevicesAndPipesAreWrittenAsTheyCome) {
  std::string dem = utmGrid(40, 300).write(fixture::tempPath("direct.dem"));
  std::string file = fixture::tempPath("direct.csv");
  ASSERT_EQ(cli(exportArgs(dem, {"-o", file})).status, 0);
  CliRun run = cli(exportArgs(dem, {"-o", "/dev/null"}));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "12000 points written to /dev/null\n");
  EXPECT_FALSE(std::filesystem::exists("/dev/null.csv"));
  for (const char* threads : {"1", "2"}) {
    std::string received;
    run = cliIntoPipe(exportArgs(dem, {"--threads", threads}), fixture::tempPath("points.pipe"), received);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(received == slurp(file)) << threads;
  }
}

// The command line run as a process of its own, through the shell.
int shell(const std::string& command) { return std::system(("/bin/bash -c '" + command + "'").c_str()); }

TEST(Output, AFullDiskOrASignalLeavesTheFileAsItWas) {
  std::string folder = fixture::tempPath("stopped");
  std::filesystem::create_directories(folder);
  std::string out = folder + "/points.csv";
  std::string cli = TARNWICK_CLI;
  // A file size limit stands for a full disk: the write past it fails.
  std::string dem = utmGrid(40, 300).write(folder + "/small.dem");
  writeBytes(out, "what it held\n");
  int status = shell("ulimit -f 100; trap \"\" XFSZ; " + cli + " export " + dem +
                     " --rect 0 0 9999999 9999999 -o " + out + " 2> " + folder + "/said");
  EXPECT_NE(status, 0);
  EXPECT_EQ(slurp(folder + "/said"), "The point file could not be written:\n" + out + "\n");
  EXPECT_EQ(slurp(out), "what it held\n");
  EXPECT_EQ(othersIn(folder, {"small.dem", "points.csv", "said"}), std::vector<std::string>{});

  // SIGTERM while a large export runs: sent once its temporary file is there.
  std::string large = utmGrid(1200, 1500).write(folder + "/large.dem");
  status = shell(cli + " export " + large + " --rect 0 0 9999999 9999999 --threads 1 -o " + out +
                 " & for i in $(seq 2000); do ls -a " + folder + " | grep -q tarnwick- && break; sleep 0.005; done; "
                 "kill -TERM $!; wait $!; exit $?");
  EXPECT_EQ(status >> 8, 128 + 15);  // stopped by the signal
  EXPECT_EQ(slurp(out), "what it held\n");
  EXPECT_EQ(othersIn(folder, {"small.dem", "large.dem", "points.csv", "said"}), std::vector<std::string>{});

  // The same with --read-any of a compressed DEM: its copy in the temporary
  // folder goes too, and the message says what was left as it was.
  std::string temporary = folder + "/tmp";
  std::filesystem::create_directories(temporary);
  ASSERT_EQ(shell("gzip -c " + large + " > " + large + ".gz"), 0);
  status = shell("TMPDIR=" + temporary + " " + cli + " export --read-any " + large + ".gz --rect 0 0 9999999 9999999 " +
                 "--threads 1 -o " + out + " 2> " + folder + "/said & for i in $(seq 4000); do ls -a " + folder +
                 " | grep -q tarnwick- && break; sleep 0.005; done; kill -TERM $!; wait $!; exit $?");
  EXPECT_EQ(status >> 8, 128 + 15);
  EXPECT_EQ(slurp(out), "what it held\n");
  EXPECT_EQ(othersIn(temporary, {}), std::vector<std::string>{});
  EXPECT_EQ(slurp(folder + "/said"), "tarnwick-cli: stopped by a signal; " + out + " left as it was\n");
}
#endif

#if !defined(_WIN32)
// A replaced file keeps its permissions, as cp and rsync keep an existing
// file's; a new one gets the usual mode under the umask.
TEST(Output, AReplacedFileKeepsItsModeAndANewOneTakesTheUmask) {
  namespace fs = std::filesystem;
  std::string dem = utmGrid(4, 5).write(fixture::tempPath("modes.dem"));
  std::string kept = writeBytes(fixture::tempPath("kept-mode.csv"), "old\n");
  fs::permissions(kept, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  std::vector<std::string> args = exportArgs(dem);
  args.insert(args.end(), {"-o", kept});
  ASSERT_EQ(cli(args).status, 0);
  EXPECT_EQ(fs::status(kept).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  std::string fresh = fixture::tempPath("fresh-mode.csv");
  fs::remove(fresh);
  mode_t mask = ::umask(022);
  args = exportArgs(dem);
  args.insert(args.end(), {"-o", fresh});
  CliRun run = cli(args);
  ::umask(mask);
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(fs::status(fresh).permissions(), fs::perms(0644));
}
#endif
