#include "viewers/comp/CompView.h"

#include "ui/bin/BinDragFlavor.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "anim/Keyframe.h"
#include "base/AppStrings.h"
#include "base/ErrorPolicy.h"
#include "base/undo/UndoCommander.h"
#include "comp/CompActions.h"
#include "comp/LayerEffect.h"
#include "comp/NodeGraph.h"
#include "graphics/StLockPxls.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LWindow.h"
#include "platform/classlib/UMouseTracking.h"
#include "platform/classlib/UReanimator.h"
#include "platform/classlib/URegistrar.h"
#include "platform/toolbox/ColorPicker.h"
#include "platform/toolbox/Cursors.h"
#include "platform/toolbox/MacMemory.h"
#include "platform/toolbox/QuickDraw.h"
#include "timeline/LayerCommands.h"
#include "timeline/TimelineContextMenu.h"
#include "track/ClipTrackers.h"
#include "ui/buttons/SimpleControls.h"
#include "viewers/clip/FilmDoc.h"
#include "viewers/comp/CompViewState.h"
#include "viewers/comp/LayerDrag.h"
#include "viewers/comp/OverlayColors.h"
#include "viewers/comp/PointDrags.h"

namespace {

// The overlay colour each "Set ... Color..." item asks for, and its prompt.
struct OverlayColorItem {
  SInt32 item;
  int slot;
  SInt32 prompt;
};
constexpr OverlayColorItem kOverlayColorItems[] = {
    {kSetEffectsColorItem, kEffectsOverlay, 982},
    {kSetLayerHandlesColorItem, kLayerHandlesOverlay, 983},
    {kSetMotionPathColorItem, kMotionPathOverlay, 984},
    {kSetSafeAreaColorItem, kSafeAreaOverlay, 985},
};

void ForeColorOf(int slot) {
  const RGBColor color = CompViewOverlayColorMgr::GetInstance().GetColor(slot);
  RGBForeColor(&color);
}
constexpr SInt16 kHandleSize = 8;

std::vector<CompViewDoc*>& OpenCompDocs() {
  static std::vector<CompViewDoc*> docs;
  return docs;
}

LPane* MakeCompView(const SViewRecord& r, const SViewContext& c) {
  return new CompView(r.PaneInfo(c.superView));
}

// The port QuickDraw draws into for the scope.
class StDrawInto {
 public:
  explicit StDrawInto(CGrafPtr port) {
    GetGWorld(&mPort, &mDevice);
    SetGWorld(port, nullptr);
  }
  ~StDrawInto() { SetGWorld(mPort, mDevice); }
  StDrawInto(const StDrawInto&) = delete;
  StDrawInto& operator=(const StDrawInto&) = delete;

 private:
  CGrafPtr mPort = nullptr;
  GDHandle mDevice = nullptr;
};

SInt16 ToShort(double v) { return SInt16(std::clamp(std::lround(v), -32768L, 32767L)); }

// A path's dots (2 x 2 from their top left) and its keys' 6 x 6 marks, filled when selected; `at`
// maps view pixels to the port's.
template <class ToPort>
void DrawMotionPath(KeyframedParameter& parameter, const std::vector<PathMark>& marks,
                    const ToPort& at) {
  for (const PathMark& m : marks) {
    const DPoint p = at(m.at);
    if (m.key < 0) {
      const SInt16 x = ToShort(p.x), y = ToShort(p.y);
      const Rect dot{y, x, SInt16(y + 2), SInt16(x + 2)};
      PaintRect(&dot);
      continue;
    }
    const SInt16 x = ToShort(p.x - 3), y = ToShort(p.y - 3);
    const Rect mark{y, x, SInt16(y + 6), SInt16(x + 6)};
    if (parameter.KeyAt(m.key)->IsSelected())
      PaintRect(&mark);
    else
      MacFrameRect(&mark);
  }
}

// Every layer, the bottom one first: an effect's controls show without its layer selected.
std::vector<CompLayer*> AllLayers(const NodeGraph& graph) {
  std::vector<CompLayer*> layers;
  for (SInt32 i = 0; i < graph.GetLayerCount(); ++i) layers.push_back(&graph.GetLayer(i));
  return layers;
}

}  // namespace

const CompViewDocServices& CompViewServicesOf(const LCommander* commander) {
  static const CompViewDocServices kNone;
  const CompViewDocServices* lent =
      commander != nullptr ? commander->FindService<CompViewDocServices>() : nullptr;
  return lent != nullptr ? *lent : kNone;
}

CompView::CompView(const SPaneInfo& info) : FilmClass(info) {
  CompViewOverlayColorMgr::GetInstance().AddListener(this);
}

CompView::~CompView() = default;

void CompView::SetComposition(CorvaxCompGraph* composition) {
  mEffectOverlays.clear();
  if (mComposition) mComposition->GetNodeGraph().RemoveListener(this);
  mComposition = composition;
  // Pixels changed in a layer's source (a stroke, its undo) change no geometry: the graph says so.
  if (mComposition) mComposition->GetNodeGraph().AddListener(this);
  mShownStamp = 0;
  SetUpOverlayPopup();
  if (CPicturePopupButton* popup = FindResolutionPopup()) {
    popup->AddListener(this);
    ShowResolutionInPopup();
  }
  StartRepeating();
}

CPicturePopupButton* CompView::FindResolutionPopup() {
  LWindow* window = GetWindow();
  return window ? dynamic_cast<CPicturePopupButton*>(window->FindPaneByID(kResolutionPopupPane))
                : nullptr;
}

void CompView::ShowResolutionInPopup() {
  CPicturePopupButton* popup = FindResolutionPopup();
  if (!popup || !mComposition) return;
  const SInt32 exponent = mComposition->GetNodeGraph().GetResolutionExponent();
  const SInt32 item = exponent >= 0 && exponent <= 3 ? exponent + 1 : 1;
  if (popup->GetValue() == item) return;
  StStopBroadcasting quiet(popup);
  popup->SetValue(item);
}

void CompView::ChooseResolution(SInt32 item) {
  if (!mComposition) return;
  NodeGraph& graph = mComposition->GetNodeGraph();
  const SInt32 exponent = item >= 1 && item <= 4 ? item - 1 : 0;
  if (exponent == graph.GetResolutionExponent()) return;
  PostUndoAction(new ChangeResolutionAction(&graph, exponent));
  graph.MarkDirty();
  Refresh();
}

float CompView::GetDisplayScale() const {
  if (!mComposition) return 1.0f;
  const SInt32 exponent = mComposition->GetNodeGraph().GetResolutionExponent();
  return exponent >= 1 && exponent <= 3 ? float(1 << exponent) : 1.0f;
}

LPane* CompView::FindOverlayPopup() {
  LWindow* window = GetWindow();
  return window ? window->FindPaneByID(kOverlayPopupPane) : nullptr;
}

void CompView::SetUpOverlayPopup() {
  auto* popup = dynamic_cast<CColorIconPopupButton*>(FindOverlayPopup());
  if (!popup) return;
  popup->SetMenu(27308);
  popup->RemoveAllItems();
  for (const char* text : {"Show Overlays While Playing", "-", "Show Effects", "Show Layer Handles",
                           "Show Motion Paths", "Show Action-Title Safe Marker", "-",
                           "Set Effects Color...", "Set Layer Handles Color...",
                           "Set Motion Path Color...", "Set Action-Title Safe Marker Color..."}) {
    Str255 item;
    item[0] = UInt8(std::strlen(text));
    std::memcpy(item + 1, text, item[0]);
    popup->AppendItem(item);
  }
  popup->SetItemMark(kOverlaysWhilePlayingItem, mShowOverlaysWhilePlaying);
  popup->SetItemMark(kShowEffectsItem, mShowEffects);
  popup->SetItemMark(kShowLayerHandlesItem, mShowLayerHandles);
  popup->SetItemMark(kShowMotionPathsItem, mShowMotionPaths);
  popup->SetItemMark(kShowSafeAreaItem, mShowSafeArea);
  popup->AddListener(this);
}

void CompView::ChooseOverlayOption(SInt32 item) {
  bool* toggle = nullptr;
  switch (item) {
    case kOverlaysWhilePlayingItem:
      toggle = &mShowOverlaysWhilePlaying;
      break;
    case kShowEffectsItem:
      toggle = &mShowEffects;
      break;
    case kShowLayerHandlesItem:
      toggle = &mShowLayerHandles;
      break;
    case kShowMotionPathsItem:
      toggle = &mShowMotionPaths;
      break;
    case kShowSafeAreaItem:
      toggle = &mShowSafeArea;
      break;
    default:
      for (const OverlayColorItem& c : kOverlayColorItems)
        if (c.item == item) AskOverlayColor(c.slot, c.prompt);
      return;  // separators and the colour dialogs
  }
  *toggle = !*toggle;
  if (auto* popup = dynamic_cast<CColorIconPopupButton*>(FindOverlayPopup()))
    popup->SetItemMark(item, *toggle);
  Refresh();
}

void CompView::AskOverlayColor(int slot, SInt32 prompt) {
  CompViewOverlayColorMgr& colors = CompViewOverlayColorMgr::GetInstance();
  Str255 text;
  GetAppStringCopy(prompt, text);
  const RGBColor current = colors.GetColor(slot);
  RGBColor chosen = current;
  // The picker at its default place; a cancel changes and tells nothing.
  if (::GetColor(Point{-1, -1}, text, &current, &chosen)) colors.SetColor(slot, chosen);
}

void CompView::ListenToMessage(MessageT message, void* ioParam) {
  if (message == msg_OverlayColorChanged) {
    Refresh();
    return;
  }
  if (message == msg_OverlayOptions) {
    if (ioParam) ChooseOverlayOption(*static_cast<const SInt32*>(ioParam) & 0xFFFF);
    return;
  }
  if (message == msg_ResolutionChoice) {
    if (ioParam) ChooseResolution(*static_cast<const SInt32*>(ioParam));
    return;
  }
  if (message == msg_CompChanged) {
    // Heard while rendering too: only a stroke in progress asks for a drawing at once.
    if (mPainting)
      Refresh();
    else
      mChangedSinceDrawn = true;
    return;
  }
  FilmClass::ListenToMessage(message, ioParam);
}

CompViewMapping CompView::GetMapping() const {
  const ClipViewGeometry& g = GetGeometry();
  return {g.GetZoom(), double(g.GetOriginH()), double(g.GetOriginV())};
}

DPoint CompView::PortToView(Point portPoint) const {
  const Rect frame = GetFrameRect();
  SInt32 h = portPoint.h - frame.left, v = portPoint.v - frame.top;
  GetGeometry().LocalToView(h, v);
  return {double(h), double(v)};
}

namespace {

// The composition's frame at t into the port's top-left; false when the render was interrupted
// (the port keeps what it held). The Stop of a long render is the one lent up the window's chain.
bool RenderInto(NodeGraph& graph, const Time& t, const GrPortPtr& port, const LCommander* window) {
  CompFramePtr frame;
  try {
    frame =
        graph.GetFrame(t, nullptr, window != nullptr ? window->FindService<RenderStop>() : nullptr);
  } catch (const EvalInterrupted&) {
    return false;
  }
  if (!frame) return false;
  const Rect& bounds = port->Bounds();
  const SInt32 width = std::min<SInt32>(frame->Width(), bounds.right - bounds.left);
  const SInt32 height = std::min<SInt32>(frame->Height(), bounds.bottom - bounds.top);
  StPxlAccess<UInt32> pixels(port, kLockWrite);
  for (SInt32 y = 0; y < height; ++y)
    std::memcpy(pixels.Row(bounds.top + y), frame->Pixel(0, y), size_t(width) * 4);
  return true;
}

}  // namespace

void CompView::SetCompositionPlaying(bool playing) {
  if (mComposition) mComposition->SetPlaying(playing);
}

void CompView::CurrentFrameSet() {
  if (mComposition && HasClip()) mComposition->SetCurrentFrame(GetClip().GetCurrentFrame());
}

void CompView::SyncFrames() {
  if (!mComposition || !HasClip()) return;
  Clip& clip = GetClip();
  const ClipFrameRange frames{false, 1, std::max<SInt32>(1, mComposition->GetDuration())};
  const ClipFrameRange& had = clip.GetFrameRange();
  if (had.empty || had.first != frames.first || had.last != frames.last) {
    clip.SetFrameSpan(frames);
    clip.SetLoadRange(frames);
    clip.SetInOutRange(frames);
  }
  const SInt32 frame = std::clamp(mComposition->GetCurrentFrame(), frames.first, frames.last);
  if (clip.GetCurrentFrame() != frame) {
    clip.SetCurrentFrame(frame);
    UpdateFramePane();
  }
}

void CompView::RenderFrame() {
  if (!mComposition || !HasClip()) return;
  SyncFrames();
  Clip& clip = GetClip();
  // One frame is all the view shows: the one rendered before goes rather than every frame of a
  // play staying in memory.
  if (clip.GetCurrentFrame() != mRenderedFrame) clip.DiscardAllFrames();
  GrPortPtr port = clip.GetFrame(clip.GetCurrentFrame());
  if (!port) return;
  mRenderedFrame = clip.GetCurrentFrame();
  NodeGraph& graph = mComposition->GetNodeGraph();
  // An interrupted render (Escape) ends a play on it as a failed one does.
  if (!RenderInto(graph, graph.GetCurrentTime(), port, GetWindow()))
    ClipViewersOf(GetWindow()).StopPlayback();
}

GrPortPtr CompView::RenderFramePort(SInt32 frame) {
  if (!mComposition) ThrowLException(kNilPointerError, "composition view: no composition");
  const Rect bounds = GetClip().GetFrameBounds();
  GrPortPtr port;
  GraphicPort::NewOffscreen(port, bounds, GetClip().GetPixelFormat(), 0, 0);
  NodeGraph& graph = mComposition->GetNodeGraph();
  if (!RenderInto(graph, graph.FrameToTime(frame), port, GetWindow())) return GrPortPtr();
  return port;
}

UInt64 CompView::GeometryStamp() const {
  // What the shown frame and overlays depend on, folded together: a change made anywhere (an undo
  // from the menu, a drop) shows at the next idle call.
  if (!mComposition) return 0;
  NodeGraph& graph = mComposition->GetNodeGraph();
  const Time t = graph.GetCurrentTime();
  UInt64 stamp = 1469598103934665603ull;
  auto mix = [&](double v) {
    UInt64 bits = 0;
    std::memcpy(&bits, &v, sizeof bits < sizeof v ? sizeof bits : sizeof v);
    stamp = (stamp ^ bits) * 1099511628211ull;
  };
  mix(graph.GetLayerCount());
  // The time, moved by a window that does not redraw this one.
  mix(double(t.GetValue()));
  for (SInt32 i = 0; i < graph.GetLayerCount(); ++i) {
    CompLayer& layer = graph.GetLayer(i);
    const LayerPlacement p = PlaceLayer(layer, t);
    mix(p.position.x);
    mix(p.position.y);
    mix(p.scaleX);
    mix(p.scaleY);
    mix(p.rotation);
    mix(p.anchor.x);
    mix(p.anchor.y);
    mix(layer.IsSelected());
    mix(layer.IsEnabled());
    // The paths: keys moved or selected elsewhere, or an undo of a key's drag.
    auto keys = [&](const KeyframedParameter& parameter) {
      mix(parameter.IsKeyframingEnabled());
      for (const Keyframe* key : parameter.GetKeyframes()) {
        mix(double(key->GetTime().GetValue()));
        mix(key->IsSelected());
        for (SInt32 d = 0; d < key->GetValue().GetDimensionCount(); ++d)
          mix(key->GetValue().GetDimension(d));
      }
    };
    keys(layer.GetGeometryNode().GetPositionParameter());
    // Effects added, removed or switched, by an undo from the menu too.
    mix(layer.GetEffectCount());
    // Switched, or selected and deselected in the timeline or the effect controls.
    for (SInt32 e = 0; e < layer.GetEffectCount(); ++e) {
      mix(layer.GetEffect(e).IsEnabled());
      const auto* effect = dynamic_cast<const LayerEffectNode*>(&layer.GetEffect(e));
      mix(effect != nullptr && effect->IsSelected());
    }
    for (KeyframedParameter* point : EffectPointParameters(layer)) {
      keys(*point);
      const DPoint v = PointValueAt(*point, t);
      mix(v.x);
      mix(v.y);
    }
    // The clip it shows: a replaced clip undone from the menu shows too.
    const ClipFrameSource* clip = layer.GetInputNode().GetClip();
    const ObjectID id = clip != nullptr ? clip->GetClipID() : ObjectID{0, 0};
    mix(id.stamp);
    mix(id.serial);
    // Its rate, which says what each time shows: new clip settings or their undo.
    mix(clip != nullptr ? double(clip->GetFrameDuration()) : 0.0);
    mix(clip != nullptr ? double(clip->GetTimeScale()) : 0.0);
    // Its place in time and its in and out points, moved or trimmed (or undone) in the timeline.
    const FilmInputNode& input = layer.GetInputNode();
    mix(double(input.GetSourceOffset().GetValue()));
    mix(input.GetTrimIn());
    mix(input.GetTrimOut());
    mix(double(input.GetStretchedLength().GetValue()));
    // The switches the render takes: blending, blur and quality, from the menu or the timeline.
    mix(layer.IsFrameBlend());
    mix(layer.GetGeometryNode().GetMotionBlur());
    mix(layer.IsHighQuality());
    // Rotosplines drawn or undone on the clip's canvas (an undone set is another set).
    if (MultiCurves* curves = layer.GetRotoMatteNode().PeekMultiCurves()) {
      mix(double(reinterpret_cast<uintptr_t>(curves)));
      mix(curves->GetChangeStamp());
    }
  }
  // The frame size, background and time base the settings dialog or its undo changes.
  const CompRect& frame = graph.GetCompRect();
  mix(frame.right - frame.left);
  mix(frame.bottom - frame.top);
  mix(graph.IsBackgroundTransparent());
  for (int i = 0; i < NodeGraph::kRenderSwitchCount; ++i)
    mix(graph.GetRenderSwitch(NodeGraph::RenderSwitch(i)));
  const NodeGraph::MotionBlur& blur = graph.GetMotionBlur();
  mix(double(blur.offset));
  mix(double(blur.duration));
  mix(blur.quality);
  mix(blur.mode);
  mix(graph.GetPixelAspect());
  mix(graph.GetResolutionExponent());
  const RGBColor& background = graph.GetBackgroundColor();
  mix((background.red << 16) ^ (background.green << 8) ^ background.blue);
  return stamp;
}

void CompView::DrawSelf() {
  if (!HasClip() || !IsVisible()) return;
  mShownStamp = GeometryStamp();
  if (!mRenderSuspended) {
    try {
      RenderFrame();
    } catch (const LException&) {
      // A frame that cannot be rendered ends a play on it; the view shows what it showed.
      ClipViewersOf(GetWindow()).StopPlayback();
    }
    mRenderedStamp = mShownStamp;
    // Cleared after the render, so that nothing the render itself announced draws it again.
    mChangedSinceDrawn = false;
  }
  FilmClass::DrawSelf();
}

void CompView::CheckRenderSuspension() {
  const CompViewDocServices& services = CompViewServicesOf(GetWindow());
  const bool capsLock = services.isCapsLockOn != nullptr && services.isCapsLockOn();
  if (capsLock == mRenderSuspended) return;
  mRenderSuspended = capsLock;
  // Released: what changed meanwhile is rendered (and the red frame goes).
  if (!capsLock) Refresh();
}

void CompView::SyncEffectOverlays() {
  std::vector<EffectOverlayEntry> now;
  if (mComposition) {
    NodeGraph& graph = mComposition->GetNodeGraph();
    for (SInt32 l = 0; l < graph.GetLayerCount(); ++l) {
      CompLayer& layer = graph.GetLayer(l);
      for (SInt32 e = 0; e < layer.GetEffectCount(); ++e) {
        auto* effect = dynamic_cast<LayerEffectNode*>(&layer.GetEffect(e));
        if (!effect) continue;
        // The address and the id: a removed effect's address may be a new one's now.
        auto old = std::find_if(mEffectOverlays.begin(), mEffectOverlays.end(), [&](auto& entry) {
          return entry.effect == effect && entry.effectID == effect->GetObjectID() && entry.layer;
        });
        if (old != mEffectOverlays.end()) {
          now.push_back(EffectOverlayEntry{&layer, effect, old->effectID, std::move(old->overlay)});
          old->layer = nullptr;
          continue;
        }
        EffectOverlayMaker maker = CompViewServicesOf(GetWindow()).overlayMaker;
        now.push_back(EffectOverlayEntry{&layer, effect, effect->GetObjectID(),
                                         maker ? maker(layer, *effect) : nullptr});
      }
    }
  }
  // The effects gone from the composition may be gone altogether: nothing is sent to them.
  for (EffectOverlayEntry& entry : mEffectOverlays)
    if (entry.overlay) entry.overlay->Forget();
  mEffectOverlays = std::move(now);
}

std::vector<std::pair<CompEffectOverlay*, EffectOverlayPlace>> CompView::ActiveEffectOverlays() {
  std::vector<std::pair<CompEffectOverlay*, EffectOverlayPlace>> active;
  SyncEffectOverlays();
  if (!mComposition || !mShowEffects) return active;
  const Time t = mComposition->GetNodeGraph().GetCurrentTime();
  const CompViewMapping view = GetMapping();
  const ClipViewGeometry& g = GetGeometry();
  for (EffectOverlayEntry& entry : mEffectOverlays) {
    if (!entry.overlay || !entry.effect->IsSelected() || !entry.effect->IsEnabled() ||
        !entry.layer->IsEnabled())
      continue;
    active.emplace_back(entry.overlay.get(),
                        PlaceOfLayer(PlaceLayer(*entry.layer, t), view, SInt16(g.GetScrollH()),
                                     SInt16(g.GetScrollV())));
  }
  return active;
}

bool CompView::ClickEffectOverlays(Point portPoint, UInt16 modifiers) {
  const Rect frame = GetFrameRect();
  const Point where{SInt16(portPoint.v - frame.top), SInt16(portPoint.h - frame.left)};
  auto active = ActiveEffectOverlays();
  for (auto it = active.rbegin(); it != active.rend(); ++it) {
    CompEffectOverlay& overlay = *it->first;
    const EffectOverlayPlace& place = it->second;
    if (!overlay.Press(place, where, modifiers)) continue;
    MouseSource& mouse = GetMouseSource();
    Point last = where;
    while (mouse.StillDown()) {
      const Point now = mouse.GetMouse(GetWindow());
      const Point at{SInt16(now.v - frame.top), SInt16(now.h - frame.left)};
      if (at.h != last.h || at.v != last.v) {
        const bool live = (mouse.GetModifiers() & optionKey) != 0;
        if (overlay.Drag(place, SInt16(at.h - last.h), SInt16(at.v - last.v), live)) {
          mComposition->GetNodeGraph().MarkDirty();
          DrawNow();
        }
        last = at;
      } else {
        mouse.Pause();
      }
    }
    // Where the button came up; a read of the pointer now would take wherever it went since.
    Point up = last;
    if (Point released; mouse.GetReleasePoint(GetWindow(), released))
      up = Point{SInt16(released.v - frame.top), SInt16(released.h - frame.left)};
    if (overlay.Release(place, up)) mComposition->GetNodeGraph().MarkDirty();
    Refresh();
    DrawNow();
    return true;
  }
  return false;
}

void CompView::DrawOverlays(const GrPortPtr& local) {
  // Under the handles: the super clone's source where a stroke would take it.
  DrawOverlayHook(kSuperCloneOverlay, local);
  if (mDropFeedbackShown) DrawDropFeedback(local);
  if (mComposition && mRenderSuspended && GeometryStamp() != mRenderedStamp) {
    // The frame shown is out of date: a red frame 10 pixels inside the view's.
    Rect bounds;
    local->GetBounds(&bounds);
    MacInsetRect(&bounds, 10, 10);
    StLockPxls pixels(local, kLockWrite, kLockWait);
    StDrawInto into(pixels.GetColorPort());
    const RGBColor red{0xFFFF, 0, 0}, black{0, 0, 0};
    PenNormal();
    RGBForeColor(&red);
    MacFrameRect(&bounds);
    RGBForeColor(&black);
  }
  if (!mComposition || (mComposition->IsPlaying() && !mShowOverlaysWhilePlaying)) return;
  const ClipViewGeometry& g = GetGeometry();
  const CompViewMapping view = GetMapping();
  // View coordinates to the local port's.
  auto toPort = [&](DPoint v) { return DPoint{v.x - g.GetScrollH(), v.y - g.GetScrollV()}; };
  StLockPxls pixels(local, kLockWrite, kLockWait);
  StDrawInto into(pixels.GetColorPort());
  NodeGraph& graph = mComposition->GetNodeGraph();
  const Time t = graph.GetCurrentTime();
  ForeColorOf(kLayerHandlesOverlay);
  PenNormal();
  for (CompLayer* layer : graph.GetSelectedLayers()) {
    if (!mShowLayerHandles) break;
    const LayerPlacement p = PlaceLayer(*layer, t);
    auto at = [&](DPoint q) { return toPort(view.CompToView(p.LayerToComp(q))); };
    const DPoint corners[4] = {
        at({double(p.left), double(p.top)}), at({double(p.right), double(p.top)}),
        at({double(p.right), double(p.bottom)}), at({double(p.left), double(p.bottom)})};
    for (int i = 0; i < 4; ++i) {
      MoveTo(ToShort(corners[i].x), ToShort(corners[i].y));
      MacLineTo(ToShort(corners[(i + 1) % 4].x), ToShort(corners[(i + 1) % 4].y));
    }
    for (SInt32 code = kHandleTopLeft; code <= kHandleBottomRight; ++code) {
      const DPoint h = at(LayerHandlePoint(p, code));
      const SInt16 x = ToShort(h.x - kHandleSize / 2), y = ToShort(h.y - kHandleSize / 2);
      const Rect square{y, x, SInt16(y + kHandleSize), SInt16(x + kHandleSize)};
      const bool corner = code == kHandleTopLeft || code == kHandleBottomLeft ||
                          code == kHandleTopRight || code == kHandleBottomRight;
      if (corner)
        PaintRect(&square);
      else
        MacFrameRect(&square);
    }
    const DPoint a = at(p.anchor);
    const SInt16 ax = ToShort(a.x), ay = ToShort(a.y);
    MoveTo(SInt16(ax - 6), ay);
    MacLineTo(SInt16(ax + 6), ay);
    MoveTo(ax, SInt16(ay - 6));
    MacLineTo(ax, SInt16(ay + 6));
    const Rect mark{SInt16(ay - 6), SInt16(ax - 6), SInt16(ay + 7), SInt16(ax + 7)};
    FrameOval(&mark);
    const Rect ring{SInt16(ay - 12), SInt16(ax - 12), SInt16(ay + 13), SInt16(ax + 13)};
    FrameOval(&ring);
  }
  // Over the handles, the selected layers' position paths, then the selected effects' point paths
  // and cross-hairs.
  for (CompLayer* layer : graph.GetSelectedLayers()) {
    if (!mShowMotionPaths) break;
    ForeColorOf(kMotionPathOverlay);
    KeyframedParameter& position = layer->GetGeometryNode().GetPositionParameter();
    DrawMotionPath(position, MotionPathMarks(position, graph, PositionSpace(*layer, view)), toPort);
  }
  for (SInt32 i = 0; i < graph.GetLayerCount() && mShowEffects; ++i) {
    CompLayer* layer = &graph.GetLayer(i);
    const std::vector<KeyframedParameter*> points = EffectPointParameters(*layer);
    if (points.empty()) continue;
    ForeColorOf(kEffectsOverlay);
    const PointSpace space = EffectPointSpace(*layer, t, view);
    for (KeyframedParameter* point : points) {
      DrawMotionPath(*point, MotionPathMarks(*point, graph, space), toPort);
      const DPoint c = toPort(space.ToView(PointValueAt(*point, t)));
      const SInt16 cx = ToShort(c.x), cy = ToShort(c.y);
      MoveTo(SInt16(cx - 3), SInt16(cy - 3));
      MacLineTo(SInt16(cx + 3), SInt16(cy + 3));
      MoveTo(SInt16(cx + 3), SInt16(cy - 3));
      MacLineTo(SInt16(cx - 3), SInt16(cy + 3));
      const Rect circle{SInt16(cy - 6), SInt16(cx - 6), SInt16(cy + 6), SInt16(cx + 6)};
      FrameOval(&circle);
    }
  }
  if (mShowSafeArea) {
    const CompRect r = graph.GetCompRect();
    OverlayRect action, title;
    SafeAreaRects({float(r.left), float(r.top), float(r.right), float(r.bottom)}, 0, 0, false,
                  &action, &title);
    ForeColorOf(kSafeAreaOverlay);
    for (const OverlayRect& f : {action, title}) {
      const DPoint tl = toPort(view.CompToView({f.left, f.top}));
      const DPoint br = toPort(view.CompToView({f.right, f.bottom}));
      const Rect box{ToShort(tl.y), ToShort(tl.x), ToShort(br.y), ToShort(br.x)};
      MacFrameRect(&box);
    }
  }
  const RGBColor black{0, 0, 0};
  RGBForeColor(&black);
  // The effects' own controls over everything else, in the part of the view the port holds.
  Rect bounds;
  local->GetBounds(&bounds);
  const auto active = ActiveEffectOverlays();
  for (auto [overlay, place] : active) {
    place.update = bounds;
    place.dc = GetPortHDC(pixels.GetColorPort());
    overlay->Draw(place);
  }
  // What the plug-ins drew through the device context reaches the pixels.
  if (!active.empty()) GetPortHDC(pixels.GetColorPort());
  RGBForeColor(&black);
}

void CompView::TrackDrag(const std::function<bool(DPoint)>& step) {
  MouseSource& mouse = GetMouseSource();
  while (mouse.StillDown()) {
    if (step(PortToView(mouse.GetMouse(GetWindow())))) DrawNow();
    mouse.Pause();
  }
}

bool CompView::ClickPoints(DPoint where, bool shift) {
  NodeGraph& graph = mComposition->GetNodeGraph();
  const CompViewMapping view = GetMapping();
  const Time t = graph.GetCurrentTime();
  auto post = [this](std::unique_ptr<UndoAction> action) {
    if (action) {
      PostUndoAction(action.get());
      action.release();
    }
    DrawNow();
  };
  // What is drawn last lies on top: the effects' cross-hairs, their paths, the position paths.
  const std::vector<CompLayer*> selected = graph.GetSelectedLayers();
  if (mShowEffects) {
    const std::vector<CompLayer*> layers = AllLayers(graph);
    for (auto layer = layers.rbegin(); layer != layers.rend(); ++layer) {
      const PointSpace space = EffectPointSpace(**layer, t, view);
      const std::vector<KeyframedParameter*> points = EffectPointParameters(**layer);
      for (auto point = points.rbegin(); point != points.rend(); ++point) {
        if (!HitTestPointControl(space.ToView(PointValueAt(**point, t)), where)) continue;
        PointDrag drag(**point, t, space, where);
        TrackDrag([&](DPoint m) {
          if (!drag.MoveTo(m)) return false;
          graph.MarkDirty();
          return true;
        });
        post(drag.Finish());
        return true;
      }
      for (auto point = points.rbegin(); point != points.rend(); ++point) {
        PathDrag drag(**point, graph, space, where, shift);
        if (!drag.Grabbed()) continue;
        DrawNow();
        TrackDrag([&](DPoint m) {
          if (!drag.MoveTo(m)) return false;
          graph.MarkDirty();
          return true;
        });
        post(drag.Finish());
        return true;
      }
    }
  }
  if (!mShowMotionPaths) return false;
  for (auto layer = selected.rbegin(); layer != selected.rend(); ++layer) {
    PathDrag drag((*layer)->GetGeometryNode().GetPositionParameter(), graph,
                  PositionSpace(**layer, view), where, shift);
    if (!drag.Grabbed()) continue;
    DrawNow();
    TrackDrag([&](DPoint m) {
      if (!drag.MoveTo(m)) return false;
      graph.MarkDirty();
      return true;
    });
    post(drag.Finish());
    return true;
  }
  return false;
}

bool CompView::EffectOverlayAt(Point portPoint) {
  if (!mComposition || IsCanvasToolChosen()) return false;
  auto active = ActiveEffectOverlays();
  if (active.empty()) return false;
  const Rect frame = GetFrameRect();
  const Time t = mComposition->GetNodeGraph().GetCurrentTime();
  const CompViewMapping view = GetMapping();
  const ClipViewGeometry& g = GetGeometry();
  for (const EffectOverlayEntry& entry : mEffectOverlays) {
    if (!entry.overlay || !entry.effect->IsSelected() || !entry.effect->IsEnabled() ||
        !entry.layer->IsEnabled())
      continue;
    const LayerPlacement placed = PlaceLayer(*entry.layer, t);
    const EffectOverlayPlace place =
        PlaceOfLayer(placed, view, SInt16(g.GetScrollH()), SInt16(g.GetScrollV()));
    // As the overlays read a press: port pixels to the view's, then to the layer's.
    const DPoint q = place.ViewToLayer({double(portPoint.h - frame.left + place.scrollH),
                                        double(portPoint.v - frame.top + place.scrollV)});
    if (q.x >= placed.left && q.x < placed.right && q.y >= placed.top && q.y < placed.bottom)
      return true;
  }
  return false;
}

void CompView::AdjustMouse(Point portPoint, const EventRecord& event) {
  EventRecord copy = event;
  if (!ExecuteAttachments(msg_AdjustCursor, &copy)) return;
  FilmClass::AdjustMouse(portPoint, event);
  if (EffectOverlayAt(portPoint)) SetCursorID(kCrossCursorID);
}

bool CompView::CanEditFrames() const {
  const CompLayer* layer = mComposition ? mComposition->GetNodeGraph().GetPaintLayer() : nullptr;
  if (layer == nullptr || !layer->IsEnabled()) return false;
  const ClipFrameSource* source = layer->GetInputNode().GetClip();
  const Clip* clip = source != nullptr ? source->GetSourceClip() : nullptr;
  return clip != nullptr && ClipFramesEditable(*clip);
}

CompLayer* CompView::PaintLayer() const {
  return mComposition ? mComposition->GetNodeGraph().GetPaintLayer() : nullptr;
}

Clip* CompView::GetPaintClip() const {
  const CompLayer* layer = PaintLayer();
  const ClipFrameSource* source = layer ? layer->GetInputNode().GetClip() : nullptr;
  return source ? source->GetSourceClip() : nullptr;
}

SInt32 CompView::GetCurrentFrameNumber() const {
  const CompLayer* layer = PaintLayer();
  const Clip* clip = GetPaintClip();
  if (clip == nullptr) return HasClip() ? GetCurrentFrame() : 1;
  const ClipFrameRange& frames = clip->GetFrameRange();
  const SInt32 shown =
      layer->GetInputNode().TimeToSourceFrame(mComposition->GetNodeGraph().GetCurrentTime());
  const SInt64 frame = SInt64(frames.first) + std::max<SInt32>(shown, 0);
  return SInt32(std::clamp<SInt64>(frame, frames.first, std::max(frames.first, frames.last)));
}

void CompView::PaintImageToImage(double x, double y, double& ix, double& iy) const {
  CompLayer* layer = PaintLayer();
  if (layer == nullptr) {
    FilmClass::PaintImageToImage(x, y, ix, iy);
    return;
  }
  const DPoint c =
      PlaceLayer(*layer, mComposition->GetNodeGraph().GetCurrentTime()).LayerToComp({x, y});
  ix = c.x;
  iy = c.y;
}

void CompView::LocalToPaintImage(Point local, float& x, float& y) const {
  CompLayer* layer = PaintLayer();
  if (layer == nullptr) {
    FilmClass::LocalToPaintImage(local, x, y);
    return;
  }
  SInt32 h = local.h, v = local.v;
  GetGeometry().LocalToView(h, v);
  const DPoint c = GetMapping().ViewToComp({double(h), double(v)});
  const DPoint q = PlaceLayer(*layer, mComposition->GetNodeGraph().GetCurrentTime()).CompToLayer(c);
  x = float(q.x);
  y = float(q.y);
}

void CompView::PaintClick(const SMouseDownEvent& event) {
  struct Painting {
    explicit Painting(bool& on) : flag(on) { flag = true; }
    ~Painting() { flag = false; }
    bool& flag;
  } painting(mPainting);
  FilmClass::ClickSelf(event);
  Refresh();
}

void CompView::ClickSelf(const SMouseDownEvent& event) {
  if (!mComposition) return;
  if (IsCanvasToolChosen()) {
    PaintClick(event);
    return;
  }
  NodeGraph& graph = mComposition->GetNodeGraph();
  const bool shift = (event.macEvent.modifiers & shiftKey) != 0;
  if (ClickEffectOverlays(event.whereWindow, event.macEvent.modifiers)) return;
  if (ClickPoints(PortToView(event.whereWindow), shift)) return;
  LayerDrag drag(graph, GetMapping(), PortToView(event.whereWindow), shift);
  if (drag.SelectionChanged()) DrawNow();
  if (!drag.GetLayer()) {
    // A press on no layer, handle or point lets go of the selected layers (Shift keeps them,
    // as it adds to them).
    if (!shift && graph.SelectOnlyLayer(nullptr)) DrawNow();
    return;
  }
  MouseSource& mouse = GetMouseSource();
  while (mouse.StillDown()) {
    if (drag.MoveTo(PortToView(mouse.GetMouse(GetWindow())))) DrawNow();
    mouse.Pause();
  }
  if (std::unique_ptr<UndoAction> action = drag.Finish()) {
    PostUndoAction(action.get());
    action.release();
  }
  DrawNow();
}

// The window's context menu: the front-most of what is drawn under the click decides, as the
// clicks take them (the effects' cross-hairs, their paths, the position paths, then the layers).
// A key of a position path offers its interpolation before the path's parameter; an effect's
// path, like the empty image, the composition's menu.
class CompViewCMAttachment : public MenuContextAttachment {
 public:
  CompViewCMAttachment(CompView& view, LCommander* commander)
      : MenuContextAttachment(commander), mView(view) {}

  void BuildContexts(const SMouseDownEvent& event) override {
    CorvaxCompGraph& composition = *mView.mComposition;
    NodeGraph& graph = composition.GetNodeGraph();
    const CompViewMapping view = mView.GetMapping();
    const DPoint where = mView.PortToView(event.whereWindow);
    const Time t = graph.GetCurrentTime();
    const std::vector<CompLayer*> selected = graph.GetSelectedLayers();
    const bool trackers = GetTrackerCount() > 0;
    const LayerDialogs& dialogs = LayerDialogsOf(mView);
    if (mView.mShowEffects) {
      const std::vector<CompLayer*> layers = AllLayers(graph);
      for (auto layer = layers.rbegin(); layer != layers.rend(); ++layer) {
        const PointSpace space = EffectPointSpace(**layer, t, view);
        const std::vector<KeyframedParameter*> points = EffectPointParameters(**layer);
        for (auto point = points.rbegin(); point != points.rend(); ++point)
          if (HitTestPointControl(space.ToView(PointValueAt(**point, t)), where)) {
            AddContext(std::make_unique<KeyframedParameterContext>(**point, trackers, dialogs));
            return;
          }
        for (auto point = points.rbegin(); point != points.rend(); ++point)
          if (HitTestMotionPath(MotionPathMarks(**point, graph, space), where).hit) {
            AddContext(std::make_unique<CompContext>(&composition));
            return;
          }
      }
    }
    if (mView.mShowMotionPaths) {
      for (auto layer = selected.rbegin(); layer != selected.rend(); ++layer) {
        KeyframedParameter& position = (*layer)->GetGeometryNode().GetPositionParameter();
        const PathHit hit = HitTestMotionPath(
            MotionPathMarks(position, graph, PositionSpace(**layer, view)), where);
        if (!hit.hit) continue;
        if (hit.key >= 0 && hit.key < position.GetKeyframeCount())
          AddContext(std::make_unique<KeyframeContext>(*position.GetKeyframes()[size_t(hit.key)],
                                                       position));
        AddContext(std::make_unique<KeyframedParameterContext>(position, trackers, dialogs));
        return;
      }
    }
    if (CompLayer* layer = FindLayerAt(graph, view, where)) {
      AddContext(std::make_unique<LayerContext>(*layer, trackers, dialogs));
      return;
    }
    AddContext(std::make_unique<CompContext>(&composition));
  }

 private:
  CompView& mView;
};

namespace {

// Hands what the context menu's own commanders do not carry out to the window's chain (its
// document, then the composition's commander), as its menus would.
class ToWindowChain : public LCommander {
 public:
  explicit ToWindowChain(LCommander* window) : mWindow(window) {}
  bool ObeyCommand(CommandT command, void* ioParam) override {
    return mWindow != nullptr && mWindow->ProcessCommand(command, ioParam);
  }

 private:
  LCommander* mWindow;
};

}  // namespace

void CompView::ContextClick(SMouseDownEvent& event) {
  if (!mComposition) return;
  NodeGraph& graph = mComposition->GetNodeGraph();
  auto post = [this, &graph](std::unique_ptr<UndoAction> action) {
    if (action) {
      PostUndoAction(action.get());
      action.release();
    }
    graph.MarkDirty();
    Refresh();
  };
  ToWindowChain up(dynamic_cast<LCommander*>(GetWindow()));
  const LayerDialogs& dialogs = LayerDialogsOf(*this);
  LayerMessageCommander layers(graph, post, dialogs, &up);
  KeyframeMessageCommander keys(post, dialogs, &layers);
  CompViewCMAttachment menu(*this, &keys);
  menu.ShowContextMenu(event);
  Refresh();
}

void CompView::SpendTime(const EventRecord&) {
  CheckRenderSuspension();
  if (mComposition && !mRenderSuspended && mChangedSinceDrawn) {
    mChangedSinceDrawn = false;
    Refresh();
  }
  if (mComposition && GeometryStamp() != mShownStamp) {
    mShownStamp = GeometryStamp();
    // A resolution chosen from the menu, or undone, moves the popup too.
    ShowResolutionInPopup();
    Refresh();
  }
}

bool CompView::ItemIsAcceptable(const SDragItem& item) { return item.flavor == kClipRowDragFlavor; }

void CompView::EnterDropArea(const SDragData& drag) {
  const CompClipFinder clipFinder = CompViewServicesOf(GetWindow()).clipFinder;
  if (mDropRecognised || !clipFinder) return;
  for (const SDragItem& item : drag.items) {
    ObjectID id;
    if (item.flavor != kClipRowDragFlavor ||
        !DecodeClipRowDrag(item.data.data(), item.data.size(), id))
      continue;
    ClipFrameSource* clip = clipFinder(id);
    if (clip == nullptr) continue;
    clip->GetFrameSize(&mDropClipWidth, &mDropClipHeight);
    mDropRecognised = true;
    return;
  }
}

void CompView::InsideDropArea(Point portPoint) {
  if (!mDropRecognised) return;
  const DPoint v = PortToView(portPoint);
  const Point at{SInt16(std::floor(v.y)), SInt16(std::floor(v.x))};
  if (mDropFeedbackShown && at.h == mLastDragPoint.h && at.v == mLastDragPoint.v) return;
  mLastDragPoint = at;
  mDropFeedback = DropFeedbackRect(at, mDropClipWidth, mDropClipHeight, GetZoom());
  mDropFeedbackShown = true;
  DrawNow();
}

void CompView::LeaveDropArea() { EndDropFeedback(); }

void CompView::EndDropFeedback() {
  const bool shown = mDropFeedbackShown;
  mDropRecognised = false;
  mDropFeedbackShown = false;
  if (shown) DrawNow();
}

// A frame with a cross through its centre, every pixel inverted so that it shows over any image.
void CompView::DrawDropFeedback(const GrPortPtr& local) {
  const ClipViewGeometry& g = GetGeometry();
  Rect r = mDropFeedback;
  MacOffsetRect(&r, SInt16(-g.GetScrollH()), SInt16(-g.GetScrollV()));
  StLockPxls pixels(local, kLockWrite, kLockWait);
  StDrawInto into(pixels.GetColorPort());
  PenNormal();
  PenMode(patXor);
  MacFrameRect(&r);
  const SInt16 midV = SInt16((r.top + r.bottom) / 2), midH = SInt16((r.left + r.right) / 2);
  MoveTo(r.left, midV);
  MacLineTo(SInt16(r.right - 1), midV);
  MoveTo(midH, r.top);
  MacLineTo(midH, SInt16(r.bottom - 1));
  PenNormal();
}

bool CompView::ReceiveDragItems(const SDragData& drag) {
  const bool shown = mDropFeedbackShown;
  mDropRecognised = false;
  mDropFeedbackShown = false;
  for (const SDragItem& item : drag.items) {
    ObjectID id;
    if (item.flavor != kClipRowDragFlavor ||
        !DecodeClipRowDrag(item.data.data(), item.data.size(), id))
      continue;
    if (DropClip(id, PortToView(drag.dropWhere))) return true;
    break;
  }
  if (shown) DrawNow();
  return false;
}

bool CompView::DropClip(const ObjectID& clipID, DPoint viewPoint) {
  const CompViewDocServices& services = CompViewServicesOf(GetWindow());
  if (!mComposition || !services.clipFinder) return false;
  ClipFrameSource* clip = services.clipFinder(clipID);
  if (!clip) return false;
  NodeGraph& graph = mComposition->GetNodeGraph();
  const ClipViewGeometry& g = GetGeometry();
  const DPoint at = DropPointToImage(viewPoint, g.GetOriginH(), g.GetOriginV(), g.GetZoom());
  CompLayer* layer = PostDroppedClipLayer(graph, clip);
  if (layer == nullptr) return false;
  // The position is set after the action, as a separate change the undo of the drop removes
  // with the layer.
  SetLayerPosition(*layer, at.x, at.y, graph.GetCurrentTime());
  Refresh();
  return true;
}

CompViewDoc::CompViewDoc(LCommander* superCommander, CorvaxCompGraph& composition)
    : CompOutputClip(composition, superCommander),
      ClipDoc(superCommander, ClipRef(mOutput.get()), kCompWindowID),
      mComposition(composition) {
  CompView* view = GetCompView();
  if (!view) ThrowLException(kGenericError, "composition window: pane 1002 is not a 'comP' view");
  view->SetComposition(&composition);
  view->SyncFrames();
  view->UpdateFramePane();
  ShowTitle();
  // How the window showed the composition when it last closed. A damaged record is said, and the
  // window opens as new.
  const CompViewDocServices& services = CompViewServicesOf(this);
  if (Handle saved = services.savedViewStates ? services.savedViewStates() : nullptr) {
    try {
      CompViewState state;
      if (FindCompViewState(saved, composition.GetObjectID(), state))
        state.ApplyTo(*view, *GetWindow());
      UpdatePaintChannelButton();
    } catch (...) {
      if (!ReportCaughtException(FailureHandler::Command)) throw;
    }
  }
  OpenCompDocs().push_back(this);
  composition.AddListener(this);
  // Opened and closed unchanged, the window hands the project nothing: a first state the file
  // never held is no change of the project.
  CompViewState opened;
  try {
    mHeldState = ViewStateBytes(opened);
  } catch (...) {
    mHeldState.clear();
  }
}

std::vector<UInt8> CompViewDoc::ViewStateBytes(CompViewState& state) const {
  if (!CaptureViewState(state)) return {};
  Handle block = WriteCompViewStates({state});
  const auto* bytes = reinterpret_cast<const UInt8*>(*block);
  std::vector<UInt8> out(bytes, bytes + GetHandleSize(block));
  DisposeHandle(block);
  return out;
}

bool CompViewDoc::CaptureViewState(CompViewState& out) const {
  const CompView* view = GetCompView();
  if (view == nullptr || GetWindow() == nullptr || !view->HasClip()) return false;
  out = CompViewState(*view, *GetWindow());
  out.composition = mComposition.GetObjectID();
  return true;
}

void CompViewDoc::ShowTitle() {
  Str255 title;
  const std::string& name = mComposition.GetName();
  title[0] = UInt8(std::min<size_t>(name.size(), 255));
  std::copy(name.begin(), name.begin() + title[0], title + 1);
  GetWindow()->SetDescriptor(title);
}

void CompViewDoc::ListenToMessage(MessageT message, void*) {
  CompView* view = GetCompView();
  if (message == msg_CompTimeChanged) {
    if (view != nullptr) {
      view->SyncFrames();
      view->Refresh();
    }
    return;
  }
  if (message != msg_CompSettingsChanged) return;
  ShowTitle();
  const Rect& b = mComposition.GetBounds();
  const Rect size{0, 0, SInt16(b.bottom - b.top), SInt16(b.right - b.left)};
  const Rect& shown = mOutput->GetFullFrameRect();
  if (size.bottom != shown.bottom || size.right != shown.right) {
    // The frames go with the old size; the next drawing makes one of the new size.
    mOutput->DiscardAllFrames();
    mOutput->SetFullRect(size);
    if (view != nullptr) {
      view->SetClip(GetClipRef());
      view->SetZoom(1.0f, true, false, true, false);
    }
  }
  if (view != nullptr) {
    view->SyncFrames();
    view->Refresh();
  }
}

bool CompViewDoc::HandleKeyPress(const EventRecord& event) {
  const CompViewDocServices& services = CompViewServicesOf(this);
  const UInt8 character = UInt8(event.message & 0xFF);
  const bool control = (event.modifiers & cmdKey) != 0;
  const bool shift = (event.modifiers & shiftKey) != 0;
  const bool alt = (event.modifiers & optionKey) != 0;
  const SInt32 step = shift ? 10 : 1;
  // F1 to F4 choose the super clone's sources here as in a film window; other function keys go
  // on to the class library.
  const FilmKeyRoutes& routes = FilmKeyRoutesOf(this);
  if (routes.cloneSourceKey != nullptr && routes.cloneSourceKey(UInt8((event.message >> 8) & 0xFF)))
    return true;
  switch (character) {
    case 3:  // Enter
      return true;
    case 0x60:
      return ObeyPaintChannelKey(character, shift && alt && control) || control;
    case 0xDA:
    case 0xDB:
    case 0xDC:
    case 0xDD:
    case 0xDE:
      return ObeyPaintChannelKey(character, false);
    case 28:
      NudgeByArrow(-step, 0);
      return control;
    case 29:
      NudgeByArrow(step, 0);
      return control;
    case 30:
      NudgeByArrow(0, -step);
      return control;
    case 31:
      NudgeByArrow(0, step);
      return control;
    // The frame keys are the project's (its composition window's frames, Shift+Home and
    // Shift+End its in and out points): a clip window's own stepping would take them here.
    case 1:   // Home
    case 4:   // End
    case 11:  // Page Up
    case 12:  // Page Down
    case 'z':
    case 'Z':
    case 'x':
    case 'X':
      return LCommander::HandleKeyPress(event);
    default:
      break;
  }
  if (character >= '0' && character <= '9') {
    if (services.setBrushOpacity != nullptr)
      services.setBrushOpacity(*this, character == '0' ? 100 : (character - '0') * 10);
    return true;
  }
  return ClipDoc::HandleKeyPress(event);
}

bool CompViewDoc::ObeyCommand(CommandT command, void* ioParam) {
  if (command != cmd_Close) return ClipDoc::ObeyCommand(command, ioParam);
  if (AWindow* window = GetWindow()) AllowSubRemoval(window);
  return true;
}

bool CompViewDoc::AllowSubRemoval(LCommander* sub) {
  AWindow* window = GetWindow();
  if (window == nullptr || sub != window) return true;
  mComposition.SetPlaying(false);
  // Hidden is closed to the user: the project takes the window's state as at a close.
  KeepViewState();
  window->Hide();
  SetUpdateCommandStatus(true);
  return false;
}

void CompViewDoc::NudgeByArrow(SInt32 dx, SInt32 dy) {
  const CompViewDocServices& services = CompViewServicesOf(this);
  CompView* view = GetCompView();
  if (view == nullptr) return;
  if (services.nudgeSuperCloneSource != nullptr &&
      services.nudgeSuperCloneSource(*view, float(dx), float(dy))) {
    view->DrawNow();
    return;
  }
  // One key press is one screen pixel (or ten) at any zoom.
  const double zoom = view->GetZoom() > 0 ? view->GetZoom() : 1.0;
  NodeGraph& graph = mComposition.GetNodeGraph();
  std::unique_ptr<UndoAction> action =
      NudgeSelectedLayers(graph, dx / zoom, dy / zoom, graph.GetCurrentTime());
  if (!action) return;
  PostUndoAction(action.get());
  action.release();
  view->Refresh();
}

void CompViewDoc::KeepViewState() {
  const CompViewDocServices& services = CompViewServicesOf(this);
  if (services.keepViewState == nullptr) return;
  CompViewState state;
  try {
    std::vector<UInt8> bytes = ViewStateBytes(state);
    if (bytes.empty() || bytes == mHeldState) return;
    services.keepViewState(state);
    mHeldState = std::move(bytes);
  } catch (...) {
    // A window that closes keeps no state rather than staying open.
  }
}

void CompViewDoc::HoldViewState() {
  CompViewState state;
  try {
    mHeldState = ViewStateBytes(state);
  } catch (...) {
    // Held as unknown: the close hands its state, which merges to the same bytes if unchanged.
    mHeldState.clear();
  }
}

CompViewDoc::~CompViewDoc() {
  // The window's state goes to the project, for its next opening and the project's file.
  KeepViewState();
  mComposition.RemoveListener(this);
  mComposition.SetPlaying(false);  // a play of the window may end without it
  auto& docs = OpenCompDocs();
  docs.erase(std::remove(docs.begin(), docs.end(), this), docs.end());
}

CompView* CompViewDoc::GetCompView() const { return dynamic_cast<CompView*>(GetView()); }

CompOutputClip::CompOutputClip(const CorvaxCompGraph& composition,
                               const LCommander* superCommander) {
  const Rect& b = composition.GetBounds();
  const NewClipCompression* compression =
      superCommander != nullptr ? superCommander->FindService<NewClipCompression>() : nullptr;
  mOutput = std::make_unique<Clip>(
      composition.GetName(), Rect{0, 0, SInt16(b.bottom - b.top), SInt16(b.right - b.left)},
      ClipFrameRange{false, 1, 1}, kPixelFormatBGRA, 1000, 30000, 1, RGBColor{0, 0, 0}, 0xFFFF,
      false, false, 1.0, false, compression);
  // The window's player plays it and its saves show their progress as a project clip's do.
  mOutput->SetViewers(&ClipViewersOf(superCommander));
  // Named like the project's clips, so that no lookup by id takes it for another window's.
  if (ObjectIDSource* ids = composition.GetNodeGraph().GetIDSource()) {
    ObjectID id;
    ids->NewObjectID(&id);
    mOutput->SetObjectID(id);
  }
}

CompOutputClip::~CompOutputClip() = default;

CompViewDoc* FindCompViewDoc(const CorvaxCompGraph& composition) {
  for (CompViewDoc* doc : OpenCompDocs())
    if (&doc->GetComposition() == &composition) return doc;
  return nullptr;
}

Handle MergeOpenCompViewStates(Handle block) {
  Handle merged = nullptr;
  for (CompViewDoc* doc : OpenCompDocs()) {
    CompViewState state;
    if (!doc->CaptureViewState(state)) continue;
    Handle next = MergeCompViewState(merged != nullptr ? merged : block, state);
    if (merged != nullptr) DisposeHandle(merged);
    merged = next;
  }
  return merged;
}

void HoldOpenCompViewStates() {
  for (CompViewDoc* doc : OpenCompDocs()) doc->HoldViewState();
}

CompViewDoc* OpenCompWindow(CorvaxCompGraph& composition, LCommander* superCommander) {
  if (CompViewDoc* open = FindCompViewDoc(composition)) {
    // A closed composition window was only hidden.
    if (!open->GetWindow()->IsVisible()) open->GetWindow()->Show();
    open->GetWindow()->Select();
    // Brought forward from another window (a bin row's double click), it is the front
    // composition view also when the window was already active to the class library.
    if (CompView* view = open->GetCompView()) ClipView::MakeFrontmost(view);
    return open;
  }
  return new CompViewDoc(superCommander, composition);
}

void RegisterCompViewClasses() { URegistrar::RegisterPaneClass(CompView::class_ID, MakeCompView); }
