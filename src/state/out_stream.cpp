/*
 * Buffers output to a file or standard output. write() turns each line feed into CR LF;
 * writeBlock() passes preformed bytes through unchanged, or through writeNumbered() when numbering
 * is on, which puts a running number and a comma before each line. A failure sticks until close(),
 * which reports it and clears it. rewriteStart() overwrites the file's beginning and then returns
 * to its end.
 */
#include "state/out_stream.h"

#include <charconv>
#include <cstring>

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
  numbering_ = false;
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
  numbering_ = false;
}

void OutStream::write(const char* text) {
  if (!file_) {
    failed_ = true;
    return;
  }
  for (const char* p = text; *p; ++p) {
    // Two bytes of room are kept because a line feed becomes two.
    if (used_ + 2 > kBufferSize) flush();
    if (*p == '\n') buffer_[used_++] = '\r';
    buffer_[used_++] = *p;
  }
}

void LineNumber::start(long long first) {
  // Digits go into at most kRoom - 2 bytes: first 1 gives "1" with length 1.
  length_ = static_cast<std::size_t>(std::to_chars(digits_, digits_ + kRoom - 2, first).ptr - digits_);
}

// All kRoom bytes are copied, so the caller must reserve them, but p advances only past the
// digits. Counting carries: "199" becomes "200"; "99" becomes "00", then shifts right and takes a
// leading '1' to make "100".
char* LineNumber::writeAndCount(char* p) {
  std::memcpy(p, digits_, kRoom);
  p += length_;
  *p++ = ',';
  // The next number: the last digit up, nines carried over.
  std::size_t i = length_;
  while (i > 0 && digits_[i - 1] == '9') digits_[--i] = '0';
  if (i > 0) {
    ++digits_[i - 1];
  } else if (length_ + 2 < kRoom) {  // all nines: one digit more
    std::memmove(digits_ + 1, digits_, length_);
    digits_[0] = '1';
    ++length_;
  }
  return p;
}

long long LineNumber::value() const {
  long long v = 0;
  std::from_chars(digits_, digits_ + length_, v);
  return v;
}

void OutStream::numberLines(long long first) {
  numbering_ = true;
  number_.start(first);
}

// Gives the next number still to be written and stops numbering, so that another writer can carry
// the count on.
std::optional<long long> OutStream::handOverNumbering() {
  if (!numbering_) return std::nullopt;
  numbering_ = false;
  return number_.value();
}

// Lines formed elsewhere, each given its number on the way.
void OutStream::writeNumbered(const char* bytes, std::size_t count) {
  const char* end = bytes + count;
  while (bytes < end && !failed_) {
    // A final piece with no line feed is numbered as a line too.
    const char* lineEnd = static_cast<const char*>(std::memchr(bytes, '\n', static_cast<std::size_t>(end - bytes)));
    std::size_t length = lineEnd ? static_cast<std::size_t>(lineEnd + 1 - bytes) : static_cast<std::size_t>(end - bytes);
    // Room for the whole copied number block is kept, not just its digits.
    if (used_ + length + LineNumber::kRoom > kBufferSize) flush();
    if (length + LineNumber::kRoom > kBufferSize) {  // never: a line is far shorter than the buffer
      failed_ = true;
      return;
    }
    char* p = number_.writeAndCount(buffer_ + used_);
    std::memcpy(p, bytes, length);
    used_ = static_cast<std::size_t>(p + length - buffer_);
    bytes += length;
  }
}

bool OutStream::rewriteStart(const char* bytes, std::size_t count) {
  if (!file_ || failed_) return false;
  // The buffer and stdio's own buffer are both emptied before the seek, so no pending bytes land
  // at the start.
  flush();
  if (failed_ || std::fflush(file_) != 0 || std::fseek(file_, 0, SEEK_SET) != 0 ||
      std::fwrite(bytes, 1, count, file_) != count || std::fseek(file_, 0, SEEK_END) != 0)
    failed_ = true;
  return !failed_;
}

void OutStream::writeBlock(const char* bytes, std::size_t count) {
  if (!file_) failed_ = true;
  if (failed_ || count == 0) return;
  if (numbering_) return writeNumbered(bytes, count);
  // The buffer is flushed first so that earlier text stays ahead of the block.
  flush();
  if (!failed_ && std::fwrite(bytes, 1, count, file_) != count) failed_ = true;
}

void OutStream::flush() {
  if (used_ && (!file_ || std::fwrite(buffer_, 1, used_, file_) != used_)) failed_ = true;
  used_ = 0;
}

// Standard output is flushed but never closed (owned_ is false); failed_ is cleared so the next
// open starts clean.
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
