#include "ui/text/FieldNumbers.h"

#include <charconv>
#include <limits>

SInt32 ParseFieldInteger(ConstStr255Param text) {
  size_t i = 1;
  const size_t end = size_t(text[0]) + 1;
  bool negative = false;
  if (i < end && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  SInt64 value = 0;
  for (; i < end && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > SInt64(std::numeric_limits<SInt32>::max()) + 1)
      value = SInt64(std::numeric_limits<SInt32>::max()) + 1;
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<SInt32>::max()) value = std::numeric_limits<SInt32>::max();
  return SInt32(value);
}

double ParseFieldDecimal(ConstStr255Param text) {
  const char* begin = reinterpret_cast<const char*>(text + 1);
  const char* end = begin + text[0];
  bool negative = false;
  if (begin < end && (*begin == '-' || *begin == '+')) negative = *begin++ == '-';
  double value = 0.0;
  const auto result = std::from_chars(begin, end, value, std::chars_format::fixed);
  if (result.ec != std::errc()) return 0.0;
  return negative ? -value : value;
}
