/*
 * Draws sliders and turns presses on them into values and messages. The base class owns the
 * pictures and the geometry, builds both in LoadPictures and draws track, then thumb. HorzSlider
 * adds the value rules and a mouse loop that moves the thumb first and reads the value back from
 * it. The other two classes replace the loading and the drawing but keep that loop. The geometry
 * is in coordinates that start at the pane's corner, and drawing shifts it by the frame's corner.
 * LoadPictures has to run before the thumb is placed, since the travel depends on the picture
 * sizes.
 */
#include "ui/sliders/HorzSlider.h"

#include <algorithm>
#include <cstdlib>

#include "platform/classlib/LException.h"
#include "platform/classlib/UMouseTracking.h"
#include "platform/classlib/UReanimator.h"
#include "platform/classlib/URegistrar.h"
#include "platform/toolbox/Cursors.h"
#include "platform/toolbox/MacMemory.h"
#include "platform/toolbox/QuickDraw.h"
#include "platform/toolbox/Resources.h"
#include "platform/toolbox/SystemColors.h"
#include "ui/UIControls.h"

namespace {

constexpr RGBColor kBlack{0, 0, 0};
constexpr RGBColor kWhite{65535, 65535, 65535};
constexpr RGBColor kPressedInk{16384, 16384, 16384};
constexpr SInt16 kFaceColor = 0;  // UI colour 0, the system's three-dimensional face

constexpr UInt32 kFlagNoTrackJump = 1u << 8;
constexpr UInt32 kFlagHideCursor = 1u << 9;

// Both the marker and 0 mean that there is no picture, so neither reaches the Resource Manager.
bool HasPictureID(SInt16 id) { return id != SSliderInfo::kNoPicture && id != 0; }

Rect AtOrigin(Rect r) {
  MacOffsetRect(&r, SInt16(-r.left), SInt16(-r.top));
  return r;
}

SInt16 Width(const Rect& r) { return SInt16(r.right - r.left); }
SInt16 Height(const Rect& r) { return SInt16(r.bottom - r.top); }

Rect PictureFrame(PicHandle picture) {
  Rect frame{0, 0, 0, 0};
  // A picture whose frame cannot be read counts as zero by zero, which leaves the travel sums
  // defined.
  if (GetPictureFrame(picture, &frame) != noErr) return Rect{0, 0, 0, 0};
  return AtOrigin(frame);
}

void DrawPictureOnFace(PicHandle picture, const Rect& at, bool fill) {
  if (fill) {
    RGBForeColor(GetUIColorPtr(kFaceColor));
    PaintRect(&at);
  }
  // QuickDraw tints copied pixels with the current colours, so black on white is set to get the
  // picture's own colours.
  RGBForeColor(&kBlack);
  RGBBackColor(&kWhite);
  DrawPicture(picture, &at);
}

}  // namespace

// A zero picture field becomes kNoPicture. The two flag bits run opposite ways: noTrackJump is
// true when its bit is set, showCursor when its bit is clear. Flags of 768 (256 + 512) therefore
// give a slider that ignores presses on the bare track and hides the cursor during a drag.
SSliderInfo SSliderInfo::FromRecord(const SViewRecord& record) {
  SSliderInfo s;
  s.trackPictID = record.userCon != 0 ? SInt16(record.userCon) : kNoPicture;
  s.thumbPictID = record.extra1 != 0 ? SInt16(record.extra1) : kNoPicture;
  s.pressedThumbPictID = record.extra2 != 0 ? SInt16(record.extra2) : kNoPicture;
  s.minimum = record.minValue;
  s.maximum = record.maxValue;
  s.value = record.value;
  s.liveMessage = MessageT(record.message);
  s.noTrackJump = (record.flags & kFlagNoTrackJump) != 0;
  s.showCursor = (record.flags & kFlagHideCursor) == 0;
  return s;
}

// ---- SliderPPob

SliderPPob::SliderPPob(const SPaneInfo& info, const SSliderInfo& s)
    : LView(info),
      mTrackPictID(s.trackPictID),
      mThumbPictID(s.thumbPictID),
      mPressedThumbPictID(s.pressedThumbPictID),
      mLiveMessage(s.liveMessage),
      mValue(std::clamp(s.value, s.minimum, std::max(s.minimum, s.maximum))),
      mStreamOffsetH(s.thumbOffsetH),
      mStreamOffsetV(s.thumbOffsetV),
      mShowCursor(s.showCursor),
      mNoTrackJump(s.noTrackJump) {
  // Sizes that hold until LoadPictures runs, and stay for a part without a picture: a track 100
  // wide less a thumb 25 wide leaves 75 of travel.
  mGeometry.track = Rect{0, 0, 25, 100};
  mGeometry.thumb = Rect{0, 0, 25, 25};
  mGeometry.travel = 75;
  mTravelV = 0;
  mGeometry.minimum = s.minimum;
  mGeometry.maximum = s.maximum;
}

SliderPPob::~SliderPPob() {
  // The handles are the slider's own copies, made by CopyPicture, so they are killed here and not
  // released as resources.
  for (PicHandle p : {mTrackPict, mThumbPict, mPressedThumbPict})
    if (p != nullptr) KillPicture(p);
}

// Returns a copy that the caller owns and must kill, or null when there is no picture or no memory
// for it. HandToHand replaces the handle in `copy` with the duplicate, so the resource can be
// released whether or not the copying worked.
PicHandle SliderPPob::CopyPicture(SInt16 id) {
  if (!HasPictureID(id)) return nullptr;
  PicHandle resource = GetPicture(id);
  if (resource == nullptr) return nullptr;
  Handle copy = reinterpret_cast<Handle>(resource);
  const OSErr err = HandToHand(&copy);
  ReleaseResource(reinterpret_cast<Handle>(resource));
  return err == noErr ? reinterpret_cast<PicHandle>(copy) : nullptr;
}

// Travel starts as the whole track and then loses the thumb: a track picture 200 wide with a thumb
// picture 20 wide leaves 180. With the track picture alone it stays 200.
bool SliderPPob::LoadPictures() {
  mTrackPict = CopyPicture(mTrackPictID);
  if (mTrackPict != nullptr) {
    mGeometry.track = PictureFrame(mTrackPict);
    mGeometry.travel = Width(mGeometry.track);
    mTravelV = Height(mGeometry.track);
    // The pane takes the track picture's size, whatever size it was created with.
    ResizeFrameTo(Width(mGeometry.track), Height(mGeometry.track));
  } else {
    mGeometry.travel = Width(mGeometry.track);
    mTravelV = Height(mGeometry.track);
  }
  mThumbPict = CopyPicture(mThumbPictID);
  if (mThumbPict != nullptr) mGeometry.thumb = PictureFrame(mThumbPict);
  // A thumb without a picture is neither drawn nor taken from the travel, except that with no
  // track picture the default track's travel is its width less the default thumb's.
  if (mThumbPict != nullptr || mTrackPict == nullptr) {
    mGeometry.travel -= Width(mGeometry.thumb);
    mTravelV -= Height(mGeometry.thumb);
  }
  mPressedThumbPict = CopyPicture(mPressedThumbPictID);
  OffsetThumb(mStreamOffsetH, mStreamOffsetV);
  return mTrackPict != nullptr && mThumbPict != nullptr;
}

void SliderPPob::FinishCreateSelf() {
  // The result is not needed here: a slider that lacks pictures still gets its thumb placed.
  LoadPictures();
  mGeometry.PlaceThumb(mValue);
  mGeometry.ClampThumb();
}

// The shift is relative to where the thumb stands, and the stored offsets are those of the latest
// call, not a sum.
void SliderPPob::OffsetThumb(SInt32 dh, SInt32 dv) {
  MacOffsetRect(&mGeometry.thumb, SInt16(dh), SInt16(dv));
  mThumbOffsetH = dh;
  mThumbOffsetV = dv;
}

void SliderPPob::SetValueRange(SInt32 minimum, SInt32 maximum) {
  mGeometry.minimum = minimum;
  mGeometry.maximum = maximum;
  // The value stays; its thumb is placed for the new range, so that it never shows a value the
  // slider does not hold.
  mGeometry.PlaceThumb(std::clamp(mValue, minimum, std::max(minimum, maximum)));
  mGeometry.ClampThumb();
  if (IsVisible()) Refresh();
}

// The base version ignores the number and only redraws and announces; HorzSlider's version is the
// one that stores it.
void SliderPPob::SetValue(SInt32) {
  DrawNow();
  Broadcast(mReleaseMessage);
}

void SliderPPob::IncrementValue() {
  const SInt32 v = GetValue();
  // At the maximum nothing happens, not even a message; DecrementValue does the same at the
  // minimum.
  if (v < mGeometry.maximum) SetValue(v + 1);
}

void SliderPPob::DecrementValue() {
  const SInt32 v = GetValue();
  if (v > mGeometry.minimum) SetValue(v - 1);
}

void SliderPPob::Broadcast(MessageT message) {
  // Listeners get the address of this local, so they must copy the value before they return.
  SInt32 value = GetValue();
  BroadcastMessage(message, &value);
}

// Draws at once instead of waiting for an update, because the mouse loop keeps control until the
// button is up. A hidden slider or one without a window is skipped.
void SliderPPob::DrawNow() {
  if (!IsVisible() || GetWindow() == nullptr) return;
  StFocusPane focus(*this);
  Draw(nullptr);
}

void SliderPPob::DrawTrack(const Rect& frame) {
  Rect track = mGeometry.track;
  MacOffsetRect(&track, frame.left, frame.top);
  if (mTrackPict != nullptr) {
    DrawPictureOnFace(mTrackPict, track, false);
    return;
  }
  RGBForeColor(GetUIColorPtr(kFaceColor));
  PaintRect(&frame);
  RGBForeColor(&kBlack);
  MacFrameRect(&track);
}

void SliderPPob::DrawThumb(const Rect& thumb, bool pressed) {
  // Without a pressed picture the normal one serves both states; without either, nothing is drawn.
  PicHandle picture = pressed && mPressedThumbPict != nullptr ? mPressedThumbPict : mThumbPict;
  if (picture != nullptr) DrawPictureOnFace(picture, thumb, true);
}

void SliderPPob::DrawSelf() {
  const Rect frame = GetFrameRect();
  StDrawOffscreen offscreen(frame);
  // Declared after the offscreen object, so it is destroyed first and restores the pen and colours
  // before the offscreen drawing ends.
  StColorPenState saved;
  PenNormal();
  RGBForeColor(&kBlack);
  RGBBackColor(&kWhite);
  // The track comes first because the thumb lies over it.
  DrawTrack(frame);
  Rect thumb = mGeometry.thumb;
  MacOffsetRect(&thumb, frame.left, frame.top);
  PenNormal();
  DrawThumb(thumb, mPressed);
  RGBForeColor(&kBlack);
  RGBBackColor(&kWhite);
}

// ---- HorzSlider

void HorzSlider::SetValue(SInt32 value) {
  // An unchanged value sends nothing, so a listener that sets the value it has just heard does not
  // start a loop.
  if (value == mValue) return;
  // std::clamp needs its low bound no higher than its high one. For a reversed range both bounds
  // become the minimum: with 10 to 0, each value ends as 10.
  mValue = std::clamp(value, mGeometry.minimum, std::max(mGeometry.minimum, mGeometry.maximum));
  mGeometry.PlaceThumb(mValue);
  mGeometry.ClampThumb();
  DrawNow();
  Broadcast(mReleaseMessage);
}

// Takes the value from the thumb's position and tells whether it changed. When the travel has more
// pixels than the range has values, several positions share one value, and moving among them
// reports false.
bool HorzSlider::TakeValueFromThumb() {
  const SInt32 value = mGeometry.ValueAtThumb();
  if (value == mValue) return false;
  mValue = value;
  return true;
}

void HorzSlider::TrackThumb(Point start) {
  // The cursor is off the screen while the thumb follows the mouse, unless the slider keeps it;
  // it comes back however the drag ends.
  struct HiddenCursor {
    explicit HiddenCursor(bool hide) : hidden(hide) {
      if (hidden) HideCursor();
    }
    // Being a destructor, this also runs when a listener throws out of the loop, which keeps
    // HideCursor and ShowCursor balanced.
    ~HiddenCursor() {
      if (hidden) ShowCursor();
    }
    bool hidden;
  } hiddenCursor(!mShowCursor);
  mPressed = true;
  // Lives across the whole loop, since each DragThumbStep gets it by reference together with the
  // new mouse position.
  SInt16 anchor = start.h;
  MouseSource& mouse = GetMouseSource();
  while (mouse.StillDown()) {
    Point now = mouse.GetMouse(GetWindow());
    PortToLocalPoint(now);
    if (DragThumbStep(mGeometry, now.h, anchor)) {
      // Drawn for each thumb movement, while the live message waits for a change of value. The
      // value is taken even when mLiveMessage is 0, because the test for it comes second.
      DrawNow();
      if (TakeValueFromThumb() && mLiveMessage != 0) Broadcast(mLiveMessage);
    }
    mouse.Pause();
  }
  // Cleared before the last draw so that the thumb shows its normal look again. The release
  // message follows even if the drag changed nothing.
  mPressed = false;
  DrawNow();
  Broadcast(mReleaseMessage);
}

namespace {
bool Inside(const Rect& r, Point p) {
  // Right and bottom edges are outside, as in QuickDraw: a thumb from 10 to 35 takes presses at 10
  // through 34.
  return p.h >= r.left && p.h < r.right && p.v >= r.top && p.v < r.bottom;
}
}  // namespace

void HorzSlider::ClickSelf(const SMouseDownEvent& event) {
  const Point p = event.whereLocal;
  // The thumb is tested first because it lies within the track; otherwise a press on it would make
  // it jump.
  if (Inside(mGeometry.thumb, p)) {
    mPressed = true;
    DrawNow();
    TrackThumb(p);
  } else if (Inside(mGeometry.track, p) && !mNoTrackJump) {
    // The thumb jumps to the press and is then tracked from that same point, so one press can jump
    // and drag.
    mGeometry.JumpThumbTo(p.h);
    mPressed = true;
    if (TakeValueFromThumb()) {
      DrawNow();
      if (mLiveMessage != 0) Broadcast(mLiveMessage);
    }
    TrackThumb(p);
  }
  Broadcast(mReleaseMessage);
}

// ---- CXHorzSlider

CXHorzSlider::CXHorzSlider(const SPaneInfo& info, const SSliderInfo& slider)
    : HorzSlider(info, slider), mBackColor(*GetUIColorPtr(kFaceColor)) {}

// Picture IDs keep their SSliderInfo defaults, and the value starts at the minimum.
CXHorzSlider::CXHorzSlider(const SPaneInfo& info, MessageT message, SInt32 minimum, SInt32 maximum)
    : CXHorzSlider(info, [&] {
        SSliderInfo s;
        s.minimum = minimum;
        s.maximum = maximum;
        s.value = minimum;
        s.liveMessage = message;
        return s;
      }()) {
  // During construction, virtual calls stop at this class, so this runs CXHorzSlider's
  // LoadPictures and not that of a class derived from it.
  FinishCreateSelf();
}

CXHorzSlider::~CXHorzSlider() {
  if (mStrip != nullptr) KillPicture(mStrip);
}

// The track is the whole pane, not a picture's frame. In a pane 120 by 20, a thumb picture 11 by 8
// leaves 109 of travel and sits 11 down (20 - 8 - 1), one row above the bottom. Old pictures are
// killed first, so it can run again without leaking. It also resets the back colour, baseline and
// tick height and drops the strip, so changes to these must come after it.
bool CXHorzSlider::LoadPictures() {
  mGeometry.track = Rect{0, 0, GetHeight(), GetWidth()};
  mGeometry.travel = mGeometry.track.right;
  mTravelV = mGeometry.track.bottom;
  mBuilt = true;
  mBackColor = *GetUIColorPtr(kFaceColor);
  mBaseline = 8;
  mTickHeight = 6;
  if (mThumbPict != nullptr) KillPicture(mThumbPict);
  if (mPressedThumbPict != nullptr) KillPicture(mPressedThumbPict);
  mThumbPict = CopyPicture(mThumbPictID);
  mPressedThumbPict = CopyPicture(mPressedThumbPictID);
  // Without a picture the thumb is the drawn pointer.
  mGeometry.thumb =
      mThumbPict != nullptr ? PictureFrame(mThumbPict) : Rect{0, 0, kThumbHeight, kThumbWidth};
  mGeometry.travel -= Width(mGeometry.thumb);
  mTravelV -= Height(mGeometry.thumb);
  if (mStrip != nullptr) KillPicture(mStrip);
  mStrip = nullptr;
  OffsetThumb(mStreamOffsetH, mGeometry.track.bottom - Height(mGeometry.thumb) - 1);
  return true;
}

Rect CXHorzSlider::RampRect() const {
  // Rect lists top, left, bottom, right: in a pane 120 wide with the baseline at 8, the strip
  // covers rows 0 to 7 and columns 5 to 114.
  return Rect{0, 5, SInt16(mBaseline), SInt16(GetWidth() - 5)};
}

OSErr CXHorzSlider::SetTrackPicture(SInt16 pictID) {
  PicHandle picture = GetPicture(pictID);
  if (picture == nullptr) {
    // GetPicture can return null while ResError reports no error, so a missing picture is given an
    // error of its own.
    const OSErr err = ResError();
    return err != noErr ? err : OSErr(resNotFound);
  }
  DrawTrackPicture(picture);
  // Can be released here because DrawTrackPicture keeps a copy.
  ReleaseResource(reinterpret_cast<Handle>(picture));
  return noErr;
}

void CXHorzSlider::DrawTrackPicture(PicHandle picture) {
  if (picture == nullptr) return;
  // Loading drops the strip, so one set before it would be lost.
  if (!mBuilt)
    ThrowLException(kNilPointerError, "slider {}: a track picture before the track is built",
                    SInt32(GetPaneID()));
  Handle copy = reinterpret_cast<Handle>(picture);
  // The old strip is killed only after this point, so it stays in use when the copy fails.
  if (HandToHand(&copy) != noErr) return;  // only the strip's look is lost
  if (mStrip != nullptr) KillPicture(mStrip);
  mStrip = reinterpret_cast<PicHandle>(copy);
  Refresh();
}

void CXHorzSlider::SetTickStyle(SInt32 style) {
  // Only the lowest bit is read when drawing: even styles show one short tick in the middle, odd
  // ones three taller ticks.
  mTickStyle = style;
  Refresh();
}

void CXHorzSlider::SetBackColor(const RGBColor& color) {
  mBackColor = color;
  Refresh();
}

void CXHorzSlider::SetBaseline(SInt32 baseline) {
  mBaseline = baseline;
  Refresh();
}

void CXHorzSlider::DrawSelf() {
  if (!IsVisible()) return;
  HorzSlider::DrawSelf();
}

void CXHorzSlider::DrawTrack(const Rect& frame) {
  // A strip takes the place of the line and the ticks, so the back colour and tick style do not
  // show with it.
  if (mStrip != nullptr) {
    RGBForeColor(GetUIColorPtr(kFaceColor));
    PaintRect(&frame);
    Rect strip = RampRect();
    MacOffsetRect(&strip, frame.left, frame.top);
    DrawPictureOnFace(mStrip, strip, false);
    return;
  }
  RGBForeColor(&mBackColor);
  PaintRect(&frame);
  RGBForeColor(&kBlack);
  // From the thumb's centre at one end to its centre at the other.
  const SInt16 half = mGeometry.HalfThumb();
  const SInt16 width = Width(frame);
  const SInt16 base = SInt16(frame.top + mBaseline);
  // The right edge is one past the last pixel, hence the extra 1: a frame from 0 to 120 with a
  // half thumb of 5 gives a line from 5 to 114.
  const SInt16 left = SInt16(frame.left + half), right = SInt16(frame.right - half - 1);
  MoveTo(left, base);
  MacLineTo(right, base);
  const SInt16 middle = SInt16(frame.left + width / 2);
  if ((mTickStyle & 1) == 0) {
    MoveTo(middle, SInt16(base - 3));
    MacLineTo(middle, base);
    return;
  }
  for (SInt16 x : {left, middle, right}) {
    MoveTo(x, SInt16(base - mTickHeight));
    MacLineTo(x, base);
  }
}

void CXHorzSlider::DrawThumb(const Rect& thumb, bool pressed) {
  if (mThumbPict != nullptr) {
    SliderPPob::DrawThumb(thumb, pressed);
    return;
  }
  // A pointer up at the value: one pixel at the tip, two wider each row down.
  RGBForeColor(pressed ? &kPressedInk : &kBlack);
  const SInt16 tip = SInt16(thumb.left + Width(thumb) / 2);
  for (SInt16 row = 0; row < Height(thumb); ++row) {
    const SInt16 y = SInt16(thumb.top + row);
    // Capped at the thumb's left edge: for a thumb 11 wide the tip is at 5, so from row 5 down
    // each row is the full 11 pixels, like a pointer on a block.
    const SInt16 half = std::min<SInt16>(row, SInt16(tip - thumb.left));
    MoveTo(SInt16(tip - half), y);
    MacLineTo(SInt16(tip + half), y);
  }
  RGBForeColor(&kBlack);
}

// ---- SelectionSlider

bool SelectionSlider::LoadPictures() {
  const Rect frame = GetFrameRect();
  mGeometry.track = AtOrigin(Rect{SInt16(std::abs(frame.top)), SInt16(std::abs(frame.left)),
                                  SInt16(std::abs(frame.bottom)), SInt16(std::abs(frame.right))});
  mGeometry.travel = Width(mGeometry.track) - Width(mGeometry.thumb);
  mThumbPict = CopyPicture(mThumbPictID);
  if (mThumbPict != nullptr) mGeometry.thumb = PictureFrame(mThumbPict);
  mPressedThumbPict = CopyPicture(mPressedThumbPictID);
  OffsetThumb(mStreamOffsetH, mStreamOffsetV);
  return mThumbPict != nullptr;
}

void SelectionSlider::DrawTrack(const Rect& frame) {
  // A frame with its edges reversed counts as empty, so no negative width reaches the travel.
  const SInt16 width = std::max<SInt16>(0, Width(frame));
  const SInt16 height = std::max<SInt16>(0, Height(frame));
  const Rect shown{frame.top, frame.left, SInt16(frame.top + height), SInt16(frame.left + width)};
  EraseRect(&shown);
  // Centres the bar: a bar 5 high in a frame 25 high starts 10 rows down.
  const SInt16 top = SInt16(frame.top + (height - mBarHeight) / 2);
  const Rect bar{top, frame.left, SInt16(top + mBarHeight), SInt16(frame.left + width)};
  RGBForeColor(&kBlack);
  MacFrameRect(&bar);
  // The track follows the frame's width; the drawn thumb the loaded one.
  mGeometry.track = Rect{0, 0, Height(mGeometry.track), width};
  // Renewed at each draw, so a resized pane has the right travel only once it has been drawn: 200
  // wide with a thumb of 20 gives 180.
  mGeometry.travel = width - Width(mGeometry.thumb);
}

// ---- registration

namespace {

// Works for any slider class whose constructor takes the pane info and an SSliderInfo.
template <class Slider>
LPane* MakeSlider(const SViewRecord& record, const SViewContext& context) {
  return new Slider(record.PaneInfo(context.superView), SSliderInfo::FromRecord(record));
}

}  // namespace

// Must run before views with these class IDs are built from records, since the registrar finds the
// maker by ID.
void RegisterSliderClasses() {
  URegistrar::RegisterPaneClass(HorzSlider::class_ID, MakeSlider<HorzSlider>);
  URegistrar::RegisterPaneClass(CXHorzSlider::class_ID, MakeSlider<CXHorzSlider>);
  URegistrar::RegisterPaneClass(SelectionSlider::class_ID, MakeSlider<SelectionSlider>);
}
