// A stream over a file's data fork. The marker and length are the file's own, so a stream that
// seeks back to patch a field and returns sees the bytes it wrote.
#pragma once

#include "platform/classlib/LFile.h"
#include "platform/classlib/LStream.h"

class LFileStream : public LFile, public LStream {
 public:
  LFileStream() = default;
  explicit LFileStream(const FSSpec& spec) : LFile(spec) {}

  SInt32 GetMarker() const override;
  void SetMarker(SInt32 offset, StreamFrom from = StreamFrom::Start) override;
  SInt32 GetLength() const override;
  void SetLength(SInt32 length);

  OSErr PutBytes(const void* buffer, SInt32& count) override;
  OSErr GetBytes(void* buffer, SInt32& count) override;
};

// Fault injection for tests of interrupted saves: once `bytes` more bytes have gone through file
// streams' PutBytes, every write comes up short with ioErr, as a full or failing disk would. A
// negative value turns it off (the default).
void SetFileStreamWriteLimitForTesting(SInt64 bytes);
