/*
 * Counts a locked 32-bit port into per-channel tables, draws the chosen table as one-pixel bars
 * and reports the level under a held pointer in captions. Counting, drawing and tracking share
 * mHistograms, reached through GetChannelHistogram; when that gives null, drawing stops after the
 * face and frame, and a click does nothing. Neither counting nor choosing a channel draws, so the
 * caller refreshes the pane afterwards.
 */
#include "viewers/HistogramPane.h"

#include <algorithm>
#include <cstdio>

#include "graphics/PixelFormat.h"
#include "graphics/StLockPxls.h"
#include "platform/classlib/LControl.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LWindow.h"
#include "platform/classlib/UMouseTracking.h"
#include "platform/classlib/UReanimator.h"
#include "platform/classlib/URegistrar.h"
#include "platform/toolbox/QuickDraw.h"
#include "platform/toolbox/SystemColors.h"
#include "ui/UIControls.h"

namespace {

void ShowNumber(LCaption* caption, SInt64 value) {
  if (caption == nullptr) return;
  Str255 text;
  // The digits follow the length byte of a Pascal string: 42 is stored as 2, '4', '2'. The limit
  // of 254 keeps the terminator inside the buffer.
  const int n = std::snprintf(reinterpret_cast<char*>(text + 1), 254, "%lld", (long long)value);
  text[0] = UInt8(n < 0 ? 0 : n);
  caption->SetDescriptor(text);
}

bool Inside(Point p, SInt16 width, SInt16 height) {
  return p.h >= 0 && p.h < width && p.v >= 0 && p.v < height;
}

}  // namespace

HistogramPane::HistogramPane(const SPaneInfo& info) : LView(info) {}

void HistogramPane::ComputeHistogram(const GrPortPtr& port) {
  if (port.IsEmpty()) ThrowLException(kNilPointerError, "histogram: no port");
  if (port->GetPixelDepth() != 32)
    ThrowLException(-1, "histogram: port depth {} is not 32 bits", port->GetPixelDepth());
  const Rect& bounds = port->Bounds();
  const SInt16 width = SInt16(bounds.right - bounds.left);
  const SInt16 height = SInt16(bounds.bottom - bounds.top);
  // Taken before the base address is read and held until the counting is done.
  StLockPxls lock(port, kLockRead, kLockWait);
  const auto* pixels = reinterpret_cast<const uint8_t*>(lock.GetBaseAddr());
  if (pixels == nullptr) ThrowLException(kNilPointerError, "histogram: the port has no pixels");
  colour::ComputeHistogram(pixels, port->GetRowBytes(), width, height, mHistograms);
}

void HistogramPane::SetReadouts(LCaption* level, LCaption* percentage, LCaption* count) {
  mLevelCaption = level;
  mPercentageCaption = percentage;
  mCountCaption = count;
  for (LCaption* c : {level, percentage, count}) ShowNumber(c, 0);
}

const colour::HistogramChannel* HistogramPane::GetChannelHistogram(SInt32 channel) const {
  if (channel < kLuminance || channel > kMatte) return nullptr;
  // Channel numbers start at 1 and the array at 0: matte, channel 5, is mHistograms[4].
  return &mHistograms[channel - 1];
}

SInt32 HistogramPane::LevelAt(Point local) { return std::clamp<SInt32>(local.h, 0, 255); }

SInt32 HistogramPane::PercentAtOrBelow(const colour::HistogramChannel& channel, SInt32 level) {
  // The cumulative entry is a fraction of 1, so 0.376 reads 37, not 38. The clamp keeps the index
  // inside the 256 levels.
  return SInt32(double(channel.cumulative[std::clamp<SInt32>(level, 0, 255)]) * 100.0);
}

void HistogramPane::DrawSelf() {
  const Rect frame = GetFrameRect();
  // Drawn offscreen over the dialog's face and copied in one step: lines drawn on the window's
  // port reach only its pixels, not the window.
  StDrawOffscreen offscreen(frame);
  PenNormal();
  RGBForeColor(GetUIColorPtr(0));  // the dialog face
  PaintRect(&frame);
  RGBForeColor(GetUIColorPtr(31));
  MacFrameRect(&frame);
  const colour::HistogramChannel* channel = GetChannelHistogram(mChannel);
  if (channel == nullptr) return;
  const SInt32 height = frame.bottom - frame.top;
  const SInt16 base = SInt16(frame.bottom - 1);
  // A level has its own column counted from the left edge, whatever the pane's width, which is the
  // mapping LevelAt reads back. Bars rise from the bottom row, so a bar of height - 1 ends on the
  // top row.
  for (SInt32 i = 0; i < 256; ++i) {
    // Bars past the pane's top are cut at it.
    const SInt32 bar = std::min(colour::HistogramBarHeight(*channel, i, height), height - 1);
    const SInt16 h = SInt16(frame.left + i);
    MoveTo(h, base);
    MacLineTo(h, SInt16(base - bar));
  }
}

void HistogramPane::ShowReadouts(const colour::HistogramChannel& channel, SInt32 level) {
  ShowNumber(mLevelCaption, level);
  ShowNumber(mPercentageCaption, PercentAtOrBelow(channel, level));
  ShowNumber(mCountCaption, channel.counts[level]);
}

// The readout follows the pointer while the button is held, once more as it leaves the pane (the
// level held to the edge), and not while it stays still or outside.
void HistogramPane::ClickSelf(const SMouseDownEvent& event) {
  const colour::HistogramChannel* channel = GetChannelHistogram(mChannel);
  if (channel == nullptr) return;
  MouseSource& mouse = GetMouseSource();
  // Tracking starts from the click itself, so a press without movement leaves the captions as they
  // were.
  Point previous = event.whereLocal;
  while (mouse.StillDown()) {
    Point now = mouse.GetMouse(GetWindow());
    PortToLocalPoint(now);
    // In a pane 256 wide, moving from column 250 to 270 shows level 255 and stores 270; going on
    // to 280 finds both points outside and shows nothing new. Coming back inside resumes the
    // readout.
    if ((now.h != previous.h || now.v != previous.v) &&
        (Inside(now, GetWidth(), GetHeight()) || Inside(previous, GetWidth(), GetHeight()))) {
      ShowReadouts(*channel, LevelAt(now));
      previous = now;
    }
    mouse.Pause();
  }
}

namespace {

LPane* MakeHistogramPane(const SViewRecord& record, const SViewContext& context) {
  return new HistogramPane(record.PaneInfo(context.superView));
}

}  // namespace

void RegisterHistogramPaneClass() {
  URegistrar::RegisterPaneClass(HistogramPane::class_ID, MakeHistogramPane);
}
