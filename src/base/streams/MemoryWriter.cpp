#include "base/streams/MemoryWriter.h"

#include "base/streams/StreamableObject.h"
#include "platform/classlib/LException.h"

LStream::ByteOrder ByteOrderForCode(SInt32 byteOrderCode) {
  return byteOrderCode == 1 ? LStream::ByteOrder::BigEndian : LStream::ByteOrder::Native;
}

namespace {

LHandleStream* MakeStream(Handle block) {
  ThrowIfNil(block);
  return new LHandleStream(block);
}

}  // namespace

MemoryWriter::MemoryWriter(Handle block, SInt32 byteOrderCode)
    : StreamWriter(MakeStream(block)), mHandleStream(static_cast<LHandleStream*>(mStream)) {
  mHandleStream->SetByteOrder(ByteOrderForCode(byteOrderCode));
  try {
    mHandleStream->SetLength(0);
    mHandleStream->WriteUInt32(0);
  } catch (...) {
    mHandleStream->DetachDataHandle();  // a failed construction leaves the block to its caller
    throw;
  }
}

MemoryWriter::~MemoryWriter() {
  if (!mDetached) {
    try {
      FinishTables();
    } catch (...) {
      // The block is disposed of with the stream; nothing is left to be wrong.
    }
  }
}

Handle MemoryWriter::GetDataHandle() const {
  return mDetached ? nullptr : mHandleStream->GetDataHandle();
}

Handle MemoryWriter::DetachDataHandle() {
  if (mDetached) return nullptr;
  FinishTables();
  mDetached = true;
  return mHandleStream->DetachDataHandle();
}

void MemoryWriter::FinishTables() {
  if (mTablesWritten) return;
  mTablesWritten = true;
  LHandleStream& s = *mHandleStream;
  SInt32 tableOffset = s.GetMarker();
  s.SetMarker(0);
  s.WriteInt32(tableOffset);
  s.SetMarker(tableOffset);
  s.WriteUInt32(UInt32(GetTables().size()));
  for (const auto& entry : GetTables()) {
    s.WriteOSType(entry.first);
    WriteObject(*entry.second);
  }
}
