// The suite's Windows build runs no batch: each input in a process of its
// own (fork) and the outputs' SHA-256 (nettle, which Debian packages only for
// Linux) are the Linux build's.
#include "cli/batch_command.h"

#include "cli/build_lacks.h"

int runBatch(const BatchRequest&, const ExportRequest&, std::ostream&, std::ostream& err) {
  err << "tarnwick-cli: batch: " << lacksBatch() << '\n';
  return 1;
}

int reportBatch(const std::string&, const std::vector<std::string>&, bool, std::ostream&, std::ostream& err) {
  err << "tarnwick-cli: batch: " << lacksBatch() << '\n';
  return 1;
}
