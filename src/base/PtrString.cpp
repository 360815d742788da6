#include "base/PtrString.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/classlib/LException.h"
#include "platform/toolbox/MacMemory.h"

PtrString::PtrString(SInt32 capacity) : mCapacity(capacity) {
  if (capacity <= 0) ThrowLException(kNilPointerError);
  mData = NewPtr(capacity);
  ThrowIfNil(mData);
}

PtrString::~PtrString() { DisposePtr(mData); }

void PtrString::AppendBytes(const void* bytes, SInt32 count) {
  if (SInt64(mLength) + count >= mCapacity)
    ThrowLException(kGenericError, "text buffer: {} bytes more than the {} of {} left", count,
                    mCapacity - 1 - mLength, mCapacity);
  std::memcpy(mData + mLength, bytes, size_t(count));
  mLength += count;
}

void PtrString::AppendChar(char c) { AppendBytes(&c, 1); }
void PtrString::AppendTab() { AppendChar(9); }
void PtrString::AppendNewline() {
  AppendChar(13);
  AppendChar(10);
}
void PtrString::AppendPString(ConstStr255Param s) { AppendBytes(s + 1, s[0]); }
void PtrString::AppendCString(const char* s) { AppendBytes(s, SInt32(std::strlen(s))); }
void PtrString::AppendLong(SInt32 n) {
  char text[16];
  int length = std::snprintf(text, sizeof text, "%ld", long(n));
  AppendBytes(text, length);
}
void PtrString::AppendFloat(float x, SInt16 style, SInt16 digits) {
  char text[128];
  FloatToDecimalText(x, style, digits, text, sizeof text);
  AppendCString(text);
}
void PtrString::AppendTabPString(ConstStr255Param s) {
  AppendTab();
  AppendPString(s);
}
void PtrString::AppendTabCString(const char* s) {
  AppendTab();
  AppendCString(s);
}
void PtrString::AppendTabLong(SInt32 n) {
  AppendTab();
  AppendLong(n);
}
void PtrString::AppendTabFloat(float x, SInt16 style, SInt16 digits) {
  AppendTab();
  AppendFloat(x, style, digits);
}
void PtrString::AppendPStringLine(ConstStr255Param s) {
  AppendPString(s);
  AppendNewline();
}
void PtrString::AppendCStringLine(const char* s) {
  AppendCString(s);
  AppendNewline();
}

// printf's conversion of a double is exact decimal rounding on every build (glibc, and MinGW's own
// stdio, which C++ builds use), so the text does not depend on the C library. The exponent is
// written without padding, as the Toolbox's decimal conversion does ("e+2", "e-12").
void FloatToDecimalText(float x, SInt16 style, SInt16 digits, char* text, size_t capacity) {
  if (capacity == 0) return;
  double value = x;
  if (std::isnan(value)) {
    std::snprintf(text, capacity, "NAN");
    return;
  }
  if (std::isinf(value)) {
    std::snprintf(text, capacity, value < 0 ? "-INF" : "INF");
    return;
  }
  if (digits < 0) digits = 0;
  if (style == 1) {
    if (digits > 20) digits = 20;
    std::snprintf(text, capacity, "%.*f", int(digits), value);
    return;
  }
  if (digits < 1) digits = 1;
  if (digits > 20) digits = 20;
  char raw[64];
  std::snprintf(raw, sizeof raw, "%.*e", int(digits) - 1, value);
  char* e = std::strchr(raw, 'e');
  if (e == nullptr) {
    std::snprintf(text, capacity, "%s", raw);
    return;
  }
  char sign = e[1];
  const char* exponent = e + 2;
  while (exponent[0] == '0' && exponent[1] != 0) ++exponent;
  *e = 0;
  std::snprintf(text, capacity, "%se%c%s", raw, sign, exponent);
}
