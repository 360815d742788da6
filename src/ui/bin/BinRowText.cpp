/*
 * Turns plain figures into the bin's wording and orders texts, without touching a row or any
 * shared state.
 */
#include "ui/bin/BinRowText.h"

#include <cctype>

std::string BinFileSizeText(uint64_t bytes) {
  constexpr uint64_t kKB = 1024, kMB = kKB * 1024, kGB = kMB * 1024;
  if (bytes < kKB) return std::to_string(bytes) + " bytes";
  // Integer division drops the rest: 1536 bytes show as 1 KB.
  if (bytes < kMB) return std::to_string(bytes / kKB) + " KB";
  if (bytes < kGB) return std::to_string(bytes / kMB) + " MB";
  return std::to_string(bytes / kGB) + " GB";
}

const char* BinSourceStateText(int state) {
  switch (state) {
    case kSourceRAMPlay:
      return "RAM Play";
    case kSourceDiskPlay:
      return "Disk Play";
    case kSourceNotLoaded:
      return "Not Loaded";
    default:
      return "-";
  }
}

// The colour flag matters only at depths 4 and 8.
int BinDepthStringNumber(int depth, bool color) {
  switch (depth) {
    case 1:
      return 46;
    case 4:
      return color ? 48 : 47;
    case 8:
      return color ? 50 : 49;
    case 16:
      return 51;
    case 24:
      return 1056;
    case 32:
      return 1057;
    default:
      return 54;
  }
}

int CompareBinText(const char* one, const char* two) {
  if (one == nullptr) one = "";
  if (two == nullptr) two = "";
  for (;; ++one, ++two) {
    const unsigned char a = static_cast<unsigned char>(*one);
    const unsigned char b = static_cast<unsigned char>(*two);
    // Tested before the conversion, so the end of a text settles the order: "Clip" against "Clip2"
    // gives -1.
    if (a == 0 || b == 0) return a == b ? 0 : (a == 0 ? -1 : 1);
    // As a signed byte 0xE9 is -23 and comes before 'A' at 65.
    const signed char ua = static_cast<signed char>(std::toupper(a));
    const signed char ub = static_cast<signed char>(std::toupper(b));
    if (ua != ub) return ua < ub ? -1 : 1;
  }
}
