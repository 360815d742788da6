#include "plugins/single/textengine/FontFiles.h"

#include <cstdio>
#include <cstring>

namespace text {

namespace {

uint16_t Be16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
uint32_t Be32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

bool In(size_t size, size_t offset, size_t length) {
  return offset <= size && length <= size - offset;
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  bytes.clear();
  uint8_t chunk[65536];
  bool ok = true;
  for (;;) {
    const size_t got = std::fread(chunk, 1, sizeof chunk, f);
    bytes.insert(bytes.end(), chunk, chunk + got);
    if (got < sizeof chunk) {
      ok = !std::ferror(f);
      break;
    }
  }
  std::fclose(f);
  return ok;
}

bool ReadFontName(const uint8_t* data, size_t size, char* buffer, size_t capacity) {
  if (capacity == 0) return false;
  buffer[0] = 0;
  // The table directory: a 12-byte header with the table count at 4, then 16-byte records.
  if (!data || !In(size, 0, 12)) return false;
  const size_t tables = Be16(data + 4);
  if (!In(size, 12, tables * 16)) return false;
  size_t name = 0, nameLength = 0;
  bool found = false;
  for (size_t i = 0; i < tables && !found; ++i) {
    const uint8_t* rec = data + 12 + i * 16;
    if (std::memcmp(rec, "name", 4) == 0) {
      name = Be32(rec + 8), nameLength = Be32(rec + 12);
      found = true;
    }
  }
  if (!found || !In(size, name, nameLength) || nameLength < 6) return false;
  const uint8_t* table = data + name;
  const size_t count = Be16(table + 2), storage = Be16(table + 4);
  if (!In(nameLength, 6, count * 12)) return false;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* rec = table + 6 + i * 12;
    if (Be16(rec + 6) != 4) continue;
    const uint16_t platform = Be16(rec);
    const size_t length = Be16(rec + 8), offset = storage + Be16(rec + 10);
    if (!In(nameLength, offset, length)) return false;
    const uint8_t* s = table + offset;
    if (platform == 3) {
      uint16_t wide[256];
      size_t n = length / 2 < 256 ? length / 2 : 256;
      for (size_t k = 0; k < n; ++k) wide[k] = Be16(s + 2 * k);
      WideToAnsi(wide, n, buffer, capacity);
    } else {
      size_t n = 0;
      while (n < length && n + 1 < capacity && s[n] != 0) {
        buffer[n] = char(s[n]);
        ++n;
      }
      buffer[n] = 0;
    }
    return true;
  }
  return false;
}

bool ReadFontName(const std::string& path, char* buffer, size_t capacity) {
  if (capacity) buffer[0] = 0;
  std::vector<uint8_t> bytes;
  return ReadWholeFile(path, bytes) && ReadFontName(bytes.data(), bytes.size(), buffer, capacity);
}

#if !defined(_WIN32)
void WideToAnsi(const uint16_t* chars, size_t count, char* buffer, size_t capacity) {
  if (capacity == 0) return;
  size_t n = 0;
  for (; n < count && n + 1 < capacity && chars[n] != 0; ++n)
    buffer[n] = chars[n] < 256 ? char(chars[n]) : '?';
  buffer[n] = 0;
}
#endif

}  // namespace text
