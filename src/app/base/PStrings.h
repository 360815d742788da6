// Length-prefixed strings: one length byte (0 to 255), then that many bytes, in a caller's
// 256-byte buffer. The Toolbox layer, the message table and the alerts speak this form.
#pragma once

#include <cstddef>

#include "MacTypes.h"

// Copies src with its length byte.
void PStrCopy(StringPtr dst, ConstStr255Param src);
// Appends src to dst; the total is cut to 255 characters.
void PStrConcat(StringPtr dst, ConstStr255Param src);
// dst = number in decimal, preceded by as many '0' characters as width exceeds the text's length.
// A negative number keeps its zeros before the minus sign (-5 at width 4 reads 00-5).
void PStrNumberPadded(StringPtr dst, SInt32 number, SInt32 width);
// Copies at most 255 characters of a zero-terminated string.
void PStrFromCStr(StringPtr dst, const char* src);
// Zero-terminated copy for a system call; capacity counts the terminator (256 holds any string).
void PStrToCStr(ConstStr255Param src, char* dst, size_t capacity);
