// A DEM file as it reached the user, read as the layout every reader of the
// program takes: 1024-byte records, no line breaks. The command line's
// --read-any opens files compressed with gzip, a zip archive holding one
// DEM, and files whose records end in line breaks or were written as lines
// with their trailing blanks stripped; each is streamed into a copy in that
// layout (never the whole grid in memory) that goes when it is done with. A
// file already in the layout is read where it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

constexpr std::size_t kRecordBytes = 1024;

// What a file's first bytes say it is packed in (not its name).
enum class Packing { Plain, Gzip, Zip };
Packing packingOf(const std::string& path);  // Plain also for a file that cannot be read

// Bytes from somewhere: up to `size` into `buffer`; how many (0 at the end),
// or -1 with `error` in words.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual std::ptrdiff_t read(char* buffer, std::size_t size, std::string& error) = 0;
};

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual bool write(const char* data, std::size_t size, std::string& error) = 0;
};

// Copies `in` to `out` in the record layout. A stream with a line break
// among its first 1026 bytes (where a record's end would be) is read as
// lines: each line, its CR LF or LF dropped, is one record, padded with
// blanks to 1024 bytes; a line longer than a record is refused with its
// number and first byte. Any other stream is copied as it is. `lines` says
// which it was.
bool copyAsRecords(ByteSource& in, ByteSink& out, std::string& error, bool* lines = nullptr);

// A DEM file ready for the readers.
class RecordFile {
 public:
  // `path` itself when it is a plain file without line breaks; otherwise a
  // copy in the record layout, in a folder of its own under the temporary
  // folder, named as the DEM is (without .gz; a zip's entry by its name).
  // `making` is told the folder and then the copy's path as each is made,
  // before anything is written into them (a signal must not leave them).
  explicit RecordFile(const std::string& path,
                      const std::function<void(const std::string&)>& making = nullptr);
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }  // "NAME: why", when !ok()
  const std::string& path() const { return path_; }    // what the readers open
  // How the file was packed, in words ("gzip", "a zip archive", "line
  // breaks"); empty for a file read where it is.
  const std::string& how() const { return how_; }
  // The folder of the copy; empty for a file read where it is.
  const std::string& folder() const { return folder_; }

 private:
  std::string path_, folder_, error_, how_;
};
