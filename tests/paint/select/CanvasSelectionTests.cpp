#include "paint/select/CanvasSelection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "graphics/PixelFormat.h"
#include "graphics/StLockPxls.h"
#include "pixel/common/PixelMath.h"
#include "platform/classlib/LException.h"
#include "tests/graphics/GraphicPortTestSupport.h"

namespace {

constexpr SInt16 kW = 40, kH = 30;
constexpr Rect kFrame{0, 0, kH, kW};
const UInt8 kBackground[4] = {10, 20, 30, 255};

// Byte k of the pixel at (h, v): a pattern of every position, so a pixel from the wrong place
// shows.
UInt8 Pattern(SInt32 h, SInt32 v, int k) { return UInt8(h * 5 + v * 11 + k * 60 + 1); }

GrPortPtr PatternFrame() {
  GrPortPtr p;
  GraphicPort::NewOffscreen(p, kFrame, kPixelFormatBGRA, 0, 0);
  StLockPxls lock(p, kLockWrite, kLockWait);
  auto* base = reinterpret_cast<UInt8*>(lock.GetBaseAddr());
  for (SInt32 v = 0; v < kH; ++v)
    for (SInt32 h = 0; h < kW; ++h)
      for (int k = 0; k < 4; ++k) base[v * p->GetRowBytes() + h * 4 + k] = Pattern(h, v, k);
  return p;
}

UInt8 ByteAt(const GrPortPtr& p, SInt32 h, SInt32 v, int k) {
  StLockPxls lock(p, kLockRead, kLockWait);
  const auto* base = reinterpret_cast<const UInt8*>(lock.GetBaseAddr());
  return base[v * p->GetRowBytes() + h * p->GetPixelDepth() / 8 + k];
}

std::string Describe(const Rect& r) {
  return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " +
         std::to_string(r.right) + ", " + std::to_string(r.bottom) + ")";
}

class CanvasSelectionTest : public PortTest {};

TEST_F(CanvasSelectionTest, PointsAreInsideBelowValue255) {
  CanvasSelection selection;
  EXPECT_FALSE(selection.HasSelection());
  EXPECT_FALSE(selection.PointInSelection(5, 5));
  GrPortPtr mask = NewSelectionMask(kFrame, 255);
  FillMaskRect(mask, Rect{4, 4, 8, 8}, 254);
  FillMaskRect(mask, Rect{4, 8, 8, 10}, 0);
  selection.SetMask(mask);
  struct Case {
    SInt32 h, v;
    bool inside;
  } cases[] = {
      {4, 4, true},    // 254: weakly selected is still selected
      {9, 7, true},    // 0
      {10, 4, false},  // 255
      {3, 4, false},   // left of the rectangle
      {-1, 5, false},  // off the mask
      {kW, 5, false},  // right of the frame
      {5, kH, false},  // below it
  };
  for (const Case& c : cases)
    EXPECT_EQ(selection.PointInSelection(c.h, c.v), c.inside) << c.h << ", " << c.v;
  EXPECT_TRUE(selection.IsCommitted());
  EXPECT_FALSE(selection.IsFloating());

  // Floating, the mask stays where it was lifted and the test follows the pixels' offset.
  GrPortPtr frame = PatternFrame();
  ASSERT_TRUE(selection.Float(frame, true, kBackground));
  EXPECT_TRUE(selection.HasSelection());
  EXPECT_TRUE(selection.IsFloating());
  EXPECT_FALSE(selection.IsCommitted());
  selection.MoveFloating(10, -2);
  EXPECT_TRUE(selection.PointInSelection(14, 2));
  EXPECT_FALSE(selection.PointInSelection(4, 4));
}

TEST_F(CanvasSelectionTest, RectanglesAreCutToTheFrameAndAnEmptyOneSelectsNothing) {
  struct Case {
    Rect r;
    Rect bounds;  // of the selected pixels; empty: no selection
  } cases[] = {
      {{2, 3, 10, 12}, {2, 3, 10, 12}},     {{-5, -5, 4, 6}, {0, 0, 4, 6}},
      {{20, 30, 99, 99}, {20, 30, kH, kW}}, {{5, 5, 5, 9}, {0, 0, 0, 0}},
      {{40, 50, 45, 60}, {0, 0, 0, 0}},  // wholly outside
  };
  for (const Case& c : cases) {
    CanvasSelection selection;
    selection.SelectRect(kFrame, c.r);
    const Rect got = selection.GetOutlineRect();
    EXPECT_EQ(Describe(got), Describe(c.bounds)) << "rectangle " << Describe(c.r);
    EXPECT_EQ(selection.HasSelection(), c.bounds.right > c.bounds.left);
  }
}

TEST_F(CanvasSelectionTest, ShiftingAMaskFillsWhatItUncoversWithOutside) {
  struct Case {
    SInt32 dh, dv;
    Rect expected;
  } cases[] = {
      {0, 0, {10, 10, 20, 20}}, {3, 0, {10, 13, 20, 23}},  {-4, 2, {12, 6, 22, 16}},
      {0, -11, {0, 10, 9, 20}}, {25, 0, {10, 35, 20, kW}},  // cut at the right edge
      {-40, 0, {0, 0, 0, 0}},                               // moved off altogether
  };
  for (const Case& c : cases) {
    GrPortPtr mask = NewSelectionMask(kFrame, 255);
    FillMaskRect(mask, Rect{10, 10, 20, 20}, 0);
    ShiftMask(mask, c.dh, c.dv);
    EXPECT_EQ(Describe(SelectedBounds(mask)), Describe(c.expected)) << c.dh << ", " << c.dv;
    if (c.expected.right > c.expected.left) {
      EXPECT_EQ(MaskValueAt(mask, c.expected.left, c.expected.top), 0);
    }
  }
}

TEST_F(CanvasSelectionTest, LiftingClearsTheSourceByStrengthUnlessItIsKept) {
  for (bool keep : {false, true}) {
    GrPortPtr frame = PatternFrame();
    GrPortPtr mask = NewSelectionMask(kFrame, 255);
    FillMaskRect(mask, Rect{5, 6, 9, 12}, 0);     // fully selected
    FillMaskRect(mask, Rect{5, 12, 9, 14}, 128);  // half
    CanvasSelection selection;
    selection.SetMask(mask);
    ASSERT_TRUE(selection.Float(frame, keep, kBackground));
    // The lifted pixels' rectangle: the selected bounds grown by 3.
    EXPECT_EQ(Describe(selection.GetFloatingRect()), Describe(Rect{2, 3, 12, 17}));
    EXPECT_EQ(Describe(selection.GetFloatingSourceRect()), Describe(Rect{2, 3, 12, 17}));
    for (int k = 0; k < 4; ++k) {
      const UInt8 full = ByteAt(frame, 7, 6, k), half = ByteAt(frame, 12, 6, k),
                  outside = ByteAt(frame, 15, 6, k);
      EXPECT_EQ(outside, Pattern(15, 6, k)) << "an unselected pixel, byte " << k;
      EXPECT_EQ(ByteAt(selection.GetFloatingPixels(), 7, 6, k), Pattern(7, 6, k));
      if (keep) {
        EXPECT_EQ(full, Pattern(7, 6, k)) << "kept source, byte " << k;
        EXPECT_EQ(half, Pattern(12, 6, k));
      } else {
        EXPECT_EQ(full, kBackground[k]) << "a fully selected pixel takes the background exactly";
        // Value 128 keeps 128 / 255 of the pixel and lays 127 / 255 of the background on.
        const UInt32 x = 128 * Pattern(12, 6, k), y = 127 * kBackground[k];
        const UInt32 expected =
            ((x + 128 + ((x + 128) >> 8)) >> 8) + ((y + 128 + ((y + 128) >> 8)) >> 8);
        EXPECT_EQ(half, expected) << "half selected, byte " << k;
      }
    }
    // A second lift changes nothing.
    ASSERT_TRUE(selection.Float(frame, false, kBackground));
    EXPECT_EQ(ByteAt(frame, 12, 6, 0), keep ? Pattern(12, 6, 0) : ByteAt(frame, 12, 6, 0));
  }
  CanvasSelection none;
  GrPortPtr frame = PatternFrame();
  EXPECT_FALSE(none.Float(frame, false, kBackground)) << "nothing selected, nothing lifted";
}

// Lift, move, drop: the pixels land moved, the colour bytes written through the mask and the
// frame's alpha kept; the selection stays on them; the source keeps the background.
TEST_F(CanvasSelectionTest, DroppingWritesTheMovedPixelsAndKeepsThemSelected) {
  struct Case {
    SInt32 dh, dv;
  } cases[] = {{0, 0}, {6, 0}, {-3, 4}, {30, 20}};
  for (const Case& c : cases) {
    GrPortPtr frame = PatternFrame();
    CanvasSelection selection;
    selection.SelectRect(kFrame, Rect{5, 5, 10, 9});
    ASSERT_TRUE(selection.Float(frame, false, kBackground));
    selection.MoveFloating(c.dh, 0);
    selection.MoveFloating(0, c.dv);
    EXPECT_EQ(selection.GetOffsetH(), c.dh);
    EXPECT_EQ(selection.GetOffsetV(), c.dv);
    const Rect changed = selection.Drop(frame);
    EXPECT_TRUE(selection.IsCommitted());
    EXPECT_FALSE(selection.IsFloating());
    const std::string at = std::to_string(c.dh) + ", " + std::to_string(c.dv);
    // What was lifted grown by 3, moved, cut to the frame.
    const Rect moved{SInt16(2 + c.dv), SInt16(2 + c.dh), SInt16(13 + c.dv), SInt16(12 + c.dh)};
    const Rect cut{std::max<SInt16>(moved.top, 0), std::max<SInt16>(moved.left, 0),
                   std::min<SInt16>(moved.bottom, kH), std::min<SInt16>(moved.right, kW)};
    EXPECT_EQ(Describe(changed), Describe(cut)) << at;
    const Rect selected{SInt16(5 + c.dv), SInt16(5 + c.dh), SInt16(10 + c.dv), SInt16(9 + c.dh)};
    const Rect selectedCut{std::max<SInt16>(selected.top, 0), std::max<SInt16>(selected.left, 0),
                           std::min<SInt16>(selected.bottom, kH),
                           std::min<SInt16>(selected.right, kW)};
    EXPECT_EQ(Describe(selection.GetOutlineRect()), Describe(selectedCut)) << at;
    for (SInt32 v = 5; v < 10; ++v)
      for (SInt32 h = 5; h < 9; ++h) {
        const SInt32 th = h + c.dh, tv = v + c.dv;
        if (th >= kW || tv >= kH) continue;
        // All four channels land: the lifted pixel's alpha with its colour.
        for (int k = 0; k < 4; ++k)
          ASSERT_EQ(ByteAt(frame, th, tv, k), Pattern(h, v, k)) << at << " at " << th << ", " << tv;
      }
    if (c.dh >= 4 || c.dv >= 5) {
      // The source, uncovered: the background, alpha too.
      for (int k = 0; k < 4; ++k) EXPECT_EQ(ByteAt(frame, 5, 5, k), kBackground[k]) << at;
    }
    EXPECT_EQ(ByteAt(frame, 0, 0, 0), Pattern(0, 0, 0)) << "a pixel far away";
  }
}

// A lift by alpha (a Transparent clip's): the lifted pixels' alpha is their selection strength,
// and they land over the frame by it (operation 200): a fully selected pixel whole and opaque, a
// half-selected one blended with the frame's alpha gathering its own, the margin not at all; on a
// transparent pixel the lifted one lands as it is, its strength its alpha. What is shown while it
// floats is what the drop writes.
TEST_F(CanvasSelectionTest, ALiftByAlphaCarriesTheStrengthInTheAlphaAndLandsByIt) {
  GrPortPtr frame = PatternFrame();
  GrPortPtr mask = NewSelectionMask(kFrame, 255);
  FillMaskRect(mask, Rect{5, 5, 10, 9}, 0);
  FillMaskRect(mask, Rect{5, 8, 10, 9}, 128);  // the right column half selected: strength 127
  CanvasSelection selection;
  selection.SetMask(mask);
  const UInt8 hole[4] = {10, 20, 30, 0};
  ASSERT_TRUE(selection.Float(frame, false, hole, true));
  EXPECT_TRUE(selection.IsFloatingByAlpha());
  const GrPortPtr& lifted = selection.GetFloatingPixels();
  EXPECT_EQ(ByteAt(lifted, 5, 5, 3), 255);
  EXPECT_EQ(ByteAt(lifted, 8, 5, 3), 127);
  EXPECT_EQ(ByteAt(lifted, 3, 3, 3), 0) << "the margin";
  EXPECT_EQ(ByteAt(lifted, 5, 5, 0), Pattern(5, 5, 0)) << "the colour as it was";
  for (int k = 0; k < 4; ++k) EXPECT_EQ(ByteAt(frame, 6, 6, k), hole[k]) << "the hole " << k;

  selection.MoveFloating(20, 10);
  {
    // One landing pixel of the half-selected column is transparent.
    StLockPxls lock(frame, kLockWrite, kLockWait);
    reinterpret_cast<UInt8*>(lock.GetBaseAddr())[16 * frame->GetRowBytes() + 28 * 4 + 3] = 0;
  }
  const GrPortPtr before = CopyOfPort(frame);
  GrPortPtr shown;
  GraphicPort::NewOffscreen(shown, kFrame, kPixelFormatBGRA, 0, 0);
  selection.Compose(frame, shown, kFrame);
  selection.Drop(frame);
  EXPECT_TRUE(selection.IsCommitted());
  EXPECT_FALSE(selection.IsFloatingByAlpha());
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(ByteAt(frame, 25, 15, k), Pattern(5, 5, k)) << "whole " << k;
    // 127 of the lifted byte over 128 of the frame's, each term rounded.
    const UInt32 lift = Pattern(8, 5, k), under = ByteAt(before, 28, 15, k);
    EXPECT_EQ(ByteAt(frame, 28, 15, k), pixel::Div255(127 * lift) + pixel::Div255(128 * under))
        << "half " << k;
    EXPECT_EQ(ByteAt(frame, 28, 16, k), Pattern(8, 6, k)) << "onto a transparent pixel " << k;
  }
  EXPECT_EQ(ByteAt(frame, 25, 15, 3), 255);
  EXPECT_EQ(ByteAt(frame, 28, 15, 3), 127 + pixel::Div255(128 * UInt32(ByteAt(before, 28, 15, 3))));
  EXPECT_EQ(ByteAt(frame, 28, 16, 3), 127);
  for (int k = 0; k < 4; ++k)
    EXPECT_EQ(ByteAt(frame, 23, 13, k), ByteAt(before, 23, 13, k)) << "under the margin " << k;
  for (SInt32 v = 0; v < kH; ++v)
    for (SInt32 h = 0; h < kW; ++h)
      for (int k = 0; k < 4; ++k)
        ASSERT_EQ(ByteAt(shown, h, v, k), ByteAt(frame, h, v, k)) << "shown " << h << ", " << v;

  // Lifted again at the frame's edge, the pixels land cut to the frame.
  CanvasSelection edge;
  edge.SelectRect(kFrame, Rect{0, 0, 4, 4});
  ASSERT_TRUE(edge.Float(frame, true, hole, true));
  edge.MoveFloating(kW - 2, kH - 2);
  EXPECT_EQ(Describe(edge.Drop(frame)), Describe(Rect{SInt16(kH - 5), SInt16(kW - 5), kH, kW}));
  EXPECT_EQ(ByteAt(frame, kW - 1, kH - 1, 0), ByteAt(before, 1, 1, 0));
}

TEST_F(CanvasSelectionTest, ComposingShowsTheMovedPixelsWithoutChangingTheFrame) {
  GrPortPtr frame = PatternFrame();
  CanvasSelection selection;
  selection.SelectRect(kFrame, Rect{5, 5, 10, 9});
  ASSERT_TRUE(selection.Float(frame, true, kBackground));
  selection.MoveFloating(20, 10);
  GrPortPtr work;
  GraphicPort::NewOffscreen(work, kFrame, kPixelFormatBGRA, 0, 0);
  selection.Compose(frame, work, kFrame);
  EXPECT_EQ(ByteAt(work, 25, 15, 0), Pattern(5, 5, 0)) << "the moved pixels";
  EXPECT_EQ(ByteAt(work, 5, 5, 0), Pattern(5, 5, 0)) << "the kept source";
  EXPECT_EQ(ByteAt(work, 35, 25, 1), Pattern(35, 25, 1)) << "elsewhere the frame";
  EXPECT_EQ(ByteAt(frame, 25, 15, 0), Pattern(25, 15, 0)) << "the frame itself unchanged";
  // Only the area asked for is composed.
  GrPortPtr part;
  GraphicPort::NewOffscreen(part, kFrame, kPixelFormatBGRA, 0, 0);
  const UInt8 untouched = ByteAt(part, 25, 15, 0);
  selection.Compose(frame, part, Rect{0, 0, 12, 24});
  EXPECT_EQ(ByteAt(part, 25, 15, 0), untouched);
  EXPECT_EQ(ByteAt(part, 23, 11, 0), Pattern(23, 11, 0));
}

TEST_F(CanvasSelectionTest, APasteFloatsItsRectangleOrItsMask) {
  GrPortPtr pixels = PatternFrame();
  CanvasSelection selection;
  selection.PasteFloating(pixels, GrPortPtr(), Rect{2, 3, 8, 10});
  EXPECT_TRUE(selection.IsFloating());
  EXPECT_EQ(Describe(selection.GetFloatingRect()), Describe(Rect{-1, 0, 11, 13}));
  EXPECT_EQ(Describe(selection.GetOutlineRect()), Describe(Rect{2, 3, 8, 10}));
  GrPortPtr mask = NewSelectionMask(kFrame, 255);
  FillMaskRect(mask, Rect{4, 4, 5, 5}, 0);
  selection.PasteFloating(pixels, mask, Rect{2, 3, 8, 10});
  EXPECT_EQ(Describe(selection.GetOutlineRect()), Describe(Rect{4, 4, 5, 5}));
}

TEST_F(CanvasSelectionTest, ASavedSelectionLoadsBackFromTheFramesAlpha) {
  GrPortPtr frame = PatternFrame();
  CanvasSelection selection;
  GrPortPtr mask = NewSelectionMask(kFrame, 255);
  FillMaskRect(mask, Rect{3, 4, 9, 12}, 0);
  FillMaskRect(mask, Rect{3, 12, 9, 14}, 77);
  selection.SetMask(mask);
  const std::vector<UInt8> kept = [&] {
    std::vector<UInt8> v;
    for (SInt32 y = 0; y < kH; ++y)
      for (SInt32 x = 0; x < kW; ++x) v.push_back(MaskValueAt(mask, x, y));
    return v;
  }();
  selection.SaveToAlpha(frame);
  EXPECT_EQ(ByteAt(frame, 5, 5, 3), 0);
  EXPECT_EQ(ByteAt(frame, 13, 5, 3), 77);
  EXPECT_EQ(ByteAt(frame, 20, 20, 3), 255);
  EXPECT_EQ(ByteAt(frame, 5, 5, 0), Pattern(5, 5, 0)) << "the colour bytes stay";
  CanvasSelection loaded;
  loaded.LoadFromAlpha(frame);
  for (SInt32 y = 0; y < kH; ++y)
    for (SInt32 x = 0; x < kW; ++x)
      ASSERT_EQ(MaskValueAt(loaded.GetMask(), x, y), kept[size_t(y * kW + x)]) << x << ", " << y;

  // An opaque frame loads a selection of no pixel, still committed.
  GrPortPtr opaque = PatternFrame();
  CanvasSelection none;
  none.SetMask(NewSelectionMask(kFrame, 255));
  none.SaveToAlpha(opaque);
  CanvasSelection empty;
  empty.LoadFromAlpha(opaque);
  EXPECT_TRUE(empty.IsCommitted());
  EXPECT_EQ(Describe(empty.GetOutlineRect()), Describe(Rect{0, 0, 0, 0}));
  EXPECT_FALSE(empty.PointInSelection(5, 5));

  // Without a selection the erased mask is saved: everything selected.
  CanvasSelection fresh;
  GrPortPtr other = PatternFrame();
  fresh.SaveToAlpha(other);
  EXPECT_EQ(ByteAt(other, 30, 20, 3), 0);
}

TEST_F(CanvasSelectionTest, ACloneIsIndependentAndFramesOfAnotherKindAreRefused) {
  GrPortPtr frame = PatternFrame();
  CanvasSelection selection;
  selection.SelectRect(kFrame, Rect{5, 5, 10, 9});
  CanvasSelection copy = selection.Clone();
  ASSERT_TRUE(selection.Float(frame, false, kBackground));
  selection.MoveFloating(4, 0);
  selection.Drop(frame);
  EXPECT_EQ(Describe(copy.GetOutlineRect()), Describe(Rect{5, 5, 10, 9}));
  EXPECT_EQ(Describe(selection.GetOutlineRect()), Describe(Rect{5, 9, 10, 13}));

  GrPortPtr grey;
  GraphicPort::NewOffscreen(grey, kFrame, kPixelFormatGrey, 0, 0);
  GrPortPtr small;
  GraphicPort::NewOffscreen(small, Rect{0, 0, 10, 10}, kPixelFormatBGRA, 0, 0);
  struct Case {
    GrPortPtr frame;
    const char* words;
  } cases[] = {{grey, "frame of 8 bits, 32 needed"}, {small, "frame 10 x 10, mask 40 x 30"}};
  for (const Case& c : cases) {
    CanvasSelection s;
    s.SelectRect(kFrame, Rect{1, 1, 3, 3});
    try {
      s.Float(c.frame, false, kBackground);
      ADD_FAILURE() << c.words;
    } catch (const LException& e) {
      EXPECT_NE(std::string(e.what()).find(c.words), std::string::npos) << e.what();
    }
    EXPECT_TRUE(s.IsCommitted()) << "a refused lift changes nothing";
  }
}

}  // namespace
