#include "player/PlaySlider.h"

#include <algorithm>

#include "platform/classlib/UReanimator.h"
#include "platform/toolbox/Pictures.h"
#include "platform/toolbox/QuickDraw.h"
#include "platform/toolbox/Resources.h"
#include "platform/toolbox/SystemColors.h"
#include "ui/UIControls.h"

SliderGeometry PlaySliderGeometry(SInt16 width, SInt16 height) {
  SliderGeometry g;
  g.track = Rect{0, 0, height, width};
  const SInt16 top = SInt16(height - CPlaySlider::kThumbHeight - 1);
  g.thumb = Rect{top, 0, SInt16(top + CPlaySlider::kThumbHeight), CPlaySlider::kThumbWidth};
  g.travel = width - CPlaySlider::kThumbWidth;
  return g;
}

CPlaySlider::CPlaySlider(const SPaneInfo& info) : HorzSlider(info, SSliderInfo{}) {
  GetUIColor(kUIColorButtonFace, mTrackColor);
  FinishCreateSelf();
}

CPlaySlider::CPlaySlider(const SViewRecord& record, LView* superView)
    : HorzSlider(record.PaneInfo(superView), [&] {
        // The player's own look: the record's picture fields are not read.
        SSliderInfo s;
        s.minimum = record.minValue;
        s.maximum = record.maxValue;
        s.value = record.value;
        s.liveMessage = MessageT(record.message);
        return s;
      }()) {
  GetUIColor(kUIColorButtonFace, mTrackColor);
  FinishCreateSelf();
}

bool CPlaySlider::LoadPictures() {
  const SliderGeometry g = PlaySliderGeometry(GetWidth(), GetHeight());
  mGeometry.track = g.track;
  mGeometry.thumb = g.thumb;
  mGeometry.travel = g.travel;
  mTravelV = g.track.bottom - kThumbHeight;
  GetUIColor(kUIColorButtonFace, mTrackColor);
  mTickOffset = (UInt32(8) << 16) | (mTickOffset & 0xFFFF);
  return true;
}

OSErr CPlaySlider::LoadLabelPicture(SInt16 pictID) {
  PicHandle picture = GetPicture(pictID);
  if (picture == nullptr) {
    const OSErr err = ResError();
    return err != noErr ? err : OSErr(resNotFound);
  }
  SetLabelPicture(picture);
  ReleaseResource(reinterpret_cast<Handle>(picture));
  return noErr;
}

void CPlaySlider::SetMinMax(SInt32 minimum, SInt32 maximum) {
  SetValueRange(minimum, maximum);
  mValue = std::clamp(mValue, minimum, std::max(minimum, maximum));
  mGeometry.PlaceThumb(mValue);
  mGeometry.ClampThumb();
  DrawNow();
}

void CPlaySlider::DrawSelf() {
  if (!IsVisible()) return;
  const Rect frame = GetFrameRect();
  StDrawOffscreen offscreen(frame);
  StColorPenState saved;
  PenNormal();
  RGBBackColor(GetUIColorPtr(kUIColorButtonFace));
  EraseRect(&frame);
  // The groove: shadow above and left, highlight below and right, so it looks recessed.
  const SInt16 top = SInt16(frame.top + 4), bottom = SInt16(frame.bottom - 4);
  RGBColor shadow{0x8080, 0x8080, 0x8080};
  RGBForeColor(&shadow);
  MoveTo(frame.left, SInt16(bottom - 1));
  MacLineTo(frame.left, top);
  MacLineTo(SInt16(frame.right - 1), top);
  RGBForeColor(GetUIColorPtr(kUIColorWhite));
  MacLineTo(SInt16(frame.right - 1), SInt16(bottom - 1));
  MacLineTo(SInt16(frame.left + 1), SInt16(bottom - 1));
  // The thumb: a raised block, dark while it is held.
  Rect thumb = mGeometry.thumb;
  MacOffsetRect(&thumb, frame.left, frame.top);
  RGBColor face = mPressed ? RGBColor{0x4000, 0x4000, 0x4000} : RGBColor{0xC000, 0xC000, 0xC000};
  RGBForeColor(&face);
  PaintRect(&thumb);
  RGBForeColor(GetUIColorPtr(kUIColorBlack));
  MacFrameRect(&thumb);
}
