#include "viewers/clip/InfoView.h"

#include <algorithm>
#include <cstdio>

#include "base/AppStrings.h"
#include "graphics/PixelFormat.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/UMouseTracking.h"
#include "platform/classlib/UReanimator.h"
#include "platform/classlib/URegistrar.h"
#include "platform/toolbox/QuickDraw.h"
#include "platform/toolbox/SystemColors.h"
#include "ui/UIControls.h"
#include "ui/text/Captions.h"
#include "viewers/clip/ClipView.h"

namespace {

// The message strings of the read-outs.
constexpr SInt32 kPercentString = 70;
constexpr SInt32 kWidthString = 71;
constexpr SInt32 kHeightString = 72;
constexpr SInt32 kDepthString = 73;
constexpr SInt32 kPerFrameString = 75;

std::string AppText(SInt32 number) {
  ConstStringPtr s = GetAppString(number);
  return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

void ToPascal(const std::string& text, Str255 out) {
  out[0] = UInt8(std::min<size_t>(text.size(), 255));
  std::copy(text.begin(), text.begin() + out[0], out + 1);
}

// The pen, colours and text of the current port, put back at the end of a scope.
class StPenAndTextState {
 public:
  StPenAndTextState() {
    GetPort(&mPort);
    if (mPort == nullptr) return;
    mFont = mPort->txFont;
    mFace = mPort->txFace;
    mSize = mPort->txSize;
  }
  ~StPenAndTextState() {
    GrafPtr now = nullptr;
    GetPort(&now);
    if (mPort == nullptr || now != mPort) return;
    TextFont(mFont);
    TextFace(mFace);
    TextSize(mSize);
  }
  StPenAndTextState(const StPenAndTextState&) = delete;
  StPenAndTextState& operator=(const StPenAndTextState&) = delete;

 private:
  StColorPenState mPen;
  GrafPtr mPort = nullptr;
  SInt16 mFont = 0, mSize = 0;
  Style mFace = 0;
};

LPane* MakeInfoView(const SViewRecord& r, const SViewContext& c) {
  return new InfoView(r.PaneInfo(c.superView));
}

LPane* MakeInfoPane(const SViewRecord& r, const SViewContext& c) {
  return new InfoPane(r.PaneInfo(c.superView));
}

}  // namespace

std::string InfoZoomText(float zoom) {
  return std::to_string(SInt32(zoom * 100.0f)) + AppText(kPercentString);
}

SInt32 InfoFrameMemoryK(SInt32 width, SInt32 height, SInt32 depth) {
  // 64 bits: a large frame's byte count does not fit 32.
  return SInt32(SInt64(depth / 8) * width * height / 1024);
}

std::array<std::string, 4> InfoFrameLines(SInt32 width, SInt32 height, SInt32 depth) {
  return {AppText(kWidthString) + "  " + std::to_string(width),
          AppText(kHeightString) + " " + std::to_string(height),
          AppText(kDepthString) + "  " + std::to_string(depth),
          std::to_string(InfoFrameMemoryK(width, height, depth)) + AppText(kPerFrameString)};
}

// ---- InfoView

void InfoView::FinishCreateSelf() {
  LView::FinishCreateSelf();
  for (size_t i = 0; i < mCaptions.size(); ++i) {
    auto* caption = dynamic_cast<FastCaption*>(FindPaneByID(PaneIDT(i + 1)));
    if (caption == nullptr)
      ThrowLException(kGenericError, "Info palette: pane {} is missing or not a fast caption",
                      i + 1);
    caption->SetEraseFirst(true);
    mCaptions[i] = caption;
  }
}

void InfoView::SetValues(const InfoValues& values) {
  if (mCaptions[0] == nullptr) return;
  if (mShown && values.x == mLastX && values.y == mLastY) return;
  const SInt32 shown[6] = {values.x, values.y, values.r, values.g, values.b, values.a};
  for (size_t i = 0; i < mCaptions.size(); ++i) mCaptions[i]->SetValue(shown[i]);
  mLastX = values.x;
  mLastY = values.y;
  mShown = true;
}

// ---- InfoPane

void InfoPane::DrawSelf() {
  StFocusPane focus(*this);
  const Rect frame = GetFrameRect();
  StDrawOffscreen offscreen(frame);
  StPenAndTextState saved;
  RGBBackColor(GetUIColorPtr(kUIColorButtonFace));
  ForeColor(blackColor);
  PenNormal();
  MacFrameRect(&frame);
  Rect inside = frame;
  MacInsetRect(&inside, 1, 1);
  EraseRect(&inside);
  if (mView == nullptr) return;
  TextFont(-1);
  Str255 text;
  ToPascal(InfoZoomText(mView->GetZoom()), text);
  MoveTo(SInt16(frame.left + 4), SInt16(frame.bottom - 4));
  DrawString(text);
}

void InfoPane::ClickSelf(const SMouseDownEvent&) {
  if (mView == nullptr) return;
  Clip& clip = mView->GetClip();  // 'nilP' without one
  const Rect& bounds = clip.GetFrameBounds();
  const SInt32 width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
  const SInt32 depth = PixelFormatDepth(clip.GetPixelFormat());
  const std::array<std::string, 4> lines = InfoFrameLines(width, height, depth);

  StFocusPane focus(*mView);
  Rect box;
  {
    StPenAndTextState saved;
    TextFont(3);
    TextSize(9);
    TextFace(0);
    FontInfo font;
    GetFontInfo(&font);
    const SInt16 lineHeight = SInt16(font.ascent + font.descent);
    std::array<Str255, 4> texts;
    SInt16 widest = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
      ToPascal(lines[i], texts[i]);
      widest = std::max(widest, StringWidth(texts[i]));
    }
    // Frame rects are in the window's port coordinates: the view's frame is its local one.
    const Rect frame = mView->GetFrameRect();
    box = Rect{SInt16(frame.bottom - (4 * lineHeight + 4)), frame.left, frame.bottom,
               SInt16(frame.left + widest + 10)};
    StDrawOffscreen offscreen(box);
    RGBBackColor(GetUIColorPtr(kUIColorButtonFace));
    ForeColor(blackColor);
    PenNormal();
    EraseRect(&box);
    MacFrameRect(&box);
    SInt16 baseline = SInt16(box.top + font.ascent + 2);
    for (const Str255& text : texts) {
      MoveTo(SInt16(box.left + 5), baseline);
      DrawString(text);
      baseline = SInt16(baseline + lineHeight);
    }
  }
  MouseSource& mouse = GetMouseSource();
  while (mouse.StillDown()) mouse.Pause();
  // The frame shows again where the box was.
  mView->Draw(&box);
}

LPane* InfoPane::FindSubPaneHitBy(SInt32 h, SInt32 v) const {
  return PointIsInFrame(h, v) && IsEnabled() && IsActive() ? const_cast<InfoPane*>(this) : nullptr;
}

void RegisterInfoClasses() {
  URegistrar::RegisterPaneClass(InfoView::class_ID, MakeInfoView);
  URegistrar::RegisterPaneClass(InfoPane::class_ID, MakeInfoPane);
}
