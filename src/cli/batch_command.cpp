#include "cli/batch_command.h"

#include <fcntl.h>
#include <nettle/sha2.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <set>
#include <sstream>

#include "cli/export_command.h"
#include "cli/file_stamp.h"
#include "cli/export_run.h"
#include "cli/tile_index_command.h"
#include "points/same_file.h"

namespace fs = std::filesystem;
using Line = nlohmann::ordered_json;

namespace {

std::string dumped(const Line& line) { return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); }


// The output's SHA-256 in hex, as sha256sum prints it; empty when it cannot be read.
std::string sha256Of(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return "";
  sha256_ctx context;
  sha256_init(&context);
  std::vector<std::uint8_t> buffer(1 << 20);
  ssize_t got;
  while ((got = ::read(fd, buffer.data(), buffer.size())) > 0) sha256_update(&context, static_cast<std::size_t>(got), buffer.data());
  ::close(fd);
  if (got < 0) return "";
  std::uint8_t digest[SHA256_DIGEST_SIZE];
  sha256_digest(&context, SHA256_DIGEST_SIZE, digest);
  static const char* hex = "0123456789abcdef";
  std::string text;
  for (std::uint8_t b : digest) text += hex[b >> 4], text += hex[b & 15];
  return text;
}

std::string extensionOf(const std::string& format) {
  if (format == "las") return "las";
  if (format == "csv") return "csv";
  return "txt";  // txt, and PNEZD as survey software reads it
}

// The template with {stem} and {ext} put in.
std::string outputName(const std::string& input, const std::string& format, std::string name) {
  const std::string stem = fs::path(input).stem().string(), ext = extensionOf(format);
  for (auto [field, value] : {std::pair<std::string, std::string>{"{stem}", stem}, {"{ext}", ext}})
    for (std::size_t at; (at = name.find(field)) != std::string::npos;) name.replace(at, field.size(), value);
  return name;
}

// "K/N" with 0 <= K < N.
bool parseShard(const std::string& text, int& k, int& n) {
  std::smatch m;
  static const std::regex form("^([0-9]{1,6})/([0-9]{1,6})$");
  if (!std::regex_match(text, m, form)) return false;
  k = std::stoi(m[1]), n = std::stoi(m[2]);
  return n >= 1 && k < n;
}

// The manifest's lines that are whole JSON objects (a line a kill cut off
// is no record); by the input they name, the last `done`.
std::vector<Line> readManifest(const std::string& path) {
  std::vector<Line> lines;
  std::ifstream in(path, std::ios::binary);
  std::string text;
  while (std::getline(in, text)) {
    if (in.eof()) break;  // no line break after it: cut off while written
    Line line = Line::parse(text, nullptr, false);
    if (line.is_object() && line.contains("input") && line["input"].is_string() && line.contains("status"))
      lines.push_back(std::move(line));
  }
  return lines;
}

// An input that ended: its manifest line's facts.
struct Ended {
  int status = 1;
  std::int64_t points = 0, voids = 0;
  std::string message, sha256;
};

// One export of one input in a child process (the record is the process's
// own), which dies with the batch: its outcome comes back through a pipe.
struct Running {
  pid_t pid;
  int pipe;
  std::size_t input;
  std::chrono::steady_clock::time_point start;
  std::string said;
};

Running start(const ExportRequest& request, std::size_t input) {
  int fds[2];
  if (::pipe(fds) != 0) return {-1, -1, input, {}, {}};
  const pid_t parent = ::getpid();
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // a killed batch leaves no export running
    if (::getppid() != parent) ::_exit(1);
    std::ostringstream out, err;
    ExportRecap recap;
    int status = runExport(request, out, err, &recap);
    std::string message = err.str();
    if (message.size() > 4000) message.resize(4000);  // within what a pipe holds before it is read
    // Hashed here, while the output is in the page cache, on the child's core.
    nlohmann::json j{{"status", status}, {"points", recap.outcome.written},
                     {"voids", recap.outcome.voidsSkipped}, {"message", message},
                     {"sha256", status == 0 ? sha256Of(request.out) : ""}};
    std::string text = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    for (std::size_t done = 0; done < text.size();) {
      ssize_t wrote = ::write(fds[1], text.data() + done, text.size() - done);
      if (wrote <= 0) break;
      done += static_cast<std::size_t>(wrote);
    }
    ::_exit(0);
  }
  ::close(fds[1]);
  if (pid < 0) {
    ::close(fds[0]);
    return {-1, -1, input, {}, {}};
  }
  return {pid, fds[0], input, std::chrono::steady_clock::now(), {}};
}

// The words with their trailing line break and the program's name taken off.
std::string plainMessage(std::string said) {
  std::string words;
  std::istringstream lines(said);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("tarnwick-cli: ", 0) == 0) line.erase(0, 14);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
    if (!line.empty()) words += (words.empty() ? "" : "; ") + line;
  }
  return words;
}

// The manifest, appended a line at a time and synced before the next.
class Manifest {
 public:
  explicit Manifest(const std::string& path, const std::vector<Line>& kept) : path_(path) {
    // What a resumed batch keeps is written first, whole, in a file renamed
    // over the manifest; then lines are appended to it.
    std::string temporary = path + ".tarnwick-" + std::to_string(::getpid());
    fd_ = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    for (const Line& line : kept) append(line);
    if (fd_ >= 0 && ::rename(temporary.c_str(), path.c_str()) != 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~Manifest() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool ok() const { return fd_ >= 0; }
  // `sync` false: the caller syncs once after several lines (the inputs a
  // resumed batch skips, which end all at once).
  bool append(const Line& line, bool sync = true) {
    std::string text = dumped(line) + "\n";
    for (std::size_t done = 0; done < text.size();) {
      ssize_t wrote = ::write(fd_, text.data() + done, text.size() - done);
      if (wrote <= 0) return false;
      done += static_cast<std::size_t>(wrote);
    }
    return !sync || ::fdatasync(fd_) == 0;
  }
  bool sync() { return ::fdatasync(fd_) == 0; }

 private:
  std::string path_;
  int fd_ = -1;
};

// One batch at a time writes a manifest: a second one on the same shard and
// folder (a resume started while a batch thought lost still runs) would
// append to the same manifest and take away the other's temporary files.
// A POSIX record lock: it is the process's own (the exports it forks do not
// hold it), it goes with the process however it ends, and NFS honours it.
// The lock file stays in the folder; taking it away again could let two
// batches each lock a file of that name.
class ManifestLock {
 public:
  explicit ManifestLock(const std::string& manifestPath) {
    fs::path p(manifestPath);
    fd_ = ::open((p.parent_path() / ("." + p.filename().string() + ".lock")).c_str(), O_RDWR | O_CREAT | O_CLOEXEC,
                 0644);
    if (fd_ < 0) return;
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    if (::fcntl(fd_, F_SETLK, &whole) == 0) {
      held_ = true;
      return;
    }
    if (::fcntl(fd_, F_GETLK, &whole) == 0 && whole.l_type != F_UNLCK) holder_ = whole.l_pid;
  }
  ~ManifestLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool opened() const { return fd_ >= 0; }
  bool held() const { return held_; }
  // The process that holds it (0 when the file system does not say).
  pid_t holder() const { return holder_; }

 private:
  int fd_ = -1;
  bool held_ = false;
  pid_t holder_ = 0;
};

// Temporary files a killed export left beside its output (SIGKILL runs no
// clean-up): `.NAME.tarnwick-PID`.
void removeLeftovers(const std::string& output) {
  fs::path p(output);
  const std::string prefix = "." + p.filename().string() + ".tarnwick-";
  std::error_code e;
  for (const auto& entry : fs::directory_iterator(p.parent_path().empty() ? "." : p.parent_path(), e))
    if (entry.path().filename().string().rfind(prefix, 0) == 0) fs::remove(entry.path(), e);
}

}  // namespace

int runBatch(const BatchRequest& b, const ExportRequest& options, std::ostream& out, std::ostream& err) {
  std::vector<std::string> inputs = b.inputs;
  // An index among other inputs would be exported as one output of all its
  // tiles, not its tiles one by one: refused, as the export refuses it.
  if (inputs.size() > 1)
    for (const std::string& input : inputs)
      if (isTileIndex(input)) {
        err << "tarnwick-cli: " << input << " is a tile index: a batch takes it alone (its tiles are the inputs)\n";
        return 2;
      }
  if (inputs.size() == 1 && isTileIndex(inputs.front())) {
    ExportRequest finding = options;
    finding.dems = inputs;
    inputs.clear();
    if (int status = tilesOfIndex(finding, inputs, err)) return status;
  }
  std::sort(inputs.begin(), inputs.end());
  inputs.erase(std::unique(inputs.begin(), inputs.end()), inputs.end());
  int shardK = 0, shardN = 1;
  if (!b.shard.empty() && !parseShard(b.shard, shardK, shardN)) {
    err << "tarnwick-cli: --shard: K/N, with N at least 1 and K from 0 to N - 1, not " << b.shard << '\n';
    return 2;
  }
  // Every input's output, named before anything runs: two inputs that
  // would write one file are refused, whichever shard holds them.
  std::vector<std::string> outputs;
  std::map<std::string, std::size_t> named;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    std::string name = outputName(inputs[i], options.format, b.name);
    static const std::regex manifestName("^\\.?manifest(-[0-9]+-of-[0-9]+)?\\.jsonl(\\.lock)?$");
    if (std::regex_match(name, manifestName)) {
      err << "tarnwick-cli: " << inputs[i] << " would be written to " << name
          << ", the name of a batch's manifest: give --name a template that does not make it\n";
      return 2;
    }
    if (name.empty() || name.find('/') != std::string::npos) {
      err << "tarnwick-cli: --name: " << b.name << " makes \"" << name << "\" of " << inputs[i]
          << ": a file name in --out-dir\n";
      return 2;
    }
    auto [it, added] = named.emplace(name, i);
    if (!added) {
      err << "tarnwick-cli: " << inputs[it->second] << " and " << inputs[i] << " would both be written to " << name
          << ": give --name a template that tells them apart\n";
      return 2;
    }
    outputs.push_back((fs::path(b.outDir) / name).string());
    if (sameFile(outputs.back(), inputs[i])) {
      err << ExportOutcome::failureWords(ExportOutcome::Failure::ReplacesDem, outputs.back()) << '\n';
      return 1;
    }
  }
  std::error_code e;
  fs::create_directories(b.outDir, e);
  if (!fs::is_directory(b.outDir, e)) {
    err << "tarnwick-cli: --out-dir: " << b.outDir << " is no folder and cannot be made one\n";
    return 1;
  }
  const std::string manifestPath =
      (fs::path(b.outDir) / (b.shard.empty() ? "manifest.jsonl"
                                             : "manifest-" + std::to_string(shardK) + "-of-" +
                                                   std::to_string(shardN) + ".jsonl")).string();
  ManifestLock lock(manifestPath);
  if (!lock.opened()) {
    err << "tarnwick-cli: the manifest " << manifestPath << " cannot be written\n";
    return 1;
  }
  if (!lock.held()) {
    err << "tarnwick-cli: another batch"
        << (lock.holder() > 0 ? " (process " + std::to_string(lock.holder()) + ")" : std::string())
        << " is writing " << manifestPath << ": let it end, or stop it, before running this batch again\n";
    return 1;
  }
  std::vector<Line> kept = b.resume ? readManifest(manifestPath) : std::vector<Line>();
  std::map<std::string, const Line*> lastDone;
  for (const Line& line : kept)
    if (line["status"] == "done") lastDone[line["input"].get<std::string>()] = &line;
  Manifest manifest(manifestPath, kept);
  if (!manifest.ok()) {
    err << "tarnwick-cli: the manifest " << manifestPath << " cannot be written\n";
    return 1;
  }

  // This shard's inputs: done ones skipped on --resume.
  std::vector<std::size_t> toRun;
  std::int64_t done = 0, failed = 0, skipped = 0;
  for (std::size_t i = static_cast<std::size_t>(shardK); i < inputs.size(); i += static_cast<std::size_t>(shardN)) {
    auto last = lastDone.find(inputs[i]);
    if (last != lastDone.end()) {
      const Line& l = *last->second;
      FileStamp input = stampOf(inputs[i]), output = stampOf(outputs[i]);
      if (input.exists && output.exists && l.value("inputSize", -1LL) == input.size &&
          l.value("inputTime", -1LL) == input.time && l.value("bytes", -1LL) == output.size &&
          l.value("output", std::string()) == outputs[i]) {
        Line line = l;
        line["status"] = "skipped";
        line["seconds"] = 0;
        manifest.append(line, false);
        ++skipped;
        continue;
      }
    }
    toRun.push_back(i);
  }
  if (skipped > 0) manifest.sync();

  ExportRequest each = options;
  each.json = false, each.progress = false;
  each.gridEngine = true;
  const int jobs = std::max(1, b.jobs);
  if (!b.threadsGiven) each.threads = std::max(1, options.threads / jobs);
  std::vector<Running> running;
  std::size_t next = 0;
  auto finish = [&](Running& r, int waitStatus) {
    const std::size_t i = r.input;
    Ended ended;
    nlohmann::json said = nlohmann::json::parse(r.said, nullptr, false);
    if (WIFEXITED(waitStatus) && said.is_object()) {
      ended.status = said.value("status", 1);
      ended.points = said.value("points", 0LL), ended.voids = said.value("voids", 0LL);
      ended.message = plainMessage(said.value("message", std::string()));
      ended.sha256 = said.value("sha256", std::string());
    } else {
      ended.message = WIFSIGNALED(waitStatus) ? "the export was stopped by signal " + std::to_string(WTERMSIG(waitStatus))
                                              : "the export ended without saying how";
    }
    FileStamp input = stampOf(inputs[i]), output = stampOf(outputs[i]);
    Line line;
    line["input"] = inputs[i];
    line["inputSize"] = input.size;
    line["inputTime"] = input.time;
    line["output"] = outputs[i];
    line["points"] = ended.points;
    line["voidsLeftOut"] = ended.voids;
    const bool whole = ended.status == 0 && output.exists;
    line["bytes"] = whole ? output.size : 0;
    line["sha256"] = whole ? ended.sha256 : "";
    line["seconds"] = std::chrono::duration<double>(std::chrono::steady_clock::now() - r.start).count();
    line["status"] = whole ? "done" : "failed";
    if (!whole) {
      line["message"] = ended.message.empty() ? "the output was not written" : ended.message;
      err << "tarnwick-cli: " << inputs[i] << ": " << line["message"].get<std::string>() << '\n';
    }
    (whole ? done : failed)++;
    if (!manifest.append(line)) err << "tarnwick-cli: the manifest " << manifestPath << " could not be written\n";
  };
  // Free slots filled first, then the manifest written: the next export
  // runs while a line is synced.
  auto fill = [&] {
    while (running.size() < static_cast<std::size_t>(jobs) && next < toRun.size()) {
      std::size_t i = toRun[next++];
      removeLeftovers(outputs[i]);
      each.dems = {inputs[i]};
      each.out = outputs[i];
      running.push_back(start(each, i));
      if (running.back().pid < 0) {
        running.pop_back();
        err << "tarnwick-cli: " << inputs[i] << ": no process could be started for it\n";
        Line line{{"input", inputs[i]}, {"output", outputs[i]}, {"status", "failed"},
                  {"message", "no process could be started for it"}};
        manifest.append(line);
        ++failed;
      }
    }
  };
  fill();
  while (!running.empty()) {
    // Each child's outcome read as it comes, then the child reaped.
    std::vector<pollfd> fds;
    for (const Running& r : running) fds.push_back({r.pipe, POLLIN, 0});
    if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) break;
    std::vector<std::pair<Running, int>> reaped;
    for (std::size_t k = running.size(); k-- > 0;) {
      if (!(fds[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buffer[4096];
      ssize_t got = ::read(running[k].pipe, buffer, sizeof buffer);
      if (got > 0) {
        running[k].said.append(buffer, static_cast<std::size_t>(got));
        continue;
      }
      ::close(running[k].pipe);
      int waitStatus = 0;
      ::waitpid(running[k].pid, &waitStatus, 0);
      reaped.emplace_back(std::move(running[k]), waitStatus);
      running.erase(running.begin() + static_cast<std::ptrdiff_t>(k));
    }
    fill();
    for (auto& [ended, waitStatus] : reaped) finish(ended, waitStatus);
  }
  if (b.json) {
    out << dumped(Line{{"done", done}, {"skipped", skipped}, {"failed", failed}, {"manifest", manifestPath}}) << '\n';
  } else {
    out << done << " done, " << skipped << " skipped (done before), " << failed << " failed; manifest " << manifestPath
        << '\n';
  }
  return failed == 0 ? 0 : 1;
}

int reportBatch(const std::string& folder, const std::vector<std::string>& inputs, bool json, std::ostream& out,
                std::ostream& err) {
  std::error_code e;
  if (!fs::is_directory(folder, e)) {
    err << "tarnwick-cli: --report: " << folder << " is no folder\n";
    return 2;
  }
  static const std::regex shardName("^manifest-([0-9]+)-of-([0-9]+)\\.jsonl$");
  std::vector<std::string> manifests;
  std::map<int, std::set<int>> shards;  // N: the K whose manifest is there
  for (const auto& entry : fs::directory_iterator(folder, e)) {
    std::string name = entry.path().filename().string();
    std::smatch m;
    if (name == "manifest.jsonl") manifests.push_back(entry.path().string());
    else if (std::regex_match(name, m, shardName)) {
      manifests.push_back(entry.path().string());
      shards[std::stoi(m[2])].insert(std::stoi(m[1]));
    }
  }
  std::sort(manifests.begin(), manifests.end());
  std::map<std::string, Line> last;  // by input: its last line, over every manifest
  for (const std::string& manifest : manifests)
    for (Line& line : readManifest(manifest)) {
      std::string input = line["input"].get<std::string>();
      last[input] = std::move(line);
    }
  std::int64_t done = 0, failed = 0;
  std::vector<std::pair<std::string, std::string>> failures;
  for (const auto& [input, line] : last) {
    if (line["status"] == "done" || line["status"] == "skipped") ++done;
    else {
      ++failed;
      failures.push_back({input, line.value("message", std::string())});
    }
  }
  std::vector<std::string> missing;
  for (const std::string& input : inputs)
    if (!last.count(input)) missing.push_back(input);
  std::vector<std::string> missingShards;
  for (const auto& [n, present] : shards)
    for (int k = 0; k < n; ++k)
      if (!present.count(k)) missingShards.push_back(std::to_string(k) + "/" + std::to_string(n));
  if (json) {
    Line j{{"manifests", manifests}, {"done", done}, {"failed", failed}, {"missing", missing.size()}};
    Line listed = Line::array();
    for (const auto& [input, message] : failures) listed.push_back(Line{{"input", input}, {"message", message}});
    j["failedInputs"] = listed;
    j["missingInputs"] = missing;
    j["missingShards"] = missingShards;
    out << dumped(j) << '\n';
  } else {
    out << manifests.size() << (manifests.size() == 1 ? " manifest" : " manifests") << " in " << folder << ": " << done
        << " done, " << failed << " failed, " << missing.size() << " missing\n";
    for (const auto& [input, message] : failures) out << "failed: " << input << ": " << message << '\n';
    for (const std::string& input : missing) out << "missing: " << input << '\n';
    for (const std::string& shard : missingShards) out << "no manifest of shard " << shard << '\n';
  }
  // A folder no batch has written into (a mistyped --out-dir) is no batch all done.
  if (manifests.empty()) err << "tarnwick-cli: --report: no manifest in " << folder << ": no batch has written into it\n";
  return !manifests.empty() && failed == 0 && missing.empty() && missingShards.empty() ? 0 : 1;
}
