/*
 * Paints checkerboards square by square from four stored patterns that share one colour pair, and
 * draws bevel frames with thick pen lines around a rectangle. A colour change is written to all
 * the patterns first and then announced to the listeners, so one that repaints at once gets the
 * new colours. Both painters restore the port's pen or colours when done.
 */
#include "graphics/draw/ChexPatMgr.h"

#include <algorithm>

#include "graphics/StPortChange.h"

namespace {
constexpr RGBColor kLightGrey = {49152, 49152, 49152};
}

ChexPatMgr& ChexPatMgr::Instance() {
  static ChexPatMgr* manager = new ChexPatMgr;  // kept to the end of the program
  return *manager;
}

ChexPatMgr::ChexPatMgr()
    : mPatterns{{32, 16, {kWhiteColor, kLightGrey}},
                {16, 8, {kWhiteColor, kLightGrey}},
                {8, 4, {kWhiteColor, kLightGrey}},
                {8, 2, {kWhiteColor, kLightGrey}}} {}

ChexPatMgr::~ChexPatMgr() = default;

ChexPatHandle ChexPatMgr::GetPattern(SInt32 index) {
  return &mPatterns[index >= 0 && index <= 3 ? index : 0];
}

// Pattern 0 can answer for all four, because the constructor and SetAllColors give them the same
// pair.
void ChexPatMgr::GetColors(RGBColor* first, RGBColor* second) {
  *first = mPatterns[0].colors[0];
  *second = mPatterns[0].colors[1];
}

void ChexPatMgr::SetAllColors(const RGBColor& first, const RGBColor& second) {
  for (ChexPattern& p : mPatterns) {
    p.colors[0] = first;
    p.colors[1] = second;
  }
  // The loop runs over a copy, so a listener may add or remove listeners while it is being called.
  std::vector<ChexPatListener*> listeners = mListeners;
  for (ChexPatListener* l : listeners) l->ListenToMessage(kChexPatChangedMessage, nullptr);
}

// A listener is held once however often it is added. Only the pointer is kept, so a listener must
// be removed before it is destroyed.
void ChexPatMgr::AddListener(ChexPatListener* listener) {
  if (std::find(mListeners.begin(), mListeners.end(), listener) == mListeners.end())
    mListeners.push_back(listener);
}

void ChexPatMgr::RemoveListener(ChexPatListener* listener) {
  mListeners.erase(std::remove(mListeners.begin(), mListeners.end(), listener), mListeners.end());
}

void ChexPatMgr::PaintRect(const GrPortPtr& port, const Rect& r, SInt32 index) {
  const ChexPattern& p = *GetPattern(index);
  StGrColorState colors(port);
  SInt32 side = p.squareSize;
  // Plain division rounds toward zero and would put -1 in square 0. Rounding down, with 16-pixel
  // squares, gives -1 for both -1 and -16, and -2 for -17.
  auto floorDiv = [side](SInt32 x) { return x >= 0 ? x / side : -((-x + side - 1) / side); };
  for (SInt32 row = floorDiv(r.top); row * side < r.bottom; ++row) {
    for (SInt32 col = floorDiv(r.left); col * side < r.right; ++col) {
      Rect sq = {SInt16(std::max<SInt32>(row * side, r.top)),
                 SInt16(std::max<SInt32>(col * side, r.left)),
                 SInt16(std::min<SInt32>((row + 1) * side, r.bottom)),
                 SInt16(std::min<SInt32>((col + 1) * side, r.right))};
      // The low bit is 0 or 1 for negative sums too, where a remainder could be -1 and miss the
      // array.
      port->RGBForeColor(p.colors[(row + col) & 1]);
      port->PaintRect(sq);
    }
  }
}

BevelFrame::BevelFrame(const Rect& r, SInt32 style)
    : lightColor((style & 2) ? RGBColor{61440, 61440, 61440} : kWhiteColor),
      darkColor{43690, 43690, 43690},
      outline((style & 4) == 0),
      raised((style & 8) == 0),
      shown(1),
      bevelWidth(3),
      lineWidth(1),
      bounds(r) {}

void BevelFrame::Draw(const GrPortPtr& port) {
  if (shown) DrawFrame(port, bounds, raised != 0);
}

// Grows outward from r: with edges at 10 and 50, an outline of 1 and a bevel of 3, the outline
// rectangle runs from 9 to 51 and the bevel from 6 to 54.
void BevelFrame::DrawFrame(const GrPortPtr& port, Rect r, bool raisedFrame) {
  const SInt16 bw = bevelWidth, lw = lineWidth;
  StGrPenState pen(port);
  RGBColor savedFore;
  // StGrPenState covers the pen but not the foreground colour, so that is saved here and put back
  // at the end.
  port->GetForeColor(&savedFore);
  port->PenSize(UInt32(bw));
  port->PenMode(0);
  if (outline) {
    port->PenSize(UInt32(lw));
    MacInsetRect(&r, SInt16(-lw), SInt16(-lw));
    port->RGBForeColor(kBlackColor);
    port->StrokeRect(r);
    SInt16 half = SInt16(lw / 2);
    SInt16 h = raisedFrame ? SInt16(r.right - half - lw) : SInt16(r.left + half);
    if (half < 1) h = SInt16(h + (raisedFrame ? -1 : 1));
    port->MoveTo(h, r.top);
    port->Line(0, SInt16(r.bottom - lw - r.top));
    SInt16 v = SInt16(r.bottom - half - lw);
    if (half < 1) v = SInt16(v - 1);
    port->MoveTo(r.left, v);
    port->Line(SInt16(r.right - r.left), 0);
    port->PenSize(UInt32(bw));
  }
  MacInsetRect(&r, SInt16(-bw), SInt16(-bw));
  port->RGBForeColor(raisedFrame ? lightColor : darkColor);
  port->MoveTo(r.left, SInt16(r.bottom - bw));
  port->LineTo(r.left, r.top);
  port->LineTo(SInt16(r.right - bw), r.top);
  port->RGBForeColor(raisedFrame ? darkColor : lightColor);
  // Starting one bevel width below the top and stopping one short of the left edge leaves the
  // top-right and bottom-left corners in the first colour.
  port->MoveTo(SInt16(r.right - bw), SInt16(r.top + bw));
  port->LineTo(SInt16(r.right - bw), SInt16(r.bottom - bw));
  port->LineTo(SInt16(r.left + bw), SInt16(r.bottom - bw));
  port->RGBForeColor(savedFore);
}
