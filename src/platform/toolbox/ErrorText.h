// Words for an error: what failed, named by format, field and value ("picture: pixel data of
// 2,000,000 bytes, 1,200 left"). Every layer builds its error text here, so numbers read the same
// everywhere: integers with a comma every three digits, reals with up to six decimals, codes as
// 'abcd' and opcodes in hex.
//
//   ErrorText why("clip stream: proxy scale {}, above 0 allowed", scale);
//
// Each {} takes the next argument; a {} without one stays as it is, an argument without a {} is
// dropped. The text is cut at 1,023 characters; a length-prefixed copy keeps its first 255.
#pragma once

#include <cstddef>
#include <string>
#include <type_traits>

#include "platform/toolbox/MacTypes.h"

// A four-character code, shown quoted ('ohbg'), or in hex when a byte is not printable.
struct FourCharCode {
  OSType code;
};
// An unsigned value in hex with at least `digits` digits (0x0012).
struct HexNumber {
  UInt32 value;
  int digits;
};
inline FourCharCode TagText(OSType code) { return FourCharCode{code}; }
inline HexNumber HexText(UInt32 value, int digits = 4) { return HexNumber{value, digits}; }

// One argument of an error text, whatever its type; made implicitly at the call.
class ErrorArg {
 public:
  enum class Kind { kSigned, kUnsigned, kReal, kText, kFourCC, kHex };

  template <class T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, int> = 0>
  ErrorArg(T v) noexcept {  // NOLINT: implicit by design
    if constexpr (std::is_signed_v<T>) {
      mKind = Kind::kSigned;
      mSigned = v;
    } else {
      mKind = Kind::kUnsigned;
      mUnsigned = v;
    }
  }
  template <class T, std::enable_if_t<std::is_enum_v<T>, int> = 0>
  ErrorArg(T v) noexcept : ErrorArg(std::underlying_type_t<T>(v)) {}              // NOLINT
  ErrorArg(bool v) noexcept : mKind(Kind::kText), mText(v ? "true" : "false") {}  // NOLINT
  ErrorArg(double v) noexcept : mKind(Kind::kReal), mReal(v) {}                   // NOLINT
  ErrorArg(const char* v) noexcept : mKind(Kind::kText), mText(v ? v : "") {}     // NOLINT
  ErrorArg(const std::string& v) noexcept : ErrorArg(v.c_str()) {}                // NOLINT
  ErrorArg(FourCharCode v) noexcept : mKind(Kind::kFourCC), mUnsigned(v.code) {}  // NOLINT
  ErrorArg(HexNumber v) noexcept
      : mKind(Kind::kHex), mUnsigned(v.value), mDigits(v.digits) {}  // NOLINT

  // Appends the argument's text to out, which holds used of capacity bytes (one kept for the zero).
  void AppendTo(char* out, size_t capacity, size_t& used) const noexcept;

 private:
  Kind mKind;
  union {
    long long mSigned;
    unsigned long long mUnsigned;
    double mReal;
    const char* mText;
  };
  int mDigits = 0;
};

class ErrorText {
 public:
  static constexpr size_t kMaxLength = 1023;

  ErrorText() noexcept { mText[0] = 0; }
  template <class... Args>
  explicit ErrorText(const char* format, const Args&... args) noexcept {
    const ErrorArg list[] = {ErrorArg(args)..., ErrorArg(0)};
    Format(format, list, sizeof...(Args));
  }

  const char* c_str() const noexcept { return mText; }
  size_t size() const noexcept { return mLength; }
  bool empty() const noexcept { return mLength == 0; }
  // The text's first 255 characters as a length-prefixed string.
  void CopyTo(Str255 out) const noexcept;

 private:
  void Format(const char* format, const ErrorArg* args, size_t count) noexcept;

  char mText[kMaxLength + 1];
  size_t mLength = 0;
};
