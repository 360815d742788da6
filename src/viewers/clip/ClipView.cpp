/*
 * Shows one clip frame in a window pane and, in FilmClass, adds the canvas that tools work on.
 * Calls that change the zoom, scroll position, channel, field or frame store the new state and ask
 * for a redraw; DrawSelf then builds the image from the state it finds. Changed pixels arrive as a
 * clip message, gather in mDamage and leave through Update, which a ClipViewUpdateLock can
 * postpone. Both routes also feed the video mirror when this view is the mirrored one. FilmClass
 * takes its overlays, clicks, keys and cursor from hooks lent by the window.
 */
#include "viewers/clip/ClipView.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/streams/FilmRefStreamingTable.h"
#include "graphics/PixelFormat.h"
#include "graphics/PortUtilities.h"
#include "pixel/warp/TransformBlitPort.h"
#include "platform/classlib/LCommander.h"
#include "platform/classlib/LControl.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LWindow.h"
#include "platform/toolbox/Clock.h"
#include "platform/toolbox/Cursors.h"
#include "platform/toolbox/QuickDraw.h"
#include "ui/buttons/MultiModeButton.h"
#include "viewers/clip/CanvasTools.h"
#include "viewers/clip/ClipViewModes.h"
#include "viewers/clip/ClipWindow.h"
#include "viewers/clip/VideoMirror.h"

namespace {

constexpr int kAltVirtualKey = 0x12;  // VK_MENU

// Ordered from back to front: the last element is the frontmost view. Being local to the function,
// the list exists from its first use.
std::vector<ClipView*>& ViewList() {
  static std::vector<ClipView*> list;
  return list;
}

LBroadcaster* gFrontmostBroadcaster = nullptr;

void TellFrontmostChanged() {
  if (gFrontmostBroadcaster) gFrontmostBroadcaster->BroadcastMessage(msg_FrontmostClipViewChanged);
}

// The bars move by this much per arrow click.
constexpr SInt32 kScrollLine = 16;
// Yellow: it stands out against footage and against the grey canvas around the image.
constexpr RGBColor kViewerOutlineColor{65535, 65535, 0};
constexpr PaneIDT kFieldIndicatorID = 'Vido';
constexpr PaneIDT kViewModeButtonID = 'VewB';
constexpr PaneIDT kOnionSkinToggleID = 'Onon';
// The height of the window's bottom strip (frame pane and indicators), below the bars.
constexpr SInt32 kBarSize = 16;

Rect ToRect(const LongRect& r) {
  // QuickDraw rectangles have 16-bit sides, while a zoomed image can lie far beyond them. Clamping
  // keeps a far edge far away, where a plain cast would wrap it to the opposite side.
  auto c = [](SInt32 v) { return SInt16(std::clamp<SInt32>(v, -32768, 32767)); };
  return Rect{c(r.top), c(r.left), c(r.bottom), c(r.right)};
}

// Copies into a window through a rectangular mask: the Windows layer's BitBlt path.
void CopyToWindow(const GrPortPtr& source, const GrPortPtr& window, const Rect& from,
                  const Rect& to) {
  RgnHandle mask = NewRgn();
  ThrowIfNil(mask);
  RectRgn(mask, &to);
  // The region is a handle without a destructor, so both the normal and the throwing path have to
  // dispose of it.
  try {
    source->CopyTo(window, from, to, kCopyModeCopy, mask, TransformBlitEngine);
  } catch (...) {
    DisposeRgn(mask);
    throw;
  }
  DisposeRgn(mask);
}

}  // namespace

ClipView::ClipView(const SPaneInfo& info) : LView(info) {
  // A new view goes to the end of the list and is thus the frontmost one at once, though no
  // message announces it here.
  ViewList().push_back(this);
  mGeometry.SetFrameSize(info.width, info.height);
}

ClipView::~ClipView() {
  // The mirror holds a plain pointer to its view and must let go of it before the view is
  // destroyed.
  if (GetVideoMirrorView() == this) SetVideoMirrorView(nullptr);
  auto& list = ViewList();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  // Sent after the removal, so that a listener asking for the frontmost view gets one that still
  // exists, or null.
  TellFrontmostChanged();
}

ClipView* ClipView::GetFrontmost() { return ViewList().empty() ? nullptr : ViewList().back(); }

// Moves the view to the end of the list, or adds it there. No message is sent; BecomeFrontmost
// does that.
void ClipView::MakeFrontmost(ClipView* view) {
  auto& list = ViewList();
  auto at = std::find(list.begin(), list.end(), view);
  if (at != list.end()) list.erase(at);
  list.push_back(view);
}

const std::vector<ClipView*>& ClipView::GetViewList() { return ViewList(); }

void ClipView::SetFrontmostBroadcaster(LBroadcaster* broadcaster) {
  gFrontmostBroadcaster = broadcaster;
}

void ClipView::Activate() {
  LView::Activate();
  BecomeFrontmost();
}

void ClipView::SuperActivate() {
  LView::SuperActivate();
  BecomeFrontmost();
}

void ClipView::BecomeFrontmost() {
  // Activate and SuperActivate can both lead here for one window change, and this test keeps the
  // second from announcing the same view again.
  if (GetFrontmost() != this) {
    MakeFrontmost(this);
    TellFrontmostChanged();
  }
}

void ClipView::SetClip(const ClipRef& clip) {
  // The view leaves the old clip's listeners before mClip is replaced, as the old clip can't be
  // reached afterwards. Setting the same clip again removes and re-adds the view.
  if (Clip* old = mClip.GetClipOrNull()) old->RemoveListener(this);
  mClip = clip;
  // Pixels changed under the view (an undone stroke, a reverted frame) are redrawn.
  if (Clip* c = mClip.GetClipOrNull()) {
    // A copy for the display code, taken when the clip is set; the field indicator asks the clip
    // itself.
    mDisplay.dominance = c->GetFieldDominance();
    c->AddListener(this);
  }
  LayOut();
}

void ClipView::GetImageRect(Rect& out) const { out = GetClip().GetFrameBounds(); }

void ClipView::PortToView(Point port, SInt32& h, SInt32& v) const {
  const Rect frame = GetFrameRect();
  h = SInt32(port.h) - frame.left;
  v = SInt32(port.v) - frame.top;
  mGeometry.LocalToView(h, v);
}

void ClipView::LayOut() {
  if (!HasClip()) return;
  Rect image;
  GetImageRect(image);
  mGeometry.SetFrameSize(GetWidth(), GetHeight());
  SInt32 movedH = 0, movedV = 0;
  // Reports how far the image moved within the view. The viewer region is kept in view
  // coordinates, so it has to move by the same amount to stay on the same part of the image.
  mGeometry.Layout(image, &movedH, &movedV);
  if (mViewerRegion && (movedH != 0 || movedV != 0))
    mViewerRegion->Offset(SInt16(movedH), SInt16(movedV));
  SyncScrollBars();
}

void ClipView::SetViewerRegion(std::unique_ptr<XRegion> region) {
  mViewerRegion = std::move(region);
  Refresh();
}

void ClipView::DeleteViewerRegion() {
  if (!mViewerRegion) return;
  mViewerRegion.reset();
  Refresh();
}

void ClipView::ResizeFrameBy(SInt16 dWidth, SInt16 dHeight) {
  // The base class goes first because LayOut reads the new width and height.
  LView::ResizeFrameBy(dWidth, dHeight);
  LayOut();
}

void ClipView::SetZoom(float zoom, bool absolute, bool redraw, bool snap, bool keepWindowSize) {
  Rect image;
  GetImageRect(image);
  // The zoomed-image point at the frame's centre comes back to the centre of the frame the
  // window has after the zoom.
  const SInt32 centreH =
      mGeometry.GetScrollH() + mGeometry.GetFrameWidth() / 2 - mGeometry.GetOriginH();
  const SInt32 centreV =
      mGeometry.GetScrollV() + mGeometry.GetFrameHeight() / 2 - mGeometry.GetOriginV();
  const SInt32 oldOriginH = mGeometry.GetOriginH(), oldOriginV = mGeometry.GetOriginV();
  // The centre and the old origin had to be read before this call, which changes both zoom and
  // origin. With scroll 100, frame width 400 and origin 20 the centre is 100 + 200 - 20 = 280; a
  // ratio of 2 brings it to 560 in the new zoomed image.
  const float ratio = mGeometry.ApplyZoom(zoom, absolute, snap, image);
  if (mViewerRegion && ratio != 1.0f) {
    // The region keeps its place on the image: scaled about the old origin, then carried to the
    // new one.
    mViewerRegion->Scale(ratio, SInt16(oldOriginH), SInt16(oldOriginV));
    mViewerRegion->Offset(SInt16(mGeometry.GetOriginH() - oldOriginH),
                          SInt16(mGeometry.GetOriginV() - oldOriginV));
  }
  // The window is resized before the scroll because the resize can change the view's own size, on
  // which centring depends.
  if (!keepWindowSize) ResizeWindowForImage();
  mGeometry.ScrollToImagePoint(SInt32(double(centreH) * ratio), SInt32(double(centreV) * ratio));
  SyncScrollBars();
  ClearSelectionOutline();
  if (redraw) DrawNow();
  Refresh();
  if (mZoomPane != nullptr) mZoomPane->Refresh();
}

void ClipView::ResizeWindowForImage() {
  LWindow* window = GetWindow();
  if (window == nullptr) return;
  // The window's content beside the view: the vertical bar on the right, the horizontal bar and
  // the strip below.
  const SInt32 besideH = window->GetWidth() - GetWidth();
  // What the window needs besides the view is measured, not assumed. If the window is 416 wide and
  // the view 400, the difference is 16, and a zoomed image 800 wide asks for a window of 816.
  const SInt32 besideV = window->GetHeight() - GetHeight();
  const LongRect& zoomed = mGeometry.GetZoomedImage();
  const SInt32 width = std::max(zoomed.Width() + besideH, kMinWindowWidth);
  const SInt32 height = std::max(zoomed.Height() + besideV, kMinWindowHeight);
  // The limit of 16000 also keeps the casts to SInt16 below within range.
  const SInt32 w = std::min<SInt32>(width, 16000), h = std::min<SInt32>(height, 16000);
  // The window's layout then resizes the view.
  if (ClipWindowPlacement place = ClipWindowPlatformOf(*window).place)
    if (place(*window, w, h)) return;
  // The ordinary resize is used when the platform lends no placement function or when that
  // function returns false.
  window->ResizeWindowTo(SInt16(w), SInt16(h));
}

namespace {

AWindow& ClipWindowOf(const ClipView& view) {
  // A view can sit in a window of another class or in none, and the cast is null in both cases.
  // Callers get a reference, so this has to throw.
  auto* window = dynamic_cast<AWindow*>(view.GetWindow());
  if (window == nullptr)
    ThrowLException(kNilPointerError, "hide screen: the view has no clip window");
  return *window;
}

}  // namespace

bool ClipView::IsScreenHidden() const { return ClipWindowOf(*this).IsScreenHidden(); }

void ClipView::SetHideScreen(bool on) { ClipWindowOf(*this).SetHideScreen(on); }

void ClipView::ToggleCanvas() {
  Rect image;
  GetImageRect(image);
  // The image point at the frame's centre stays there.
  SInt32 h = mGeometry.GetScrollH() + mGeometry.GetFrameWidth() / 2,
         v = mGeometry.GetScrollV() + mGeometry.GetFrameHeight() / 2;
  // Converts h and v in place. Image coordinates don't depend on the canvas margin, so the point
  // survives the new layout and is turned back into view coordinates after it.
  mGeometry.ViewToImage(h, v);
  mGeometry.SetCanvasShown(!mGeometry.IsCanvasShown());
  SInt32 movedH = 0, movedV = 0;
  mGeometry.Layout(image, &movedH, &movedV);
  if (mViewerRegion && (movedH != 0 || movedV != 0))
    mViewerRegion->Offset(SInt16(movedH), SInt16(movedV));
  mGeometry.ImageToView(h, v);
  mGeometry.ScrollTo(h - mGeometry.GetFrameWidth() / 2, v - mGeometry.GetFrameHeight() / 2);
  SyncScrollBars();
  DrawNow();
}

void ClipView::ScrollTo(SInt32 h, SInt32 v) {
  const SInt32 oldH = mGeometry.GetScrollH(), oldV = mGeometry.GetScrollV();
  mGeometry.ScrollTo(h, v);
  // Compares what the geometry holds before and after, not what was asked for: a request that
  // leaves the position as it was, for instance at the end of the range, causes no redraw.
  if (oldH == mGeometry.GetScrollH() && oldV == mGeometry.GetScrollV()) return;
  SyncScrollBars();
  Refresh();
}

void ClipView::ScrollToImagePoint(SInt32 h, SInt32 v) {
  mGeometry.ScrollToImagePoint(h, v);
  SyncScrollBars();
  Refresh();
}

void ClipView::SetScrollBars(LScrollBar* horizontal, LScrollBar* vertical) {
  mScrollH = horizontal;
  mScrollV = vertical;
  for (LScrollBar* bar : {horizontal, vertical})
    if (bar) bar->AddListener(this);
  SyncScrollBars();
}

void ClipView::SyncScrollBars() {
  struct Axis {
    LScrollBar* bar;
    SInt32 max, value;
  } axes[] = {
      {mScrollH, mGeometry.MaxScrollH(), mGeometry.GetScrollH()},
      {mScrollV, mGeometry.MaxScrollV(), mGeometry.GetScrollV()},
  };
  for (const Axis& a : axes) {
    if (a.bar == nullptr) continue;
    // The bars broadcast to this view. Without the silence, setting them would come back through
    // ListenToMessage as if the user had scrolled. The range is set before the value, so that the
    // value meets the new range.
    StStopBroadcasting quiet(a.bar);
    // No page size: the native bar would then stop a page short of the range's end.
    a.bar->SetMinValue(0);
    a.bar->SetMaxValue(a.max);
    a.bar->SetValue(a.value);
  }
}

void ClipView::ListenToMessage(MessageT message, void* ioParam) {
  if (message == msg_ClipFramesChanged) {
    const auto* area = static_cast<const ClipChangedArea*>(ioParam);
    const SInt32 frame = GetCurrentFrame();
    // Both ends of the range count. A change to frames that aren't on screen needs no redraw,
    // since their pixels are read afresh when they are shown.
    if (area->firstFrame <= frame && frame <= area->lastFrame) {
      AddDamage(LongRect{area->left, area->top, area->right, area->bottom});
      Update(false);
    }
    return;
  }
  if (message == msg_ScrollTrack) {
    const auto* track = static_cast<const SScrollTrack*>(ioParam);
    const bool horizontal = track->scrollBar == mScrollH;
    const SInt32 page = horizontal ? mGeometry.GetFrameWidth() : mGeometry.GetFrameHeight();
    SInt32 step = 0;
    switch (track->partCode) {
      case 20:
        step = -kScrollLine;
        break;
      case 21:
        step = kScrollLine;
        break;
      case 22:
        // A page step keeps 16 pixels of the old view in sight: a frame 400 wide moves by 384. In
        // a very small frame the step doesn't fall below one line, so 20 gives 16, not 4.
        step = -std::max<SInt32>(page - kScrollLine, kScrollLine);
        break;
      case 23:
        step = std::max<SInt32>(page - kScrollLine, kScrollLine);
        break;
      case 129: {
        SInt32 nativeMin = 0, nativeMax = 0;
        track->scrollBar->GetNativeRange(nativeMin, nativeMax);
        const SInt32 max = track->scrollBar->GetMaxValue();
        // The native bar may run over a different range than the view's. With a native range of 0
        // to 100 and a maximum of 1000, position 25 becomes 250. The product is formed in 64 bits
        // because two large 32-bit values could overflow; equal or empty ranges use the value as
        // it is.
        const SInt32 value =
            nativeMax > nativeMin && nativeMax != max
                ? SInt32(SInt64(track->value - nativeMin) * max / (nativeMax - nativeMin))
                : track->value;
        if (horizontal)
          ScrollTo(value, mGeometry.GetScrollV());
        else
          ScrollTo(mGeometry.GetScrollH(), value);
        return;
      }
      default:
        return;
    }
    if (horizontal)
      ScrollBy(step, 0);
    else
      ScrollBy(0, step);
    return;
  }
  if (message == msg_ScrollThumbDone) {
    // For this message the parameter is the bar itself, not a tracking record. The bar's own value
    // gives the final position.
    auto* bar = static_cast<LScrollBar*>(ioParam);
    if (bar == mScrollH) ScrollTo(bar->GetValue(), mGeometry.GetScrollV());
    if (bar == mScrollV) ScrollTo(mGeometry.GetScrollH(), bar->GetValue());
  }
}

void ClipView::SetDisplayChannel(SInt32 channel, bool refresh) {
  // Tested before the value is stored, so a bad channel leaves the display as it was.
  if (channel < 0 || channel >= kDisplayChannelCount)
    ThrowLException(kGenericError, "clip view: display channel {}, 0 to 6 allowed", channel);
  mDisplay.channel = channel;
  if (refresh) {
    DrawNow();
    UpdateViewModeButton();
  }
}

void ClipView::SetFieldMode(SInt32 mode, bool refresh) {
  if (mode < kFieldFrames || mode > kFieldSecond)
    ThrowLException(kGenericError, "clip view: field mode {}, 0 to 2 allowed", mode);
  mDisplay.fieldMode = mode;
  if (refresh) DrawNow();
}

OnionSkinSettings ClipView::GetOnionSkinSettings() const {
  const LWindow* window = GetWindow();
  // Looked up on each call, so changed preferences take effect at the next redraw without any
  // message.
  const OnionSkinSource* lent =
      window != nullptr ? window->FindService<OnionSkinSource>() : nullptr;
  return lent != nullptr && lent->settings != nullptr ? lent->settings() : OnionSkinSettings{};
}

void ClipView::SetOverlay(const RGBColor& color, SInt32 opacity) {
  mDisplay.overlayColor = color;
  mDisplay.overlayOpacity = opacity;
}

void ClipView::SetCurrentFrame(SInt32 frame, bool updateInfo, bool redraw) {
  Clip& clip = GetClip();
  const SInt32 before = clip.GetCurrentFrame();
  clip.SetCurrentFrame(frame);
  // Compares the clip's frame after the call, since the clip may not take the number as given. The
  // flag stays set until DrawVisible uses it to limit that redraw to the viewer region, and
  // setting the same frame again doesn't clear it.
  if (clip.GetCurrentFrame() != before) mFrameChanged = true;
  CurrentFrameSet();
  if (updateInfo) {
    UpdateFramePane();
    SInt32 now = clip.GetCurrentFrame();
    // Other views are asked to follow for a real change of frame. A composition canvas doesn't
    // send the message itself.
    if (now != before && clip.FollowsComposition() && !IsCompositionCanvas())
      clip.BroadcastMessage(msg_ClipFollowFrame, &now);
  }
  if (redraw)
    DrawNow();
  else
    Refresh();
  // The frame goes to the mirror on the next line, which settles whatever a stroke had still to
  // send.
  mMirrorHeld = false;
  SendToVideoMirror();
}

void ClipView::ShowFrame(SInt32 frame, SInt32 fieldMode) {
  Clip& clip = GetClip();
  // Zero means that the current field mode is kept, so whole frames can't be requested this way.
  if (fieldMode != 0) mDisplay.fieldMode = fieldMode;
  if (frame < 0) ThrowLException(kGenericError, "clip view: frame {}, 0 or above allowed", frame);
  const ClipFrameRange& loaded = clip.GetLoadRange();
  if (loaded.empty) ThrowLException(kGenericError, "clip view: the clip has no loaded frames");
  SetCurrentFrame(WrapIntoLoadedRange(frame, loaded.first, loaded.last), true, true);
}

void ClipView::StepFrame(bool backward, bool redraw) {
  Clip& clip = GetClip();
  const ClipFrameRange& inOut = clip.GetInOutRange();
  if (inOut.empty) ThrowLException(kGenericError, "clip view: the clip's in/out range is empty");
  const FrameStep step =
      NextFrameStep(clip.GetCurrentFrame(), mDisplay.fieldMode, backward, inOut.first, inOut.last);
  const bool fieldChanged = mDisplay.fieldMode != step.fieldMode;
  mDisplay.fieldMode = step.fieldMode;
  if (fieldChanged) UpdateChannelIndicator();
  // When single fields are shown, a step may just swap the field within the same frame. The clip's
  // current frame then stays, and a redraw is all that is needed.
  if (step.sameFrame) {
    if (redraw) DrawNow();
    return;
  }
  SetCurrentFrame(step.frame, true, redraw);
}

void ClipView::SetLoadedRange(SInt32 first, SInt32 last, bool updatePlayer) {
  // Equal ends are allowed and mean a single frame.
  if (first > last)
    ThrowLException(kGenericError, "clip view: loaded range {} to {}, the first after the last",
                    first, last);
  GetClip().SetLoadRange(ClipFrameRange{false, first, last});
  if (updatePlayer) GetClip().GetViewers().UpdatePlayerClipInfo();
}

void ClipView::AddDamage(const LongRect& r) {
  // A right side smaller than the left marks an empty rectangle, here and in mDamage, so equal
  // sides still count as damage.
  if (r.right < r.left) return;
  if (mDamage.right < mDamage.left) {
    mDamage = r;
    return;
  }
  // Damage is kept as one enclosing rectangle: 0 to 10 and 50 to 60 become 0 to 60, with the part
  // between them redrawn too.
  mDamage = LongRect{std::min(mDamage.left, r.left), std::min(mDamage.top, r.top),
                     std::max(mDamage.right, r.right), std::max(mDamage.bottom, r.bottom)};
}

void ClipView::Update(bool live) {
  // A lock postpones ordinary updates while live ones pass. The damage stays in mDamage and keeps
  // growing until the last lock is released.
  if (!live && mUpdateLocks > 0) {
    mUpdatePending = true;
    return;
  }
  mUpdatePending = false;
  if (mDamage.right >= mDamage.left) {
    // Clip to image coordinates, then to where the image lies in the window.
    Rect clipRect = ToRect(mDamage), imageRect;
    GetClip().FullToProxyRect(clipRect, imageRect);
    LongRect r = mGeometry.ImageToViewRect(
        LongRect{imageRect.left, imageRect.top, imageRect.right, imageRect.bottom});
    const Rect frame = GetFrameRect();
    // These offsets lead from view to window coordinates. With the frame's left at 10 and scroll
    // 100, dh is -90, so view columns 120 to 140 become 30 to 51, the far edge taking one pixel
    // more.
    const SInt32 dh = frame.left - mGeometry.GetScrollH(), dv = frame.top - mGeometry.GetScrollV();
    const LongRect inFrame{std::max<SInt32>(r.left + dh, frame.left),
                           std::max<SInt32>(r.top + dv, frame.top),
                           std::min<SInt32>(r.right + dh + 1, frame.right),
                           std::min<SInt32>(r.bottom + dv + 1, frame.bottom)};
    if (!inFrame.IsEmpty())
      if (LWindow* window = GetWindow()) window->InvalidatePortRect(ToRect(inFrame));
    // Back to the empty rectangle, even if the damage lay outside the visible frame and nothing
    // was invalidated.
    mDamage = LongRect{0, 0, -1, -1};
  }
  LCommander::SetUpdateCommandStatus(true);
  // Painting's immediate updates reach the mirror only when asked for; the ordinary update (or
  // the last release of the updates held over a stroke) sends what they left out.
  if (live && !GetVideoMirrorLivePaint() && !IsVirtualKeyDown(kAltVirtualKey)) {
    // Notes that the mirror is behind, if this is the mirrored view. DrawSelf, the last lock's
    // release or the next ordinary update brings it up to date.
    mMirrorHeld = GetVideoMirrorView() == this;
    return;
  }
  mMirrorHeld = false;
  SendPaintedToVideoMirror();
}

// The route for changed pixels: the mirror is told that the frame's content is different before
// the frame is sent. Plain redraws and frame changes call SendToVideoMirror directly.
void ClipView::SendPaintedToVideoMirror() {
  if (GetVideoMirrorView() != this) return;
  VideoMirrorFrameChanged();
  SendToVideoMirror();
}

void ClipView::SendToVideoMirror() {
  if (GetVideoMirrorView() != this || !HasClip()) return;
  try {
    VideoMirrorShowFrame(mClip, GetClip().GetFrame(GetCurrentFrame()));
  } catch (const LException&) {
    // The mirror only copies what the view shows: its failure leaves the view as it is.
  }
}

// Locks nest by counting, and a null view makes the lock do nothing. The view must outlive its
// locks, since the destructor writes to it.
ClipViewUpdateLock::ClipViewUpdateLock(ClipView* view) : mView(view) {
  if (mView) ++mView->mUpdateLocks;
}

ClipViewUpdateLock::~ClipViewUpdateLock() {
  if (mView == nullptr) return;
  // The count goes down whichever branch follows. With two nested locks the inner release (2 to 1)
  // does nothing and the outer one (1 to 0) runs the pending update. That update serves the mirror
  // as well, so the second branch is needed just when no update was pending.
  if (--mView->mUpdateLocks == 0 && mView->mUpdatePending) {
    mView->mUpdatePending = false;
    try {
      mView->Update(false);
    } catch (...) {
      // A destructor does not throw: a view whose clip has gone has nothing to draw.
    }
  } else if (mView->mUpdateLocks == 0 && mView->mMirrorHeld) {
    mView->mMirrorHeld = false;
    mView->SendPaintedToVideoMirror();
  }
}

void ClipView::UpdateFramePane() {
  if (mFramePane == nullptr || !HasClip()) return;
  const std::string text = std::to_string(FramePaneValue(GetCurrentFrame()));
  Str255 p;
  // A Pascal string keeps its length in the first byte and has no terminator: 125 is stored as 3,
  // '1', '2', '5'.
  p[0] = UInt8(text.size());
  std::copy(text.begin(), text.end(), p + 1);
  mFramePane->SetDescriptor(p);
}

void ClipView::UpdateChannelIndicator() {
  LWindow* window = GetWindow();
  if (window == nullptr || mDocument == nullptr || !HasClip()) return;
  auto* indicator = dynamic_cast<LControl*>(window->FindPaneByID(kFieldIndicatorID));
  if (indicator == nullptr) return;
  const SInt32 value = FieldIndicatorValue(mDisplay.fieldMode, GetClip().GetFieldDominance());
  if (indicator->GetValue() != value) {
    // Keeps this correction from being broadcast like a click on the indicator. The refresh below
    // happens even when the value is already right.
    StStopBroadcasting quiet(indicator);
    indicator->SetValue(value);
  }
  indicator->Refresh();
}

void ClipView::UpdateViewModeButton() {
  LWindow* window = GetWindow();
  if (window == nullptr || mDocument == nullptr) return;
  // The cast also yields null when the window has no such pane, and then nothing is done.
  if (auto* button = dynamic_cast<MultiModeButton*>(window->FindPaneByID(kViewModeButtonID)))
    button->SetMode(ViewModeForChannel(mDisplay.channel));
}

void ClipView::DrawSelf() {
  if (!HasClip() || !IsVisible()) return;
  DrawVisible();
  // While a stroke holds the updates, what it left out waits for the last release.
  if (mMirrorHeld && mUpdateLocks > 0) return;
  // Cleared first because the frame sent next includes whatever the mirror had missed.
  mMirrorHeld = false;
  SendToVideoMirror();
}

// Asks for a redraw through Refresh and doesn't paint by itself, so several calls in a row may be
// served by one DrawSelf.
void ClipView::DrawNow() {
  if (!HasClip() || !IsVisible() || GetWindow() == nullptr) return;
  Refresh();
}

SInt32 ClipView::GetDisplayScaleFactor() const {
  const float scale = GetDisplayScale();
  // Tries the largest factor first and rounds down to one of 8, 4, 2 or 1: a scale of 5 gives 4
  // and 1.5 gives 1.
  for (SInt32 factor : {8, 4, 2})
    if (scale >= float(factor)) return factor;
  return 1;
}

GrPortPtr ClipView::GetFramePort() const {
  return HasClip() ? GetClip().GetFrame(GetClip().GetCurrentFrame()) : GrPortPtr();
}

// Builds the visible part of the frame in four stages: find the image pixels under the view, get
// the frame (with onion skin if wanted), convert it for the display settings, and copy it to the
// window. An unscaled image that fills the view and has nothing on top goes straight there;
// anything else is put together in an offscreen port first, which avoids flicker between the
// layers.
void ClipView::DrawVisible() {
  Clip& clip = GetClip();
  if (clip.GetPixelFormat() != kPixelFormatBGRA && clip.GetPixelFormat() != 32) {
    // Grey clips always show whole frames in the plain display.
    mDisplay.channel = kDisplayRGB;
    mDisplay.fieldMode = kFieldFrames;
  }
  const GrPortPtr window(kCurrentPortPtr);
  const Rect frameInPort = GetFrameRect();
  const SInt32 width = GetWidth(), height = GetHeight();
  if (width <= 0 || height <= 0) return;

  // The visible part of the view, in view coordinates, and the image pixels under it.
  const LongRect visible{mGeometry.GetScrollH(), mGeometry.GetScrollV(),
                         mGeometry.GetScrollH() + width, mGeometry.GetScrollV() + height};
  const LongRect placed = mGeometry.GetPlacedImage();
  Rect image;
  GetImageRect(image);
  float x0 = float(visible.left), y0 = float(visible.top), x1 = float(visible.right),
        y1 = float(visible.bottom);
  mGeometry.ViewToImageFloat(x0, y0);
  mGeometry.ViewToImageFloat(x1, y1);
  // Rounds outwards so that pixels partly in view are included: 10.3 to 20.2 becomes 10 to 21. The
  // result is then cut to the image and may be empty when the view shows nothing but canvas.
  LongRect source{std::max<SInt32>(SInt32(std::floor(x0)), image.left),
                  std::max<SInt32>(SInt32(std::floor(y0)), image.top),
                  std::min<SInt32>(SInt32(std::ceil(x1)), image.right),
                  std::min<SInt32>(SInt32(std::ceil(y1)), image.bottom)};

  const ClipFrameRange& inOut = clip.GetInOutRange();
  GrPortPtr frame =
      IsOnionSkinShown() && !inOut.empty && PixelFormatDepth(clip.GetPixelFormat()) == 32
          ? BuildOnionSkinPort([&clip](SInt32 f) { return clip.GetFrame(f); },
                               clip.GetCurrentFrame(), inOut.first, inOut.last,
                               GetOnionSkinSettings())
          : clip.GetFrame(clip.GetCurrentFrame());
  frame = PrepareShownFrame(frame);
  // The backdrop given here is empty, so the transparent branch of BuildDisplayPort isn't taken.
  GrPortPtr shown = BuildDisplayPort(frame, EmptyGrPortPtr(), mDisplay);

  const bool covers = placed.left <= visible.left && placed.top <= visible.top &&
                      placed.right >= visible.right && placed.bottom >= visible.bottom;
  // Only a change of frame is limited to the viewer region, and only over what the offscreen
  // port showed before.
  const bool limited = mFrameChanged && mViewerRegion && mViewerRegionEnabled &&
                       !mOffscreen.IsEmpty() && mOffscreen->GetWidth() == width &&
                       mOffscreen->GetHeight() == height;
  // Cleared once the decision is made, so a later redraw at the same frame covers the whole view
  // again.
  mFrameChanged = false;
  const SInt32 scale = GetDisplayScaleFactor();
  if (mGeometry.GetZoom() == 1.0f && scale == 1 && covers && !DrawsOverlays() && !mViewerRegion) {
    // Straight to the window: the visible image rectangle onto the frame.
    LongRect to = mGeometry.ImageToViewRect(source);
    // From view to window coordinates: the scroll position is taken off and the frame's place in
    // the window added.
    to.left += frameInPort.left - visible.left;
    to.right += frameInPort.left - visible.left;
    to.top += frameInPort.top - visible.top;
    to.bottom += frameInPort.top - visible.top;
    if (!source.IsEmpty()) CopyToWindow(shown, window, ToRect(source), ToRect(to));
    return;
  }

  // One port of the frame's size, in local coordinates (view minus scroll: always 16-bit), kept
  // while the frame keeps its size so that a run of redraws (zooming, playback) allocates nothing.
  const Rect all{0, 0, SInt16(height), SInt16(width)};
  if (mOffscreen.IsEmpty() || mOffscreen->GetWidth() != width || mOffscreen->GetHeight() != height)
    GraphicPort::NewOffscreen(mOffscreen, all, kPixelFormatBGRA, 0, 1);
  GrPortPtr fresh;
  if (limited) {
    GraphicPort::NewOffscreen(fresh, all, kPixelFormatBGRA, 0, 1);
    ThrowIfNil(fresh.Get());
  }
  // A limited redraw is built in a port of its own. Drawing it into mOffscreen would overwrite the
  // older image that has to remain outside the viewer region.
  const GrPortPtr& local = limited ? fresh : mOffscreen;
  // Needed just where the image leaves canvas showing; otherwise the copy below overwrites the
  // whole port, which still holds the last redraw.
  if (!covers) FillGrPort(local, mCanvasColor);
  // A black line one pixel wide, just outside the image. An image placed at 100 to 300 with scroll
  // 80 lies at 20 to 220 in the port, so the left line fills column 19 and the right one column
  // 220.
  LongRect around{placed.left - 1 - visible.left, placed.top - 1 - visible.top,
                  placed.right + 1 - visible.left, placed.bottom + 1 - visible.top};
  const RGBColor black{0, 0, 0};
  const LongRect edges[] = {
      {around.left, around.top, around.right, around.top + 1},
      {around.left, around.bottom - 1, around.right, around.bottom},
      {around.left, around.top, around.left + 1, around.bottom},
      {around.right - 1, around.top, around.right, around.bottom},
  };
  for (const LongRect& e : edges) {
    // Edges scrolled out of view come out empty here and are skipped.
    const LongRect cut{std::max<SInt32>(e.left, 0), std::max<SInt32>(e.top, 0),
                       std::min<SInt32>(e.right, width), std::min<SInt32>(e.bottom, height)};
    if (!cut.IsEmpty()) FillGrPortRect(local, ToRect(cut), black);
  }
  // Takes two rectangles because the pixels read and the place they belong to in the image can
  // differ at a reduced scale. At scale 1 both are the same.
  auto copy = [&](const LongRect& from, const LongRect& image) {
    LongRect to = mGeometry.ImageToViewRect(image);
    to.left -= visible.left;
    to.right -= visible.left;
    to.top -= visible.top;
    to.bottom -= visible.top;
    shown->CopyTo(local, ToRect(from), ToRect(to), kCopyModeCopy, nullptr, TransformBlitEngine);
  };
  if (scale == 1) {
    if (!source.IsEmpty()) copy(source, source);
  } else {
    ScaledCopy pieces[4];
    const int count = ReducedFrameCopies(source, image.right - image.left, image.bottom - image.top,
                                         scale, pieces);
    for (int i = 0; i < count; ++i) copy(pieces[i].from, pieces[i].to);
  }
  // Comes after the image so that the overlays lie on top, and before the limited copy so that
  // they are restricted to the region as well.
  DrawOverlays(local);
  if (limited) {
    RgnHandle area = NewRgn();
    ThrowIfNil(area);
    CopyRgn(mViewerRegion->GetRgn(), area);
    // The region is in view coordinates and the port starts at the scroll position, so the copy of
    // the region is shifted. The original must stay where it is.
    MacOffsetRgn(area, SInt16(-visible.left), SInt16(-visible.top));
    fresh->CopyTo(mOffscreen, all, all, kCopyModeCopy, area, TransformBlitEngine);
    DisposeRgn(area);
  }
  // Drawn into the kept port, after the limited copy, so the outline isn't cut by the region's
  // mask.
  DrawViewerOutline(mOffscreen);
  CopyToWindow(mOffscreen, window, all, frameInPort);
}

void ClipView::DrawViewerOutline(const GrPortPtr& local) {
  if (!mViewerRegion || !mViewerOutlineShown) return;
  RgnHandle outer = NewRgn();
  RgnHandle inner = NewRgn();
  // Either allocation can fail alone, and whichever succeeded has to be released before the throw.
  if (outer == nullptr || inner == nullptr) {
    if (outer) DisposeRgn(outer);
    if (inner) DisposeRgn(inner);
    ThrowLException(kNilPointerError, "clip view: no memory for the viewer outline");
  }
  // A two-pixel band just inside the region, which a limited redraw renews with the region.
  CopyRgn(mViewerRegion->GetRgn(), outer);
  MacOffsetRgn(outer, SInt16(-mGeometry.GetScrollH()), SInt16(-mGeometry.GetScrollV()));
  CopyRgn(outer, inner);
  // The inner region loses two pixels on each side, and taking it from the outer one leaves the
  // band: an outline 100 wide keeps an untouched middle of 96.
  InsetRgn(inner, 2, 2);
  DiffRgn(outer, inner, outer);
  local->RGBForeColor(kViewerOutlineColor);
  local->PaintRgn(outer);
  // The port is kept between redraws, so its foreground colour is set back to black and doesn't
  // carry over into later drawing.
  local->RGBForeColor(RGBColor{0, 0, 0});
  DisposeRgn(outer);
  DisposeRgn(inner);
}

// The token lets others, such as undo steps, refer to the canvas without holding a pointer that
// could outlive it.
FilmClass::FilmClass(const SPaneInfo& info) : ClipView(info), mToken(RegisterFilmToken(this)) {}

bool FilmClass::CanEditFrames() const { return ClipFramesEditable(GetClip()); }

Clip& FilmClass::PaintClip() const {
  Clip* clip = GetPaintClip();
  if (clip == nullptr) ThrowLException(kNilPointerError, "canvas: no clip to paint");
  return *clip;
}

// A proxy in scale mode rules editing out whatever the footage; in other cases the active footage
// has to be available.
bool FilmClass::ClipFramesEditable(const Clip& clip) {
  if (clip.IsProxyActive() && clip.GetProxyMode() == kProxyScale) return false;
  return clip.ActiveFootageAvailable();
}

void FilmClass::ToggleOnionSkin() {
  mOnionSkin = !mOnionSkin;
  if (LWindow* window = GetWindow())
    if (auto* toggle = dynamic_cast<LControl*>(window->FindPaneByID(kOnionSkinToggleID))) {
      // Silenced so that showing the new state on the button doesn't act like another press of it.
      StStopBroadcasting quiet(toggle);
      toggle->SetValue(mOnionSkin ? 1 : 0);
      toggle->Refresh();
    }
  DrawNow();
}

FilmClass::~FilmClass() {
  // The order matters: the outline is taken away while the canvas can still draw, and the token is
  // revoked before msg_FilmDied goes out, so that listeners don't find the dying canvas by its
  // token. The ClipView part is still intact throughout.
  DrawSelectionOutline(false, true);
  DisposeBrushOutlineShape();
  RevokeFilmToken(mToken);
  BroadcastMessage(msg_FilmDied, this);
}

namespace {
// A hook needs both functions. The first decides whether the second has anything to draw now.
bool HookDraws(const FilmClass::OverlayHook& hook, const FilmClass& canvas) {
  return hook.draws != nullptr && hook.draw != nullptr && hook.draws(canvas);
}

// Returns an empty set when the window lends none, so callers test the single hook and not the
// set. Its members are null because static storage starts out zeroed.
const FilmClass::CanvasHooks& HooksOf(const FilmClass& canvas) {
  static const FilmClass::CanvasHooks kNone;
  const LWindow* window = canvas.GetWindow();
  const FilmClass::CanvasHooks* lent =
      window != nullptr ? window->FindService<FilmClass::CanvasHooks>() : nullptr;
  return lent != nullptr ? *lent : kNone;
}
}  // namespace

void FilmClass::DrawOverlayHook(int slot, const GrPortPtr& local) {
  // Checked before the slot is used as an index into the overlay array.
  if (slot < 0 || slot >= kOverlaySlots)
    ThrowLException(kGenericError, "canvas: overlay slot {}, 0 to {}", slot, kOverlaySlots - 1);
  const OverlayHook& hook = HooksOf(*this).overlays[slot];
  if (HookDraws(hook, *this)) hook.draw(*this, local);
}
bool FilmClass::OfferKeyToHook(UInt8 character, bool shift) {
  const KeyHook hook = HooksOf(*this).key;
  // True means that the hook took the key. The hook isn't called without a clip, so it can rely on
  // having one.
  return hook != nullptr && HasClip() && hook(*this, character, shift);
}
bool FilmClass::OfferKeyToCurves(UInt8 character, bool shift) {
  const KeyHook hook = HooksOf(*this).curveKey;
  return hook != nullptr && HasClip() && hook(*this, character, shift);
}

void FilmClass::SetPreviewFrame(const GrPortPtr& port) {
  mPreview = port;
  Refresh();
}

// Must agree with DrawOverlays. DrawVisible uses the answer to choose the direct copy to the
// window, which skips overlays, so a false here hides whatever DrawOverlays would have drawn.
bool FilmClass::DrawsOverlays() const {
  if (mPreview) return false;
  if (IsSelectionOutlineShown()) return true;
  for (const OverlayHook& hook : HooksOf(*this).overlays)
    if (HookDraws(hook, *this)) return true;
  return false;
}

// Hooks draw in slot order, so a higher slot covers a lower one, and the selection outline comes
// last. A preview frame is shown without any of them.
void FilmClass::DrawOverlays(const GrPortPtr& local) {
  if (mPreview) return;
  for (const OverlayHook& hook : HooksOf(*this).overlays)
    if (HookDraws(hook, *this)) hook.draw(*this, local);
  DrawSelectionOutline(local);
}

// Without a query from the window the answer is no, whatever GetCanvasTool says.
bool FilmClass::IsCanvasToolChosen() const {
  const CanvasToolQuery query = HooksOf(*this).toolQuery;
  return query != nullptr && query();
}

void FilmClass::AdjustMouse(Point portPoint, const EventRecord& event) {
  if (!IsVisible()) return;
  ShowPixelInInfo(portPoint);
  TrackBrushOutline(portPoint, false);
  if (const CursorHandler cursor = HooksOf(*this).cursor)
    cursor(*this, portPoint, event);
  else
    SetCursorID(kArrowCursorID);
}

void FilmClass::ClickSelf(const SMouseDownEvent& event) {
  // The tools draw under the pointer from here on; the idle task brings the outline back.
  DrawSelectionOutline(false, false);
  // A lent click handler replaces the built-in marquee completely. Without one, a click does
  // nothing unless the marquee is chosen.
  if (const ClickHandler click = HooksOf(*this).click)
    click(*this, event);
  else if (GetCanvasTool() == CanvasTool::kMarquee)
    ClickSelection(event);
}

// Keeps fractions of an image pixel, which matter when zoomed in: at zoom 4, a point 10 view
// pixels from the image's origin lies at 2.5.
void FilmClass::LocalToImageFloat(Point local, float& x, float& y) const {
  SInt32 h = local.h, v = local.v;
  GetGeometry().LocalToView(h, v);
  x = float(h);
  y = float(v);
  GetGeometry().ViewToImageFloat(x, y);
}

FilmClass* FilmClass::FindByToken(UInt32 token) {
  // The registry returns a base pointer. The cast keeps a null as null, so callers must test the
  // result before using it.
  return static_cast<FilmClass*>(FindFilmByToken(token));
}
