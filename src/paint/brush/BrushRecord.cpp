/*
 * Draws round brush tips into grey ports, where a byte is coverage from 0 to 255, and works out
 * dab spacing. RenderRoundTip paints a hard disc directly; a soft one goes through a radial ramp,
 * a lookup table built from BuildRampTable and kSoftTipCurve, and then DitherTip.
 * MakeTipFromRecord is the way in from a record's size and hardness.
 */
#include "paint/brush/BrushRecord.h"

#include <algorithm>

#include "graphics/PortUtilities.h"
#include "graphics/StLockPxls.h"
#include "graphics/StPortChange.h"
#include "paint/brush/Gradient.h"
#include "platform/toolbox/QuickDraw.h"

void InitBrushRecord(BrushRecord& record) { record = BrushRecord(); }

// An S-shaped curve, flat at both ends and steepest in the middle. It is indexed by a byte, so it
// must keep 256 entries.
const UInt8 kSoftTipCurve[256] = {
    0,   1,   1,   2,   2,   3,   3,   4,   4,   5,   5,   6,   7,   7,   8,   8,   9,   9,   10,
    11,  11,  12,  13,  13,  14,  15,  15,  16,  17,  17,  18,  19,  19,  20,  21,  22,  23,  23,
    24,  25,  26,  27,  28,  28,  29,  30,  31,  32,  33,  34,  35,  36,  37,  38,  39,  40,  41,
    42,  43,  44,  45,  46,  47,  48,  49,  50,  51,  52,  53,  55,  56,  57,  58,  59,  60,  61,
    63,  64,  65,  66,  67,  68,  70,  71,  72,  73,  74,  76,  77,  78,  79,  81,  82,  83,  84,
    86,  87,  88,  90,  91,  92,  93,  95,  96,  97,  99,  100, 101, 102, 104, 105, 106, 108, 109,
    110, 112, 113, 114, 116, 117, 118, 120, 121, 122, 124, 125, 126, 128, 129, 130, 132, 133, 134,
    136, 137, 138, 140, 141, 142, 144, 145, 146, 148, 149, 150, 152, 153, 154, 156, 157, 158, 159,
    161, 162, 163, 165, 166, 167, 168, 170, 171, 172, 173, 175, 176, 177, 178, 180, 181, 182, 183,
    185, 186, 187, 188, 189, 191, 192, 193, 194, 195, 196, 198, 199, 200, 201, 202, 203, 204, 205,
    206, 207, 209, 210, 211, 212, 213, 214, 215, 216, 217, 218, 219, 220, 221, 222, 223, 223, 224,
    225, 226, 227, 228, 229, 230, 231, 231, 232, 233, 234, 235, 235, 236, 237, 238, 238, 239, 240,
    240, 241, 242, 242, 243, 244, 244, 245, 245, 246, 247, 247, 248, 248, 249, 249, 250, 250, 251,
    251, 252, 252, 253, 253, 254, 254, 255, 255};

// Entries below lo are 0, those from hi up are 255, and between them the values climb evenly. With
// lo 128 and hi 255 the step is about 2.008, so entries 128, 129 and 130 hold 0, 2 and 4.
void BuildRampTable(UInt8* table, SInt32 lo, SInt32 hi) {
  std::fill(table, table + 256, UInt8(0));
  lo = std::clamp<SInt32>(lo, 0, 255);
  // With lo at 255 there is no ramp, and the step would divide by zero.
  if (lo < 255) {
    // Single precision on purpose: the ramp's truncations are those of a float accumulator.
    const float step = 255.0f / float(255 - lo);
    float accumulator = 0.0f;
    for (SInt32 i = lo; i < 255; ++i) {
      table[i] = UInt8(std::min(accumulator, 255.0f));
      accumulator += step;
    }
  }
  // Runs after the ramp and overrides it. It alone sets entry 255, which the ramp loop stops short
  // of.
  for (SInt32 i = std::max<SInt32>(hi, 0); i < 256; ++i) table[i] = 255;
}

namespace {

// Calls f(row pointer, row index) for every row of the port's bounds.
template <typename F>
void ForEachRow(const GrPortPtr& port, F f) {
  StLockPxls lock(port, kLockWrite, kLockWait);
  UInt8* base = reinterpret_cast<UInt8*>(lock.GetBaseAddr());
  const SInt32 rowBytes = port->GetRowBytes();
  for (SInt32 y = 0; y < port->GetHeight(); ++y) f(base + ptrdiff_t(y) * rowBytes, y);
}

}  // namespace

void RenderRoundTip(const GrPortPtr& tip, SInt32 feather, SInt32 inset) {
  Rect r = tip->Bounds();
  // A negative inset is ignored. The limits below keep the 16-bit sides from wrapping, so an inset
  // too large for the tip gives an empty rectangle.
  if (inset >= 0) {
    const SInt16 d = SInt16(std::min<SInt32>(inset, 0x7FFF));
    r.top = SInt16(std::min<SInt32>(SInt32(r.top) + d, 0x7FFF));
    r.left = SInt16(std::min<SInt32>(SInt32(r.left) + d, 0x7FFF));
    r.bottom = SInt16(std::max<SInt32>(SInt32(r.bottom) - d, -0x8000));
    r.right = SInt16(std::max<SInt32>(SInt32(r.right) - d, -0x8000));
  }
  // In the grey port black is full coverage (255) and white none (0).
  tip->RGBForeColor(kBlackColor);
  tip->RGBBackColor(kWhiteColor);
  feather = std::clamp<SInt32>(feather, 0, 100);
  if (feather == 0) {
    // Only the oval is written, so the caller must have erased the tip.
    if (r.right > r.left && r.bottom > r.top) tip->PaintOval(r);
    return;
  }
  UInt8 table[256];
  // Feather 100 starts the ramp at 0, feather 50 at 127.
  BuildRampTable(table, (100 - feather) * 255 / 100, 255);
  // Turns ramp values into coverage: ramp 0 gives 255 and ramp 255 gives 0.
  for (UInt8& e : table) e = kSoftTipCurve[255 - e];
  // Sets the whole port to 255, which the table maps to no coverage, so pixels the ramp does not
  // touch end up clear.
  tip->PaintRect(tip->Bounds());
  RadialRamp(tip, r);
  const SInt32 width = tip->GetWidth();
  ForEachRow(tip, [&](UInt8* row, SInt32) {
    for (SInt32 x = 0; x < width; ++x) row[x] = table[row[x]];
  });
  DitherTip(tip, kTipDitherAmplitude);
}

void MakeTipFromRecord(BrushRecord& record) {
  record.tip = nullptr;
  record.bounds = Rect{0, 0, record.size, record.size};
  GraphicPort::NewOffscreen(record.tip, record.bounds, kTipPixelFormat, 0, 1);
  // At hardness 100 the feather is 0 and only the oval is painted, so the corners rely on this
  // erase.
  EraseGrPort(record.tip);
  RenderRoundTip(record.tip, 100 - SInt32(record.hardness), 0);
}

void DitherTip(const GrPortPtr& tip, SInt16 amplitude) {
  if (tip->GetPixelDepth() != 8 || amplitude <= 0) return;
  // Scales Random's 16-bit result down to about plus or minus the amplitude: 2 gives a divisor of
  // 16383.
  const SInt32 divisor = 32767 / amplitude;
  const SInt32 width = tip->GetWidth();
  ForEachRow(tip, [&](UInt8* row, SInt32) {
    for (SInt32 x = 0; x < width; ++x) {
      const SInt32 v = row[x];
      // Empty and fully covered pixels stay exact, so no specks appear outside the tip or in its
      // solid part.
      if (v == 0 || v == 255) continue;
      const SInt32 q = SInt32(Random()) / divisor;
      row[x] = UInt8(std::clamp<SInt32>(v + q, 0, 255));
    }
  });
}

SInt32 BrushSpacingPixels(SInt32 size, SInt32 spacingPercent) {
  // The division truncates, so size 5 at 15 percent would be 0; the floor of 1 keeps the step
  // positive.
  return std::max<SInt32>(1, size * spacingPercent / 100);
}
