/*
 * Reads, writes and positions a stream through the Toolbox calls on the data fork that LFile
 * opened. Marker and length calls that change the file throw on failure, whereas PutBytes and
 * GetBytes return the error and leave the bytes moved in count.
 */
#include "platform/classlib/LFileStream.h"

namespace {
SInt64 gWriteLimit = -1;
}

void SetFileStreamWriteLimitForTesting(SInt64 bytes) { gWriteLimit = bytes; }

SInt32 LFileStream::GetMarker() const {
  SInt32 mark = 0;
  // A closed fork or a failed query also gives 0.
  if (mDataForkRefNum == 0 || GetFPos(mDataForkRefNum, &mark) != noErr) return 0;
  return mark;
}

void LFileStream::SetMarker(SInt32 offset, StreamFrom from) {
  if (mDataForkRefNum == 0) ThrowLException(rfNumErr);
  SInt32 target = ResolveMarker(offset, from, GetMarker(), GetLength());
  ThrowIfOSErr(SetFPos(mDataForkRefNum, fsFromStart, target));
}

SInt32 LFileStream::GetLength() const {
  SInt32 eof = 0;
  if (mDataForkRefNum == 0 || GetEOF(mDataForkRefNum, &eof) != noErr) return 0;
  return eof;
}

void LFileStream::SetLength(SInt32 length) {
  if (mDataForkRefNum == 0) ThrowLException(rfNumErr);
  ThrowIfOSErr(SetEOF(mDataForkRefNum, length));
}

OSErr LFileStream::PutBytes(const void* buffer, SInt32& count) {
  if (mDataForkRefNum == 0) {
    count = 0;
    return rfNumErr;
  }
  // With a limit of 10, a write of 8 passes and leaves 2; the next write of 8 stores 2 bytes, sets
  // count to 2 and returns ioErr.
  if (gWriteLimit >= 0 && count > gWriteLimit) {
    SInt32 allowed = SInt32(gWriteLimit);
    gWriteLimit = 0;
    OSErr err = noErr;
    if (allowed > 0) err = FSWrite(mDataForkRefNum, &allowed, buffer);
    count = allowed;
    return err != noErr ? err : OSErr(ioErr);
  }
  OSErr err = FSWrite(mDataForkRefNum, &count, buffer);
  if (gWriteLimit >= 0) gWriteLimit -= count;
  return err;
}

OSErr LFileStream::GetBytes(void* buffer, SInt32& count) {
  if (mDataForkRefNum == 0) {
    count = 0;
    return rfNumErr;
  }
  return FSRead(mDataForkRefNum, &count, buffer);
}
