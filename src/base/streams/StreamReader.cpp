#include "base/streams/StreamReader.h"

#include "base/Exceptions.h"
#include "base/streams/StreamClassRegistry.h"
#include "base/streams/StreamFormat.h"
#include "base/streams/StreamWriter.h"
#include "base/streams/StreamableObject.h"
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
      ThrowLException(kGenericError, "object stream: frames nested deeper than {}",
                      kMaximumFrameDepth);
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
    if (e.GetErrorCode() == eofErr)
      ThrowLException(kGenericError, "object stream: frame cut short at offset {}",
                      mStream->GetMarker());
    throw;
  }
}

std::unique_ptr<StreamableObject> StreamReader::ReadNewObject() {
  std::unique_ptr<StreamableObject> object;
  ReadFrame([&](OSType classTag) {
    StreamCreator creator = FindStreamCreator(classTag);
    if (creator == nullptr)
      ThrowLException(kGenericError, "object stream: unknown class {}", TagText(classTag));
    object = creator(*mStream, *this);
    if (!object) ThrowLException(kNilPointerError);
  });
  return object;
}

// The frame's class tag is not compared with the object's: older files hold frames of an earlier
// class read into a later one (a bin's 'wdst' into 'bwst'), and the body is the object's to check.
void StreamReader::ReadObject(StreamableObject& object) {
  ReadFrame([&](OSType) { object.Read(*mStream, *this); });
}

void StreamReader::ReadObjectBegin(StringPtr name, SInt32& bodySize, SInt32& bodyStart,
                                   OSType& classTag) {
  LStream& s = *mStream;
  SInt32 length = s.GetLength();
  if (s.GetMarker() >= length)
    ThrowLException(kGenericError,
                    "object stream: frame expected at offset {}, the stream ends at {}",
                    s.GetMarker(), length);
  ReadObjectHeader(name, bodySize, classTag);
  bodyStart = s.GetMarker();
  // Beyond the format's own test (a body at least the stream's length), a body must hold its
  // tags and fit in what is left, so no later count can lean on bytes that are not there.
  if (bodySize >= length || bodySize < kMinimumBodySize || bodySize > length - bodyStart)
    ThrowLException(kGenericError, "object stream: body of {} bytes at offset {}, {} to {} allowed",
                    bodySize, bodyStart, kMinimumBodySize, length - bodyStart);
  if (OSType tag = s.ReadOSType(); tag != kObjectBodyBegin)
    ThrowLException(kGenericError, "object stream: tag {} at offset {} where {} belongs",
                    TagText(tag), s.GetMarker() - 4, TagText(kObjectBodyBegin));
}

void StreamReader::ReadObjectHeader(StringPtr name, SInt32& bodySize, OSType& classTag) {
  LStream& s = *mStream;
  if (OSType tag = s.ReadOSType(); tag != kObjectHeaderBegin)
    ThrowLException(kGenericError, "object stream: tag {} at offset {} where {} belongs",
                    TagText(tag), s.GetMarker() - 4, TagText(kObjectHeaderBegin));
  UInt32 nameLength = s.ReadUInt32();
  if (nameLength > kMaximumFrameNameLength)
    ThrowLException(kGenericError, "object stream: frame name of {} bytes, at most {} allowed",
                    nameLength, kMaximumFrameNameLength);
  s.ReadBlock(name + 1, SInt32(nameLength));
  name[0] = UInt8(nameLength);
  classTag = s.ReadOSType();
  bodySize = s.ReadInt32();
  if (OSType tag = s.ReadOSType(); tag != kObjectHeaderEnd)
    ThrowLException(kGenericError, "object stream: tag {} at offset {} where {} belongs",
                    TagText(tag), s.GetMarker() - 4, TagText(kObjectHeaderEnd));
  if (mProgress != nullptr && !mProgress->Continue()) throw UserCancelled();
}

void StreamReader::FinishFrame(SInt32 bodyStart, SInt32 bodySize) {
  LStream& s = *mStream;
  OSType endTag = s.ReadOSType();
  // The size check comes first: an object that read a different amount than was stored fails
  // even when it happened to stop on an 'endo'.
  if (SInt64(bodyStart) + bodySize != s.GetMarker())
    ThrowLException(kGenericError, "object stream: the body at offset {} took {} bytes, {} stored",
                    bodyStart, SInt64(s.GetMarker()) - bodyStart, bodySize);
  if (endTag != kObjectBodyEnd)
    ThrowLException(kGenericError, "object stream: tag {} at offset {} where {} belongs",
                    TagText(endTag), s.GetMarker() - 4, TagText(kObjectBodyEnd));
  s.SetMarker(bodyStart + bodySize);
  mPosition = bodyStart + bodySize;
  ++mFramesRead;
}

void ThrowWrongStreamClass(const StreamableObject& object) {
  ThrowLException(kGenericError, "object stream: an object of class {} where another class belongs",
                  TagText(object.GetStreamTag()));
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
  if (mTables.count(key) != 0)
    ThrowLException(kGenericError, "object stream: table {} read twice", TagText(key));
  mTables.emplace(key, std::move(table));
}
