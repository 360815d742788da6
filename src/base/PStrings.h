// Length-prefixed strings: one length byte (0 to 255), then that many bytes, in a caller's
// 256-byte buffer. The Toolbox layer, the message table and the alerts speak this form; Windows
// and the C library speak zero-terminated strings; model objects keep std::string. The routines
// here convert between them and never allocate, except PStrBuffer.
#pragma once

#include <cstddef>
#include <string>

#include "platform/toolbox/MacTypes.h"

class LStream;

// Copies src with its length byte.
void PStrCopy(StringPtr dst, ConstStr255Param src);
// The same with the source first. The whole string is copied, 255 characters included.
void PStrCopyTo(ConstStr255Param src, StringPtr dst);
// Appends src to dst; the total is cut to 255 characters.
void PStrConcat(StringPtr dst, ConstStr255Param src);
// Appends src to dst (cut to 255); 'nilP' when dst is already full.
void PStrAppend(ConstStr255Param src, StringPtr dst);
// Appends at most 254 characters of src, the total cut to 255.
void PStrAppendChars(StringPtr dst, ConstStr255Param src);
// Appends a zero-terminated string, the total cut to 255; answers how many characters were taken.
SInt32 PStrAppendCStr(StringPtr dst, const char* csrc);
// Appends up to 254 characters of src to a zero-terminated string in a buffer of `capacity`
// bytes, and terminates it; what does not fit is dropped.
void CStrAppendPStr(char* cdst, ConstStr255Param src, size_t capacity);
// -1, 0 or 1: bytes compared as unsigned over the shorter length, then the shorter is smaller.
int PStrCompare(ConstStr255Param a, ConstStr255Param b);
// dst = number in decimal, preceded by as many '0' characters as width exceeds the text's length.
// A negative number keeps its zeros before the minus sign (-5 at width 4 reads 00-5).
void PStrNumberPadded(StringPtr dst, SInt32 number, SInt32 width);
// Copies at most 255 characters of a zero-terminated string.
void PStrFromCStr(StringPtr dst, const char* src);
// Zero-terminated copy for a system call; capacity counts the terminator (256 holds any string).
void PStrToCStr(ConstStr255Param src, char* dst, size_t capacity);

// The first min(size, max) characters of str (max at most 255).
void StdStringToPStr(const std::string& str, StringPtr dst, size_t max = 255);
// All characters and a terminator, cut to fit `capacity` bytes.
void StdStringToCStr(const std::string& str, char* dst, size_t capacity);
// 'nilP' for a missing source.
std::string PStrToStdString(ConstStr255Param src);
void AssignPStrToStdString(std::string& str, ConstStr255Param src);

// A heap copy of a std::string as a length-prefixed string, for one Toolbox call.
class PStrBuffer {
 public:
  explicit PStrBuffer(const std::string& str);
  PStrBuffer(const PStrBuffer&) = delete;
  PStrBuffer& operator=(const PStrBuffer&) = delete;
  ~PStrBuffer();
  operator ConstStr255Param() const { return mText; }
  StringPtr Get() const { return mText; }

 private:
  StringPtr mText;
};

// A std::string in an object stream: 32-bit count, then the characters, no terminator. Reading
// checks the count against the bytes left before it allocates (LException -1 when they are not
// there) and ends the string at the first zero byte.
void WriteStdString(LStream& stream, const std::string& str);
void ReadStdString(LStream& stream, std::string& str);
