// tarnwick-cli run in the test's own process: its arguments, exit status,
// standard output and standard error.
#pragma once

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"

struct CliRun {
  int status;
  std::string out, err;
};

// The arguments, then more of them.
inline std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

inline CliRun cli(std::vector<std::string> args, const std::string& standardInput = "") {
#if defined(_WIN32)
  // The Windows build has no oneTBB and refuses a count of threads above 1
  // (check_packages.sh holds it to that): there every export is the one
  // thread's, which the tests of thread counts compare with itself.
  for (std::size_t i = 0; i + 1 < args.size(); ++i)
    if (args[i] == "--threads" && std::atoi(args[i + 1].c_str()) > 1) args.erase(args.begin() + i, args.begin() + i + 2);
#endif
  args.insert(args.begin(), "tarnwick-cli");
  std::vector<const char*> argv;
  for (auto& a : args) argv.push_back(a.c_str());
  std::istringstream in(standardInput);
  std::ostringstream out, err;
  int status = runCli(static_cast<int>(argv.size()), argv.data(), in, out, err);
  return {status, out.str(), err.str()};
}

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <atomic>
#include <chrono>
#include <thread>

// tarnwick-cli with "-o" a named pipe at `fifo` that another thread reads as
// the points come: what came through it.
inline CliRun cliIntoPipe(std::vector<std::string> args, const std::string& fifo, std::string& received) {
  ::unlink(fifo.c_str());
  ::mkfifo(fifo.c_str(), 0600);
  std::atomic<bool> read{false};
  std::thread reader([&] {
    std::ifstream in(fifo, std::ios::binary);
    received.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    read = true;
  });
  args.insert(args.end(), {"-o", fifo});
  CliRun run = cli(args);
  // A run that never opened the pipe leaves the reader waiting: an end to
  // read. The reader may not have reached its open yet (a refusal is quick),
  // so the writer's open is tried until it meets the reader.
  for (int tries = 0; !read && tries < 10000; ++tries) {
    int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0) {
      ::close(writer);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  reader.join();
  ::unlink(fifo.c_str());
  return run;
}
#endif
