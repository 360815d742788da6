#include "base/streams/MemoryReader.h"

#include "base/streams/MemoryWriter.h"
#include "base/streams/StreamFormat.h"
#include "base/streams/StreamableObject.h"
#include "platform/classlib/LException.h"

namespace {

LHandleStream* MakeStream(Handle block) {
  ThrowIfNil(block);
  return new LHandleStream(block);
}

// A table entry is its key and at least the smallest frame.
constexpr SInt32 kMinimumTableEntrySize = 4 + kMinimumFrameSize;

}  // namespace

MemoryReader::MemoryReader(Handle block, SInt32 byteOrderCode)
    : StreamReader(MakeStream(block)), mHandleStream(static_cast<LHandleStream*>(mStream)) {
  mHandleStream->SetByteOrder(ByteOrderForCode(byteOrderCode));
  try {
    ReadTables();
  } catch (...) {
    mHandleStream->DetachDataHandle();
    throw;
  }
}

MemoryReader::~MemoryReader() = default;

void MemoryReader::ReadTables() {
  LHandleStream& s = *mHandleStream;
  SInt32 length = s.GetLength();
  if (length < 8)
    ThrowLException(kGenericError, "memory stream: {} bytes, at least 8 needed", length);
  s.SetMarker(0);
  SInt32 tableOffset = s.ReadInt32();
  if (tableOffset < 4 || tableOffset > length - 4)
    ThrowLException(kGenericError, "memory stream: table offset {}, 4 to {} allowed", tableOffset,
                    length - 4);
  s.SetMarker(tableOffset);
  UInt32 count = s.ReadUInt32();
  if (count > UInt32(s.GetBytesRemaining() / kMinimumTableEntrySize))
    ThrowLException(kGenericError, "memory stream: {} tables in {} bytes", count,
                    s.GetBytesRemaining());
  try {
    for (UInt32 i = 0; i < count; ++i) {
      OSType key = s.ReadOSType();
      AddTable(key, ReadNewObject());
    }
  } catch (const LException& e) {
    if (e.GetErrorCode() == eofErr)
      ThrowLException(kGenericError, "memory stream: tables cut short at offset {}", s.GetMarker());
    throw;
  }
  s.SetMarker(4);
  mPosition = 4;
}

Handle MemoryReader::GetDataHandle() const {
  return mDetached ? nullptr : mHandleStream->GetDataHandle();
}

Handle MemoryReader::DetachDataHandle() {
  if (mDetached) return nullptr;
  mDetached = true;
  return mHandleStream->DetachDataHandle();
}
