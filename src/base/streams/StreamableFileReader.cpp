/*
 * Opens the file's data fork read-only and takes in the header, leaving the inherited frame
 * reading to start right behind it.
 */
#include "base/streams/StreamableFileReader.h"

#include "base/streams/StreamFormat.h"
#include "platform/classlib/LException.h"

StreamableFileReader::StreamableFileReader(const FSSpec& spec, OSType, OSType)
    : StreamReader(&mFile), mFile(spec) {
  mFile.OpenDataFork(fsRdPerm);
  // Must come before the first integer is read: the header words are decoded in this order.
  mFile.SetByteOrder(LStream::ByteOrder::BigEndian);
  if (mFile.GetLength() < kFileHeaderSize)
    ThrowLException(kGenericError, "object stream file: {} bytes, the header alone needs {}",
                    mFile.GetLength(), kFileHeaderSize);
  mStreamVersion = mFile.ReadInt32();
  mHeaderEndOfData = mFile.ReadInt32();
  mHeaderObjectCount = mFile.ReadUInt32();
  mPosition = kFileHeaderSize;
}

StreamableFileReader::~StreamableFileReader() = default;

bool StreamableFileReader::GetFileSpec(FSSpec& spec) const {
  mFile.GetSpecifier(spec);
  return true;
}
