#include "points/las_layout.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace las {

namespace {

// Little-endian, whatever the machine.
template <class T>
void put(std::string& bytes, std::size_t at, T value) {
  unsigned char raw[sizeof(T)];
  std::memcpy(raw, &value, sizeof(T));
  for (std::size_t i = 0; i < sizeof(T); ++i) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    bytes[at + i] = static_cast<char>(raw[sizeof(T) - 1 - i]);
#else
    bytes[at + i] = static_cast<char>(raw[i]);
#endif
  }
}

void putText(std::string& bytes, std::size_t at, const std::string& text, std::size_t room) {
  std::memcpy(&bytes[at], text.data(), std::min(text.size(), room - 1));  // NUL-padded, as the layout asks
}

// The day the file is made: SOURCE_DATE_EPOCH's where it is set (builds
// and tests that must repeat their bytes), else today's, in UTC.
void creationDate(std::uint16_t& day, std::uint16_t& year) {
  std::time_t now = std::time(nullptr);
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH")) now = static_cast<std::time_t>(std::strtoll(epoch, nullptr, 10));
  std::tm utc{};
#if defined(_WIN32)
  gmtime_s(&utc, &now);
#else
  gmtime_r(&now, &utc);
#endif
  day = static_cast<std::uint16_t>(utc.tm_yday + 1);
  year = static_cast<std::uint16_t>(utc.tm_year + 1900);
}

}  // namespace

std::string headerAndRecords(const Frame& frame, const Box& box, const std::string& wkt, const std::string& software) {
  std::string bytes(kHeaderBytes, '\0');
  std::memcpy(&bytes[kSignature], "LASF", 4);
  put<std::uint16_t>(bytes, kGlobalEncoding, 1u << 4);  // formats 6 and up carry their system as WKT
  bytes[kVersionMajor] = 1, bytes[kVersionMinor] = 4;
  putText(bytes, kSystemIdentifier, "EXTRACTION", 32);  // points taken out of another source
  putText(bytes, kGeneratingSoftware, software, 32);
  std::uint16_t day = 0, year = 0;
  creationDate(day, year);
  put(bytes, kCreationDay, day);
  put(bytes, kCreationYear, year);
  put<std::uint16_t>(bytes, kHeaderSize, kHeaderBytes);
  // The WKT record, its text NUL-terminated, within a record's 65535 bytes.
  std::string record;
  if (!wkt.empty() && wkt.size() < 65535) {
    record.assign(kVlrHeaderBytes, '\0');
    putText(record, kVlrUserId, "LASF_Projection", 16);
    put<std::uint16_t>(record, kVlrRecordId, kWktRecordId);
    put<std::uint16_t>(record, kVlrLength, static_cast<std::uint16_t>(wkt.size() + 1));
    putText(record, kVlrDescription, "OGC coordinate system WKT", 32);
    record.append(wkt).push_back('\0');
  }
  put<std::uint32_t>(bytes, kPointDataOffset, static_cast<std::uint32_t>(kHeaderBytes + record.size()));
  put<std::uint32_t>(bytes, kVlrCount, record.empty() ? 0 : 1);
  bytes[kPointFormat] = static_cast<char>(kFormat);
  put<std::uint16_t>(bytes, kPointLength, kPointBytes);
  put<std::uint32_t>(bytes, kLegacyPointCount, 0);
  for (int i = 0; i < 3; ++i) {
    put(bytes, kScale + 8 * i, frame.scale[i]);
    put(bytes, kOffset + 8 * i, frame.offset[i]);
  }
  const std::size_t maxAt[3] = {kMaxX, kMaxY, kMaxZ}, minAt[3] = {kMinX, kMinY, kMinZ};
  for (int i = 0; i < 3 && box.count > 0; ++i) {
    put(bytes, maxAt[i], box.max[i] * frame.scale[i] + frame.offset[i]);
    put(bytes, minAt[i], box.min[i] * frame.scale[i] + frame.offset[i]);
  }
  put<std::uint64_t>(bytes, kPointCount, static_cast<std::uint64_t>(box.count));
  put<std::uint64_t>(bytes, kPointsByReturn, static_cast<std::uint64_t>(box.count));  // every point is return 1
  return bytes + record;
}

}  // namespace las
