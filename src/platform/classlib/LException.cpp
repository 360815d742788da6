/*
 * Builds an exception that holds its code and message in its own arrays, once length-prefixed and
 * once zero-terminated, so the text does not depend on the caller's string.
 */
#include "platform/classlib/LException.h"

#include <cstdio>
#include <cstring>

LException::LException(ExceptionCode code, ConstStringPtr message) noexcept : mErrorCode(code) {
  mErrorString[0] = 0;
  // Byte 0 is the length, so "abc" copies 4 bytes.
  if (message != nullptr) std::memcpy(mErrorString, message, size_t(message[0]) + 1);
  mHasText = mErrorString[0] != 0;
  if (mHasText) {
    std::memcpy(mWhat, mErrorString + 1, mErrorString[0]);
    mWhat[mErrorString[0]] = 0;
  } else {
    // mHasText stays false here: what() gives "LException -1" for code -1, while GetErrorText()
    // stays empty.
    std::snprintf(mWhat, sizeof mWhat, "LException %ld", long(code));
  }
}

LException::LException(ExceptionCode code, const ErrorText& message) noexcept : mErrorCode(code) {
  message.CopyTo(mErrorString);
  mHasText = !message.empty();
  if (mHasText)
    std::snprintf(mWhat, sizeof mWhat, "%s", message.c_str());
  else
    std::snprintf(mWhat, sizeof mWhat, "LException %ld", long(code));
}

const char* LException::what() const noexcept { return mWhat; }

void ThrowLException(ExceptionCode code) { throw LException(code); }

void ThrowLException(ExceptionCode code, const ErrorText& why) { throw LException(code, why); }
