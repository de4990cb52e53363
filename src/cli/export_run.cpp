#include "cli/export_run.h"

#include <memory>
#include <string>
#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

#include "cli/export_format.h"
#include "cli/output_file.h"
#include "export/export_front_door.h"

namespace {

// The share done as the tools of the trade print it, 0...10...20... 100 - done.:
// a number at each tenth, a dot at each fortieth between.
class ProgressDots {
 public:
  explicit ProgressDots(std::ostream& err) : err_(err) {}
  void operator()(double share) {
    int step = static_cast<int>(share * 40 + 1e-9);
    for (; printed_ < step && printed_ < 40; ++printed_) {
      int next = printed_ + 1;
      if (printed_ == 0 && !started_) {
        err_ << "0";
        started_ = true;
      }
      if (next % 4 == 0)
        err_ << (next == 40 ? "100 - done.\n" : std::to_string(next / 4 * 10));
      else
        err_ << '.';
    }
    err_.flush();
  }
  // Ends a line cut short by a failure, so that its message stands alone.
  void end() {
    if (started_ && printed_ < 40) err_ << '\n';
  }

 private:
  std::ostream& err_;
  int printed_ = 0;
  bool started_ = false;
};

bool errorIsTerminal() {
#if defined(_WIN32)
  return _isatty(_fileno(stderr));
#else
  return isatty(STDERR_FILENO);
#endif
}

// Says how the export ended; returns the exit status. A regular file that
// failed was not written at all: the message says so, and how many points
// a device, a pipe or standard output received.
int report(const ExportRequest& r, const OutputFile& output, const ExportOutcome& outcome,
           const OutputDescription& units, std::ostream& stdOut, std::ostream& err) {
  std::string name = r.toStandardOutput() ? "standard output" : r.out;
  auto wentOut = [&](const char* before) {
    return output.direct() ? std::to_string(outcome.written) + " points written" + before + " to " + name
                           : name + " left as it was (the " + std::to_string(outcome.written) + " points" + before +
                                 " not kept)";
  };
  switch (outcome.failure) {
    case ExportOutcome::Failure::None: break;
    case ExportOutcome::Failure::NotOneGrid: err << "tarnwick-cli: " << outcome.error << '\n'; return 1;
    case ExportOutcome::Failure::Damaged: err << "tarnwick-cli: " << outcome.error << "; " << wentOut("") << '\n'; return 1;
    default: err << outcome.failureText(name, r.dems[0]) << '\n'; return 1;
  }
  if (!outcome.notTransformed.empty()) {
    err << "tarnwick-cli: " << outcome.notTransformed << "; " << wentOut(" before it") << '\n';
    return 1;
  }
  if (outcome.endedEarly) {
    err << "The DEM file ended early.\n"
        << (output.direct() ? outcome.completion(name, r.skipsVoids()) : wentOut("")) << '\n';
    return 1;
  }
  reportCompletion(r, r.out, outcome, units, stdOut, err);
  return 0;
}

}  // namespace

int writeExport(const ExportRequest& r, ExportJob& job, const ExportWriting& writing, std::ostream& out,
                std::ostream& err, ExportRecap* recap) {
  constexpr std::int64_t kLongExport = 4000000;  // posts
  std::shared_ptr<ProgressDots> dots;
  if (r.progress || (errorIsTerminal() && writing.posts > kLongExport)) {
    dots = std::make_shared<ProgressDots>(err);
    job.progress = [dots](double share) { (*dots)(share); };
  }
  OutputFile file(r.toStandardOutput() ? "" : r.out);
  job.output = r.toStandardOutput() ? "" : file.writePath();
  ExportOutcome outcome = runExportJob(job);
  if (dots) dots->end();
  if (recap) *recap = {outcome, writing.units};
  std::string why;
  if (outcome.whole() && !file.commit(why)) {
    err << ExportOutcome::failureWords(ExportOutcome::Failure::OutputUnwritable, r.out) << "\n" << why << '\n';
    return 1;
  }
  if (outcome.whole() && outcome.written == 0 && outcome.voidsSkipped == 0)
    err << "tarnwick-cli: warning: the selection holds no post of the DEMs\n";
  if (outcome.whole() && writing.prjSystem) {
    std::string failure = writePrj(r.out, *writing.prjSystem);
    if (!failure.empty()) {
      err << "tarnwick-cli: " << failure << '\n';
      return 1;
    }
  }
  return report(r, file, outcome, writing.units, out, err);
}
