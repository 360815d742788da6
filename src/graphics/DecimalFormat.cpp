/*
 * Turns a double into text in two steps that share a DecimalForm. NumToDecimal scales the value by
 * a power of ten to an integer, rounds it and splits it into digits, so the rounding is all done
 * there. DecimalToString only places those digits, the point and the exponent, padding with zeros
 * where the record runs out.
 */
#include "graphics/DecimalFormat.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Powers of ten correctly rounded on every build (the C library's pow may differ in the last bit).
double Pow10(int n) {
  // Entry i holds 10^(i - 330), so entry 330 is 1. Exponents outside a double's range are stored
  // as strtod returns them, such as infinity for 1e309.
  static double table[661];
  static bool made = false;
  if (!made) {
    for (int i = 0; i < 661; ++i) {
      char text[16];
      std::snprintf(text, sizeof text, "1e%d", i - 330);
      table[i] = std::strtod(text, nullptr);
    }
    made = true;
  }
  if (n < -330) return 0.0;
  if (n > 330) return HUGE_VAL;
  return table[n + 330];
}

// The number of integer digits, floor(log10 x) + 1, exact at powers of ten.
int IntegerDigits(double x) {
  if (x == 0) return 1;
  // The logarithm may land just beside a whole number, so the loops correct e until 10^(e-1) <= x
  // < 10^e. 1000 gives 4 and 0.05 gives -1.
  int e = int(std::floor(std::log10(x))) + 1;
  while (e < 330 && x >= Pow10(e)) ++e;
  while (e > -330 && x < Pow10(e - 1)) --e;
  return e;
}

int ClampLength(int length) {
  SInt8 asByte = SInt8(UInt8(length));  // a length of 128 or more reads as negative
  if (asByte < 1) return 1;
  return asByte > kDecimalDigits ? kDecimalDigits : asByte;
}

}  // namespace

void NumToDecimal(const DecimalForm& form, double x, DecimalNumber* d) {
  std::memset(d->sig.text, '0', sizeof d->sig.text);
  d->unused = 0;
  d->sign = 0;
  if (x < 0) {
    d->sign = 1;
    x = -x;
  }
  const SInt8 digits = SInt8(UInt8(form.digits));
  const bool fixed = form.style != kFloatDecimal;
  int e = IntegerDigits(x);
  int length = ClampLength(fixed ? e + digits : digits);
  // Floating, 3 digits: 1234.5 has e = 4, so exponent 1 and y = 123. Fixed, 2 digits: 3.14159 has
  // exponent -2 and y = 314.
  int exponent = fixed ? -digits : e - length;
  double y = std::floor(x * Pow10(-exponent) + 0.5);
  if (y == 0) {
    d->sig.length = 1;
    d->exp = SInt16(exponent);
    return;
  }
  double z = y / Pow10(-exponent);
  int e2 = IntegerDigits(z);
  // 9.996 with three significant digits gives y = 1000, which becomes 100 with the exponent raised
  // from -2 to -1. In fixed style with two decimals the exponent stays and the length grows from 3
  // to 4.
  if (e2 != e) {
    // Rounding carried into a new digit.
    if (!fixed) {
      y = std::floor(y * 0.1 + 0.5);
      ++exponent;
    } else {
      length = ClampLength(e2 + digits);
    }
  }
  d->sig.length = UInt8(length);
  d->exp = SInt16(exponent);
  for (int i = length - 1; i >= 0; --i) {
    d->sig.text[i] = char('0' + int(std::fmod(y, 10.0)));
    y = std::floor(y * 0.1);
  }
}

void DecimalToString(const DecimalForm& form, const DecimalNumber& d, char* out) {
  int n = d.sig.length, exp = d.exp;
  if (n > kDecimalDigits) n = kDecimalDigits;
  // A leading zero digit means the value is zero; dropping its exponent keeps the layout from
  // shifting.
  if (d.sig.text[0] == '0') {
    n = 1;
    exp = 0;
  }
  const int digits = form.digits;
  const bool fixed = form.style != kFloatDecimal;
  std::string s;
  if (!fixed) {
    if (digits + 8 > kDecimalStringLength) {
      std::strcpy(out, "?");
      return;
    }
    s = d.sign ? "-" : " ";
  } else {
    // Counts the characters before writing any: 314 x 10^-2 with two decimals gives 3 + 1 + 2 - 2
    // = 4, the length of "3.14".
    if (d.sign + n + (digits > 0 ? 1 : 0) + digits + exp > kDecimalStringLength) {
      std::strcpy(out, "?");
      return;
    }
    if (d.sign) s = "-";
  }
  if (d.sig.text[0] == 'N' || d.sig.text[0] == 'I') {
    s += d.sig.text[0] == 'N' ? "NAN" : "INF";
  } else if (!fixed) {
    int next = 0;
    s += n > 0 ? d.sig.text[next++] : '0';
    if (digits > 1) {
      s += '.';
      for (int i = 1; i < digits; ++i) s += next < n ? d.sig.text[next++] : '0';
    }
    // The point goes after the first digit, so 123 x 10^1 has exponent 3 + 1 - 1 = 3 and prints as
    // " 1.23e+3".
    int e10 = n + exp - 1;
    s += 'e';
    s += e10 < 0 ? '-' : '+';
    s += std::to_string(e10 < 0 ? -e10 : e10);
  } else {
    // k counts the digits before the point. For 5 x 10^-3 with three decimals k is -2, so two
    // zeros precede the 5: "0.005".
    int k = n + exp, next = 0;
    if (k <= 0)
      s += '0';
    else
      for (int i = 0; i < k; ++i) s += next < n ? d.sig.text[next++] : '0';
    if (digits > 0) {
      s += '.';
      int position = k <= 0 ? k : 0;
      for (int i = 0; i < digits; ++i, ++position)
        s += position < 0 ? '0' : (next < n ? d.sig.text[next++] : '0');
    }
  }
  if (s.size() > size_t(kDecimalStringLength)) s.resize(kDecimalStringLength);
  std::memcpy(out, s.c_str(), s.size() + 1);
}
