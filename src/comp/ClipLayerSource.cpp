#include "comp/ClipLayerSource.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "graphics/StLockPxls.h"

// Input nodes hear the clip's own message.
static_assert(MessageT(msg_SourceFrameShown) == MessageT(msg_ClipFollowFrame));
static_assert(MessageT(msg_SourceFramesChanged) == MessageT(msg_ClipFramesChanged));
static_assert(sizeof(SourceFramesChanged) == sizeof(ClipChangedArea) &&
              offsetof(SourceFramesChanged, lastFrame) == offsetof(ClipChangedArea, lastFrame));

namespace {

// Pixels left .. right of one row into 'BGRA', from 'BGRA' or ARGB.
void CopyRow(const UInt8* row, UInt8* to, SInt32 left, SInt32 right, bool argb) {
  row += size_t(left) * 4;
  if (!argb) {
    std::memcpy(to, row, size_t(right - left) * 4);
    return;
  }
  for (SInt32 x = left; x < right; ++x, row += 4, to += 4) {
    to[0] = row[3];
    to[1] = row[2];
    to[2] = row[1];
    to[3] = row[0];
  }
}

}  // namespace

SInt32 ClipLayerSource::GetFrameCount() const {
  const Clip* clip = GetClip();
  if (!clip) return 0;
  const ClipFrameRange& range = clip->GetFrameRange();
  return range.empty || range.last < range.first ? 0 : range.last - range.first + 1;
}

void ClipLayerSource::GetFrameSize(SInt32* width, SInt32* height) const {
  const Clip* clip = GetClip();
  const Rect r = clip ? clip->GetFrameBounds() : Rect{0, 0, 0, 0};
  *width = r.right > r.left ? r.right - r.left : 0;
  *height = r.bottom > r.top ? r.bottom - r.top : 0;
}

GrPortPtr ClipLayerSource::FramePort(Clip& clip, SInt32 frame) const {
  if (frame < 0 || frame >= GetFrameCount()) return GrPortPtr();
  const PixelFormat format = clip.GetPixelFormat();
  if (format != kPixelFormatBGRA && format != kPixelFormatARGB) return GrPortPtr();
  GrPortPtr port = clip.GetFrame(clip.GetFrameRange().first + frame);
  if (port.IsEmpty() || port->GetPixelDepth() != 32) return GrPortPtr();
  return port;
}

CompFramePtr ClipLayerSource::GetClipFrame(SInt32 frame) {
  Clip* clip = GetClip();
  if (!clip) return nullptr;
  GrPortPtr port = FramePort(*clip, frame);
  if (port.IsEmpty()) return nullptr;
  SInt32 width = 0, height = 0;
  GetFrameSize(&width, &height);
  const Rect& bounds = port->Bounds();
  width = std::min<SInt32>(width, bounds.right - bounds.left);
  height = std::min<SInt32>(height, bounds.bottom - bounds.top);
  auto out = std::make_shared<CompFrame>(Rect{0, 0, SInt16(height), SInt16(width)});
  const bool argb = clip->GetPixelFormat() == kPixelFormatARGB;
  StPxlAccess<UInt32> pixels(port, kLockRead);
  for (SInt32 y = 0; y < height; ++y)
    CopyRow(reinterpret_cast<const UInt8*>(pixels.Row(bounds.top + y)), out->Pixel(0, y), 0, width,
            argb);
  return out;
}

bool ClipLayerSource::CopyClipArea(SInt32 frame, CompFrame& into, const Rect& area) {
  Clip* clip = GetClip();
  if (!clip) return false;
  GrPortPtr port = FramePort(*clip, frame);
  if (port.IsEmpty()) return false;
  SInt32 width = 0, height = 0;
  GetFrameSize(&width, &height);
  const Rect& bounds = port->Bounds();
  width = std::min<SInt32>(width, bounds.right - bounds.left);
  height = std::min<SInt32>(height, bounds.bottom - bounds.top);
  if (width != into.Width() || height != into.Height() || into.mBounds.top != 0 ||
      into.mBounds.left != 0)
    return false;
  const SInt32 left = std::max<SInt32>(area.left, 0), right = std::min<SInt32>(area.right, width);
  const SInt32 top = std::max<SInt32>(area.top, 0), bottom = std::min<SInt32>(area.bottom, height);
  if (right <= left) return true;
  const bool argb = clip->GetPixelFormat() == kPixelFormatARGB;
  StPxlAccess<UInt32> pixels(port, kLockRead);
  for (SInt32 y = top; y < bottom; ++y)
    CopyRow(reinterpret_cast<const UInt8*>(pixels.Row(bounds.top + y)), into.Pixel(left, y), left,
            right, argb);
  return true;
}

ChangedArea ClipLayerSource::FrameAreaOf(const ChangedArea& full) const {
  const Clip* clip = GetClip();
  if (!clip) return full;
  const auto edge = [](SInt32 v) { return SInt16(std::clamp<SInt32>(v, -32768, 32767)); };
  const Rect r{edge(full.top), edge(full.left), edge(full.bottom), edge(full.right)};
  Rect proxy;
  clip->FullToProxyRect(r, proxy);
  return {proxy.left, proxy.top, proxy.right, proxy.bottom};
}

UInt32 ClipLayerSource::GetChangeCount(SInt32 frame) const {
  Clip* clip = GetClip();
  if (!clip || frame < 0 || frame >= GetFrameCount()) return 0;
  GrPortPtr port = clip->GetFrame(clip->GetFrameRange().first + frame);
  return port.IsEmpty() ? 0 : port->GetChangeCount();
}

std::string ClipLayerSource::GetClipName() const {
  const Clip* clip = GetClip();
  return clip ? clip->GetName() : std::string();
}

SInt32 ClipLayerSource::GetFirstFrameNumber() const {
  const Clip* clip = GetClip();
  return clip ? clip->GetFrameRange().first : 0;
}

SInt32 ClipLayerSource::GetShownFrameNumber() const {
  const Clip* clip = GetClip();
  return clip ? clip->GetCurrentFrame() : -1;
}

SInt32 ClipLayerSource::GetFieldDominance() const {
  const Clip* clip = GetClip();
  return clip ? clip->GetFieldDominance() : 1;
}

double ClipLayerSource::GetPixelAspect() const {
  const Clip* clip = GetClip();
  return clip ? clip->GetPixelAspect() : 1.0;
}

SInt64 ClipLayerSource::GetFrameDuration() const {
  const Clip* clip = GetClip();
  return clip ? clip->GetFrameDuration() : 0;
}

SInt64 ClipLayerSource::GetTimeScale() const {
  const Clip* clip = GetClip();
  return clip ? clip->GetTimeScale() : 0;
}

ClipFrameSource* ClipLayerSources::FindClip(const ObjectID& id) {
  for (auto& source : mSources)
    if (source->GetClipID() == id) return source.get();
  if (!mLookup || !mLookup(id)) return nullptr;
  mSources.push_back(std::make_unique<ClipLayerSource>(mLookup, id));
  return mSources.back().get();
}
