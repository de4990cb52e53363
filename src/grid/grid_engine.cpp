// The grid engine's runs: one walker over every visited column, or runs of
// columns through oneTBB's ordered pipeline.
#include "grid/grid_engine.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <cstring>
#include <mutex>
#include <optional>

#include "grid/column_walker.h"

#if defined(TARNWICK_TBB)
#include <oneapi/tbb/global_control.h>
#include <oneapi/tbb/info.h>
#include <oneapi/tbb/parallel_pipeline.h>
#include <oneapi/tbb/task_arena.h>
#endif

namespace {

// Runs of columns of about this much text: enough to keep a thread busy,
// little enough that the runs in flight stay small whatever the file (a
// 3601-post column is about 90 KiB of text, the longest a DEM holds 1 MiB).
constexpr std::int64_t kRunText = 1 << 19;
constexpr std::int64_t kLongestLineText = 40;  // "x,y,z" with the widest texts and the line end
// At most this many runs in flight, whatever the threads: the memory stays
// bounded on any machine.
constexpr std::size_t kRunsInFlight = 8;

void writeOnOneThread(const GridIndex& index, const ExportJob& job, const std::vector<std::int64_t>& visited,
                      OutStream& out, ExportOutcome& outcome) {
  auto texts = std::make_unique<WalkTexts>();
  ColumnWalker walker(index, job, *texts);
  for (std::size_t i = 0; i < visited.size(); ++i) {
    walker.column(visited[i], out);
    walker.closeFinished(visited[i]);  // a file's stream is open only while its columns are written
    if (walker.counts.stopped()) break;  // nothing more is written: the share done stops here
    if (job.progress) job.progress(double(i + 1) / double(visited.size()));
  }
  outcome.add(walker.counts);
}

#if defined(TARNWICK_TBB)

// A run of columns and what forms it. Runs are kept for the next ones once
// written: their room for text, their decisions and their texts stay warm.
struct Run {
  std::size_t from = 0, to = 0;  // of the visited columns
  EndedLines text;          // where each line ends is kept for PNEZD only
  LineBuffer numbered;      // PNEZD: the lines with their point numbers
  long long firstNumber = 0;
  std::unique_ptr<WalkTexts> texts = std::make_unique<WalkTexts>();
  std::unique_ptr<ColumnWalker> walker;
};

// What the stages of one export share.
struct Pipeline {
  const GridIndex& index;
  const ExportJob& job;
  const std::vector<std::int64_t>& visited;
  OutStream& out;
  ExportOutcome& total;
  std::size_t columnsPerRun;
  std::size_t next = 0;
  std::vector<std::unique_ptr<Run>> runs{};  // every run made
  std::vector<Run*> written{};               // those free for the next columns
  std::mutex writtenLock{};                  // taken by the first stage, given back by the last
  std::optional<long long> nextNumber{};     // PNEZD: the next run's first point number
  // oneTBB hands the runs from stage to stage and from thread to thread
  // inside its own library, where ThreadSanitizer cannot see the order it
  // keeps; each stage passes this counter as it starts and ends: that makes
  // the same order visible, and adds none oneTBB does not already give.
  std::atomic<unsigned> handoff{0};
};

// A stage's way to its export: the pointer is set and copied atomically, so
// that a stage's body copied on one thread and run on another is no race
// to a checker that cannot see oneTBB's own order.
class Stage {
 public:
  explicit Stage(Pipeline* pipeline) { pipeline_.store(pipeline, std::memory_order_release); }
  Stage(const Stage& other) { pipeline_.store(other.pipeline_.load(std::memory_order_acquire), std::memory_order_release); }
  Stage& operator=(const Stage&) = delete;

 protected:
  Pipeline& starts() const {
    Pipeline& p = *pipeline_.load(std::memory_order_acquire);
    p.handoff.fetch_add(1, std::memory_order_acq_rel);
    return p;
  }
  static void ends(Pipeline& p) { p.handoff.fetch_add(1, std::memory_order_acq_rel); }

 private:
  std::atomic<Pipeline*> pipeline_;
};

struct NextRun : Stage {
  using Stage::Stage;
  Run* operator()(tbb::flow_control& control) const {
    Pipeline& p = starts();
    Run* run = nullptr;
    if (p.next >= p.visited.size()) {
      control.stop();
    } else {
      {
        std::lock_guard<std::mutex> hold(p.writtenLock);
        if (!p.written.empty()) {
          run = p.written.back();
          p.written.pop_back();
        }
      }
      if (!run) {
        run = p.runs.emplace_back(std::make_unique<Run>()).get();
        run->walker = std::make_unique<ColumnWalker>(p.index, p.job, *run->texts);
      }
      run->from = p.next, run->to = std::min(p.next + p.columnsPerRun, p.visited.size());
      run->text.clear();
      run->walker->counts = {};
      p.next = run->to;
    }
    ends(p);
    return run;
  }
};

struct FormRun : Stage {
  using Stage::Stage;
  Run* operator()(Run* run) const {
    Pipeline& p = starts();
    for (std::size_t i = run->from; i < run->to; ++i) {
      if (p.nextNumber)
        run->walker->column(p.visited[i], run->text);
      else
        run->walker->column(p.visited[i], static_cast<LineBuffer&>(run->text));
    }
    run->walker->closeFinished(p.visited[run->to - 1]);  // the run's walker keeps only what later columns need
    ends(p);
    return run;
  }
};

// PNEZD: a run's first point number, once the runs before it are counted
// (a run's lines are its written points).
struct CountRun : Stage {
  using Stage::Stage;
  Run* operator()(Run* run) const {
    Pipeline& p = starts();
    if (p.nextNumber) {
      run->firstNumber = *p.nextNumber;
      *p.nextNumber += run->walker->counts.written;
    }
    ends(p);
    return run;
  }
};

// PNEZD: the run's lines given their numbers, on any thread.
struct NumberRun : Stage {
  using Stage::Stage;
  Run* operator()(Run* run) const {
    Pipeline& p = starts();
    if (p.nextNumber) {
      run->numbered.clear();
      LineNumber number;
      number.start(run->firstNumber);
      // A line is copied as a whole block of kCopy bytes where it is that
      // short (every line a DEM's point makes): each line began with room for
      // the longest line after it, so the block stays inside the buffer.
      constexpr std::size_t kCopy = 64;
      static_assert(kCopy <= OutStream::kLongestLine + 2, "a line's block inside the room it was formed in");
      const char* text = run->text.data();
      std::size_t from = 0;
      for (std::size_t end : run->text.ends()) {
        const std::size_t length = end - from;
        char* q = number.writeAndCount(run->numbered.reserve(LineNumber::kRoom + std::max(length, kCopy)));
        if (length <= kCopy)
          std::memcpy(q, text + from, kCopy);
        else
          std::memcpy(q, text + from, length);
        run->numbered.commitRecord(q + length);
        from = end;
      }
    }
    ends(p);
    return run;
  }
};

struct WriteRun : Stage {
  using Stage::Stage;
  void operator()(Run* run) const {
    Pipeline& p = starts();
    const ExportOutcome& counts = run->walker->counts;
    if (!p.total.stopped()) {  // nothing after a point that could not be transformed, or damage
      const LineBuffer& lines = p.nextNumber ? run->numbered : run->text;
      p.out.writeBlock(lines.data(), lines.size());
      p.total.add(counts);
      if (p.job.progress) p.job.progress(double(run->to) / double(p.visited.size()));
    }
    {
      std::lock_guard<std::mutex> hold(p.writtenLock);
      p.written.push_back(run);
    }
    ends(p);
  }
};

// An ordered pipeline: runs handed out in order, read and formed on any
// thread, each with its own streams and decisions, written in order. At
// most two runs a thread, and never more than kRunsInFlight, are in flight.
void writeInParallel(const GridIndex& index, const ExportJob& job, const std::vector<std::int64_t>& visited,
                     OutStream& out, ExportOutcome& total) {
  // The longest column decides how many make a run.
  std::size_t columnsPerRun =
      static_cast<std::size_t>(std::max<std::int64_t>(1, kRunText / (index.longestColumn() * kLongestLineText)));
  Pipeline pipeline{index, job, visited, out, total, columnsPerRun};
  pipeline.nextNumber = out.handOverNumbering();  // PNEZD's lines are numbered in the runs
  const std::size_t threads = static_cast<std::size_t>(job.threads);
  // More threads than cores is the user's choice: allowed, and oneTBB then
  // has no cause to warn on standard error.
  tbb::global_control allowed(tbb::global_control::max_allowed_parallelism, threads);
  tbb::task_arena arena(job.threads);
  Pipeline* shared = &pipeline;
  arena.execute([threads, shared] {
    tbb::parallel_pipeline(std::min(threads * 2, kRunsInFlight),
                           tbb::make_filter<void, Run*>(tbb::filter_mode::serial_in_order, NextRun(shared)) &
                               tbb::make_filter<Run*, Run*>(tbb::filter_mode::parallel, FormRun(shared)) &
                               tbb::make_filter<Run*, Run*>(tbb::filter_mode::serial_in_order, CountRun(shared)) &
                               tbb::make_filter<Run*, Run*>(tbb::filter_mode::parallel, NumberRun(shared)) &
                               tbb::make_filter<Run*, void>(tbb::filter_mode::serial_in_order, WriteRun(shared)));
  });
  pipeline.handoff.fetch_add(1, std::memory_order_acq_rel);  // what the last stage wrote, seen here
  if (pipeline.nextNumber) out.numberLines(*pipeline.nextNumber);
}

#endif

}  // namespace

void writeGrid(const GridIndex& index, const ExportJob& job, OutStream& out, ExportOutcome& outcome) {
  outcome.byGrid = true;
  outcome.filesWalked = index.filesWalked();
  // Thinning counts every column; of those it keeps, the ones the
  // selection's box leaves out are not read.
  std::vector<std::int64_t> visited = index.visitedColumns(Thinning(job.thin));
  if (auto box = job.seekBox()) visited = index.columnsWithin(visited, (*box)[0], (*box)[2]);
#if defined(TARNWICK_TBB)
  if (job.threads > 1 && visited.size() > 1) return writeInParallel(index, job, visited, out, outcome);
#endif
  writeOnOneThread(index, job, visited, out, outcome);
}

int availableThreads() {
#if defined(TARNWICK_TBB)
  return std::max(1, tbb::info::default_concurrency());
#else
  return 1;
#endif
}
