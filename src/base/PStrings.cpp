#include "base/PStrings.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "platform/classlib/LException.h"
#include "platform/classlib/LStream.h"

void PStrCopy(StringPtr dst, ConstStr255Param src) { std::memmove(dst, src, size_t(src[0]) + 1); }

void PStrCopyTo(ConstStr255Param src, StringPtr dst) { PStrCopy(dst, src); }

namespace {

// Appends up to `limit` characters, keeping the total within 255.
void AppendChars(StringPtr dst, const unsigned char* chars, size_t count, size_t limit) {
  size_t have = dst[0];
  if (count > limit) count = limit;
  if (have + count > 255) count = 255 - have;
  std::memmove(dst + 1 + have, chars, count);
  dst[0] = UInt8(have + count);
}

}  // namespace

void PStrConcat(StringPtr dst, ConstStr255Param src) { AppendChars(dst, src + 1, src[0], 255); }

void PStrAppend(ConstStr255Param src, StringPtr dst) {
  if (dst[0] >= 255) ThrowLException(kNilPointerError);
  AppendChars(dst, src + 1, src[0], 255);
}

void PStrAppendChars(StringPtr dst, ConstStr255Param src) {
  AppendChars(dst, src + 1, src[0], 254);
}

SInt32 PStrAppendCStr(StringPtr dst, const char* csrc) {
  if (csrc == nullptr) return 0;
  size_t length = strnlen(csrc, 255);
  size_t before = dst[0];
  AppendChars(dst, reinterpret_cast<const unsigned char*>(csrc), length, 255);
  return SInt32(dst[0] - before);
}

void CStrAppendPStr(char* cdst, ConstStr255Param src, size_t capacity) {
  if (capacity == 0) return;
  size_t have = strnlen(cdst, capacity - 1);
  size_t add = src[0];
  if (add > 254) add = 254;
  if (have + add > capacity - 1) add = capacity - 1 - have;
  std::memmove(cdst + have, src + 1, add);
  cdst[have + add] = 0;
}

int PStrCompare(ConstStr255Param a, ConstStr255Param b) {
  size_t shorter = a[0] < b[0] ? a[0] : b[0];
  for (size_t i = 1; i <= shorter; ++i)
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  if (a[0] == b[0]) return 0;
  return a[0] < b[0] ? -1 : 1;
}

void PStrNumberPadded(StringPtr dst, SInt32 number, SInt32 width) {
  char digits[16];
  int length = std::snprintf(digits, sizeof digits, "%ld", long(number));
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
  if (length > capacity - 1) length = capacity - 1;
  std::memmove(dst, src + 1, length);
  dst[length] = 0;
}

void StdStringToPStr(const std::string& str, StringPtr dst, size_t max) {
  if (max > 255) max = 255;
  size_t length = str.size() < max ? str.size() : max;
  std::memcpy(dst + 1, str.data(), length);
  dst[0] = UInt8(length);
}

void StdStringToCStr(const std::string& str, char* dst, size_t capacity) {
  if (capacity == 0) return;
  size_t length = str.size() < capacity - 1 ? str.size() : capacity - 1;
  std::memcpy(dst, str.data(), length);
  dst[length] = 0;
}

std::string PStrToStdString(ConstStr255Param src) {
  ThrowIfNil(src);
  return std::string(reinterpret_cast<const char*>(src + 1), src[0]);
}

void AssignPStrToStdString(std::string& str, ConstStr255Param src) {
  ThrowIfNil(src);
  str.assign(reinterpret_cast<const char*>(src + 1), src[0]);
}

PStrBuffer::PStrBuffer(const std::string& str) {
  mText = new (std::nothrow) unsigned char[256];
  ThrowIfNil(mText);
  StdStringToPStr(str, mText, 255);
}

PStrBuffer::~PStrBuffer() { delete[] mText; }

void WriteStdString(LStream& stream, const std::string& str) {
  if (str.size() > 0x7FFFFFFF) ThrowLException(paramErr);
  stream.WriteUInt32(UInt32(str.size()));
  stream.WriteBlock(str.data(), SInt32(str.size()));
}

void ReadStdString(LStream& stream, std::string& str) {
  UInt32 count = stream.ReadUInt32();
  if (count > UInt32(stream.GetBytesRemaining()))
    ThrowLException(kGenericError, "string of {} bytes, {} left", count,
                    stream.GetBytesRemaining());
  std::string text(count, '\0');
  stream.ReadBlock(&text[0], SInt32(count));
  size_t zero = text.find('\0');
  if (zero != std::string::npos) text.resize(zero);
  str.swap(text);
}
