// tarnwick-cli batch: a whole collection converted, one export per input
// into a folder, inputs side by side on the machine's cores, each output
// written whole or not at all (as every export writes it), and a manifest
// of what was done, one JSON line per input as it ends, synced before the
// next: what --resume skips after an interruption (SIGKILL included), and
// what --report sums up over the shards of a job array.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/export_request.h"

struct BatchRequest {
  std::vector<std::string> inputs;   // DEMs (from the command line and --from-list), or one tile index
  std::string outDir;                // --out-dir
  std::string name = "{stem}.{ext}"; // --name: the output's name, from the input's stem and the format
  int jobs = 1;                      // --jobs: inputs exported at once
  bool threadsGiven = false;         // --threads given: else each export gets its share of the cores
  bool resume = false;               // --resume
  std::string shard;                 // --shard K/N
  bool json = false;                 // --json: the summary (and --report) as one JSON object
};

// Each input exported with `options` (its selection, or the whole file);
// 0 only when every input of the shard is done.
int runBatch(const BatchRequest& batch, const ExportRequest& options, std::ostream& out, std::ostream& err);

// --report DIR: every manifest in the folder summed up: done, failed and
// missing inputs (missing: of `inputs` where given, and the shards of a job
// array whose manifest is not there), the failed ones named. 0 when every
// input is done.
int reportBatch(const std::string& folder, const std::vector<std::string>& inputs, bool json, std::ostream& out,
                std::ostream& err);
