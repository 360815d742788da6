#include "Clip.h"

#include <cstring>

#include "FilePaths.h"
#include "LException.h"
#include "LStream.h"
#include "PStrings.h"
#include "Project.h"

namespace {

void WriteRange(LStream &stream, const ClipFrameRange &range) {
  stream.WriteBoolean(range.empty);
  stream.WriteInt32(range.first);
  stream.WriteInt32(range.last);
}

ClipFrameRange ReadRange(LStream &stream) {
  ClipFrameRange range;
  range.empty = stream.ReadBoolean();
  range.first = stream.ReadInt32();
  range.last = stream.ReadInt32();
  return range;
}

} // namespace

Clip::Clip() { NewUniqueObjectID(&mID); }

Clip::Clip(LStream &stream, StreamReader &reader) { Read(stream, reader); }

Clip::~Clip() = default;

void Clip::SetFootage(const FSSpec &spec, OSType fileType) {
  mFootageSpec = spec;
  mFootageType = fileType;
  mFileBacked = spec.name[0] != 0;
}

void Clip::SetFrameRange(const ClipFrameRange &range) {
  mFrameRange = range;
  SetCurrentFrame(mCurrentFrame);
}

void Clip::SetCurrentFrame(SInt32 frame) {
  if (!mFrameRange.empty) {
    if (frame < mFrameRange.first)
      frame = mFrameRange.first;
    if (frame > mFrameRange.last)
      frame = mFrameRange.last;
  }
  mCurrentFrame = frame;
}

void Clip::GetSettings(ClipSettingsRecord &out) const {
  out.alphaMode = mAlphaMode;
  out.frameRate = mFrameRate;
  out.frameBounds = mFrameBounds;
}

void Clip::ApplySettings(const ClipSettingsRecord &settings) {
  mAlphaMode = settings.alphaMode;
  mFrameRate = settings.frameRate;
  mFrameBounds = settings.frameBounds;
}

void Clip::Resolve(StreamableObject *, bool renewIDs) {
  if (renewIDs)
    NewUniqueObjectID(&mID);
}

void Clip::Write(LStream &stream, StreamWriter &writer) const {
  stream.WriteUInt32(kStreamVersion);
  WriteData(stream, writer);
}

// Version 1: id, name, file-backed flag, footage path and type, frame bounds,
// the frame, in/out and load ranges, current frame, frame rate, alpha mode.
void Clip::WriteData(LStream &stream, StreamWriter &) const {
  mID.Write(&stream);
  Str255 name;
  StdStringToPStr(mName, name);
  stream.WritePString(name);
  stream.WriteBoolean(mFileBacked);
  stream.WritePString(mFootageSpec.name);
  stream.WriteOSType(mFootageType);
  stream.WriteRect(mFrameBounds);
  WriteRange(stream, mFrameRange);
  WriteRange(stream, mInOutRange);
  WriteRange(stream, mLoadRange);
  stream.WriteInt32(mCurrentFrame);
  stream.WriteFloat64(mFrameRate);
  stream.WriteInt16(mAlphaMode);
}

void Clip::ReadData(LStream &stream, UInt32, StreamReader &) {
  mID.Read(&stream);
  Str255 text;
  stream.ReadPString(text);
  mName = PStrToStdString(text);
  mFileBacked = stream.ReadBoolean();
  std::memset(&mFootageSpec, 0, sizeof mFootageSpec);
  stream.ReadPString(mFootageSpec.name);
  if (mFootageSpec.name[0] != 0 &&
      !IsSafeStoredPath(reinterpret_cast<const char *>(mFootageSpec.name + 1),
                        mFootageSpec.name[0])) {
    ThrowLException(kGenericError);
  }
  mFootageType = stream.ReadOSType();
  mFrameBounds = stream.ReadRect();
  mFrameRange = ReadRange(stream);
  mInOutRange = ReadRange(stream);
  mLoadRange = ReadRange(stream);
  mCurrentFrame = stream.ReadInt32();
  mFrameRate = stream.ReadFloat64();
  mAlphaMode = stream.ReadInt16();
  if (mAlphaMode < kAlphaStraight || mAlphaMode > kAlphaPremultiply)
    ThrowLException(kGenericError);
  if (!mFrameRange.empty && !mFrameRange.Contains(mCurrentFrame))
    ThrowLException(kGenericError);
}

ClipRef &ClipRef::operator=(const ClipRef &other) {
  if (this != &other)
    SetClip(other.mClip);
  return *this;
}

void ClipRef::SetClip(Clip *clip) {
  if (clip == mClip)
    return;
  if (mClip != nullptr)
    mClip->RemoveListener(this);
  mClip = clip;
  if (mClip != nullptr)
    mClip->AddListener(this);
}

Clip *ClipRef::GetClip() const {
  ThrowIfNil(mClip);
  return mClip;
}

void ClipRef::ListenToMessage(MessageT message, void *ioParam) {
  if (message == msg_BroadcasterDied &&
      ioParam == static_cast<LBroadcaster *>(mClip))
    mClip = nullptr;
}
