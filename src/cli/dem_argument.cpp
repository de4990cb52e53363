/*
 * Opens a DEM named on the command line through one of two callers, `read` into a freshly reset
 * record or `show` through a session's window. Both pass through `open`, which first checks the
 * --read-any copy, an empty path and the path length, then runs the caller's opening. On a refusal
 * it sets `hint_`. With `readAny`, the constructor makes a `RecordFile` copy and registers every
 * file it creates for removal on a signal. `differences` then retries a fresh copy with `readAny`
 * on, to tell whether --read-any would have passed the file.
 */
#include "cli/dem_argument.h"

#include "cli/signal_cleanup.h"

#include <filesystem>
#include <system_error>

#include "dem/header_reader.h"
#include "dem/header_system.h"
#include "dem/open_record.h"
#include "state/app_state.h"

namespace {

// What --read-any lets through that `copy` holds, read into a fresh record;
// empty when it would refuse the file too.
std::string differences(const RecordFile& copy) {
  if (!copy.ok()) return "";
  // Resets the shared record, so after a hint the record holds this trial rather than the refused
  // open.
  resetAppState();
  app.readAny = 1;
  if (openRecord(copy.path())) return "";
  std::string what;
  auto add = [&](const std::string& part) { what += (what.empty() ? "" : "; ") + part; };
  if (copy.how().find("gzip") != std::string::npos) add("it is compressed with gzip");
  if (copy.how().find("zip archive") != std::string::npos) add("it is a zip archive holding one DEM");
  if (copy.how().find("line breaks") != std::string::npos)
    add("its records end in line breaks (or are lines with their trailing blanks stripped)");
  if (readHeaderSystem(copy.path()).groundUnit == 3) add("its x and y are arc-seconds (a geographic grid)");
  if (app.mapShown == AnyProducer)
    add(std::string("its header carries none of the producer signatures this program knows: ") + kProducerSignatures);
  return what;
}

}  // namespace

DemArgument::DemArgument(const std::string& path, bool readAny) : path_(path), readAny_(readAny) {
  // The copy and its folder go with a signal too (an interrupted export of
  // a large .gz must not leave its copy in the temporary folder).
  if (readAny_) copy_ = std::make_unique<RecordFile>(path, [this](const std::string& made) {
    madeFiles_.push_back(made);
    removeOnSignal(made);
  });
}

DemArgument::~DemArgument() {
  // The copy goes before its files are forgotten, so a signal arriving meanwhile still removes
  // them.
  copy_.reset();  // removes the copy and its folder
  for (const std::string& made : madeFiles_) forgetOnSignal(made);
}

std::string DemArgument::read(bool countPosts) {
  return open([this, countPosts] {
    resetAppState();
    app.readAny = readAny_ ? 1 : 0;
    const char* refusal = openRecord(readPath(), countPosts);
    return std::string(refusal ? refusal : "");
  });
}

std::string DemArgument::show(Session& session) {
  return open([&] {
    // Unlike `read`, no `resetAppState` here; only `readAny` is set before the session opens.
    app.readAny = readAny_ ? 1 : 0;
    return session.open(readPath());
  });
}

std::string DemArgument::open(const std::function<std::string()>& opening) {
  hint_.clear();
  std::error_code code;
  std::string failure;
  if (copy_ && !copy_->ok())
    failure = copy_->error();
  else if (readPath().empty())
    failure = "no DEM file given";
  else if (readPath().size() >= kPathCapacity)
    failure = "path longer than 259 characters: " + readPath();
  else
    failure = opening();
  // An accepted open returns with `hint_` left empty, since it was cleared on entry.
  if (failure.empty()) return failure;
  if (!std::filesystem::exists(path_, code))
    hint_ = "no such file";
  else if (std::filesystem::is_directory(path_, code))
    hint_ = "a folder, not a file";
  else if (!readAny_) {
    // A separate copy of the original path, made only to test, and only when --read-any was not
    // asked.
    RecordFile copy(path_);
    std::string what = differences(copy);
    if (!what.empty()) hint_ = what + "; --read-any reads it";
  }
  return failure;
}

void sayRefusal(const std::string& dem, const std::string& failure, const std::string& hint, std::ostream& err) {
  err << failure << '\n';
  if (!hint.empty()) err << "tarnwick-cli: " << dem << ": " << hint << '\n';
}
