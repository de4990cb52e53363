// tarnwick-cli batch, run as the program it is (each input in a process of
// its own): every output the bytes of the single export of its input, for
// every format, with and without a selection and --t-srs; shards that
// together make the whole; a failing input recorded and the rest done; and a
// batch killed (SIGKILL) at several moments then resumed giving the
// uninterrupted batch's bytes, with no output the manifest calls done
// incomplete.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <thread>

#include <nlohmann/json.hpp>

#include "cli/cli_run.h"
#include "test_support.h"

// Declared so that posix_spawn can hand the child this process's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// tarnwick-cli as its own process; its pid.
pid_t spawnCli(const std::vector<std::string>& args) {
  // argv[0] is the built binary's full path, because posix_spawn, unlike posix_spawnp, does not
  // search PATH.
  std::vector<std::string> all = {TARNWICK_CLI};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's standard output and error go to /dev/null; these tests judge a run only by its
  // exit status and the files it leaves.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

int waitFor(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  // An exit code as a shell reports it: a child ended by SIGKILL (signal 9) gives 128 + 9 = 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int runCliProcess(const std::vector<std::string>& args) { return waitFor(spawnCli(args)); }

// Every file of a folder but its manifests and their locks, by name: its bytes.
std::map<std::string, std::string> outputsIn(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    std::string name = entry.path().filename().string();
    // rfind(prefix, 0) == 0 is a prefix test. Every manifest (manifest.jsonl,
    // manifest-1-of-3.jsonl) and lock is left out, so two folders are compared by their outputs
    // alone.
    if (name.rfind("manifest", 0) != 0 && name.rfind(".manifest", 0) != 0) files[name] = slurp(entry.path().string());
  }
  return files;
}

std::vector<nlohmann::json> manifestLines(const std::string& path) {
  std::vector<nlohmann::json> lines;
  std::istringstream in(slurp(path));
  // Each manifest line is one JSON object; a partly written last line would make
  // nlohmann::json::parse throw.
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  return lines;
}

std::string sha256sum(const std::string& path) {
  // The path is put in single quotes for the shell. The first 64 characters of sha256sum's output
  // are the hex digest; a short read gives an empty string.
  std::string command = "sha256sum '" + path + "'";
  FILE* pipe = popen(command.c_str(), "r");
  char digest[65] = {};
  if (pipe && fread(digest, 1, 64, pipe) != 64) digest[0] = 0;
  if (pipe) pclose(pipe);
  return digest;
}

// `count` DEMs of 40 x `rows` posts side by side in UTM zone 10 (NAD83).
std::vector<std::string> demsOf(const std::string& stem, int count, int rows = 40) {
  std::vector<std::string> dems;
  for (int i = 0; i < count; ++i) {
    double x0 = 500000 + i * 1200;
    // Each DEM starts 1200 m east of the one before and its 40 columns 30 m apart span 30 * 39 =
    // 1170 m, so neighbours do not overlap.
    fixture::DemFile dem = metricDem(x0, 4000000, x0 + 30 * 39, 4000000 + 30 * (rows - 1));
    dem.planimetric(1).zone(10).horizontalDatum(4).elevationRange(0, 1000);
    for (int c = 0; c < 40; ++c) {
      std::vector<int> values;
      // Elevations stay within 0..999; for input 1, column 2, row 3 the value is (101 + 74 + 33) %
      // 1000 = 208.
      for (int r = 0; r < rows; ++r) values.push_back((i * 101 + c * 37 + r * 11) % 1000);
      dem.profile(x0 + 30 * c, 4000000, values);
    }
    dems.push_back(dem.write(fixture::tempPath(stem + "-" + std::to_string(i) + ".dem")));
  }
  return dems;
}

std::string freshFolder(const std::string& name) {
  std::string folder = fixture::tempPath(name);
  // Removing the folder keeps outputs and manifests of an earlier run from counting.
  fs::remove_all(folder);
  return folder;
}

}  // namespace

// For each format and option set, a batch over three DEMs runs, then every output is compared byte
// for byte with a one-file export of its input using the same options.
TEST(Batch, EachOutputIsItsSingleExport) {
  std::vector<std::string> dems = demsOf("single", 3);
  struct Case {
    const char* format;
    std::vector<std::string> options;
  } cases[] = {
      {"csv", {}},
      {"txt", {"--rect", "500100", "4000100", "502700", "4000500"}},
      {"pnezd", {"--t-srs", "EPSG:4326"}},
      {"las", {}},
      {"las", {"--circle", "501300", "4000500", "700", "--t-srs", "EPSG:4326"}},
      {"csv", {"--rect", "500100", "4000100", "502700", "4000500", "--voids", "skip", "--z-units", "ft", "--header"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.format) + " " + (c.options.empty() ? "" : c.options[0]));
    std::string folder = freshFolder("batch-single");
    std::vector<std::string> args = with(with({"batch"}, dems), {"--out-dir", folder, "--format", c.format});
    ASSERT_EQ(runCliProcess(with(args, c.options)), 0);
    std::vector<nlohmann::json> lines = manifestLines(folder + "/manifest.jsonl");
    ASSERT_EQ(lines.size(), dems.size());
    for (const std::string& dem : dems) {
      // PNEZD points are written with the .txt extension.
      std::string ext = std::string(c.format) == "pnezd" ? "txt" : c.format;
      std::string output = folder + "/" + fs::path(dem).stem().string() + "." + ext;
      std::string single = fixture::tempPath("single-export." + ext);
      // When the first option is a selection (--rect or --circle), the single export gets it too.
      // Otherwise --all is added, so the single export covers the whole grid like the batch does.
      bool selected = !c.options.empty() && c.options[0] != "--t-srs";
      std::vector<std::string> export_ = with({"export", dem, "--format", c.format, "-o", single}, c.options);
      if (!selected) export_.push_back("--all");
      CliRun run = cli(export_);
      ASSERT_EQ(run.status, 0) << run.err;
      // EXPECT_TRUE on == keeps the whole file contents out of the failure message; only the
      // output path is printed.
      EXPECT_TRUE(slurp(output) == slurp(single)) << output;
      auto line = std::find_if(lines.begin(), lines.end(), [&](const nlohmann::json& l) { return l["input"] == dem; });
      ASSERT_NE(line, lines.end());
      EXPECT_EQ((*line)["status"], "done");
      EXPECT_EQ((*line)["output"], output);
      // Each done line records the output's byte count and SHA-256, and the input's size.
      EXPECT_EQ((*line)["bytes"], slurp(output).size());
      EXPECT_EQ((*line)["sha256"], sha256sum(output));
      EXPECT_EQ((*line)["inputSize"], fs::file_size(dem));
    }
  }
}

// Seven good DEMs and one that is not a DEM. The whole batch exits 1 for the damaged input, yet
// writes the other seven. The shard runs' statuses are not checked, since the shard holding the
// damaged input fails too.
TEST(Batch, ShardsMakeTheWholeAndFailuresAreRecorded) {
  std::vector<std::string> dems = demsOf("shard", 7);
  std::string damaged = writeBytes(fixture::tempPath("shard-damaged.dem"), "no DEM");
  dems.push_back(damaged);
  std::string whole = freshFolder("batch-whole"), sharded = freshFolder("batch-sharded");
  EXPECT_EQ(runCliProcess(with(with({"batch"}, dems), {"--out-dir", whole})), 1);  // the damaged input
  for (const char* shard : {"0/3", "1/3", "2/3"})
    runCliProcess(with(with({"batch"}, dems), {"--out-dir", sharded, "--shard", shard}));
  // Shards 0/3, 1/3 and 2/3 each take part of the inputs; together they must give exactly the
  // whole batch's outputs.
  EXPECT_EQ(outputsIn(whole), outputsIn(sharded));
  EXPECT_EQ(outputsIn(whole).size(), 7u);
  std::map<std::string, std::string> status;
  for (const auto& line : manifestLines(whole + "/manifest.jsonl")) status[line["input"]] = line["status"];
  EXPECT_EQ(status.size(), dems.size());
  EXPECT_EQ(status[damaged], "failed");
  EXPECT_EQ(std::count_if(status.begin(), status.end(), [](const auto& s) { return s.second == "done"; }), 7);
  // The report over the shards' manifests.
  CliRun report = cli(with({"batch", "--report", sharded, "--json"}, dems));
  nlohmann::json j = nlohmann::json::parse(report.out);
  EXPECT_EQ(report.status, 1);
  EXPECT_EQ(j["done"], 7);
  EXPECT_EQ(j["failed"], 1);
  EXPECT_EQ(j["failedInputs"][0]["input"], damaged);
  EXPECT_EQ(j["missing"], 0);
  // With shard 1's manifest gone, the report names 1/3 as missing and counts its inputs as
  // missing.
  fs::remove(sharded + "/manifest-1-of-3.jsonl");
  report = cli(with({"batch", "--report", sharded, "--json"}, dems));
  j = nlohmann::json::parse(report.out);
  EXPECT_EQ(j["missingShards"], nlohmann::json::array({"1/3"}));
  EXPECT_GT(j["missing"].get<int>(), 0);
}

// 24 DEMs of 400 rows, exported as LAS with two jobs, give a batch long enough for the kills at 0
// to 400 ms to land at different stages. The uninterrupted run's outputs are the bytes every
// resumed run must match.
TEST(Batch, KilledAndResumedGivesTheUninterruptedBytes) {
  std::vector<std::string> dems = demsOf("killed", 24, 400);
  std::string whole = freshFolder("batch-uninterrupted");
  const std::vector<std::string> options = {"--format", "las", "--jobs", "2"};
  ASSERT_EQ(runCliProcess(with(with(with({"batch"}, dems), {"--out-dir", whole}), options)), 0);
  const std::map<std::string, std::string> expected = outputsIn(whole);
  for (int afterMs : {0, 20, 60, 150, 400}) {
    SCOPED_TRACE("killed after " + std::to_string(afterMs) + " ms");
    std::string folder = freshFolder("batch-killed");
    std::vector<std::string> args = with(with(with({"batch"}, dems), {"--out-dir", folder}), options);
    pid_t pid = spawnCli(args);
    std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
    kill(pid, SIGKILL);
    // The killed child is reaped before the folder is read, so nothing is still writing to it.
    waitFor(pid);
    // What the manifest calls done is whole: its size and hash.
    if (fs::exists(folder + "/manifest.jsonl"))
      for (const auto& line : manifestLines(folder + "/manifest.jsonl")) {
        // A killed batch's manifest may hold only done lines whose hash matches the file on disk,
        // so an output is recorded only after it is complete.
        ASSERT_EQ(line["status"], "done");
        EXPECT_EQ(line["sha256"], sha256sum(line["output"]));
      }
    ASSERT_EQ(runCliProcess(with(args, {"--resume"})), 0);
    EXPECT_EQ(outputsIn(folder), expected);
    std::map<std::string, int> done;
    for (const auto& line : manifestLines(folder + "/manifest.jsonl"))
      if (line["status"] == "done") ++done[line["input"]];
    // Counting done lines per input allows an input to be recorded more than once across the kill
    // and the resume, while every input must be done.
    EXPECT_EQ(done.size(), dems.size());
  }
}

// A resume started while the batch it resumes still runs (GNU parallel's
// jobs outlive a killed parallel) is refused, naming that batch; once it is
// gone, however it ended, the resume runs.
TEST(Batch, OneBatchAtATimeWritesAManifest) {
  std::vector<std::string> dems = demsOf("locked", 16, 400);
  std::string folder = freshFolder("batch-locked");
  // Every point carried into another system, one input at a time: a batch
  // that runs long enough (a second here) to be met.
  std::vector<std::string> args =
      with(with({"batch"}, dems), {"--out-dir", folder, "--format", "las", "--jobs", "1", "--t-srs", "EPSG:4326"});
  pid_t first = spawnCli(args);
  // Waits up to 400 × 5 ms = 2 s for the first batch's manifest to appear, so that the resume
  // meets a batch that is running.
  for (int i = 0; i < 400 && !fs::exists(folder + "/manifest.jsonl"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  CliRun second = cli(with(args, {"--resume"}));
  EXPECT_EQ(second.status, 1);
  // The refusal names the running batch by the pid that spawnCli returned.
  EXPECT_NE(second.err.find("another batch (process " + std::to_string(first) + ") is writing"), std::string::npos)
      << second.err;
  kill(first, SIGKILL);
  waitFor(first);
  // Once the first batch is killed, whatever it left behind must not block the resume.
  EXPECT_EQ(runCliProcess(with(args, {"--resume"})), 0);
  EXPECT_EQ(outputsIn(folder).size(), dems.size());
}

// Each request must end with the given status (2 for a refused request, 1 for a report that finds
// no manifest), and its error text must contain the given fragment.
TEST(Batch, RefusedRequests) {
  std::vector<std::string> dems = demsOf("refused", 1);
  std::string copy = fixture::tempPath("refused-other");
  fs::create_directories(copy);
  fs::copy_file(dems[0], copy + "/refused-0.dem", fs::copy_options::overwrite_existing);
  std::string folder = freshFolder("batch-refused");
  std::string index = fixture::tempPath("refused.gpkg");
  fs::remove(index);
  // A tile index is written from the first DEM so that one case can name an index together with a
  // DEM.
  ASSERT_EQ(cli({"index", dems[0], "-o", index}).status, 0);
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string said;
  } cases[] = {
      {{"batch", dems[0], copy + "/refused-0.dem", "--out-dir", folder}, 2, "would both be written to refused-0.csv"},
      {{"batch", dems[0], "--out-dir", folder, "--shard", "3/3"}, 2, "--shard: K/N"},
      {{"batch", dems[0], "--out-dir", folder, "--name", "a/{stem}"}, 2, "a file name in --out-dir"},
      {{"batch", dems[0], "--out-dir", folder, "--drag-rect", "0", "0", "9", "9"}, 2, "drag-rect"},
      {{"batch", "--out-dir", folder}, 2, "name the inputs"},
      {{"batch", "--report", copy}, 1, "no manifest in " + copy},
      {{"batch", dems[0], index, "--out-dir", folder}, 2, index + " is a tile index: a batch takes it alone"},
      {{"batch", dems[0], "--out-dir", folder, "--name", "manifest-0-of-2.jsonl"}, 2, "the name of a batch's manifest"},
  };
  for (const Case& c : cases) {
    CliRun run = cli(c.args);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
  }
  // None of the refused requests may have started a manifest in the output folder.
  EXPECT_FALSE(fs::exists(folder + "/manifest.jsonl"));
}
