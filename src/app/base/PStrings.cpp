/*
 * Builds and converts length-prefixed strings, cutting each result to what the length byte or the
 * caller's buffer can hold.
 */
#include "PStrings.h"

#include <cstdio>
#include <cstring>

void PStrCopy(StringPtr dst, ConstStr255Param src) {
  std::memmove(dst, src, size_t(src[0]) + 1);
}

void PStrConcat(StringPtr dst, ConstStr255Param src) {
  size_t have = dst[0];
  size_t add = src[0];
  // With 250 characters present and 10 to add, only 5 are taken, so the length byte cannot wrap.
  if (have + add > 255) add = 255 - have;
  std::memmove(dst + 1 + have, src + 1, add);
  dst[0] = UInt8(have + add);
}

void PStrNumberPadded(StringPtr dst, SInt32 number, SInt32 width) {
  char digits[16];
  int length = std::snprintf(digits, sizeof digits, "%ld", long(number));
  // 7 at width 3 gets two zeros and reads 007; a width no greater than the text, negative
  // included, adds none.
  int zeros = width > length ? int(width) - length : 0;
  if (zeros + length > 255) zeros = 255 - length;
  std::memset(dst + 1, '0', size_t(zeros));
  std::memcpy(dst + 1 + zeros, digits, size_t(length));
  dst[0] = UInt8(zeros + length);
}

void PStrFromCStr(StringPtr dst, const char* src) {
  size_t length = std::strlen(src);
  if (length > 255) length = 255;
  std::memmove(dst + 1, src, length);
  dst[0] = UInt8(length);
}

void PStrToCStr(ConstStr255Param src, char* dst, size_t capacity) {
  if (capacity == 0) return;
  size_t length = src[0];
  // One byte is kept back for the terminator, so capacity 1 yields an empty string.
  if (length > capacity - 1) length = capacity - 1;
  std::memmove(dst, src + 1, length);
  dst[length] = 0;
}
