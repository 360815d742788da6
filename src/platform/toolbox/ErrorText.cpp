/*
 * Builds an error text in a fixed buffer without allocating. Format walks the format string and
 * lets each argument append itself; every piece ends in the length-taking Append, which alone
 * enforces the capacity. The shared used count is the text's length so far and must stay below the
 * capacity.
 */
#include "platform/toolbox/ErrorText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void Append(const char* text, size_t length, char* out, size_t capacity, size_t& used) {
  // One byte stays reserved for the zero. When the buffer is full room is 0, and further text is
  // dropped silently; a used beyond capacity - 1 would wrap to a huge room.
  size_t room = capacity - 1 - used;
  if (length > room) length = room;
  std::memcpy(out + used, text, length);
  used += length;
  out[used] = 0;
}

void Append(const char* text, char* out, size_t capacity, size_t& used) {
  Append(text, std::strlen(text), out, capacity, used);
}

// Digits of magnitude with a comma before every group of three from the right.
void AppendGrouped(unsigned long long magnitude, bool negative, char* out, size_t capacity,
                   size_t& used) {
  char digits[32];
  int n = 0;
  // The digits come out lowest first. The loop runs at least once, so that zero yields "0".
  do {
    digits[n++] = char('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  char text[48];
  size_t length = 0;
  if (negative) text[length++] = '-';
  // Index i is also the number of digits still to come, so 1234567 gets commas after i = 6 and i =
  // 3: "1,234,567".
  for (int i = n - 1; i >= 0; --i) {
    text[length++] = digits[i];
    if (i > 0 && i % 3 == 0) text[length++] = ',';
  }
  Append(text, length, out, capacity, used);
}

// Up to six decimals, trailing zeros dropped, the whole part grouped like an integer; values too
// large or too small for that read in exponent form. NaN and the infinities by name, since the C
// libraries of our builds spell them differently.
void AppendReal(double v, char* out, size_t capacity, size_t& used) {
  if (std::isnan(v)) return Append("NaN", out, capacity, used);
  if (std::isinf(v)) return Append(v < 0 ? "-infinity" : "infinity", out, capacity, used);
  double magnitude = std::fabs(v);
  char text[64];
  if (magnitude >= 1e15 || (magnitude != 0 && magnitude < 1e-4)) {
    std::snprintf(text, sizeof text, "%.6g", v);
    return Append(text, out, capacity, used);
  }
  // The sign is left off here and handed to AppendGrouped. 1234.5 prints as "1234.500000", is
  // trimmed to "1234.5", then split at the point so that only "1234" is grouped.
  std::snprintf(text, sizeof text, "%.6f", magnitude);
  char* point = std::strchr(text, '.');
  char* end = text + std::strlen(text);
  while (end > point + 1 && end[-1] == '0') --end;
  if (end == point + 1) end = point;  // no decimals left
  *end = 0;
  bool hasFraction = end != point;
  *point = 0;
  unsigned long long whole = std::strtoull(text, nullptr, 10);
  // The fraction counts for the sign too: -0.5 has a whole part of 0 yet keeps its minus, while
  // negative zero reads "0".
  AppendGrouped(whole, v < 0 && (whole != 0 || hasFraction), out, capacity, used);
  if (hasFraction) {
    Append(".", out, capacity, used);
    Append(point + 1, out, capacity, used);
  }
}

}  // namespace

void ErrorArg::AppendTo(char* out, size_t capacity, size_t& used) const noexcept {
  char text[32];
  switch (mKind) {
    case Kind::kSigned:
      // Negating in unsigned arithmetic also covers the most negative value, whose magnitude does
      // not fit a signed long long.
      AppendGrouped(mSigned < 0 ? 0ull - static_cast<unsigned long long>(mSigned)
                                : static_cast<unsigned long long>(mSigned),
                    mSigned < 0, out, capacity, used);
      break;
    case Kind::kUnsigned:
      AppendGrouped(mUnsigned, false, out, capacity, used);
      break;
    case Kind::kReal:
      AppendReal(mReal, out, capacity, used);
      break;
    case Kind::kText:
      Append(mText, out, capacity, used);
      break;
    case Kind::kFourCC: {
      bool printable = true;
      // One byte outside printable ASCII turns the whole code to hex, so 0x00707266 is shown as
      // that number.
      for (int shift = 24; shift >= 0; shift -= 8) {
        unsigned c = unsigned(mUnsigned >> shift) & 0xFF;
        printable = printable && c >= 0x20 && c < 0x7F;
      }
      if (printable) {
        text[0] = '\'';
        for (int i = 0; i < 4; ++i) text[1 + i] = char((mUnsigned >> (24 - 8 * i)) & 0xFF);
        text[5] = '\'';
        text[6] = 0;
      } else {
        std::snprintf(text, sizeof text, "0x%08llX", mUnsigned & 0xFFFFFFFFull);
      }
      Append(text, out, capacity, used);
      break;
    }
    case Kind::kHex:
      // The digit count is a minimum: 0x12 with 4 digits gives "0x0012", and a longer value is not
      // cut.
      std::snprintf(text, sizeof text, "0x%0*llX", mDigits, mUnsigned);
      Append(text, out, capacity, used);
      break;
  }
}

void ErrorText::Format(const char* format, const ErrorArg* args, size_t count) noexcept {
  size_t used = 0;
  size_t next = 0;
  mText[0] = 0;
  for (const char* p = format ? format : ""; *p != 0; ++p) {
    // With the arguments used up, the braces fall through to the else branch and are copied as
    // ordinary characters.
    if (p[0] == '{' && p[1] == '}' && next < count) {
      args[next++].AppendTo(mText, sizeof mText, used);
      ++p;
    } else {
      Append(p, 1, mText, sizeof mText, used);
    }
  }
  mLength = used;
}

void ErrorText::CopyTo(Str255 out) const noexcept {
  // The length must fit the single byte in out[0]. No terminating zero is added.
  const size_t length = mLength < 255 ? mLength : 255;
  out[0] = UInt8(length);
  std::memcpy(out + 1, mText, length);
}
