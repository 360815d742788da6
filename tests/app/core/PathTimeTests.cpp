// The rotospline palette's key strip: where keys sit on it, which click selects which keys, the
// marker of each easing, and the easing buttons' effect on the selected keys.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "app/core/PathTime.h"
#include "roto/CurveClass.h"

namespace {

// One point per key, x = the value given.
void Key(CurveClass& curve, SInt32 frame, float x) {
  CurveKeyFrame k = CurveKeyFrame::At(frame);
  k.points = new CurvePointList{CurvePoint::At(x, 0)};
  curve.InsertKey(k);
}

std::vector<SInt32> Selected(const CurveClass& curve) {
  std::vector<SInt32> frames;
  for (const CurveKeyFrame& k : curve.GetKeys())
    if (k.selected) frames.push_back(k.frame);
  return frames;
}

TEST(KeyStripAxisTest, FramesAcrossTheStripAndTheHitWidth) {
  // The palette's 204-pixel strip over a clip of frames 1 to 5: 38.8 pixels a frame.
  const KeyStripAxis five = KeyStripAxis::Of(204, 1, 5);
  EXPECT_FLOAT_EQ(five.FrameToView(1), 43.8f);
  EXPECT_FLOAT_EQ(five.FrameToView(5), 199.0f);
  EXPECT_EQ(five.ViewToFrame(44), 1);
  EXPECT_EQ(five.ViewToFrame(63), 1);
  EXPECT_EQ(five.ViewToFrame(64), 2);  // past the half-way 63.2
  EXPECT_EQ(five.ViewToFrame(199), 5);
  // A clip starting at frame 100 sits where one starting at 1 does.
  EXPECT_FLOAT_EQ(KeyStripAxis::Of(204, 100, 5).FrameToView(104), 199.0f);
  EXPECT_EQ(KeyStripAxis::Of(204, 100, 5).ViewToFrame(199), 104);

  struct Row {
    SInt32 frames;
    SInt16 half;
  } rows[] = {{5, 3}, {32, 3}, {33, 2}, {194, 2}, {1000, 2}};  // 194/32 = 6.06, 194/33 = 5.88
  for (const Row& r : rows)
    EXPECT_EQ(KeyStripAxis::Of(204, 1, r.frames).HitHalfWidth(), r.half) << r.frames;
  EXPECT_FLOAT_EQ(KeyStripAxis::Of(204, 1, 0).FrameToView(1), 199.0f) << "no frames: as one";
}

TEST(KeyStripTest, MarkersByEasing) {
  EXPECT_EQ(MarkerOfInterpolation(kInterpolateLinear), KeyMarker::RoundRect);
  for (SInt32 code : {SInt32(kInterpolateHermite), 4, SInt32(kInterpolateBezier)})
    EXPECT_EQ(MarkerOfInterpolation(code), KeyMarker::Oval) << code;
  for (SInt32 code : {1, SInt32(kInterpolateHold), 6, -1})
    EXPECT_EQ(MarkerOfInterpolation(code), KeyMarker::Rect) << code;
}

TEST(KeyStripTest, ClicksSelectAndShiftFlipsKeys) {
  CurveClass curve;
  for (SInt32 f : {1, 5, 9}) Key(curve, f, float(f));
  KeyStripAxis axis;  // 10 pixels a frame: keys at 15, 55 and 95
  axis.firstFrame = 1;
  axis.scale = 10;
  struct Step {
    const char* what;
    SInt16 h;
    bool shift, hit;
    std::vector<SInt32> selected;
  } steps[] = {
      {"a key alone", 55, false, true, {5}},
      {"Shift adds a key", 95, true, true, {5, 9}},
      {"a selected key keeps the others", 55, false, true, {5, 9}},
      {"Shift takes a key out", 55, true, true, {9}},
      {"Shift beside every key changes nothing", 30, true, false, {9}},
      {"beside every key clears", 30, false, false, {}},
      // The key at 55 is hit from 53 to 58: 3 pixels either side, the right one open.
      {"just left of the hit area", 52, false, false, {}},
      {"its left end", 53, false, true, {5}},
      {"its right end", 58, true, true, {}},
      {"just right of it", 59, true, false, {}},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(ClickKeyStrip(curve, axis, s.h, s.shift), s.hit) << s.what;
    EXPECT_EQ(Selected(curve), s.selected) << s.what;
  }
  curve.SetLocked(true);
  EXPECT_FALSE(ClickKeyStrip(curve, axis, 15, false)) << "a locked curve";
  EXPECT_TRUE(Selected(curve).empty());
}

TEST(KeyStripTest, EasingButtonsChangeOnlyTheSelectedKeys) {
  CurveClass curve;
  Key(curve, 1, 0.0f);
  Key(curve, 5, 40.0f);
  Key(curve, 9, 80.0f);
  auto xAt = [&](SInt32 frame) {
    StKeyShape shape(curve, frame);
    return (*shape.Get())[0].anchor.x;
  };
  EXPECT_FLOAT_EQ(xAt(3), 20.0f);
  EXPECT_FLOAT_EQ(xAt(7), 60.0f);

  const SInt32 before = curve.GetChangeCount();
  EXPECT_FALSE(SetInterpolationOfSelectedKeys(curve, kInterpolateHold)) << "none selected";
  EXPECT_EQ(curve.GetChangeCount(), before);

  curve.GetKey(1)->selected = 1;
  EXPECT_TRUE(SetInterpolationOfSelectedKeys(curve, kInterpolateHold));
  EXPECT_GT(curve.GetChangeCount(), before);
  EXPECT_EQ(curve.GetKey(1)->interpolation, kInterpolateHold);
  EXPECT_EQ(curve.GetKey(2)->interpolation, kInterpolateLinear);
  EXPECT_FLOAT_EQ(xAt(3), 0.0f) << "held at the first key until the second";
  EXPECT_FLOAT_EQ(xAt(7), 60.0f) << "the second key's easing is its own";

  // Hermite with its unit tangents over 4 frames, half-way: s = 0.5 + 0.125/4 - 0.125/4.
  EXPECT_TRUE(SetInterpolationOfSelectedKeys(curve, kInterpolateHermite));
  EXPECT_NEAR(xAt(3), 20.0f, 1e-4);
  EXPECT_LT(xAt(2), 10.0f) << "eased in: slower than linear near the key";

  curve.SetLocked(true);
  EXPECT_FALSE(SetInterpolationOfSelectedKeys(curve, kInterpolateBezier));
  EXPECT_EQ(curve.GetKey(1)->interpolation, kInterpolateHermite);
}

}  // namespace
