#include "app/streams/StreamReader.h"

#include "app/base/Exceptions.h"
#include "app/streams/StreamClassRegistry.h"
#include "app/streams/StreamFormat.h"
#include "app/streams/StreamWriter.h"
#include "app/streams/StreamableObject.h"
#include "platform/classlib/LStream.h"

// The stream may be a member of the subclass, not yet built: it is only kept here.
StreamReader::StreamReader(LStream* stream) : mStream(stream) { ThrowIfNil(stream); }

StreamReader::~StreamReader() = default;

namespace {

// Keeps the nesting depth right however a frame ends.
struct DepthScope {
  explicit DepthScope(int& depth) : mDepth(depth) {
    if (++mDepth > kMaximumFrameDepth) {
      --mDepth;
      ThrowLException(kGenericError);
    }
  }
  ~DepthScope() { --mDepth; }
  int& mDepth;
};

}  // namespace

// Runs one frame: start, body, end checks. A primitive read that ran off the end (eofErr) is the
// frame's damage like any other, so it leaves as -1.
template <class Body>
void StreamReader::ReadFrame(Body&& readBody) {
  DepthScope depth(mDepth);
  try {
    Str255 name;
    SInt32 bodySize = 0, bodyStart = 0;
    OSType classTag = 0;
    ReadObjectBegin(name, bodySize, bodyStart, classTag);
    readBody(classTag);
    FinishFrame(bodyStart, bodySize);
  } catch (const LException& e) {
    if (e.GetErrorCode() == eofErr) ThrowLException(kGenericError);
    throw;
  }
}

std::unique_ptr<StreamableObject> StreamReader::ReadNewObject() {
  std::unique_ptr<StreamableObject> object;
  ReadFrame([&](OSType classTag) {
    StreamCreator creator = FindStreamCreator(classTag);
    if (creator == nullptr) ThrowLException(kGenericError);
    object = creator(*mStream, *this);
    if (!object) ThrowLException(kNilPointerError);
  });
  return object;
}

void StreamReader::ReadObject(StreamableObject& object) {
  ReadFrame([&](OSType) { object.Read(*mStream, *this); });
}

void StreamReader::ReadObjectBegin(StringPtr name, SInt32& bodySize, SInt32& bodyStart,
                                   OSType& classTag) {
  LStream& s = *mStream;
  SInt32 length = s.GetLength();
  if (s.GetMarker() >= length) ThrowLException(kGenericError);
  ReadObjectHeader(name, bodySize, classTag);
  bodyStart = s.GetMarker();
  // Beyond the format's own test (a body at least the stream's length), a body must hold its
  // tags and fit in what is left, so no later count can lean on bytes that are not there.
  if (bodySize >= length || bodySize < kMinimumBodySize || bodySize > length - bodyStart)
    ThrowLException(kGenericError);
  if (s.ReadOSType() != kObjectBodyBegin) ThrowLException(kGenericError);
}

void StreamReader::ReadObjectHeader(StringPtr name, SInt32& bodySize, OSType& classTag) {
  LStream& s = *mStream;
  if (s.ReadOSType() != kObjectHeaderBegin) ThrowLException(kGenericError);
  UInt32 nameLength = s.ReadUInt32();
  if (nameLength > kMaximumFrameNameLength) ThrowLException(kGenericError);
  s.ReadBlock(name + 1, SInt32(nameLength));
  name[0] = UInt8(nameLength);
  classTag = s.ReadOSType();
  bodySize = s.ReadInt32();
  if (s.ReadOSType() != kObjectHeaderEnd) ThrowLException(kGenericError);
  if (mProgress != nullptr && !mProgress->Continue()) throw UserCancelled();
}

void StreamReader::FinishFrame(SInt32 bodyStart, SInt32 bodySize) {
  LStream& s = *mStream;
  OSType endTag = s.ReadOSType();
  // The size check comes first: an object that read a different amount than was stored fails
  // even when it happened to stop on an 'endo'.
  if (SInt64(bodyStart) + bodySize != s.GetMarker()) ThrowLException(kGenericError);
  if (endTag != kObjectBodyEnd) ThrowLException(kGenericError);
  s.SetMarker(bodyStart + bodySize);
  mPosition = bodyStart + bodySize;
  ++mFramesRead;
}

SInt32 StreamReader::GetStreamVersion() const { return 0; }

bool StreamReader::GetFileSpec(FSSpec&) const { return false; }

void StreamReader::SetProgress(StreamProgress* check) { mProgress = check; }

StreamableObject* StreamReader::FindTable(OSType key) const {
  auto it = mTables.find(key);
  return it == mTables.end() ? nullptr : it->second.get();
}

void StreamReader::AddTable(OSType key, std::unique_ptr<StreamableObject> table) {
  ThrowIfNil(table.get());
  if (mTables.count(key) != 0) ThrowLException(kGenericError);
  mTables.emplace(key, std::move(table));
}
