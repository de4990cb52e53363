#include "state/out_stream.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

void OutStream::open(const char* path) {
  close();
  file_ = std::fopen(path, "wb");
  owned_ = true;
  failed_ = (file_ == nullptr);
  used_ = 0;
}

void OutStream::openStandardOutput() {
  close();
#if defined(_WIN32)
  _setmode(_fileno(stdout), _O_BINARY);  // text mode would add a second carriage return
#endif
  file_ = stdout;
  owned_ = false;
  failed_ = false;
  used_ = 0;
}

void OutStream::write(const char* text) {
  if (!file_) {
    failed_ = true;
    return;
  }
  for (const char* p = text; *p; ++p) {
    if (used_ + 2 > kBufferSize) flush();
    if (*p == '\n') buffer_[used_++] = '\r';
    buffer_[used_++] = *p;
  }
}

void OutStream::writeBlock(const char* bytes, std::size_t count) {
  if (!file_) failed_ = true;
  if (failed_ || count == 0) return;
  flush();
  if (!failed_ && std::fwrite(bytes, 1, count, file_) != count) failed_ = true;
}

void OutStream::flush() {
  if (used_ && (!file_ || std::fwrite(buffer_, 1, used_, file_) != used_)) failed_ = true;
  used_ = 0;
}

bool OutStream::close() {
  if (!file_) return !failed_;
  flush();
  if (std::fflush(file_) != 0) failed_ = true;
  if (owned_ && std::fclose(file_) != 0) failed_ = true;
  file_ = nullptr;
  bool ok = !failed_;
  failed_ = false;
  return ok;
}
