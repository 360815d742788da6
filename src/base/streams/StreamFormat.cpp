#include "base/streams/StreamFormat.h"

#include "platform/classlib/LException.h"
#include "platform/classlib/LStream.h"
#include "platform/toolbox/MacMemory.h"

void WriteHandleBlock(LStream& stream, Handle block) {
  if (block == nullptr) {
    stream.WriteInt32(-1);
    return;
  }
  SInt32 size = GetHandleSize(block);
  stream.WriteInt32(size);
  stream.WriteBlock(*block, size);
}

Handle ReadHandleBlock(LStream& stream) {
  SInt32 size = stream.ReadInt32();
  if (size == -1) return nullptr;
  if (size < 0 || size > stream.GetBytesRemaining())
    ThrowLException(kGenericError, "object stream: block of {} bytes, {} left", size,
                    stream.GetBytesRemaining());
  Handle block = NewHandle(size);
  ThrowIfNil(block);
  try {
    stream.ReadBlock(*block, size);
  } catch (...) {
    DisposeHandle(block);
    throw;
  }
  return block;
}
