#include "app/tools/SuperCloneSources.h"

#include <algorithm>
#include <cmath>

#include "app/tools/PaintTools.h"
#include "graphics/PixelFormat.h"

namespace {

ClipRef gTarget;
void (*gObserver)() = nullptr;

// A Shift+Alt click's pixel, waiting for the next stroke to turn it into the master's offset.
struct {
  bool pending = false;
  Point point{0, 0};
} gPick;

bool gDragging = false;

}  // namespace

void SetSuperCloneTarget(Clip* clip) {
  if (clip == gTarget.GetClipOrNull()) return;
  gTarget.SetClip(clip);
  if (clip != nullptr && !clip->GetSuperCloneSettings().initialised)
    clip->GetSuperCloneSettings().Reset();
  NoteSuperCloneChanged();
}

Clip* GetSuperCloneTarget() { return gTarget.GetClipOrNull(); }

SuperCloneSettings* GetTargetSuperCloneSettings() {
  Clip* clip = gTarget.GetClipOrNull();
  return clip != nullptr ? &clip->GetSuperCloneSettings() : nullptr;
}

void SetSuperCloneObserver(void (*changed)()) { gObserver = changed; }

void NoteSuperCloneChanged() {
  if (gObserver != nullptr) gObserver();
}

bool GetSuperCloneOffset(float& h, float& v) {
  SuperCloneSettings* s = GetTargetSuperCloneSettings();
  if (s == nullptr) return false;
  h = s->Master().x;
  v = s->Master().y;
  return true;
}

void SetSuperCloneOffset(float h, float v) {
  SuperCloneSettings* s = GetTargetSuperCloneSettings();
  if (s == nullptr) return;
  s->Master().x = h;
  s->Master().y = v;
  NoteSuperCloneChanged();
}

Clip* GetSuperCloneSourceClip() {
  SuperCloneSettings* s = GetTargetSuperCloneSettings();
  return s != nullptr ? s->Master().clip.GetClipOrNull() : nullptr;
}

SInt32 GetSuperCloneMasterFrame(SInt32 current) {
  SuperCloneSettings* s = GetTargetSuperCloneSettings();
  Clip* source = GetSuperCloneSourceClip();
  if (s == nullptr || source == nullptr) return 0;
  SInt32 row = s->master;
  for (SInt32 i = 0; i < s->master; ++i)
    if (s->sources[size_t(i)].clip.GetClipOrNull() == source) {
      row = i;
      break;
    }
  return WrapSuperCloneFrame(source->GetFrameRange(), s->SourceFrameFor(row, current));
}

// The tool's services (PaintTools.h) on the target's sources.

void PickSuperCloneSource(Clip& clip, Point pixel) {
  SetSuperCloneTarget(&clip);
  SuperCloneSettings& s = clip.GetSuperCloneSettings();
  // A master that names nothing yet paints from the clip picked in.
  if (!s.composition && !s.Master().clip.HasClip()) s.Master().clip.SetClip(&clip);
  gPick.pending = true;
  gPick.point = pixel;
  NoteSuperCloneChanged();
}

void ResetSuperCloneSource() {
  gPick.pending = false;
  if (SuperCloneSettings* s = GetTargetSuperCloneSettings()) s->ClearSources();
  SetSuperCloneTarget(nullptr);
}

bool IsSuperCloneOffsetDragging() { return gDragging; }

void SetSuperCloneOffsetDragging(bool dragging) {
  gDragging = dragging;
  if (dragging) gPick.pending = false;
}

bool HasSuperCloneSource() { return GetSuperCloneSourceClip() != nullptr; }

Point SuperCloneStrokeOffset(Point start) {
  SuperCloneSettings* s = GetTargetSuperCloneSettings();
  if (s == nullptr) return Point{0, 0};
  SuperCloneSource& master = s->Master();
  if (gPick.pending) {
    master.x = float(gPick.point.h - start.h);
    master.y = float(gPick.point.v - start.v);
    gPick.pending = false;
    NoteSuperCloneChanged();
  }
  // Whole pixels by truncation, as the palette shows them.
  const auto whole = [](float v) {
    return SInt16(std::clamp(std::trunc(double(v)), -32768.0, 32767.0));
  };
  return Point{whole(master.y), whole(master.x)};
}

GrPortPtr SuperCloneSourceFrame(SInt32 frame) {
  Clip* source = GetSuperCloneSourceClip();
  if (source == nullptr || source->GetFrameRange().empty) return GrPortPtr();
  GrPortPtr port = source->GetFrame(GetSuperCloneMasterFrame(frame));
  // The sampling dabs read four bytes a pixel: a clip of fewer bits (any project clip can be a
  // source) would be read past its rows.
  if (port && port->GetPixelFormat() != kPixelFormatBGRA &&
      port->GetPixelFormat() != kPixelFormatARGB)
    return GrPortPtr();
  return port;
}
