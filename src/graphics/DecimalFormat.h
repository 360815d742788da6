// The numerics library's two text conversions: NumToDecimal rounds a double to a decimal record of
// sign, exponent and digits; DecimalToString lays such a record out in fixed or floating style.
#pragma once

#include "platform/toolbox/MacTypes.h"

struct DecimalForm {
  UInt8 style;  // 0 floating (digits = significant digits), else fixed (digits after the point)
  UInt8 unused;
  SInt16 digits;  // NumToDecimal reads only its low byte
};
enum : UInt8 { kFloatDecimal = 0, kFixedDecimal = 1 };

constexpr int kDecimalDigits = 36;
constexpr int kDecimalStringLength = 80;

struct DecimalNumber {
  UInt8 sign;  // 1 negative
  UInt8 unused;
  SInt16 exp;  // value = digits x 10^exp
  struct {
    UInt8 length;               // 1 to 36
    char text[kDecimalDigits];  // '0' past the length; 'N' or 'I' first for NaN or infinity
  } sig;
};

void NumToDecimal(const DecimalForm& form, double x, DecimalNumber* d);
// out holds at least 81 bytes; the text is zero-terminated and at most 80 characters.
void DecimalToString(const DecimalForm& form, const DecimalNumber& d, char* out);
