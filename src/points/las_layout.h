// The LAS 1.4 point cloud file as the export writes it: a public header
// block, one variable length record holding the coordinate system as OGC
// WKT (when the system is known), then point data records of format 6, one
// per written post (30 bytes: x, y, z as scaled 32-bit integers, return 1
// of 1, classified 2, ground). The header's counts and bounds are known only
// when the export ends: it is written first with none and again at the end.
// Every field is little-endian, as the layout defines it.
#pragma once

#include <cmath>
#include <cstddef>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

namespace las {

// The public header block of version 1.4: byte positions of its fields.
constexpr std::size_t kSignature = 0;           // "LASF"
constexpr std::size_t kGlobalEncoding = 6;      // u16; bit 4: the system is WKT
constexpr std::size_t kVersionMajor = 24, kVersionMinor = 25;
constexpr std::size_t kSystemIdentifier = 26;   // char[32]
constexpr std::size_t kGeneratingSoftware = 58; // char[32]
constexpr std::size_t kCreationDay = 90, kCreationYear = 92;  // u16 each
constexpr std::size_t kHeaderSize = 94;         // u16
constexpr std::size_t kPointDataOffset = 96;    // u32
constexpr std::size_t kVlrCount = 100;          // u32
constexpr std::size_t kPointFormat = 104;       // u8
constexpr std::size_t kPointLength = 105;       // u16
constexpr std::size_t kLegacyPointCount = 107;  // u32: 0 for formats 6 and up
constexpr std::size_t kScale = 131;             // f64 x, y, z
constexpr std::size_t kOffset = 155;            // f64 x, y, z
constexpr std::size_t kMaxX = 179, kMinX = 187, kMaxY = 195, kMinY = 203, kMaxZ = 211, kMinZ = 219;  // f64
constexpr std::size_t kPointCount = 247;        // u64
constexpr std::size_t kPointsByReturn = 255;    // u64[15]
constexpr std::size_t kHeaderBytes = 375;

// A variable length record's header.
constexpr std::size_t kVlrUserId = 2;           // char[16]
constexpr std::size_t kVlrRecordId = 18;        // u16
constexpr std::size_t kVlrLength = 20;          // u16: the bytes after this header
constexpr std::size_t kVlrDescription = 22;     // char[32]
constexpr std::size_t kVlrHeaderBytes = 54;
constexpr std::uint16_t kWktRecordId = 2112;    // "LASF_Projection": OGC coordinate system WKT

// Point data record format 6.
constexpr std::uint8_t kFormat = 6;
constexpr std::size_t kPointBytes = 30;
constexpr std::size_t kReturns = 14;            // u8: return number (bits 0-3), number of returns (4-7)
constexpr std::size_t kClassification = 16;     // u8
constexpr std::uint8_t kGround = 2;

// How x, y and z become the records' integers: value = integer * scale + offset.
struct Frame {
  double scale[3] = {0.001, 0.001, 0.001};
  double offset[3] = {0, 0, 0};
};

// The integers of the written points, as far as the export came.
struct Box {
  std::int64_t count = 0;
  std::int32_t min[3] = {INT32_MAX, INT32_MAX, INT32_MAX}, max[3] = {INT32_MIN, INT32_MIN, INT32_MIN};
  void add(const std::int32_t (&v)[3]) {
    ++count;
    for (int i = 0; i < 3; ++i) {
      if (v[i] < min[i]) min[i] = v[i];
      if (v[i] > max[i]) max[i] = v[i];
    }
  }
  void add(const Box& other) {
    count += other.count;
    for (int i = 0; i < 3; ++i) {
      if (other.min[i] < min[i]) min[i] = other.min[i];
      if (other.max[i] > max[i]) max[i] = other.max[i];
    }
  }
};

// The header block and the WKT record: with `box` empty, as the export
// starts; with what was written, as it ends. Both are the same length.
std::string headerAndRecords(const Frame& frame, const Box& box, const std::string& wkt, const std::string& software);

// A point's record at `p` (room for kPointBytes): it runs once per written
// point, so the record is stored as four 64-bit words (the last overlapping
// the third): x and y; z, intensity 0, return 1 of 1, no flags; class 2
// (ground); zero user data, scan angle, source and GPS time.
inline void writePoint(char* p, const std::int32_t (&xyz)[3]) {
  static_assert(kReturns == 14 && kClassification == 16 && kPointBytes == 30, "the words below place them");
  const std::uint64_t words[4] = {
      std::uint64_t(std::uint32_t(xyz[0])) | std::uint64_t(std::uint32_t(xyz[1])) << 32,
      std::uint64_t(std::uint32_t(xyz[2])) | std::uint64_t(0x11) << 48,
      std::uint64_t(kGround),
      0,
  };
  for (int i = 0; i < 4; ++i) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    const std::uint64_t word = __builtin_bswap64(words[i]);
#else
    const std::uint64_t word = words[i];
#endif
    std::memcpy(p + (i < 3 ? 8 * i : kPointBytes - 8), &word, 8);
  }
}

// `s` to the nearest 32-bit integer, ties to even (nearbyint's rounding in
// the default mode, without its call: it runs for every LAS point); false
// where no 32-bit integer is nearest. Adding 1.5 * 2^52 leaves a double no
// fraction bits; below 2^31 - 1 in magnitude the nearest integer is a 32-bit
// one, and the last half unit above it is checked.
inline bool nearestInt32(double s, std::int32_t& out) {
  constexpr double kShift = 6755399441055744.0;
  if (std::fabs(s) < 2147483647.0) {
    out = static_cast<std::int32_t>((s + kShift) - kShift);
    return true;
  }
  if (!(s > -2147483649.0 && s < 2147483648.0)) return false;  // far beyond, or not a number
  const double q = (s + kShift) - kShift;
  if (q > INT32_MAX || q < INT32_MIN) return false;
  out = static_cast<std::int32_t>(q);
  return true;
}

}  // namespace las
