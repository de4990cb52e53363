/*
 * Turns a DEM file into the 1024-byte record layout, streaming it in chunks rather than loading it
 * whole. A ByteSource (a plain file, a gzip stream or a zip entry) feeds copyAsRecords. That
 * function looks at the first record's worth of bytes: if they hold a line break, LineRecords pads
 * each line into a record, and otherwise the bytes pass straight through. Either way they go
 * through RecordWriter's buffer to a FileSink. RecordFile picks the source from packingOf, writes
 * the copy into a fresh temporary folder, and its destructor removes that folder.
 */
#include "input/record_copy.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#if defined(_WIN32)
#include <process.h>
#else
#include <unistd.h>
#endif

#include <zlib.h>
#if defined(TARNWICK_ARCHIVE)
#include <archive.h>
#include <archive_entry.h>
#endif

namespace {

constexpr std::size_t kChunk = 1 << 18;  // bytes read and written at a time
// A line break anywhere up to byte 1026 can only be a line's end, since a record's own end would
// fall at byte 1024 plus a CR LF.
constexpr std::size_t kProbe = kRecordBytes + 2;  // a record and a CR LF after it

std::string nameOf(const std::string& path) { return std::filesystem::path(path).filename().string(); }

class FileSource : public ByteSource {
 public:
  explicit FileSource(std::FILE* file) : file_(file) {}
  // A short count without ferror is the end of the file, so 0 comes back once nothing is left.
  std::ptrdiff_t read(char* buffer, std::size_t size, std::string& error) override {
    std::size_t got = std::fread(buffer, 1, size, file_);
    if (got < size && std::ferror(file_)) {
      error = "it cannot be read";
      return -1;
    }
    return static_cast<std::ptrdiff_t>(got);
  }

 private:
  std::FILE* file_;
};

// A gzip stream (or several one after another, as gzip itself writes them).
class GzipSource : public ByteSource {
 public:
  explicit GzipSource(gzFile file) : file_(file) {}
  std::ptrdiff_t read(char* buffer, std::size_t size, std::string& error) override {
    // gzread takes an unsigned size and returns an int, so each request is capped at 1 GiB to keep
    // the count within an int.
    int got = gzread(file_, buffer, static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30)));
    int code = Z_OK;
    const char* text = gzerror(file_, &code);
    // Z_STREAM_END is a normal end, not a failure; Z_BUF_ERROR here means the compressed input ran
    // out mid-stream.
    if (got < 0 || (code != Z_OK && code != Z_STREAM_END)) {
      error = code == Z_BUF_ERROR ? "its gzip data ends early (the file is cut short)"
                                  : "its gzip data is damaged (" + std::string(text ? text : "zlib") + ")";
      return -1;
    }
    return got;
  }

 private:
  gzFile file_;
};

class FileSink : public ByteSink {
 public:
  explicit FileSink(std::FILE* file) : file_(file) {}
  bool write(const char* data, std::size_t size, std::string& error) override {
    if (std::fwrite(data, 1, size, file_) == size) return true;
    error = "the copy in the record layout cannot be written (" + std::string(std::strerror(errno)) + ")";
    return false;
  }

 private:
  std::FILE* file_;
};

// Whole records gathered and handed on in large writes.
class RecordWriter {
 public:
  explicit RecordWriter(ByteSink& out) : out_(out) { buffer_.reserve(kChunk); }
  // Flushes first when the new bytes would overflow the buffer, so output order is kept. For
  // example, 200000 bytes held plus 100000 added is over 262144, so the 200000 go out and the
  // 100000 are buffered. A piece of a whole chunk or more is written straight through after that
  // flush.
  bool add(const char* data, std::size_t size, std::string& error) {
    if (buffer_.size() + size > kChunk && !flush(error)) return false;
    if (size >= kChunk) return out_.write(data, size, error);
    buffer_.insert(buffer_.end(), data, data + size);
    return true;
  }
  bool flush(std::string& error) {
    bool ok = buffer_.empty() || out_.write(buffer_.data(), buffer_.size(), error);
    buffer_.clear();
    return ok;
  }

 private:
  ByteSink& out_;
  std::vector<char> buffer_;
};

// Lines into records: each line, its line break (and a CR before it)
// dropped, padded with blanks to a record.
class LineRecords {
 public:
  explicit LineRecords(RecordWriter& out) : out_(out) {}
  // Bytes of a line with no newline yet stay in record_, so a line split across two reads is
  // joined. The limit of 1025 leaves room for a CR, and record_ holds 1026 bytes, so the copy
  // stays in bounds.
  bool take(const char* data, std::size_t size, std::string& error) {
    while (size > 0) {
      const char* end = static_cast<const char*>(std::memchr(data, '\n', size));
      std::size_t part = end ? static_cast<std::size_t>(end - data) : size;
      // One byte beyond a record may be the CR of a CR LF.
      if (fill_ + part > kRecordBytes + 1) return tooLong(error);
      std::memcpy(record_ + fill_, data, part);
      fill_ += part;
      if (!end) break;
      if (!finishLine(error)) return false;
      // fill_before_ is the line's length before its CR was dropped, and the 1 is its LF, so
      // lineStart_ lands on the next line's first byte.
      lineStart_ += fill_before_ + 1;
      data += part + 1, size -= part + 1;
    }
    return true;
  }
  // A last line without its line break.
  bool end(std::string& error) { return fill_ == 0 || finishLine(error); }

 private:
  // Drops one trailing CR, refuses anything still over 1024 bytes, and pads the rest with blanks.
  // For example, "abc\r" becomes "abc" followed by 1021 blanks. line_ counts from 1, so it names
  // the line in a refusal.
  bool finishLine(std::string& error) {
    fill_before_ = fill_;
    if (fill_ > 0 && record_[fill_ - 1] == '\r') --fill_;
    if (fill_ > kRecordBytes) return tooLong(error);
    std::memset(record_ + fill_, ' ', kRecordBytes - fill_);
    fill_ = 0;
    ++line_;
    return out_.add(record_, kRecordBytes, error);
  }
  bool tooLong(std::string& error) {
    error = "line " + std::to_string(line_) + " (from byte " + std::to_string(lineStart_) +
            ") is longer than a record of 1024 bytes";
    return false;
  }
  RecordWriter& out_;
  char record_[kRecordBytes + 2] = {};
  std::size_t fill_ = 0, fill_before_ = 0;
  std::int64_t line_ = 1, lineStart_ = 0;
};

// A folder of its own under the temporary folder, made here.
std::string freshFolder(std::string& error) {
  // Falls back to the current folder when no temporary folder is known.
  std::error_code code;
  std::filesystem::path base = std::filesystem::temp_directory_path(code);
  if (code) base = ".";
#if defined(_WIN32)
  long pid = _getpid();
#else
  long pid = getpid();
#endif
  // create_directory returns false without an error when the name is taken, so the next attempt
  // number is tried; a real error ends the search.
  for (int attempt = 0; attempt < 1000; ++attempt) {
    std::filesystem::path folder = base / ("tarnwick-" + std::to_string(pid) + "-" + std::to_string(attempt));
    if (std::filesystem::create_directory(folder, code)) return folder.string();
    if (code) break;
  }
  error = "no folder for the copy in the record layout can be made in " + base.string();
  return "";
}

// The DEM's own name for the copy: without .gz, never a folder's part.
std::string copyName(std::string name) {
  // Cuts any folder part at either kind of slash, then drops a .gz ending whatever its case:
  // "DATA/Hill.DEM.GZ" gives "Hill.DEM". A bare ".gz" has only three characters and is kept; an
  // empty name, "." or ".." becomes "dem".
  std::size_t slash = name.find_last_of("/\\");
  if (slash != std::string::npos) name.erase(0, slash + 1);
  if (name.size() > 3) {
    std::string tail = name.substr(name.size() - 3);
    std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (tail == ".gz") name.erase(name.size() - 3);
  }
  if (name.empty() || name == "." || name == "..") name = "dem";
  return name;
}

}  // namespace

Packing packingOf(const std::string& path) {
  unsigned char head[4] = {};
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return Packing::Plain;
  std::size_t got = std::fread(head, 1, sizeof head, file);
  std::fclose(file);
  // Decides by content using the gzip magic bytes and the zip local-file-header signature; a file
  // of fewer bytes falls through to Plain.
  if (got >= 2 && head[0] == 0x1f && head[1] == 0x8b) return Packing::Gzip;
  if (got >= 4 && head[0] == 'P' && head[1] == 'K' && head[2] == 3 && head[3] == 4) return Packing::Zip;
  return Packing::Plain;
}

// One read may return less than asked, so reading repeats until at least kProbe bytes or the end.
// The probed bytes are not reread: they are the first chunk the main loop handles.
bool copyAsRecords(ByteSource& in, ByteSink& out, std::string& error, bool* lines) {
  std::unique_ptr<char[]> chunk(new char[kChunk]);
  // The first record and the byte after it decide the layout.
  std::size_t probed = 0;
  while (probed < kProbe) {
    std::ptrdiff_t got = in.read(chunk.get() + probed, kChunk - probed, error);
    if (got < 0) return false;
    if (got == 0) break;
    probed += static_cast<std::size_t>(got);
  }
  // Only the first kProbe bytes decide, even when the probe read more.
  bool broken = std::memchr(chunk.get(), '\n', std::min(probed, kProbe)) != nullptr;
  if (lines) *lines = broken;
  RecordWriter writer(out);
  LineRecords records(writer);
  std::size_t size = probed;
  for (;;) {
    if (size > 0 && !(broken ? records.take(chunk.get(), size, error) : writer.add(chunk.get(), size, error)))
      return false;
    std::ptrdiff_t got = in.read(chunk.get(), kChunk, error);
    if (got < 0) return false;
    if (got == 0) break;
    size = static_cast<std::size_t>(got);
  }
  // In line mode a last line without a line break is still written; the flush then sends what the
  // writer still holds.
  return (!broken || records.end(error)) && writer.flush(error);
}

namespace {

#if defined(TARNWICK_ARCHIVE)
// libarchive's words for its last failure in brackets, where it has any.
std::string archiveError(struct archive* zip) {
  const char* text = archive_error_string(zip);
  return text ? std::string(" (") + text + ")" : std::string();
}

class ZipSource : public ByteSource {
 public:
  explicit ZipSource(struct archive* zip) : zip_(zip) {}
  std::ptrdiff_t read(char* buffer, std::size_t size, std::string& error) override {
    // Reads the data of the entry whose header was read last.
    la_ssize_t got = archive_read_data(zip_, buffer, size);
    if (got < 0) error = "its zip archive is damaged" + archiveError(zip_);
    return got < 0 ? -1 : static_cast<std::ptrdiff_t>(got);
  }

 private:
  struct archive* zip_;
};
#endif

}  // namespace

// For anything but a regular file the constructor returns with no error and path_ unchanged,
// leaving the reader to report the problem.
RecordFile::RecordFile(const std::string& path, const std::function<void(const std::string&)>& making)
    : path_(path) {
  std::error_code code;
  if (!std::filesystem::is_regular_file(path, code)) return;  // the reader says what is wrong
  Packing packing = packingOf(path);
  std::string why, name = copyName(path);
  auto fail = [&](const std::string& reason) { error_ = nameOf(path) + ": " + reason; };
  // The folder is made only on the first copy, and `making` hears of the folder and then the
  // copy's path before any byte is written. A failed fclose also counts as a failed copy, and a
  // copy of 0 bytes is refused.
  auto copyFrom = [&](ByteSource& source) -> bool {
    if (folder_.empty()) {
      folder_ = freshFolder(why);
      if (!folder_.empty() && making) making(folder_);
    }
    if (folder_.empty()) return false;
    path_ = (std::filesystem::path(folder_) / name).string();
    if (making) making(path_);
    std::FILE* file = std::fopen(path_.c_str(), "wb");
    if (!file) {
      why = "the copy in the record layout cannot be made in " + folder_;
      return false;
    }
    FileSink sink(file);
    bool lines = false;
    bool copied = copyAsRecords(source, sink, why, &lines);
    copied = (std::fclose(file) == 0) && copied;
    // A gzip file with line breaks reads as "gzip, with line breaks".
    if (copied && lines) how_ += how_.empty() ? "line breaks" : ", with line breaks";
    if (copied && std::filesystem::file_size(path_, code) == 0) {
      why = "it holds nothing once unpacked";
      return false;
    }
    return copied;
  };

  if (packing == Packing::Plain) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return;
    char probe[kProbe];
    // A plain file with no line break in its first kProbe bytes is read in place, with no folder;
    // otherwise it is rewound and copied from its start.
    std::size_t got = std::fread(probe, 1, kProbe, file);
    if (std::memchr(probe, '\n', got) == nullptr) {
      std::fclose(file);
      return;  // the record layout already: read where it is
    }
    std::rewind(file);
    FileSource source(file);
    bool copied = copyFrom(source);
    std::fclose(file);
    if (!copied) fail(why);
  } else if (packing == Packing::Gzip) {
    how_ = "gzip";
    gzFile file = gzopen(path.c_str(), "rb");
    if (!file) {
      fail("it cannot be read");
      return;
    }
    // Gives zlib an input buffer of the same size as the chunks read from it.
    gzbuffer(file, kChunk);
    GzipSource source(file);
    bool copied = copyFrom(source);
    gzclose(file);
    if (!copied) fail(why);
  } else {
    how_ = "a zip archive";
#if defined(TARNWICK_ARCHIVE)
    struct archive* zip = archive_read_new();
    archive_read_support_format_zip(zip);
    bool copied = false;
    int files = 0;
    if (archive_read_open_filename(zip, path.c_str(), kChunk) != ARCHIVE_OK) {
      why = "its zip archive cannot be read" + archiveError(zip);
    } else {
      struct archive_entry* entry = nullptr;
      int status;
      bool failed = false;
      // Only regular entries count. The first is copied, and later ones are counted so the message
      // can say how many files there were, after which the count check makes the result false.
      while ((status = archive_read_next_header(zip, &entry)) == ARCHIVE_OK) {
        if (archive_entry_filetype(entry) != AE_IFREG) continue;
        if (++files > 1) continue;  // counted, never unpacked
        const char* inner = archive_entry_pathname(entry);
        name = copyName(inner ? inner : "");
        ZipSource source(zip);
        copied = copyFrom(source);
        if (!copied) {
          failed = true;  // `why` says how
          break;
        }
      }
      // The header loop must stop at ARCHIVE_EOF; any other status means the archive broke partway
      // through.
      if (!failed && status != ARCHIVE_EOF) {
        why = "its zip archive is damaged" + archiveError(zip);
        copied = false;
      } else if (!failed && files != 1) {
        why = "a zip archive holding " + std::to_string(files) +
              " files; --read-any reads a zip archive that holds one DEM";
        copied = false;
      }
    }
    archive_read_free(zip);
    if (!copied) fail(why);
#else
    fail("a zip archive, which this build cannot open (it has no libarchive); unpack it first");
#endif
  }
}

// Removes the folder with the copy in it; the error_code form reports failures there instead of
// throwing, so a destructor never throws.
RecordFile::~RecordFile() {
  if (folder_.empty()) return;
  std::error_code code;
  std::filesystem::remove_all(folder_, code);
}
