// The rotosplines on a clip's frames: the matte of a frame against the rasteriser the composition
// cuts with, its render into the alpha of the in/out range with its undo step and the alert of a
// shallow clip, the stroke command's choice of curves and frames, and the mattes saved to disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "app/filmimage/SaveMattes.h"
#include "base/PStrings.h"
#include "imageops/driver/UndoFilmAction.h"
#include "imageops/mattes/RotosplineMattes.h"
#include "pixel/common/PixelMath.h"
#include "platform/movie/StandardFile.h"
#include "roto/CurveRender.h"
#include "roto/MultiCurves.h"
#include "tests/imageops/ImageOpsTestSupport.h"
#include "viewers/clip/ClipDisplay.h"
#include "viewers/clip/ClipViewModes.h"

namespace {

// The set's layer: its clip's current frame is the canvas's.
struct CanvasLayer : RotoLayer, RotoLayerResolver {
  // Without a canvas the answer is frame 1, the frame AddShape keys its points at, so tests that
  // only compare mattes need not set one.
  SInt32 GetInputCurrentFrame() override { return canvas ? canvas->current : 1; }
  // The range is fixed at 1 to 3 whatever clip a test uses. The fill test has a clip of four
  // frames and still expects frame 4 to be filled, so the range walked there cannot come from
  // here.
  bool GetInputFrameRange(SInt32& f, SInt32& l) override {
    f = 1, l = 3;
    return true;
  }
  SInt32 GetInputClipDepth() override { return 32; }
  float GetInputViewScale() override { return 1.0f; }
  RotosplineMotionBlurSettings GetRotoMotionBlur() override { return {}; }
  // Every pair of IDs resolves to this layer, so the IDs given to the sets in these tests can be
  // arbitrary.
  RotoLayer* FindLayer(const ObjectID&, const ObjectID&) override { return this; }
  // Borrowed from a test's local variable. A test that makes a canvas per pass has to point this
  // at the new one before the set asks for the current frame.
  RecordingCanvas* canvas = nullptr;
};

class RotosplineMatteTest : public ImageOpsTest {
 protected:
  // Both options are globals that the matte code reads. They are cleared before and after each
  // test because several tests end with Invert All still on, which would turn the next test's
  // matte inside out.
  void SetUp() override {
    ImageOpsTest::SetUp();
    gMergeWithAlpha = gInvertAll = false;
  }
  void TearDown() override {
    gMergeWithAlpha = gInvertAll = false;
    ImageOpsTest::TearDown();
  }
  // A closed Bezier polygon through the points (clip pixels), keyed at frame 1.
  CurveClass* AddShape(std::vector<std::pair<float, float>> points, bool closed = true) {
    auto* c = new CurveClass;
    c->SetSplineType(kSplineBezier);
    for (auto [x, y] : points) c->AddPoint(1, x, y);
    c->SetClosed(closed);
    // The curve goes to the set as a raw pointer and no test deletes it. The pointer returned is
    // for changing the curve afterwards or recognising it in a callback.
    set.AddCurve(c);
    return c;
  }
  // The rasteriser's own matte of the set at the clip's full size, in the alpha bytes of a
  // 'BGRA' buffer that starts from the given alpha bytes.
  std::vector<UInt8> Rasterised(SInt16 width, SInt16 height, std::vector<UInt8> start) {
    // An empty start leaves every alpha at 0. Otherwise it holds one byte per pixel, and byte i
    // lands at i * 4 + 3, so pixel 2 starts from the value at offset 11.
    std::vector<UInt8> bgra(size_t(width) * height * 4, 0);
    for (size_t i = 0; i < start.size(); ++i) bgra[i * 4 + 3] = start[i];
    // Rect runs top, left, bottom, right, so height comes before width. The row stride is width *
    // 4 with no padding, which is what lets the loop below step through the whole buffer by fours.
    EXPECT_TRUE(set.RenderMatte(1, kMatteFormatBgra, Rect{0, 0, height, width}, bgra.data(),
                                width * 4, false, 0));
    std::vector<UInt8> alpha;
    for (size_t i = 3; i < bgra.size(); i += 4) alpha.push_back(bgra[i]);
    return alpha;
  }
  static std::vector<UInt8> AlphaOf(const GrPortPtr& port) {
    std::vector<UInt8> bytes = Bytes(port), alpha;
    for (size_t i = 3; i < bytes.size(); i += 4) alpha.push_back(bytes[i]);
    return alpha;
  }

  CanvasLayer layer;
  MultiCurves set{ObjectID{1, 2}, ObjectID{1, 1}, &layer};
};

TEST_F(RotosplineMatteTest, TheFrameMatteIsTheRasterisersWithTheOptions) {
  // The corners lie off the pixel grid so that the slanted edges leave partly covered pixels. A
  // matte of only 0 and 255 would hide differences in how edges are merged or inverted.
  AddShape({{2.5f, 2.0f}, {13.0f, 3.5f}, {11.0f, 9.0f}, {3.0f, 8.5f}});
  AddShape({{6, 4}, {9, 4}, {9, 7}, {6, 7}})->SetMatteMode(1);  // combined by cutting
  auto clip = NewClip(1, 16, 12);
  const GrPortPtr frame = clip->GetFrame(1);
  std::vector<UInt8> startAlpha(16 * 12);
  // An uneven start alpha, 255, 40, 40 and so on, makes the merge case depend on each pixel's own
  // value. A merge that started from an empty or a flat alpha would not match.
  for (size_t i = 0; i < startAlpha.size(); ++i) startAlpha[i] = UInt8(i % 3 == 0 ? 255 : 40);
  {
    std::vector<UInt8> bytes = Bytes(frame);
    for (size_t i = 0; i < startAlpha.size(); ++i) bytes[i * 4 + 3] = startAlpha[i];
    SetBytes(frame, bytes);
  }
  // Pixel (4, 5) is inside the first shape and left of the second, which starts at x = 6. The
  // check keeps the comparisons below from passing on two empty mattes.
  ASSERT_EQ(Rasterised(16, 12, {})[size_t(5) * 16 + 4], 255) << "inside the first shape";
  const struct {
    const char* name;
    bool merge, invert;
  } cases[] = {
      {"plain", false, false}, {"Invert All", false, true}, {"Merge with Alpha", true, false}};
  for (const auto& c : cases) {
    gMergeWithAlpha = c.merge, gInvertAll = c.invert;
    // Merging means that the rasteriser draws over the frame's alpha instead of over zeros. The
    // inversion comes after rasterising and applies to the finished byte, so an edge of 100
    // becomes 155.
    std::vector<UInt8> expected = Rasterised(16, 12, c.merge ? startAlpha : std::vector<UInt8>{});
    if (c.invert)
      for (UInt8& a : expected) a = UInt8(255 - a);
    std::vector<UInt8> out;
    ASSERT_TRUE(RotosplineFrameMatte(set, *clip, 1, frame, out)) << c.name;
    EXPECT_EQ(out, expected) << c.name;
  }
}

TEST_F(RotosplineMatteTest, AProxyFrameTakesTheFullSizeMatteScaled) {
  AddShape({{4, 4}, {28, 4}, {28, 20}, {4, 20}});
  auto clip = NewClip(1, 32, 24);
  const std::vector<UInt8> full = Rasterised(32, 24, {});
  // At a scale of 0.5 the 32 x 24 clip hands out frames of 16 x 12, while the curve's points stay
  // in full-size pixels.
  clip->SetProxy(true, kProxyScale, Rect{0, 0, 0, 0}, 0.5f);
  const GrPortPtr frame = clip->GetFrame(1);
  ASSERT_EQ(frame->GetWidth(), 16);
  std::vector<UInt8> out;
  ASSERT_TRUE(RotosplineFrameMatte(set, *clip, 1, frame, out));
  ASSERT_EQ(out.size(), size_t(16 * 12));
  for (SInt16 v = 0; v < 12; ++v)
    for (SInt16 h = 0; h < 16; ++h) {
      Point p{v, h};
      // The point is converted in place, from proxy to full-size coordinates. The comparison is
      // exact against that one full-size pixel, so the scaled matte has to pick samples by the
      // clip's own mapping; averaging neighbours would differ along soft edges.
      clip->ProxyToFullPoint(p);
      EXPECT_EQ(out[size_t(v) * 16 + h], full[size_t(p.v) * 32 + p.h]) << h << "," << v;
    }
}

// The preview is the clip view's matte overlay of the frame with the matte as its alpha; the frame
// itself is not touched.
TEST_F(RotosplineMatteTest, ThePreviewIsTheMatteOverlayOfTheFrame) {
  // Pixel n spans n to n + 1, so this rectangle covers columns 1 to 4 and rows 1 to 2 completely:
  // 8 of the 24 pixels at 255 and the rest at 0.
  AddShape({{1, 1}, {5, 1}, {5, 3}, {1, 3}});
  auto clip = NewClip(1, 6, 4);
  const GrPortPtr frame = clip->GetFrame(1);
  SetBytes(frame, std::vector<UInt8>(6 * 4 * 4, 200));
  const RGBColor tint{0, 65535, 0};
  const GrPortPtr shown = RotosplineMattePreview(set, *clip, 1, frame, tint, 50);
  ASSERT_TRUE(shown);
  EXPECT_EQ(Bytes(frame), std::vector<UInt8>(6 * 4 * 4, 200));
  // The expected picture is built by hand: the frame's colours with the rasteriser's matte as
  // alpha, passed through the clip view's own display code. The preview has to agree with it byte
  // for byte, tint and opacity included.
  GrPortPtr withMatte;
  GraphicPort::NewOffscreen(withMatte, frame->Bounds(), frame->GetPixelFormat(), 0, 1);
  std::vector<UInt8> bytes(6 * 4 * 4, 200);
  const std::vector<UInt8> matte = Rasterised(6, 4, {});
  for (size_t i = 0; i < matte.size(); ++i) bytes[i * 4 + 3] = matte[i];
  SetBytes(withMatte, bytes);
  ClipDisplaySettings display;
  display.channel = kDisplayMatteOverlay;
  display.overlayColor = tint;
  display.overlayOpacity = 50;
  EXPECT_EQ(Bytes(shown), Bytes(BuildDisplayPort(withMatte, GrPortPtr(), display)));
  const std::vector<UInt8> s = Bytes(shown);
  // Pixel 6 is (0, 1), left of the rectangle, and pixel 8 is (2, 1), inside it. If the overlay
  // painted nothing, both images above could still be equal, but these two pixels would be too.
  EXPECT_NE(std::vector<UInt8>(s.begin() + 4 * 6, s.begin() + 4 * 7),
            std::vector<UInt8>(s.begin() + 4 * 8, s.begin() + 4 * 9))
      << "the pixels outside and inside the curve look alike";

  // Nothing to preview on a grey frame or without a closed curve.
  auto grey = NewClip(1, 6, 4, kPixelFormatGrey);
  // A null port is the answer for "nothing to show", so callers have to test the result before
  // drawing it.
  EXPECT_FALSE(RotosplineMattePreview(set, *grey, 1, grey->GetFrame(1), tint, 50));
  set.DeleteCurves(0);
  EXPECT_FALSE(RotosplineMattePreview(set, *clip, 1, frame, tint, 50));
}

// Hi-con shows the matte alone: white inside, black outside, opaque.
TEST_F(RotosplineMatteTest, TheHiconPreviewIsTheMatteInGrey) {
  AddShape({{1, 1}, {5, 1}, {5, 3}, {1, 3}});
  auto clip = NewClip(1, 6, 4);
  const GrPortPtr frame = clip->GetFrame(1);
  SetBytes(frame, std::vector<UInt8>(6 * 4 * 4, 200));
  const GrPortPtr shown = RotosplineHiconPreview(set, *clip, 1, frame);
  ASSERT_TRUE(shown);
  EXPECT_EQ(Bytes(frame), std::vector<UInt8>(6 * 4 * 4, 200)) << "the frame was touched";
  const std::vector<UInt8> matte = Rasterised(6, 4, {});
  std::vector<UInt8> expected;
  for (UInt8 m : matte) expected.insert(expected.end(), {m, m, m, 255});
  EXPECT_EQ(Bytes(shown), expected);
  // Index 15 is pixel (3, 2), inside the rectangle, and index 0 is outside. Together they show
  // that the matte compared above has both values.
  EXPECT_EQ(matte[size_t(2) * 6 + 3], 255);
  EXPECT_EQ(matte[0], 0);
  set.DeleteCurves(0);
  EXPECT_FALSE(RotosplineHiconPreview(set, *clip, 1, frame));
}

// Render to a new clip: a clip made for the in/out range's frames, each frame the matte of the
// same source frame in grey and alpha; without a closed curve black (white with Invert All); the
// source frames untouched; nothing when no clip is made.
TEST_F(RotosplineMatteTest, RenderToANewClipMakesTheRangesMatteFrames) {
  auto clip = NewClip(3, 6, 4);
  // Frame 1 stays outside the range. A render that took the whole clip would ask the maker for
  // first 1 and count 3 instead of 2 and 2.
  clip->SetInOutRange(ClipFrameRange{false, 2, 3});
  for (SInt32 f = 1; f <= 3; ++f) SetBytes(clip->GetFrame(f), std::vector<UInt8>(6 * 4 * 4, 9));
  RecordingCanvas canvas(clip.get(), &mProgress);
  layer.canvas = &canvas;
  const struct {
    const char* name;
    bool curve, invert;
  } cases[] = {{"a rectangle", true, false},
               {"no curve", false, false},
               {"no curve, Invert All", false, true}};
  for (const auto& c : cases) {
    // The set outlives each pass, so it is emptied first; otherwise the rectangle of the first
    // case would still be cut in the two cases without a curve.
    set.DeleteCurves(0);
    if (c.curve) AddShape({{1, 1}, {5, 1}, {5, 3}, {1, 3}});
    gInvertAll = c.invert;
    std::vector<UInt8> matte = c.curve ? Rasterised(6, 4, {}) : std::vector<UInt8>(24, 0);
    if (c.invert)
      for (UInt8& m : matte) m = UInt8(255 - m);
    std::vector<UInt8> expected;
    // The matte goes into all four bytes, so a pixel outside the curve is black with alpha 0. The
    // Hi-con preview differs here: its alpha is 255 everywhere.
    for (UInt8 m : matte) expected.insert(expected.end(), {m, m, m, m});
    // The target has as many frames as the source because the mattes are expected under the
    // source's frame numbers, 2 and 3, and not counted from 1.
    auto made = NewClip(3, 6, 4);
    RecordingCanvas target(made.get(), &mProgress);
    SInt32 first = 0, count = 0;
    // The callback provides the clip to render into: it gets the first frame and the count, and
    // returns a canvas that the test keeps owning.
    EXPECT_EQ(RenderRotosplinesToNewClip(canvas, set, false,
                                         [&](SInt32 f, SInt32 n) -> FilmCanvas* {
                                           first = f, count = n;
                                           return &target;
                                         }),
              0)
        << c.name;
    EXPECT_EQ(first, 2) << c.name;
    EXPECT_EQ(count, 2) << c.name;
    for (SInt32 f = 2; f <= 3; ++f) EXPECT_EQ(Bytes(made->GetFrame(f)), expected) << c.name << f;
    for (SInt32 f = 1; f <= 3; ++f)
      EXPECT_EQ(Bytes(clip->GetFrame(f)), std::vector<UInt8>(6 * 4 * 4, 9)) << c.name << f;
  }
  EXPECT_EQ(mProgress.title, "Creating Matte");
  // A maker that returns null ends the command quietly with 0, the same result as a finished
  // render, so the caller sees no error.
  EXPECT_EQ(RenderRotosplinesToNewClip(canvas, set, false, [](SInt32, SInt32) { return nullptr; }),
            0);
  // A clip made of another frame size is refused by name, not written past its end.
  AddShape({{1, 1}, {5, 1}, {5, 3}, {1, 3}});
  auto small = NewClip(3, 3, 2);
  RecordingCanvas wrong(small.get(), &mProgress);
  try {
    RenderRotosplinesToNewClip(canvas, set, false,
                               [&](SInt32, SInt32) -> FilmCanvas* { return &wrong; });
    ADD_FAILURE() << "no error for a new clip of another size";
  } catch (const LException& e) {
    // Frame 2 is named because it is the first of the in/out range. The sizes are 6 x 4 = 24 and 3
    // x 2 = 6 pixels.
    EXPECT_STREQ(e.what(), "rotospline matte: frame 2 of 24 pixels, new clip's of 6");
  }
}

TEST_F(RotosplineMatteTest, RenderIntoAlphaCoversTheRangeAsOneUndoStep) {
  AddShape({{1, 1}, {5, 1}, {5, 3}, {1, 3}});
  auto clip = NewClip(3, 6, 4);
  // Every byte is 9, alpha included, so a changed alpha, a disturbed colour and an incomplete undo
  // all show up against the same value.
  for (SInt32 f = 1; f <= 3; ++f) SetBytes(clip->GetFrame(f), std::vector<UInt8>(6 * 4 * 4, 9));
  RecordingCanvas canvas(clip.get(), &mProgress);
  layer.canvas = &canvas;
  RecordingUndoDocument doc;
  // The undo step goes to the document that is the current target. The target is set back to null
  // after the command so that it does not keep pointing at a local document.
  LCommander::SwitchTarget(&doc);
  EXPECT_EQ(RenderRotosplinesToAlpha(canvas, set), 0);
  LCommander::SwitchTarget(nullptr);
  const std::vector<UInt8> matte = Rasterised(6, 4, {});
  for (SInt32 f = 1; f <= 3; ++f) {
    const std::vector<UInt8> bytes = Bytes(clip->GetFrame(f));
    EXPECT_EQ(AlphaOf(clip->GetFrame(f)), matte) << f;
    for (size_t i = 0; i < bytes.size(); ++i) {
      if (i % 4 != 3) {
        ASSERT_EQ(bytes[i], 9) << "a colour byte of frame " << f;
      }
    }
  }
  // The title is set even though the progress is not shown. Three frames stay below the point
  // where it appears; the fill test runs four frames and expects to see it.
  EXPECT_FALSE(mProgress.shown) << "three frames";
  EXPECT_EQ(mProgress.title, "Creating Matte");
  ASSERT_TRUE(doc.attachment->GetStack().CanUndo());
  // A single Undo has to bring back all three frames, which proves that the range was recorded as
  // one step and not as one per frame.
  doc.attachment->GetStack().Undo();
  for (SInt32 f = 1; f <= 3; ++f)
    EXPECT_EQ(Bytes(clip->GetFrame(f)), std::vector<UInt8>(6 * 4 * 4, 9)) << "undone " << f;
}

TEST_F(RotosplineMatteTest, RenderIntoAlphaChangesNothingWithoutADeepClipOrAClosedCurve) {
  struct Alerts : RecordedBoxes {
    SInt16 ShowResourceAlert(ResID, ConstStr255Param text, ConstStr255Param, ConstStr255Param,
                             ConstStr255Param) override {
      // The text is a Pascal string: its length is in byte 0 and its characters start at byte 1,
      // with no terminating zero to rely on.
      shown.emplace_back(reinterpret_cast<const char*>(text + 1), text[0]);
      return 1;
    }
  } alerts;
  SetMessageBoxService(&alerts);
  auto grey = NewClip(1, 6, 4, kPixelFormatGrey);
  RecordingCanvas greyCanvas(grey.get(), &mProgress);
  AddShape({{1, 1}, {5, 1}, {5, 3}, {1, 3}});
  RecordingUndoDocument doc;
  LCommander::SwitchTarget(&doc);
  EXPECT_EQ(RenderRotosplinesToAlpha(greyCanvas, set), 0);
  // The fixture's message boxes are put back before the first ASSERT, which returns from the test
  // when it fails and would leave the service pointing at the destroyed local.
  SetMessageBoxService(&mBoxes);
  ASSERT_EQ(alerts.shown.size(), 1u);
  EXPECT_EQ(alerts.shown[0], "Function won't work on an image that isn't millions of colors.");
  EXPECT_FALSE(doc.attachment->GetStack().CanUndo());

  // Only an open curve: nothing to cut with.
  set.DeleteCurves(0);
  AddShape({{1, 1}, {5, 1}, {5, 3}}, false);
  auto clip = NewClip(1, 6, 4);
  SetBytes(clip->GetFrame(1), std::vector<UInt8>(6 * 4 * 4, 9));
  RecordingCanvas canvas(clip.get(), &mProgress);
  EXPECT_EQ(RenderRotosplinesToAlpha(canvas, set), 0);
  LCommander::SwitchTarget(nullptr);
  EXPECT_EQ(Bytes(clip->GetFrame(1)), std::vector<UInt8>(6 * 4 * 4, 9));
  EXPECT_FALSE(doc.attachment->GetStack().CanUndo());
  // An empty log shows that the command gave up before visiting a frame; unchanged bytes alone
  // would not tell that from a walk that wrote nothing.
  EXPECT_TRUE(canvas.log.empty()) << "the range was walked";
}

// 'pmtP': the current curve alone, hard-edged, into every frame of the clip (not only in..out).
TEST_F(RotosplineMatteTest, BurningTheCurrentCurveFillsEveryFramesAlphaHard) {
  // Its edge pixels are 60% covered (inside), the ones beyond not at all.
  CurveClass* current = AddShape({{1.4f, 1.0f}, {4.6f, 1.0f}, {4.6f, 2.6f}, {1.4f, 2.6f}});
  AddShape({{0, 0}, {6, 0}, {6, 1}, {0, 1}});  // not current: not burnt
  // The curve added last becomes the current one, so the first has to be made current again
  // explicitly.
  set.SetCurrentCurve(current);
  auto clip = NewClip(3, 6, 4);
  // The in/out range holds frame 2 alone, yet frames 1 and 3 are checked for the matte as well. A
  // burn that kept to the range would leave their alpha at 9.
  clip->GetInOutRange() = ClipFrameRange{false, 2, 2};
  for (SInt32 f = 1; f <= 3; ++f) SetBytes(clip->GetFrame(f), std::vector<UInt8>(6 * 4 * 4, 9));
  RecordingCanvas canvas(clip.get(), &mProgress);
  layer.canvas = &canvas;
  RecordingUndoDocument doc;
  LCommander::SwitchTarget(&doc);
  EXPECT_EQ(BurnCurrentRotosplineToAlpha(canvas, set), 0);
  LCommander::SwitchTarget(nullptr);
  // The rasteriser's matte of the current curve alone, cut hard at half cover.
  std::vector<UInt8> expected;
  {
    MultiCurves alone{ObjectID{1, 3}, ObjectID{1, 1}, &layer};
    // The second set gets a copy, because the original curve stays in the first set.
    alone.AddCurve(new CurveClass(*current));
    std::vector<UInt8> bgra(6 * 4 * 4, 0);
    ASSERT_TRUE(
        alone.RenderMatte(1, kMatteFormatBgra, Rect{0, 0, 4, 6}, bgra.data(), 6 * 4, false, 0));
    bool partial = false;
    for (size_t i = 3; i < bgra.size(); i += 4) {
      partial |= bgra[i] > 0 && bgra[i] < 255;
      // By area, an edge pixel covered 60% is about 153 and becomes 255. A corner in row 2 is
      // covered 60% both ways, 36% or about 92, and becomes 0.
      expected.push_back(bgra[i] >= 128 ? 255 : 0);
    }
    // Without partly covered pixels the hard and the soft matte would be identical, and the test
    // could not tell whether the cut was made.
    ASSERT_TRUE(partial) << "the edges should be partly covered";
  }
  for (SInt32 f = 1; f <= 3; ++f) {
    EXPECT_EQ(AlphaOf(clip->GetFrame(f)), expected) << f;
    const std::vector<UInt8> bytes = Bytes(clip->GetFrame(f));
    for (size_t i = 0; i < bytes.size(); ++i) {
      if (i % 4 != 3) {
        ASSERT_EQ(bytes[i], 9) << "a colour byte of frame " << f;
      }
    }
  }
  ASSERT_TRUE(doc.attachment->GetStack().CanUndo());
  doc.attachment->GetStack().Undo();
  for (SInt32 f = 1; f <= 3; ++f)
    EXPECT_EQ(Bytes(clip->GetFrame(f)), std::vector<UInt8>(6 * 4 * 4, 9)) << "undone " << f;

  // An open current curve, or none: nothing changes and no step is made.
  set.DeleteCurves(0);
  set.SetCurrentCurve(AddShape({{1, 1}, {5, 1}, {5, 3}}, false));
  // A fresh document starts with an empty undo stack, so CanUndo being false can only mean that
  // this call recorded nothing.
  RecordingUndoDocument other;
  LCommander::SwitchTarget(&other);
  EXPECT_EQ(BurnCurrentRotosplineToAlpha(canvas, set), 0);
  LCommander::SwitchTarget(nullptr);
  EXPECT_EQ(Bytes(clip->GetFrame(2)), std::vector<UInt8>(6 * 4 * 4, 9));
  EXPECT_FALSE(other.attachment->GetStack().CanUndo());
}

TEST_F(RotosplineMatteTest, StrokeTakesTheChosenCurvesShownAtEachFrameCurrentFirst) {
  CurveClass* open = AddShape({{1, 1}, {5, 1}, {5, 3}}, false);
  CurveClass* hidden = AddShape({{1, 1}, {2, 1}, {2, 2}});
  hidden->SetVisible(false);
  CurveClass* closed = AddShape({{0, 0}, {3, 0}, {3, 3}});  // added last: current
  // The hidden curve is selected too, so only the Visible flag can keep it out of the calls below.
  set.SetAllSelected(true);
  auto clip = NewClip(3, 6, 4);
  RecordingCanvas canvas(clip.get(), &mProgress);
  layer.canvas = &canvas;
  std::vector<std::pair<SInt32, const CurveClass*>> calls;
  auto record = [&](const GrPortPtr& port, SInt32 frame, const CurveClass& curve) {
    // The callback gets the clip's own port and not a copy, so whatever it draws lands directly in
    // the frame.
    EXPECT_EQ(port.Get(), clip->GetFrame(frame).Get()) << "the frame's own port";
    calls.emplace_back(frame, &curve);
  };
  RecordingUndoDocument doc;
  LCommander::SwitchTarget(&doc);
  EXPECT_EQ(StrokeRotosplines(canvas, set, CurrentFirst | Visible | Selected, record), 0);
  // The closed curve was added last but comes first on each frame because it is current. The open
  // curve is included: a stroke needs no inside, unlike a fill.
  const std::vector<std::pair<SInt32, const CurveClass*>> expected = {
      {1, closed}, {1, open}, {2, closed}, {2, open}, {3, closed}, {3, open}};
  EXPECT_EQ(calls, expected);
  EXPECT_EQ(mProgress.title, "Brush Path");
  // The callback only records and draws nothing, so the undo step depends on curves having been
  // chosen and not on pixels having changed.
  EXPECT_TRUE(doc.attachment->GetStack().CanUndo());

  // None chosen: no walk, no undo step.
  RecordingUndoDocument other;
  LCommander::SwitchTarget(&other);
  set.SetAllSelected(false);
  calls.clear();
  EXPECT_EQ(StrokeRotosplines(canvas, set, CurrentFirst | Visible | Selected, record), 0);
  LCommander::SwitchTarget(nullptr);
  EXPECT_TRUE(calls.empty());
  EXPECT_FALSE(other.attachment->GetStack().CanUndo());
}

// Fill: the colour laid over every frame of the clip by the matte of the chosen closed curves,
// feather and all (outside them with Invert All), alpha untouched, one undo step.
TEST_F(RotosplineMatteTest, FillLaysTheColourByTheChosenCurvesMatteOnEveryFrame) {
  CurveClass* chosen = AddShape({{2, 2}, {14, 2}, {14, 10}, {2, 10}});
  chosen->SetFeather(3);
  chosen->SetFeatherMode(1);
  AddShape({{0, 0}, {4, 0}, {4, 4}})->SetSelected(false);  // not chosen: no colour
  AddShape({{8, 1}, {12, 1}, {12, 4}}, false);             // open: no inside to fill
  // Curves are counted from 1 in the order added, so this is the open one. It is selected to show
  // that a fill passes over it even when chosen.
  set.GetCurve(3)->SetSelected(true);
  chosen->SetSelected(true);
  std::vector<UInt8> matte;
  {
    MultiCurves alone{ObjectID{1, 3}, ObjectID{1, 1}, &layer};
    alone.AddCurve(new CurveClass(*chosen));
    std::vector<UInt8> bgra(16 * 12 * 4, 0);
    ASSERT_TRUE(
        alone.RenderMatte(1, kMatteFormatBgra, Rect{0, 0, 12, 16}, bgra.data(), 16 * 4, false, 0));
    for (size_t i = 3; i < bgra.size(); i += 4) matte.push_back(bgra[i]);
  }
  ASSERT_NE(std::count_if(matte.begin(), matte.end(), [](UInt8 a) { return a > 0 && a < 255; }), 0)
      << "the feather should leave a ramp";
  // The channels have 16 bits and only the high byte is used: 0xC8FF must give 0xC8, cut off and
  // not rounded up to 0xC9.
  const RGBColor colour{0xC8FF, 0x6400, 0x1E00};
  for (bool invert : {false, true}) {
    gInvertAll = invert;
    auto clip = NewClip(4, 16, 12);
    for (SInt32 f = 1; f <= 4; ++f) SetBytes(clip->GetFrame(f), std::vector<UInt8>(16 * 12 * 4, 9));
    RecordingCanvas canvas(clip.get(), &mProgress);
    layer.canvas = &canvas;
    RecordingUndoDocument doc;
    LCommander::SwitchTarget(&doc);
    EXPECT_EQ(FillRotosplines(canvas, set, CurrentFirst | Visible | Selected, colour), 0);
    LCommander::SwitchTarget(nullptr);
    for (SInt32 f = 1; f <= 4; ++f) {
      const std::vector<UInt8> bytes = Bytes(clip->GetFrame(f));
      for (size_t i = 0; i < matte.size(); ++i) {
        // The weight runs from 0, which keeps the frame's 9, to 255, which gives the full colour.
        // With Invert All a feathered 100 becomes 155, so the ramp is reversed along with the
        // inside.
        const UInt32 w = invert ? 255 - matte[i] : matte[i];
        // 'BGRA': blue, green, red, alpha.
        const UInt8 want[4] = {UInt8(pixel::Mix(0x1E, 9, w)), UInt8(pixel::Mix(0x64, 9, w)),
                               UInt8(pixel::Mix(0xC8, 9, w)), 9};
        for (int c = 0; c < 4; ++c)
          ASSERT_EQ(bytes[i * 4 + c], want[c])
              << "frame " << f << " pixel " << i << " byte " << c << (invert ? " inverted" : "");
      }
    }
    EXPECT_TRUE(mProgress.shown) << "four frames";
    EXPECT_EQ(mProgress.title, "Filling Path");
    ASSERT_TRUE(doc.attachment->GetStack().CanUndo());
    doc.attachment->GetStack().Undo();
    for (SInt32 f = 1; f <= 4; ++f)
      EXPECT_EQ(Bytes(clip->GetFrame(f)), std::vector<UInt8>(16 * 12 * 4, 9)) << "undone " << f;
    // The canvas ends with this pass while the layer lives on, so the pointer is cleared before it
    // can dangle.
    layer.canvas = nullptr;
  }

  // Only the open curve chosen: nothing changes and no step is made.
  gInvertAll = false;
  chosen->SetSelected(false);
  auto clip = NewClip(1, 16, 12);
  SetBytes(clip->GetFrame(1), std::vector<UInt8>(16 * 12 * 4, 9));
  RecordingCanvas canvas(clip.get(), &mProgress);
  RecordingUndoDocument doc;
  LCommander::SwitchTarget(&doc);
  EXPECT_EQ(FillRotosplines(canvas, set, CurrentFirst | Visible | Selected, colour), 0);
  LCommander::SwitchTarget(nullptr);
  EXPECT_EQ(Bytes(clip->GetFrame(1)), std::vector<UInt8>(16 * 12 * 4, 9));
  EXPECT_FALSE(doc.attachment->GetStack().CanUndo());
  EXPECT_TRUE(canvas.log.empty()) << "the range was walked";
}

}  // namespace

// --- Saving the mattes to disk

TEST(SaveMattesNameTest, MatteGoesBeforeTheExtension) {
  const struct {
    const char* clip;
    const char* suggested;
  } cases[] = {
      {"shot.mov", "shotMatte.mov"},
      {"shot", "shotMatte"},
      {"C:\\takes.v2\\shot", "C:\\takes.v2\\shotMatte"},  // a dot in a folder is no extension
      {"a.b.tif", "a.bMatte.tif"},
  };
  for (const auto& c : cases) EXPECT_EQ(SuggestedMatteFileName(c.clip), c.suggested) << c.clip;
  // The five letters of "Matte" would make this name 257 characters, so it comes back unchanged.
  // With 250 characters the result is exactly 255 and still allowed.
  const std::string longest(252, 'x');
  EXPECT_EQ(SuggestedMatteFileName(longest), longest) << "past 255 characters: the name as is";
  EXPECT_EQ(SuggestedMatteFileName(std::string(250, 'x')), std::string(250, 'x') + "Matte");
}

// What the save driver hands the exporter of a matte save.
struct MatteExport {
  // A value of -1 means that no exporter was ever made, which is how the last test sees that
  // nothing was started.
  SInt32 channelMode = -1;
  Rect bounds{};
  std::string target;
  std::vector<std::vector<UInt8>> alphas;
};

// Keeps the alpha bytes of each frame it is handed, in order, and reports success without writing
// to disk. The log belongs to the fixture and has to outlive the exporter.
class MatteExporter : public IOClass {
 public:
  MatteExporter(const IOType& row, const FSSpec& target, SInt32 channels, const ClipRef& clip,
                const Rect& bounds, MatteExport& log)
      : IOClass(row, kSaveKindCopy, target, channels, clip, bounds), mLog(log) {}
  SInt16 WriteFrame(const GrPortPtr& port, SInt32, const FSSpec*) override {
    std::vector<UInt8> bytes = Bytes(port), alpha;
    for (size_t i = 3; i < bytes.size(); i += 4) alpha.push_back(bytes[i]);
    mLog.alphas.push_back(alpha);
    return 0;
  }

 private:
  MatteExport& mLog;
};

class SaveMattesTest : public RotosplineMatteTest {
 protected:
  void SetUp() override {
    RotosplineMatteTest::SetUp();
    // The maker captures the fixture, so TearDown has to remove it before the fixture is gone. The
    // settings are noted when the exporter is made, before any frame is written.
    SetExporterMakerForTesting([this](const IOType& row, SInt32, const FSSpec& target,
                                      SInt32 channels, const ClipRef& clip, const Rect& bounds,
                                      const ExportCompression&) -> std::unique_ptr<IOClass> {
      exported.channelMode = channels;
      exported.bounds = bounds;
      exported.target = PStrToStdString(target.name);
      return std::make_unique<MatteExporter>(row, target, channels, clip, bounds, exported);
    });
  }
  void TearDown() override {
    SetExporterMakerForTesting(nullptr);
    // Drops dialog answers that a test queued but did not use, so that they cannot answer a dialog
    // of the next test.
    ClearStandardFileActions();
    RotosplineMatteTest::TearDown();
  }
  MatteExport exported;
};

// Each frame of the loaded range goes to the exporter with the matte in its alpha and the Alpha
// channels chosen, at the clip's working size; the file chosen is what is suggested next time.
TEST_F(SaveMattesTest, EachFramesMatteGoesToTheFileChosenAsAlpha) {
  AddShape({{1, 1}, {5, 1}, {5, 3}, {1, 3}});
  auto clip = NewClip(3, 6, 4);
  clip->SetLoadRange(ClipFrameRange{false, 2, 3});
  RotoRenderOptions options;
  std::string last;
  SaveMattes job(set, ClipRef(clip.get()), options);
  EXPECT_EQ(job.saveKind, kSaveKindCopy);
  EXPECT_TRUE(job.channelsFixed);
  EXPECT_TRUE(job.mergeFixed);
  EXPECT_EQ(job.animationKind, kMatteAnimation);

  for (bool invert : {false, true}) {
    SCOPED_TRACE(invert ? "Invert All" : "plain");
    gInvertAll = invert;
    exported = MatteExport{};
    QueueStandardFileActions({SFScriptAction::Confirm()});
    // Starting from -1 means that the 0 expected below must have been stored by the save itself.
    SInt16 result = -1;
    ASSERT_TRUE(SaveRotosplineMattes(set, ClipRef(clip.get()), options, last, &result));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(exported.channelMode, kChannelsAlpha);
    EXPECT_EQ(exported.bounds.right, 6);
    EXPECT_EQ(exported.bounds.bottom, 4);
    std::vector<UInt8> matte = Rasterised(6, 4, {});
    // The direct call to the rasteriser does not take Invert All into account, so the expected
    // matte is inverted by hand. Both frames get the same one because the curve has a single key.
    if (invert)
      for (UInt8& m : matte) m = UInt8(255 - m);
    EXPECT_EQ(exported.alphas, (std::vector<std::vector<UInt8>>{matte, matte}));
    // The second pass starts with this name already in last and must leave it as it is, not append
    // "Matte" again.
    EXPECT_EQ(last, "opsMatte.mov") << "the name suggested, with the format's extension";
  }

  // A name chosen before is suggested again, and a longer one is kept to 63 characters.
  QueueStandardFileActions(
      {SFScriptAction::TypeName(std::string(70, 'm')), SFScriptAction::Confirm()});
  ASSERT_TRUE(SaveRotosplineMattes(set, ClipRef(clip.get()), options, last));
  // An FSSpec's name holds at most 63 characters, so the 70 typed are cut to that.
  EXPECT_EQ(last, std::string(63, 'm'));
  exported = MatteExport{};
  QueueStandardFileActions({SFScriptAction::Cancel()});
  SInt16 result = 0;
  // Cancelling still returns true, with the reason in the result. False is the answer when there
  // is no curve to render and the dialog is never reached.
  EXPECT_TRUE(SaveRotosplineMattes(set, ClipRef(clip.get()), options, last, &result));
  EXPECT_EQ(result, userCanceledErr);
  EXPECT_TRUE(exported.alphas.empty());
}

// No closed, keyed curve: nothing is asked or written.
TEST_F(SaveMattesTest, WithoutACurveToRenderNothingIsAsked) {
  AddShape({{1, 1}, {5, 1}, {5, 3}}, false);
  auto clip = NewClip(2, 6, 4);
  std::string last;
  EXPECT_FALSE(SaveRotosplineMattes(set, ClipRef(clip.get()), RotoRenderOptions{}, last));
  EXPECT_EQ(exported.channelMode, -1);
  EXPECT_TRUE(last.empty());
}
