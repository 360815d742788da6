// Writes objects into a memory block for undo snapshots and copy and paste. Layout:
//
//   0      table offset T (32-bit)
//   4      the object frames
//   T      table count N, then N entries: a 32-bit key and the table's frame, ascending keys
//
// The byte-order code 1 selects big-endian (blocks kept with the project file); any other value
// the processor's order (blocks that stay in the running program).
#pragma once

#include <memory>

#include "base/streams/StreamWriter.h"
#include "platform/classlib/LStream.h"

class MemoryWriter : public StreamWriter {
 public:
  // Takes the block (its old contents are dropped) and writes the placeholder for T.
  MemoryWriter(Handle block, SInt32 byteOrderCode);
  // Finishes the table section if the block is still attached, then disposes of it.
  ~MemoryWriter() override;

  Handle GetDataHandle() const;  // null once detached
  // Finishes the table section and hands the block over; null when it was already detached.
  Handle DetachDataHandle();
  LHandleStream* GetStream() { return mHandleStream.get(); }

 private:
  void FinishTables();

  std::unique_ptr<LHandleStream> mHandleStream;
  bool mDetached = false;
  bool mTablesWritten = false;
};

LStream::ByteOrder ByteOrderForCode(SInt32 byteOrderCode);
