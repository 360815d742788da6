#include "plugins/single/textengine/EngineErrors.h"

#include <cstdio>

namespace text {

namespace {

struct CodeText {
  int32_t code;
  const char* text;
};

constexpr CodeText kEngineTexts[] = {
    {2, "fatal"},
    {3, "out of memory"},
    {7, "unimplemented"},
    {8, "no such file"},
    {9, "unknown data structure version"},
    {10, "file too short"},
    {11, "bad input parameter"},
    {12, "limit exceeded"},
    {13, "user interrupt"},
    {15, "internal error"},
};

constexpr CodeText kOsTexts[] = {
    {-5000, "no access to file"},
    {-37, "bad filename"},
    {-120, "directory not found or incomplete pathname"},
    {-34, "disk full"},
    {-48, "duplicate file name"},
    {-45, "file is locked"},
    {-43, "file not found"},
    {-36, "I/O error"},
    {-108, "out of memory"},
    {-41, "out of memory"},
    {-109, "nil handle pointer error"},
    {-35, "no such volume"},
    {-49, "file already open for writing"},
    {-50, "parameter list error"},
    {-54, "permissions error"},
    {-42, "too many files open"},
    {-124, "server volume disconnected"},
    {-44, "disk is write protected"},
    {-61, "write permission error"},
};

}  // namespace

const char* ErrorText(int32_t code) {
  if (code < 0) return OsErrorText(code);
  for (const CodeText& t : kEngineTexts)
    if (t.code == code) return t.text;
  static char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%d", int(code));
  return buffer;
}

const char* OsErrorText(int32_t code) {
  for (const CodeText& t : kOsTexts)
    if (t.code == code) return t.text;
  static char buffer[16];
  if (code <= 256) {
    std::snprintf(buffer, sizeof buffer, "%d", int(code));
  } else {
    // The four bytes as a little-endian machine holds them, whatever the build's order.
    const uint32_t u = uint32_t(code);
    const char bytes[4] = {char(u & 0xff), char((u >> 8) & 0xff), char((u >> 16) & 0xff),
                           char(u >> 24)};
    std::snprintf(buffer, sizeof buffer, "%.4s", bytes);
  }
  return buffer;
}

}  // namespace text
