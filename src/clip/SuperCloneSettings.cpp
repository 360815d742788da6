#include "clip/SuperCloneSettings.h"

#include "platform/classlib/LException.h"

void SuperCloneSettings::Reset() {
  *this = SuperCloneSettings();
  initialised = true;
}

void SuperCloneSettings::ClearSources() {
  for (SuperCloneSource& s : sources) {
    s.clip.SetClip(nullptr);
    s.layer = nullptr;
    s.frameLocked = false;
    s.frameOffset = 0;
    s.frameMode = kSuperCloneFrameAbsolute;
    s.x = s.y = 0.0f;
    s.offsetMode = kSuperCloneOffsetAbsolute;
  }
}

SuperCloneSource& SuperCloneSettings::Source(SInt32 index) {
  if (index < 0 || index >= kSourceCount)
    ThrowLException(kGenericError, "super clone: source {}, 0 to 3 allowed", index);
  return sources[size_t(index)];
}

const SuperCloneSource& SuperCloneSettings::Source(SInt32 index) const {
  return const_cast<SuperCloneSettings*>(this)->Source(index);
}

SInt32 SuperCloneSettings::SourceFrameFor(SInt32 index, SInt32 current) const {
  const SuperCloneSource& s = Source(index);
  return s.frameLocked ? s.fixedFrame : SInt32(UInt32(s.frameOffset) + UInt32(current));
}

void SuperCloneSettings::ApplyFrameEdit(SInt32 index, SInt32 n, SInt32 mode, SInt32 current) {
  SuperCloneSource& s = Source(index);
  // Wrap-around of absurd numbers is computed unsigned: the dialog takes any integer.
  const auto add = [](SInt32 a, SInt32 b) { return SInt32(UInt32(a) + UInt32(b)); };
  switch (mode) {
    case kSuperCloneFrameAbsolute:
      s.frameOffset = add(n, -current);
      s.fixedFrame = n;
      break;
    case kSuperCloneFrameRelativeToSource:
      s.frameOffset = add(s.frameOffset, n);
      s.fixedFrame = add(s.fixedFrame, n);
      break;
    case kSuperCloneFrameRelativeToMaster:
      s.frameOffset = n;
      s.fixedFrame = add(n, current);
      break;
    default:
      ThrowLException(kGenericError, "super clone: frame mode {}, 0 to 2 allowed", mode);
  }
  s.frameMode = mode;
}

void SuperCloneSettings::ApplyOffsetEdit(SInt32 index, SInt32 x, SInt32 y, SInt32 mode) {
  SuperCloneSource& s = Source(index);
  if (mode == kSuperCloneOffsetAbsolute) {
    s.x = float(x);
    s.y = float(y);
  } else if (mode == kSuperCloneOffsetRelative) {
    s.x += float(x);
    s.y += float(y);
  } else {
    ThrowLException(kGenericError, "super clone: offset mode {}, 0 or 1 allowed", mode);
  }
  s.offsetMode = mode;
}

void SuperCloneSettings::SetFrameLocked(SInt32 index, bool locked, SInt32 current) {
  SuperCloneSource& s = Source(index);
  const SInt32 shown = SourceFrameFor(index, current);
  if (locked) {
    s.frameOffset = 0;
    s.fixedFrame = shown;
    s.frameMode = kSuperCloneFrameAbsolute;
  } else {
    const bool named = composition ? s.layer != nullptr : s.clip.HasClip();
    if (!named)
      ThrowLException(kNilPointerError, "super clone: source {} names no {} to unlock", index + 1,
                      composition ? "layer" : "clip");
    s.frameMode = kSuperCloneFrameRelativeToSource;
    s.frameOffset = SInt32(UInt32(shown) - UInt32(current));
  }
  s.frameLocked = locked;
}

void SuperCloneSettings::ResetOffset(SInt32 index) {
  SuperCloneSource& s = Source(index);
  s.x = s.y = 0.0f;
  s.offsetMode = kSuperCloneOffsetRelative;
}

SInt32 WrapSuperCloneFrame(const ClipFrameRange& range, SInt32 frame) {
  if (range.empty || range.Contains(frame)) return frame;
  const SInt64 length = SInt64(range.last) - range.first + 1;
  SInt64 r = (SInt64(frame) - range.first) % length;
  if (r < 0) r += length;
  return SInt32(range.first + r);
}
