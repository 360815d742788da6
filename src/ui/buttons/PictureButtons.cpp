#include "ui/buttons/PictureButtons.h"

#include <algorithm>

#include "graphics/StPortChange.h"
#include "platform/classlib/UMouseTracking.h"
#include "platform/classlib/UReanimator.h"
#include "platform/toolbox/IconFamilies.h"
#include "platform/toolbox/Pictures.h"
#include "platform/toolbox/Resources.h"
#include "platform/toolbox/SystemColors.h"
#include "ui/UIControls.h"

namespace {

constexpr SInt16 kFaceHighlight = 3, kFaceShadow = 5, kFaceDarkShadow = 6, kFace = 7,
                 kFaceHighlight2 = 8, kWhite = 32;
constexpr SInt32 kNoFrame = 'nfrm';

void Line(SInt16 h0, SInt16 v0, SInt16 h1, SInt16 v1) {
  MoveTo(h0, v0);
  MacLineTo(h1, v1);
}

void PaintIn(const Rect& r, SInt16 entry) {
  RGBForeColor(GetUIColorPtr(entry));
  PaintRect(&r);
}

}  // namespace

RGBColor BlendColor(const RGBColor& a, const RGBColor& b, SInt32 percent) {
  auto mix = [percent](UInt16 x16, UInt16 y16) {
    const SInt32 x = x16 >> 8, y = y16 >> 8;
    const SInt32 v = std::clamp<SInt32>(x + (y - x) * percent / 100, 0, 255);
    return UInt16(v * 257);
  };
  return RGBColor{mix(a.red, b.red), mix(a.green, b.green), mix(a.blue, b.blue)};
}

// ---- CButton

CButton::CButton(const SPaneInfo& info, MessageT valueMessage, OSType graphicsType, SInt16 normalID,
                 SInt16 pushedID)
    : LControl(info, valueMessage, 0, 0, 1),
      mGraphicsType(graphicsType),
      mNormalID(normalID),
      mPushedID(pushedID) {}

CButton::CButton(const SViewRecord& r, LView* superView)
    : LControl(r.PaneInfo(superView), r.message, 0, 0, 1),
      mGraphicsType(OSType(r.extra1)),
      mNormalID(SInt16(r.value)),
      mPushedID(r.extra2 != 0 ? SInt16(r.extra2) : SInt16(r.value)) {}

void CButton::DrawSelf() { DrawGraphic(mNormalID); }

// ---- the image cache

const ButtonImageCache::Entry* ButtonImageCache::Find(SInt16 graphicID, OSType type, bool on,
                                                      bool enabled) const {
  for (const Entry& entry : mEntries)
    if (entry.graphicID == graphicID && entry.graphicsType == type && entry.on == on &&
        entry.enabled == enabled)
      return &entry;
  return nullptr;
}

void ButtonImageCache::Add(Entry entry, PortDiscardCallback callback) {
  entry.serial = mNextSerial++;
  entry.image->SetDiscardCallback(callback, entry.serial, 0);
  mEntries.push_back(std::move(entry));
}

bool ButtonImageCache::Discard(SInt32 serial) {
  for (auto it = mEntries.begin(); it != mEntries.end(); ++it)
    if (it->serial == serial) {
      mEntries.erase(it);
      return true;
    }
  return false;
}

ButtonImageCache& CButton::ImageCache() {
  static ButtonImageCache cache;
  return cache;
}

bool CButton::DiscardCachedImage(SInt32 serial, SInt32) { return ImageCache().Discard(serial); }

void CButton::DrawGraphic(SInt16 graphicID) {
  const Rect frame = GetFrameRect();
  const bool on = GetValue() != 0;
  if (const ButtonImageCache::Entry* hit =
          ImageCache().Find(graphicID, mGraphicsType, on, IsEnabled())) {
    const SInt16 width = SInt16(hit->bounds.right - hit->bounds.left);
    const SInt16 height = SInt16(hit->bounds.bottom - hit->bounds.top);
    const Rect to{frame.top, frame.left, SInt16(frame.top + height), SInt16(frame.left + width)};
    CopyToCurrentPort(hit->image, hit->bounds, to);
    return;
  }
  GrPortPtr image;
  GraphicPort::NewOffscreen(image, frame, kPixelFormatBGRA, 0, 0);
  Rect bounds = frame;
  {
    StPortChange into(image, kLockWrite);
    StColorPenState saved;
    PenNormal();
    ForeColor(blackColor);
    BackColor(whiteColor);
    RenderGraphic(graphicID, bounds);
  }
  CopyToCurrentPort(image, bounds, bounds);
  ButtonImageCache::Entry entry{graphicID, mGraphicsType, on, IsEnabled(), bounds, image, 0};
  ImageCache().Add(std::move(entry), DiscardCachedImage);
}

void CButton::RenderGraphic(SInt16 graphicID, Rect& outBounds) {
  Rect frame = GetFrameRect();
  outBounds = frame;
  const bool on = GetValue() != 0;
  if (graphicID == kNoGraphic) {
    Pattern grey;
    GetQDGlobalsLightGray(&grey);
    MacFillRect(&frame, &grey);
    MacFrameRect(&frame);
    return;
  }
  switch (mGraphicsType) {
    case 'ICN#': {
      Rect extent = frame;
      GetIconFamilyBounds(&extent, graphicID);
      const SInt16 width = SInt16(extent.right - extent.left);
      const SInt16 height = SInt16(extent.bottom - extent.top);
      outBounds =
          Rect{frame.top, frame.left, SInt16(frame.top + height), SInt16(frame.left + width)};
      const bool outline = GetUserCon() != kNoFrame && width != 25;
      DrawFace(outBounds, on, outline);
      if (on) MacOffsetRect(&frame, 1, 1);
      DrawIconFamily(frame, kAlignNone, IsEnabled() ? 0 : 1, graphicID);
      break;
    }
    case 'PICT': {
      DrawFace(frame, false, true);
      if (PicHandle picture = GetPicture(graphicID)) {
        // The frame as the picture's bytes hold it (big-endian), not as the host reads a Rect.
        Rect pictureFrame{};
        GetPictureFrame(picture, &pictureFrame);
        const SInt16 w = SInt16(pictureFrame.right - pictureFrame.left);
        const SInt16 h = SInt16(pictureFrame.bottom - pictureFrame.top);
        const SInt16 left = SInt16(frame.left + (frame.right - frame.left - w) / 2);
        const SInt16 top = SInt16(frame.top + (frame.bottom - frame.top - h) / 2);
        const Rect where{top, left, SInt16(top + h), SInt16(left + w)};
        DrawPicture(picture, &where);
        ReleaseResource(reinterpret_cast<Handle>(picture));
      }
      break;
    }
    case 'ICON':
      DrawFace(frame, on, true);
      DrawIconFamily(frame, kAlignNone, 0, graphicID);
      break;
    default:
      break;
  }
}

void CButton::DrawFace(Rect r, bool on, bool outline) {
  const bool flat = (GetUserCon() & 2) != 0;
  const bool gloss = (GetUserCon() & 1) != 0;
  if ((outline || gloss) && !flat) {
    const RGBColor grey{0x8888, 0x8888, 0x8888};
    if (IsEnabled())
      ForeColor(blackColor);
    else
      RGBForeColor(&grey);
    MacFrameRect(&r);
    MacInsetRect(&r, 1, 1);
  }
  if (gloss && !on) {
    DrawGlossFace(r);
    RGBForeColor(GetUIColorPtr(kFaceHighlight));
    Line(r.left, r.top, r.left, SInt16(r.bottom - 1));
    RGBForeColor(GetUIColorPtr(kFaceShadow));
    Line(SInt16(r.right - 1), r.top, SInt16(r.right - 1), SInt16(r.bottom - 1));
  } else if (!IsEnabled() || flat) {
    PaintIn(r, kFace);
  } else if (!on) {
    RGBForeColor(GetUIColorPtr(kFaceHighlight));
    Line(r.left, SInt16(r.bottom - 2), r.left, r.top);
    MacLineTo(SInt16(r.right - 2), r.top);
    RGBForeColor(GetUIColorPtr(kFaceShadow));
    Line(SInt16(r.right - 1), r.top, SInt16(r.right - 1), SInt16(r.bottom - 1));
    MacLineTo(r.left, SInt16(r.bottom - 1));
    MacInsetRect(&r, 1, 1);
    PaintIn(r, kFace);
  } else {
    RGBForeColor(GetUIColorPtr(kFaceShadow));
    Line(r.left, SInt16(r.bottom - 1), r.left, r.top);
    MacLineTo(SInt16(r.right - 1), r.top);
    const Rect inside{SInt16(r.top + 1), SInt16(r.left + 1), r.bottom, r.right};
    PaintIn(inside, kFaceHighlight2);
  }
  ForeColor(blackColor);
}

void CButton::DrawGlossFace(const Rect& r) {
  RGBColor light = BlendColor(*GetUIColorPtr(kFaceHighlight), *GetUIColorPtr(kWhite), 50);
  RGBColor dark = BlendColor(*GetUIColorPtr(kFaceShadow), *GetUIColorPtr(kFaceDarkShadow), 33);
  RGBForeColor(&light);
  PaintRect(&r);
  const SInt32 n = (r.bottom - r.top) / 2 - 1;
  for (SInt32 i = 0; i < n; ++i) {
    const SInt32 p = (n - i) * 100 / n;
    RGBColor top = BlendColor(light, *GetUIColorPtr(kFaceShadow), p);
    RGBForeColor(&top);
    Line(r.left, SInt16(r.top + i), SInt16(r.right - 1), SInt16(r.top + i));
    RGBColor bottom = BlendColor(light, dark, p);
    RGBForeColor(&bottom);
    Line(r.left, SInt16(r.bottom - 1 - i), SInt16(r.right - 1), SInt16(r.bottom - 1 - i));
  }
}

void CButton::HotSpotAction(SInt16, bool inside, bool prevInside) {
  if (inside == prevInside) return;
  const SInt32 saved = mValue;
  if (inside) mValue = 1;
  StFocusPane focus(*this);
  DrawGraphic(inside ? mPushedID : mNormalID);
  mValue = saved;
}

void CButton::HotSpotResult(SInt16 hotSpot) {
  HotSpotAction(hotSpot, false, true);
  BroadcastValueMessage();
}

void CButton::TrackHotSpot() {
  MouseSource& mouse = GetMouseSource();
  bool inside = true;
  HotSpotAction(1, true, false);
  while (mouse.StillDown()) {
    const Point at = mouse.GetMouse(GetWindow());
    const bool now = PointIsInFrame(at.h, at.v);
    if (now != inside) {
      HotSpotAction(1, now, inside);
      inside = now;
    }
    mouse.Pause();
  }
  if (inside) HotSpotResult(1);
}

void CButton::ClickSelf(const SMouseDownEvent&) {
  if (IsEnabled()) TrackHotSpot();
}

// ---- TButton

void TButton::SetValue(SInt32 value) {
  value = std::clamp(value, GetMinValue(), GetMaxValue());
  mValue = value;
  StFocusPane focus(*this);
  if (IsVisible()) Draw(nullptr);
  // Drawn at once for the eye, and again with the next update: a window that is being activated
  // can paint over the immediate drawing.
  Refresh();
}

// ---- TGroupButton

TGroupButton::TGroupButton(const SViewRecord& record, LView* superView)
    : TButton(record, superView) {}

TGroupButton::TGroupButton(const SPaneInfo& info, MessageT valueMessage, OSType graphicsType,
                           SInt16 normalID, SInt16 pushedID)
    : TButton(info, valueMessage, graphicsType, normalID, pushedID) {}

void TGroupButton::DrawSelf() { DrawGraphic(GetValue() != 0 ? mPushedID : mNormalID); }

void TGroupButton::HotSpotAction(SInt16 hotSpot, bool inside, bool prevInside) {
  CButton::HotSpotAction(hotSpot, inside, prevInside);
}

void TGroupButton::HotSpotResult(SInt16 hotSpot) {
  HotSpotAction(hotSpot, false, true);
  TButton::SetValue(1);
  BroadcastMessage(msg_GroupButtonSelected, this);
  if (UMouseTracking::GetClickCount() > 1) BroadcastMessage(msg_ToolButtonDoubleClicked, this);
  BroadcastValueMessage();
}

void TGroupButton::SelectInGroup(SInt32 value) {
  TButton::SetValue(value);
  BroadcastMessage(msg_GroupButtonSelected, this);
  BroadcastValueMessage();
}

// ---- CToolGroupView

CToolGroupView::CToolGroupView(const SPaneInfo& info) : LView(info) {}

void CToolGroupView::Collect(LView& view) {
  for (LPane* pane : view.GetSubPanes()) {
    if (auto* button = dynamic_cast<TGroupButton*>(pane)) {
      button->AddListener(this);
      if (button->GetValue() != 0) mCurrent = button;
    } else if (auto* sub = dynamic_cast<LView*>(pane)) {
      Collect(*sub);
    }
  }
}

void CToolGroupView::FinishCreateSelf() {
  LView::FinishCreateSelf();
  Collect(*this);
}

void CToolGroupView::ListenToMessage(MessageT message, void* ioParam) {
  if (message == msg_BroadcasterDied) {
    if (ioParam == static_cast<LBroadcaster*>(mCurrent)) mCurrent = nullptr;
    return;
  }
  if (message != msg_GroupButtonSelected) return;
  auto* button = static_cast<TGroupButton*>(ioParam);
  if (button == mCurrent || button->GetValue() == 0) return;
  TGroupButton* previous = mCurrent;
  mCurrent = button;
  if (previous != nullptr) previous->TButton::SetValue(0);
}
