// The class library's exception: a 32-bit code and an optional length-prefixed message. Codes are
// Toolbox error numbers, four-character codes ('nilP' for a missing object or failed allocation,
// 'asrt' for a failed internal check) or -1 for a failure that has no code of its own.
#pragma once

#include <exception>

#include "platform/toolbox/ErrorText.h"
#include "platform/toolbox/MacTypes.h"

using ExceptionCode = SInt32;

enum : ExceptionCode {
  kNilPointerError = 'nilP',
  kAssertFailedError = 'asrt',
  kGenericError = -1,
};

class LException : public std::exception {
 public:
  explicit LException(ExceptionCode code, ConstStringPtr message = nullptr) noexcept;
  // The whole text, kept beyond the 255 characters of the length-prefixed message.
  LException(ExceptionCode code, const ErrorText& message) noexcept;

  ExceptionCode GetErrorCode() const noexcept { return mErrorCode; }
  // The message as a length-prefixed string; empty when none was given.
  ConstStringPtr GetErrorString() const noexcept { return mErrorString; }
  // The message whole; empty when none was given.
  const char* GetErrorText() const noexcept { return mHasText ? mWhat : ""; }
  const char* what() const noexcept override;

 private:
  ExceptionCode mErrorCode;
  Str255 mErrorString;
  bool mHasText = false;
  char mWhat[ErrorText::kMaxLength + 1];  // zero-terminated message whole, or a generic text
};

[[noreturn]] void ThrowLException(ExceptionCode code);
// Throws the code with the words of an error text as its message (see ErrorText for the format):
//   ThrowLException(kGenericError, "clip stream: proxy scale {}, above 0 allowed", scale);
[[noreturn]] void ThrowLException(ExceptionCode code, const ErrorText& why);
template <class... Args>
[[noreturn]] void ThrowLException(ExceptionCode code, const char* format, const Args&... args) {
  ThrowLException(code, ErrorText(format, args...));
}

inline void ThrowIfNil(const void* p) {
  if (p == nullptr) ThrowLException(kNilPointerError);
}
inline void ThrowIfOSErr(OSErr err) {
  if (err != noErr) ThrowLException(err);
}
