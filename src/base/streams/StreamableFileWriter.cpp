#include "base/streams/StreamableFileWriter.h"

#include <cstring>
#include <exception>

#include "base/PStrings.h"
#include "base/streams/StreamFormat.h"
#include "platform/classlib/LException.h"

namespace {

// The temporary file's name: the target's with a suffix, or a fixed name in the target's folder
// when the path has no room for one.
void MakeTemporarySpec(const FSSpec& target, FSSpec& temporary) {
  static const unsigned char kSuffix[] = "\x05.tmp~";
  static const unsigned char kFallback[] = "\x0C~vistrel.tmp";
  std::memset(&temporary, 0, sizeof temporary);
  if (target.name[0] == 0) ThrowLException(bdNamErr);
  if (target.name[0] + kSuffix[0] <= 255) {
    PStrCopy(temporary.name, target.name);
    PStrConcat(temporary.name, kSuffix);
    return;
  }
  int slash = target.name[0];
  while (slash > 0 && target.name[slash] != '\\' && target.name[slash] != '/') --slash;
  if (slash == 0 || slash + kFallback[0] > 255) ThrowLException(bdNamErr);
  std::memcpy(temporary.name + 1, target.name + 1, size_t(slash));
  temporary.name[0] = UInt8(slash);
  PStrConcat(temporary.name, kFallback);
}

}  // namespace

StreamableFileWriter::StreamableFileWriter(const FSSpec& spec, OSType creator, OSType fileType,
                                           SInt32 streamVersion)
    : StreamWriter(&mFile), mTarget(spec), mUncaughtAtStart(std::uncaught_exceptions()) {
  MakeTemporarySpec(mTarget, mTemporary);
  OSErr err = FSpDelete(&mTemporary);  // left by a save that was cut off
  if (err != noErr && err != fnfErr) ThrowLException(err);
  mFile.SetSpecifier(mTemporary);
  mFile.CreateNewDataFile(creator, fileType, 0);
  try {
    mFile.OpenDataFork(fsRdWrPerm);
    mFile.SetByteOrder(LStream::ByteOrder::BigEndian);
    mFile.WriteInt32(streamVersion);
    mFile.WriteInt32(kFileHeaderSize);
    mFile.WriteInt32(0);
  } catch (...) {
    Discard();
    throw;
  }
  mEndOfData = kFileHeaderSize;
}

StreamableFileWriter::~StreamableFileWriter() {
  if (mClosed) return;
  if (std::uncaught_exceptions() > mUncaughtAtStart) {
    Discard();
    return;
  }
  try {
    Close();
  } catch (...) {
    // Close has already put things back: the target is as it was.
  }
}

void StreamableFileWriter::Close() {
  if (mClosed) ThrowLException(fnOpnErr);
  try {
    mFile.SetMarker(4);
    mFile.WriteInt32(mEndOfData);
    mFile.WriteUInt32(mObjectCount);
    // On the disk before the rename: a power cut after it must find the whole new file, never
    // an empty or short one in place of the old.
    ThrowIfOSErr(FSFlushFile(mFile.GetDataForkRefNum()));
    mFile.CloseDataFork();
    ThrowIfOSErr(ReplaceFileWith(mTarget, mTemporary));
  } catch (...) {
    Discard();
    throw;
  }
  mClosed = true;
}

void StreamableFileWriter::Discard() noexcept {
  mClosed = true;
  try {
    mFile.CloseDataFork();
  } catch (...) {
  }
  FSpDelete(&mTemporary);
}

bool StreamableFileWriter::GetFileSpec(FSSpec& spec) const {
  spec = mTarget;
  return true;
}
