/*
 * Keeps the super clone's one target, a clip and optionally the composition it is painted in, and
 * resolves the master row of the clip's settings to a source clip, a frame and an offset. A target
 * has to be set first; without one the queries answer null, zero or false. A pick only stores a
 * pixel, which the next stroke's start turns into the master's offset. For a composition the
 * source is a rendered layer, otherwise a clip's own frame, and the last part maps paint pixels
 * and view points through the canvas's affine maps onto source pixels.
 */
#include "app/tools/SuperCloneSources.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/tools/PaintTools.h"
#include "comp/CompGraph.h"
#include "comp/NodeGraph.h"
#include "comp/RenderStop.h"
#include "graphics/PixelFormat.h"
#include "graphics/PortUtilities.h"
#include "graphics/StLockPxls.h"
#include "platform/classlib/LException.h"
#include "viewers/clip/ClipView.h"

namespace {

ClipRef gTarget;

// The target's composition, let go of when it dies (a composition deleted while its layer's clip
// stays the target).
class CompositionWatch : public LListener {
 public:
  CompGraph* Get() const { return mComposition; }
  // Moves the listener registration along with the pointer. The early return keeps the same
  // composition from being registered twice.
  void Set(CompGraph* composition) {
    if (composition == mComposition) return;
    if (mComposition != nullptr) mComposition->RemoveListener(this);
    mComposition = composition;
    if (mComposition != nullptr) mComposition->AddListener(this);
  }
  void ListenToMessage(MessageT message, void* ioParam) override {
    // The cast makes the comparison between LBroadcaster addresses, since a base subobject's
    // address can differ from the composition's own. The dying composition is only forgotten, not
    // called.
    if (message == msg_BroadcasterDied && ioParam == static_cast<LBroadcaster*>(mComposition))
      mComposition = nullptr;
  }

 private:
  CompGraph* mComposition = nullptr;
};
CompositionWatch gComposition;
void (*gObserver)() = nullptr;

// A Shift+Alt click's pixel, waiting for the next stroke to turn it into the master's offset.
struct {
  bool pending = false;
  Point point{0, 0};
} gPick;

bool gDragging = false;

}  // namespace

// A null clip drops the composition too. Setting the same pair again returns before the observer
// is called, so callers may repeat it for each stroke; a new pair refreshes the clip's composition
// flag, which later decides whether a pick may name a source clip.
void SetSuperCloneTarget(Clip* clip, CompGraph* composition) {
  if (clip == nullptr) composition = nullptr;
  if (clip == gTarget.GetClipOrNull() && composition == gComposition.Get()) return;
  gTarget.SetClip(clip);
  gComposition.Set(composition);
  if (clip != nullptr) {
    SuperCloneSettings& s = clip->GetSuperCloneSettings();
    if (!s.initialised) s.Reset();
    s.composition = composition != nullptr;
  }
  NoteSuperCloneChanged();
}

void SetSuperCloneTargetCanvas(FilmClass& canvas) {
  SetSuperCloneTarget(&canvas.PaintClip(), canvas.GetPaintComposition());
}

Clip* GetSuperCloneTarget() { return gTarget.GetClipOrNull(); }

// Answers the composition only while the target clip is still there, so callers that get one can
// count on a target as well.
CompGraph* GetSuperCloneComposition() {
  return gTarget.GetClipOrNull() != nullptr ? gComposition.Get() : nullptr;
}

std::vector<CompLayer*> SuperCloneLayers() {
  std::vector<CompLayer*> layers;
  CompGraph* composition = GetSuperCloneComposition();
  if (composition == nullptr) return layers;
  const NodeGraph& graph = composition->GetNodeGraph();
  // Runs from the highest index down, so the front entry, the fallback in SuperCloneSourceLayer,
  // is the graph's last layer.
  for (SInt32 i = graph.GetLayerCount() - 1; i >= 0; --i) layers.push_back(&graph.GetLayer(i));
  return layers;
}

// Not a pure query: a row whose stored layer is null or gone is rewritten to the front layer, and
// that choice stays in the settings.
CompLayer* SuperCloneSourceLayer(SInt32 row) {
  SuperCloneSettings* s = GetTargetSuperCloneSettings();
  const std::vector<CompLayer*> layers = SuperCloneLayers();
  if (s == nullptr || layers.empty()) return nullptr;
  SuperCloneSource& source = s->Source(row);
  // The entry is a plain pointer: one no longer among the layers is never followed.
  if (std::find(layers.begin(), layers.end(), source.layer) == layers.end())
    source.layer = layers.front();
  return source.layer;
}

SInt32 SuperCloneCurrentFrame() {
  Clip* target = GetSuperCloneTarget();
  if (target == nullptr) return 0;
  if (CompGraph* composition = GetSuperCloneComposition()) {
    const NodeGraph& graph = composition->GetNodeGraph();
    return graph.TimeToFrame(graph.GetCurrentTime());
  }
  return target->GetCurrentFrame();
}

SInt32 SuperCloneFrameOf(const FilmClass& canvas) {
  // A composition's canvas shows the composition's frame; its paint frame is the layer clip's.
  return canvas.GetPaintComposition() != nullptr ? canvas.GetCurrentFrame()
                                                 : canvas.GetCurrentFrameNumber();
}

SuperCloneSettings* GetTargetSuperCloneSettings() {
  Clip* clip = gTarget.GetClipOrNull();
  return clip != nullptr ? &clip->GetSuperCloneSettings() : nullptr;
}

void SetSuperCloneObserver(void (*changed)()) { gObserver = changed; }

// Synchronous, and there is one observer at most: registering another replaces it.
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

namespace {

// Null when the layer, its input's frame source or that source's clip is missing.
Clip* LayerClip(const CompLayer* layer) {
  const ClipFrameSource* source = layer != nullptr ? layer->GetInputNode().GetClip() : nullptr;
  return source != nullptr ? source->GetSourceClip() : nullptr;
}

// The master layer's clip frame (its first frame counted 0) that the composition shows at the
// master's frame for `current`, with that frame's time; false outside the composition's frames or
// the clip's.
bool MasterLayerFrame(SInt32 current, CompLayer*& layer, SInt32& clipFrame, Time& t) {
  SuperCloneSettings* s = GetTargetSuperCloneSettings();
  CompGraph* composition = GetSuperCloneComposition();
  if (s == nullptr || composition == nullptr) return false;
  layer = SuperCloneSourceLayer(s->master);
  const ClipFrameSource* clip = layer != nullptr ? layer->GetInputNode().GetClip() : nullptr;
  if (clip == nullptr || clip->GetFrameCount() < 1) return false;
  // Composition frames count from 1 here, and a duration below 1 still admits frame 1.
  const SInt32 f = s->SourceFrameFor(s->master, current);
  if (f < 1 || f > std::max<SInt32>(composition->GetDuration(), 1)) return false;
  t = composition->GetNodeGraph().FrameToTime(f);
  clipFrame = layer->GetInputNode().TimeToSourceFrame(t);
  // Tested before the still's override below, so a still is also refused at a time for which the
  // layer's input answers a negative frame.
  if (clipFrame < 0) return false;
  // A still shows its one frame all along the layer.
  if (clip->GetFrameCount() == 1) clipFrame = 0;
  return clipFrame < clip->GetFrameCount();
}

}  // namespace

Clip* GetSuperCloneSourceClip() {
  SuperCloneSettings* s = GetTargetSuperCloneSettings();
  if (s == nullptr) return nullptr;
  if (GetSuperCloneComposition() != nullptr) return LayerClip(SuperCloneSourceLayer(s->master));
  return s->Master().clip.GetClipOrNull();
}

// Answers the source clip's own frame number, or 0 when there is no source frame. In a composition
// the zero-based frame is shifted by the clip's first number: first frame 101 and clip frame 4
// give 105.
SInt32 GetSuperCloneMasterFrame(SInt32 current) {
  SuperCloneSettings* s = GetTargetSuperCloneSettings();
  if (GetSuperCloneComposition() != nullptr) {
    CompLayer* layer = nullptr;
    SInt32 clipFrame = 0;
    Time t;
    if (!MasterLayerFrame(current, layer, clipFrame, t)) return 0;
    return layer->GetInputNode().GetClip()->GetFirstFrameNumber() + clipFrame;
  }
  Clip* source = GetSuperCloneSourceClip();
  if (s == nullptr || source == nullptr) return 0;
  // Rows naming the same clip share the frame setting of the first of them. With rows 0 and 2 on
  // one clip and row 2 as master, row 0 supplies the frame, while the offset still comes from row
  // 2.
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
  // The canvas made it the target already, in its composition when it is one's.
  if (&clip != GetSuperCloneTarget()) SetSuperCloneTarget(&clip);
  SuperCloneSettings& s = clip.GetSuperCloneSettings();
  // A master that names nothing yet paints from the clip picked in.
  if (!s.composition && !s.Master().clip.HasClip()) s.Master().clip.SetClip(&clip);
  // The offset needs the stroke's start, which is not known yet, so only the pixel is kept;
  // another pick before the stroke replaces it.
  gPick.pending = true;
  gPick.point = pixel;
  NoteSuperCloneChanged();
}

// The sources are cleared while the target is still set, because the settings are reached through
// it.
void ResetSuperCloneSource() {
  gPick.pending = false;
  if (SuperCloneSettings* s = GetTargetSuperCloneSettings()) s->ClearSources();
  SetSuperCloneTarget(nullptr);
}

bool IsSuperCloneOffsetDragging() { return gDragging; }

void SetSuperCloneOffsetDragging(bool dragging) {
  gDragging = dragging;
  // A pick still waiting would overwrite the dragged offset at the next stroke.
  if (dragging) gPick.pending = false;
}

bool HasSuperCloneSource() { return GetSuperCloneSourceClip() != nullptr; }

// Uses up a waiting pick. Picking h 120, v 80 and starting at h 100, v 90 stores x 20, y -10, so
// the first dab reads the picked pixel. Later strokes find no pick and keep that offset wherever
// they start.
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
  return SuperCloneMasterOffset();
}

Point SuperCloneMasterOffset() {
  SuperCloneSettings* s = GetTargetSuperCloneSettings();
  if (s == nullptr) return Point{0, 0};
  // Whole pixels by truncation, as the palette shows them.
  const auto whole = [](float v) {
    // Clamped before narrowing, so 40000 becomes 32767 instead of wrapping; -2.7 becomes -2.
    return SInt16(std::clamp(std::trunc(double(v)), -32768.0, 32767.0));
  };
  // Point takes v before h, hence y first.
  return Point{whole(s->Master().y), whole(s->Master().x)};
}

void SelectSuperCloneMaster(SInt32 row) {
  SuperCloneSettings* s = GetTargetSuperCloneSettings();
  if (s == nullptr) return;
  // A replayed stroke passes its recorded row less one, so a record holding 0 arrives as -1 and
  // selects row 0.
  const SInt32 master = std::clamp<SInt32>(row, 0, SuperCloneSettings::kSourceCount - 1);
  if (master == s->master) return;
  s->master = master;
  NoteSuperCloneChanged();
}

SInt32 GetSuperCloneMaster() {
  const SuperCloneSettings* s = GetTargetSuperCloneSettings();
  return s != nullptr ? s->master : 0;
}

// Renders the master layer alone at the time matching the given frame and copies the result into a
// new BGRA port with the rendered bounds. Null when the frame falls outside the composition or the
// clip, or the render yields nothing.
GrPortPtr SuperCloneLayerFrame(SInt32 frame) {
  CompLayer* layer = nullptr;
  SInt32 clipFrame = 0;
  Time t;
  if (!MasterLayerFrame(frame, layer, clipFrame, t)) return GrPortPtr();
  // The layer as it enters the composite: after its placement and its mattes.
  CompNode* node = &layer->GetGeometryNode();
  if (layer->GetMatteCount() > 0) node = &layer->GetMatte(layer->GetMatteCount() - 1);
  NodeGraph& graph = GetSuperCloneComposition()->GetNodeGraph();
  const SInt32 resolution = graph.GetResolutionExponent();
  struct FullResolution {
    NodeGraph& graph;
    SInt32 before;
    // Puts the graph's resolution back on every way out, the early return and a throw included.
    ~FullResolution() { graph.SetResolution(before); }
  } restore{graph, resolution};
  graph.SetResolution(0);
  CompFramePtr rendered =
      graph.GetCompFrame(node, node->GetOutput(0).GetID(), t, t, nullptr, RenderStopOf());
  if (!rendered || rendered->Width() <= 0 || rendered->Height() <= 0) return GrPortPtr();
  GrPortPtr port;
  GraphicPort::NewOffscreen(port, rendered->mBounds, kPixelFormatBGRA, 0, 0);
  ThrowIfNil(port.Get());
  StLockPxls to(port, kLockWrite, kLockWait);
  auto* base = reinterpret_cast<UInt8*>(to.GetBaseAddr());
  // Copied row by row because the port's row stride may be larger than the width times four.
  for (SInt32 y = 0; y < rendered->Height(); ++y)
    std::memcpy(base + size_t(y) * size_t(port->GetRowBytes()), rendered->Pixel(0, y),
                size_t(rendered->Width()) * 4);
  return port;
}

// Lays the source out on the paint frame's pixel grid, with the offset already applied: each
// output pixel pulls the nearest source pixel, without interpolation. Null for a missing image or
// a pixel format it does not handle.
GrPortPtr SuperCloneInPaintImage(const FilmClass& canvas, const GrPortPtr& source,
                                 const GrPortPtr& paint, Point offset) {
  if (!source || !paint || source->GetPixelFormat() != kPixelFormatBGRA) return GrPortPtr();
  const PixelFormat format = paint->GetPixelFormat();
  if (format != kPixelFormatBGRA && format != kPixelFormatARGB) return GrPortPtr();
  GrPortPtr out = NewGrPortLike(paint);
  ThrowIfNil(out.Get());
  const Rect from = source->Bounds(), to = out->Bounds();
  StLockPxls in(source, kLockRead, kLockWait), dst(out, kLockWrite, kLockWait);
  const auto* sBase = reinterpret_cast<const UInt8*>(in.GetBaseAddr());
  auto* dBase = reinterpret_cast<UInt8*>(dst.GetBaseAddr());
  // BGRA bytes to the paint frame's order.
  static constexpr int kBgra[4] = {0, 1, 2, 3}, kArgb[4] = {3, 2, 1, 0};
  // order[k] is where source byte k lands: for ARGB, blue goes from byte 0 to byte 3 and alpha
  // from byte 3 to byte 0.
  const int* order = format == kPixelFormatBGRA ? kBgra : kArgb;
  // The map is affine: its origin and two steps, not a placement per pixel.
  double ox = 0, oy = 0, hx = 0, hy = 0, vx = 0, vy = 0;
  canvas.PaintImageToImage(0, 0, ox, oy);
  canvas.PaintImageToImage(1, 0, hx, hy);
  canvas.PaintImageToImage(0, 1, vx, vy);
  hx -= ox, hy -= oy, vx -= ox, vy -= oy;
  for (SInt32 v = to.top; v < to.bottom; ++v) {
    UInt8* row = dBase + size_t(v - to.top) * size_t(out->GetRowBytes());
    // The half addresses the pixel's centre, so the floor below does not hinge on rounding at an
    // edge. With an identity map, v 10 and offset 3 give 13.5, hence row 13.
    const double y = v + offset.v + 0.5;
    for (SInt32 h = to.left; h < to.right; ++h) {
      const double x = h + offset.h + 0.5;
      const double ix = ox + x * hx + y * vx, iy = oy + x * hy + y * vy;
      UInt8* d = row + size_t(h - to.left) * 4;
      const double sx = std::floor(ix), sy = std::floor(iy);
      // Compared as doubles before any cast to an integer, so far-off positions cannot overflow;
      // the negated form also sends a NaN to the transparent branch.
      if (!(sx >= from.left && sx < from.right && sy >= from.top && sy < from.bottom)) {
        d[0] = d[1] = d[2] = d[3] = 0;
        continue;
      }
      const UInt8* p = sBase + size_t(SInt32(sy) - from.top) * size_t(source->GetRowBytes()) +
                       size_t(SInt32(sx) - from.left) * 4;
      for (int k = 0; k < 4; ++k) d[order[k]] = p[k];
    }
  }
  return out;
}

SuperCloneOverlayMap::SuperCloneOverlayMap(const FilmClass& canvas, Point offset)
    : mOffset(offset) {
  const Clip* paint = canvas.GetPaintClip();
  if (paint == nullptr) return;
  mPaintBounds = paint->GetFrameBounds();
  float x0 = 0, y0 = 0, xh = 0, yh = 0, xv = 0, yv = 0;
  canvas.LocalToPaintImage(Point{0, 0}, x0, y0);
  // With v first in Point, this is one step to the right and the next one a step down; subtracting
  // the origin below leaves the per-pixel steps.
  canvas.LocalToPaintImage(Point{0, 1}, xh, yh);
  canvas.LocalToPaintImage(Point{1, 0}, xv, yv);
  mLocal[0] = x0, mLocal[1] = double(xh) - x0, mLocal[2] = double(xv) - x0;
  mLocal[3] = y0, mLocal[4] = double(yh) - y0, mLocal[5] = double(yv) - y0;
  double ox = 0, oy = 0, hx = 0, hy = 0, vx = 0, vy = 0;
  canvas.PaintImageToImage(0, 0, ox, oy);
  canvas.PaintImageToImage(1, 0, hx, hy);
  canvas.PaintImageToImage(0, 1, vx, vy);
  mPaint[0] = ox, mPaint[1] = hx - ox, mPaint[2] = vx - ox;
  mPaint[3] = oy, mPaint[4] = hy - oy, mPaint[5] = vy - oy;
}

// Goes from view point to paint pixel to source pixel. False, with the outputs untouched, when the
// point is off the paint frame; on true the source pixel may still lie outside the source image,
// so the caller has to check it.
bool SuperCloneOverlayMap::SourcePixel(SInt32 localH, SInt32 localV, SInt32& sourceH,
                                       SInt32& sourceV) const {
  const double px = mLocal[0] + localH * mLocal[1] + localV * mLocal[2];
  const double py = mLocal[3] + localH * mLocal[4] + localV * mLocal[5];
  // Floor rather than truncation: -0.4 becomes -1 and counts as outside a frame starting at 0,
  // where truncation would take it for pixel 0.
  const double h = std::floor(px), v = std::floor(py);
  if (!(h >= mPaintBounds.left && h < mPaintBounds.right && v >= mPaintBounds.top &&
        v < mPaintBounds.bottom))
    return false;
  // The paint pixel's centre at the offset, as the stroke samples it.
  const double x = h + mOffset.h + 0.5, y = v + mOffset.v + 0.5;
  // The same formula as SuperCloneInPaintImage, so both pick the same source pixel for a given
  // paint pixel and offset.
  sourceH = SInt32(std::floor(mPaint[0] + x * mPaint[1] + y * mPaint[2]));
  sourceV = SInt32(std::floor(mPaint[3] + x * mPaint[4] + y * mPaint[5]));
  return true;
}

// The frame passed in is the target's current one, as the master's frame is worked out from it
// here. The format test below concerns clips only, since a layer's frame is built as BGRA.
GrPortPtr SuperCloneSourceFrame(SInt32 frame) {
  if (GetSuperCloneComposition() != nullptr) return SuperCloneLayerFrame(frame);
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
