// The point file as the writer sees it: a text stream whose line ends reach
// the disk as carriage return and line feed on every platform. It remembers
// whether every byte reached the file, so a failed export is never reported
// as written.
#pragma once

#include <cstddef>
#include <cstdio>
#include <optional>

// A line's number counted up in its text (a number a line: no formatting
// per line): PNEZD's point numbers.
class LineNumber {
 public:
  static constexpr std::size_t kRoom = 24;  // a 64-bit number, its sign and the comma
  void start(long long first);
  // "N," at `p` (room for kRoom bytes), then the next number; returns the end.
  char* writeAndCount(char* p);
  long long value() const;

 private:
  char digits_[kRoom] = {};
  std::size_t length_ = 0;
};

class OutStream {
 public:
  OutStream() = default;
  OutStream(const OutStream&) = delete;
  OutStream& operator=(const OutStream&) = delete;
  ~OutStream() { close(); }

  // Creates or truncates `path`; good() tells whether that worked.
  void open(const char* path);
  // The same stream on standard output (in binary mode: the line ends are
  // ours); closing flushes it and leaves it open.
  void openStandardOutput();
  void write(const char* text);
  // Room for a line of at most kLongestLine characters, written in place:
  // fill from the returned pointer, then commit the end of what was written
  // (holding no line feed); commitLine adds the line end.
  static constexpr std::size_t kLongestLine = 256;
  char* reserveLine() {
    if (used_ + kLongestLine + LineNumber::kRoom + 2 > kBufferSize) flush();
    return numbering_ ? number_.writeAndCount(buffer_ + used_) : buffer_ + used_;
  }
  void commitLine(char* end) {
    end[0] = '\r', end[1] = '\n';
    used_ = static_cast<std::size_t>(end + 2 - buffer_);
    if (!file_) failed_ = true;
  }
  // A record of bytes formed at reserveLine(), no line end added (a LAS point).
  void commitRecord(char* end) {
    used_ = static_cast<std::size_t>(end - buffer_);
    if (!file_) failed_ = true;
  }
  // From now on every line, as it is written (by reserveLine or in a
  // block), starts with its number and a comma, counting from `first`: the
  // point numbers of PNEZD, given in the order the lines reach the file
  // whatever thread formed them.
  void numberLines(long long first);
  // Lines numbered elsewhere from here on (runs formed on other threads,
  // numbered there): numbering stops, and the next number is returned;
  // nothing when the lines are not numbered.
  std::optional<long long> handOverNumbering();
  // The file's first bytes written again (a header whose counts are known
  // only at the end); false when the file cannot be written there.
  bool rewriteStart(const char* bytes, std::size_t count);
  // Bytes formed elsewhere, line ends included, written as they are; nothing
  // more is written once a write has failed.
  void writeBlock(const char* bytes, std::size_t count);
  // Flushes and closes; returns false if any byte failed to reach the file.
  bool close();
  bool good() const { return file_ != nullptr && !failed_; }

 private:
  void flush();
  void writeNumbered(const char* bytes, std::size_t count);
  bool numbering_ = false;
  LineNumber number_;

  static constexpr std::size_t kBufferSize = 256 * 1024;
  std::FILE* file_ = nullptr;
  bool owned_ = true;  // false for standard output
  bool failed_ = false;
  std::size_t used_ = 0;
  char buffer_[kBufferSize];
};
