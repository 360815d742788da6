#include "base/streams/StreamWriter.h"

#include "base/Exceptions.h"
#include "base/streams/StreamFormat.h"
#include "base/streams/StreamableObject.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LStream.h"

StreamProgress::~StreamProgress() = default;

// The stream may be a member of the subclass, not yet built: it is only kept here.
StreamWriter::StreamWriter(LStream* stream) : mStream(stream) { ThrowIfNil(stream); }

StreamWriter::~StreamWriter() = default;

void StreamWriter::WriteObject(const StreamableObject& object) {
  LStream& s = *mStream;
  s.WriteOSType(kObjectHeaderBegin);
  s.WriteUInt32(0);  // the name: always empty
  s.WriteOSType(object.GetStreamTag());
  SInt32 sizeAt = s.GetMarker();
  s.WriteInt32(kBodySizePlaceholder);
  s.WriteOSType(kObjectHeaderEnd);
  SInt32 bodyStart = s.GetMarker();
  s.WriteOSType(kObjectBodyBegin);
  object.Write(s, *this);
  s.WriteOSType(kObjectBodyEnd);
  SInt32 end = s.GetMarker();
  s.SetMarker(sizeAt);
  s.WriteInt32(end - bodyStart);
  s.SetMarker(end);
  // A nested frame counts before its parent; the end of data ends up after the outermost one.
  mEndOfData = end;
  ++mObjectCount;
  if (mProgress != nullptr && !mProgress->Continue()) throw UserCancelled();
}

bool StreamWriter::GetFileSpec(FSSpec&) const { return false; }

void StreamWriter::SetProgress(StreamProgress* check) { mProgress = check; }

StreamableObject* StreamWriter::FindTable(OSType key) const {
  auto it = mTables.find(key);
  return it == mTables.end() ? nullptr : it->second.get();
}

void StreamWriter::AddTable(OSType key, std::unique_ptr<StreamableObject> table) {
  ThrowIfNil(table.get());
  if (mTables.count(key) != 0)
    ThrowLException(kGenericError, "object stream: table {} added twice", TagText(key));
  mTables.emplace(key, std::move(table));
}
