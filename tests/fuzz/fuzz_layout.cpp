// Arbitrary bytes through --read-any's layouts: the first byte chooses
// whether the rest is the file as it is (plain, line-broken, or a gzip or
// zip the fuzzer grew from a seed) or is first compressed with gzip, so that
// line layouts are met behind decompression too; whatever is copied into
// the record layout is then opened with any producer let through.
#include <zlib.h>

#include "fuzz_support.h"
#include "dem/open_record.h"
#include "input/record_copy.h"
#include "state/app_state.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  bool compress = data[0] & 1;
  std::string path = fuzz::writeDem(data + 1, size - 1, false);
  if (compress) {
    std::string packed = fuzz::scratchPath("input.dem.gz");
    gzFile file = gzopen(packed.c_str(), "wb1");
    if (size > 1) gzwrite(file, data + 1, static_cast<unsigned>(size - 1));
    gzclose(file);
    path = packed;
  }
  RecordFile copy(path);
  if (copy.ok()) {
    resetAppState();
    app.readAny = 1;
    openRecord(copy.path());
  }
  return 0;
}
