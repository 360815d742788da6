/*
 * Moves bytes between callers and either an open file or a byte vector, throwing FXStreamError
 * when an operation cannot finish. The file side holds one reference number from Open until a
 * close, with 0 meaning closed, and turns error codes into exceptions except in the quiet close.
 * The memory side keeps its position between 0 and the vector's size and lets writes grow the
 * vector.
 */
#include "paint/fxbrush/FXFileStream.h"

#include <cstring>

#include "platform/toolbox/Files.h"

namespace {

void Check(OSErr error) {
  if (error != noErr) throw FXStreamError{error};
}

constexpr OSType kPresetType = 'pain';
constexpr OSType kProgramCreator = 'ZTRP';

}  // namespace

FXFileStream::~FXFileStream() { CloseQuietly(); }

void FXFileStream::Open(const char* path, bool forWriting) {
  CloseQuietly();
  FSSpec spec;
  OSErr error = FSMakeFSSpecFromPath(path, &spec);
  // A missing file still leaves the spec filled in, so it can go straight to FSpCreate; when
  // reading, fnfErr is thrown below.
  if (error == fnfErr && forWriting) error = FSpCreate(&spec, kProgramCreator, kPresetType, 0);
  Check(error);
  SInt16 refNum = 0;
  Check(FSpOpenDF(&spec, forWriting ? fsRdWrPerm : fsRdPerm, &refNum));
  mRefNum = refNum;
}

void FXFileStream::CloseQuietly() {
  if (mRefNum != 0) FSClose(mRefNum);
  mRefNum = 0;
}

void FXFileStream::Flush() {}  // every write reaches the file before the Files layer returns

void FXFileStream::Close() {
  if (mRefNum == 0) return;
  // The number is cleared before the result is checked, so a failed close still leaves the stream
  // closed and the destructor does not close the number twice.
  const SInt16 refNum = mRefNum;
  mRefNum = 0;
  Check(FSClose(refNum));
}

int64_t FXFileStream::Tell() {
  SInt32 position = 0;
  Check(GetFPos(mRefNum, &position));
  return position;
}

void FXFileStream::Seek(int64_t offset, int32_t origin) {
  const UInt16 mode = origin == 0 ? fsFromStart : origin == 1 ? fsFromMark : fsFromLEOF;
  // Checked before the narrowing below, which would otherwise turn a large offset into a different
  // position.
  if (offset < INT32_MIN || offset > INT32_MAX) throw FXStreamError{posErr};
  Check(SetFPos(mRefNum, mode, SInt32(offset)));
}

void FXFileStream::SetLength(int64_t length) {
  if (length < 0 || length > INT32_MAX) throw FXStreamError{posErr};
  Check(SetEOF(mRefNum, SInt32(length)));
  Check(SetFPos(mRefNum, fsFromStart, SInt32(length)));
}

int64_t FXFileStream::GetLength() {
  SInt32 length = 0;
  Check(GetEOF(mRefNum, &length));
  return length;
}

void FXFileStream::Read(void* buffer, int32_t count) {
  SInt32 got = count;
  const OSErr error = FSRead(mRefNum, &got, buffer);
  if (error != noErr) throw FXStreamError{error};
  if (got != count) throw FXStreamError{eofErr};
}

void FXFileStream::Write(const void* buffer, int32_t count) {
  SInt32 put = count;
  const OSErr error = FSWrite(mRefNum, &put, buffer);
  if (error != noErr) throw FXStreamError{error};
  if (put != count) throw FXStreamError{ioErr};
}

void FXMemoryStream::Seek(int64_t offset, int32_t origin) {
  const int64_t base = origin == 0 ? 0 : origin == 1 ? mPosition : int64_t(mBytes.size());
  const int64_t target = base + offset;
  if (target < 0) throw FXStreamError{posErr};
  // The position stops at the end before the throw, so it never passes the size.
  if (target > int64_t(mBytes.size())) {
    mPosition = int64_t(mBytes.size());
    throw FXStreamError{eofErr};
  }
  mPosition = target;
}

void FXMemoryStream::SetLength(int64_t length) {
  if (length < 0 || length > INT32_MAX) throw FXStreamError{posErr};
  mBytes.resize(size_t(length));
  mPosition = length;
}

void FXMemoryStream::Read(void* buffer, int32_t count) {
  if (count < 0) throw FXStreamError{paramErr};
  const int64_t left = int64_t(mBytes.size()) - mPosition;
  // A short read copies nothing, yet leaves the position at the end.
  if (count > left) {
    mPosition = int64_t(mBytes.size());
    throw FXStreamError{eofErr};
  }
  if (count > 0) std::memcpy(buffer, mBytes.data() + mPosition, size_t(count));
  mPosition += count;
}

void FXMemoryStream::Write(const void* buffer, int32_t count) {
  if (count < 0) throw FXStreamError{paramErr};
  if (mPosition + count > INT32_MAX) throw FXStreamError{dskFulErr};
  // Only a write that passes the end grows the vector: 4 bytes at position 8 of 10 make 12, while
  // one inside keeps the tail.
  const size_t end = size_t(mPosition + count);
  if (end > mBytes.size()) mBytes.resize(end);
  if (count > 0) std::memcpy(mBytes.data() + mPosition, buffer, size_t(count));
  mPosition += count;
}
