// Reads a memory block written by MemoryWriter. The shared tables at the block's end are read at
// once, so that an object can look its table up while it reads itself although the table follows
// it in the block; then reading starts at the first frame (offset 4).
#pragma once

#include <memory>

#include "base/streams/StreamReader.h"
#include "platform/classlib/LStream.h"

class MemoryReader : public StreamReader {
 public:
  // Takes the block. A damaged table section fails with LException -1, and the block then stays
  // its caller's (an undo action that keeps it for redo must not be left holding a freed block).
  MemoryReader(Handle block, SInt32 byteOrderCode);
  // Disposes of the block unless it was detached.
  ~MemoryReader() override;

  Handle GetDataHandle() const;  // null once detached
  Handle DetachDataHandle();     // null when already detached
  LHandleStream* GetStream() { return mHandleStream.get(); }

 private:
  void ReadTables();

  std::unique_ptr<LHandleStream> mHandleStream;
  bool mDetached = false;
};
