// The on-stream constants of the object-stream format, and the field encodings that are not plain
// integers.
//
// A file: a 12-byte header (stream version, end of data, object count; the last two written as 12
// and 0 and patched when the file is closed), then object frames. A frame, at any depth:
//
//   'ohbg'  name (32-bit count, always 0)  class tag  body size  'ohen'
//   'begn'  version  fields (nested frames included)  'endo'
//
// The body size counts 'begn' through 'endo'. Integers follow the stream's byte order: big-endian
// in files, the caller's choice in memory blocks.
#pragma once

#include <memory>

#include "platform/toolbox/MacMemory.h"
#include "platform/toolbox/MacTypes.h"

class LStream;

enum : OSType {
  kObjectHeaderBegin = 'ohbg',
  kObjectHeaderEnd = 'ohen',
  kObjectBodyBegin = 'begn',
  kObjectBodyEnd = 'endo',
};

constexpr SInt32 kFileHeaderSize = 12;
constexpr SInt32 kBodySizePlaceholder = 28;
// 'begn', version and 'endo': no body is shorter.
constexpr SInt32 kMinimumBodySize = 12;
// Header with the empty name, plus the least body.
constexpr SInt32 kMinimumFrameSize = 20 + kMinimumBodySize;
// Frame names are read into a length-prefixed buffer; a longer one is a damaged frame.
constexpr UInt32 kMaximumFrameNameLength = 255;
// Deeper nesting than any saved tree has is taken for damage, before it can exhaust the stack.
constexpr int kMaximumFrameDepth = 200;

// Owns a block read from a stream. A stream constructor that fails part-way runs no destructor of
// its own, so a member block it already read must be held by something that does.
struct HandleDisposer {
  void operator()(Handle h) const { DisposeHandle(h); }
};
using OwnedHandle = std::unique_ptr<char*, HandleDisposer>;

// A handle block: a 32-bit byte count, then the bytes; a missing block is the count -1 alone.
void WriteHandleBlock(LStream& stream, Handle block);
// The block, or null for a missing one. A count beyond the bytes left fails with LException -1
// before anything is allocated.
Handle ReadHandleBlock(LStream& stream);
