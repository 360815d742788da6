// The rotospline palette's path time: where keys sit on the key strip, which click selects which
// keys, the marker of each easing, the easing buttons' effect on the selected keys, the marquee,
// the show/hide strip, and the timing graph's axes and handles.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/rotosplines/PathTime.h"
#include "roto/CurveClass.h"

namespace {

// One point per key, x = the value given.
void Key(CurveClass& curve, SInt32 frame, float x) {
  CurveKeyFrame k = CurveKeyFrame::At(frame);
  k.points = new CurvePointList{CurvePoint::At(x, 0)};
  curve.InsertKey(k);
}

std::string Str(const Rect& r) {
  return std::to_string(r.top) + " " + std::to_string(r.left) + " " + std::to_string(r.bottom) +
         " " + std::to_string(r.right);
}
std::string Str(const Point& p) { return std::to_string(p.v) + " " + std::to_string(p.h); }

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

TEST(PathTimeZoomTest, StepsKeepTheShownCentreAndNeverGoBelowOne) {
  // The palette's 204-pixel strips: each row is one button press after the previous row's.
  struct Row {
    float factor;
    float zoom;
    SInt16 scroll, image;
  } rows[] = {
      {kZoomOutFactor, 1, 0, 204},   // out at 1: refused
      {kZoomInFactor, 2, 102, 408},  // centre 102 of 204 -> 204 of 408
      {kZoomInFactor, 4, 306, 816},  // centre 102 at 2 -> 408 at 4
      {kZoomOutFactor, 2, 102, 408}, {kZoomOutFactor, 1, 0, 204}, {kZoomOutFactor, 1, 0, 204},
  };
  PathTimeZoom zoom;
  for (const Row& r : rows) {
    zoom.ZoomKeepingCentre(r.factor, 204);
    EXPECT_FLOAT_EQ(zoom.zoom, r.zoom) << &r - rows;
    EXPECT_EQ(zoom.scroll, r.scroll) << &r - rows;
    EXPECT_EQ(zoom.ImageWidth(204), r.image) << &r - rows;
    EXPECT_EQ(zoom.MaxScroll(204), r.image - 204) << &r - rows;
  }

  // Scrolled to the right end at 2: in and out again come back to it; at the left end the
  // centre held to the image.
  zoom = PathTimeZoom{2.0f, 204};
  zoom.ZoomKeepingCentre(kZoomInFactor, 204);  // centre 153 -> 612 - 102
  EXPECT_EQ(zoom.scroll, 510);
  zoom.ZoomKeepingCentre(kZoomOutFactor, 204);
  EXPECT_EQ(zoom.scroll, 204);
  zoom = PathTimeZoom{4.0f, 0};
  zoom.ZoomKeepingCentre(kZoomOutFactor, 204);  // centre 25 -> 50 - 102, held at 0
  EXPECT_EQ(zoom.scroll, 0);

  // Far in, the image stays within 16 bits; a scroll past the end is held to it.
  zoom = PathTimeZoom{512.0f, 0};
  EXPECT_EQ(zoom.ImageWidth(204), 32000);
  zoom = PathTimeZoom{2.0f, 300};
  zoom.ClampScroll(204);
  EXPECT_EQ(zoom.scroll, 204);
}

TEST(PathTimeZoomTest, ZoomedAxesAreScrolledAndReadOutTheFrameUnderTheMouse) {
  // Zoom 2 scrolled by 102 over frames 1 to 5: 79.6 pixels a frame, frame 1 left of the strip.
  KeyStripAxis axis = KeyStripAxis::Of(408, 1, 5);
  axis.origin = 102;
  EXPECT_FLOAT_EQ(axis.FrameToView(1), -17.4f);
  EXPECT_FLOAT_EQ(axis.FrameToView(3), 141.8f);
  EXPECT_EQ(axis.Position(3), 142);
  TimingGraphAxis graph = TimingGraphAxis::Of(408, 96, 1, 5);
  graph.across = axis;
  EXPECT_EQ(Str(graph.FrameToPoint(3, 3)), "42 142");  // v = 96 - 3 x 16.2 - 5
  float x = 142, y = 42;
  graph.ViewToFrame(x, y);
  EXPECT_NEAR(x, 3.0f, 0.01f);

  const KeyStripAxis plain = KeyStripAxis::Of(204, 1, 5), late = KeyStripAxis::Of(204, 100, 5);
  struct Row {
    const KeyStripAxis* axis;
    SInt16 h;
    const char* text;
  } rows[] = {{&plain, 44, "1"}, {&plain, 64, "2"}, {&plain, 199, "5"}, {&late, 199, "104"},
              {&axis, 142, "3"}, {&axis, 0, "1"},   {&axis, 203, "4"}};
  for (const Row& r : rows) {
    Str255 text;
    FrameReadoutText(*r.axis, r.h, text);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text + 1), text[0]), r.text) << r.h;
  }
}

TEST(PathTimeZoomTest, ExpandedPaletteWidensThePathTime) {
  struct Row {
    bool expanded;
    SInt16 palette, strips;
  } rows[] = {{false, 220, 204}, {true, 578, 562}};
  for (const Row& r : rows) {
    EXPECT_EQ(kPaletteCollapsedWidth + PathTimeWidening(r.expanded), r.palette) << r.expanded;
    EXPECT_EQ(204 + PathTimeWidening(r.expanded), r.strips) << r.expanded;
  }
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

TEST(MarqueeTest, RectangleHoldsAnchorAndMouseAndIsPinned) {
  CMarquee m;
  m.Begin(Point{5, 40}, 0);
  EXPECT_EQ(Str(m.GetRect()), "5 40 6 41") << "a click's pixel, never empty";
  EXPECT_TRUE(m.Track(Point{9, 30}));
  EXPECT_EQ(Str(m.GetRect()), "5 30 10 41") << "leftwards: the mouse left, the anchor + 1 right";
  EXPECT_FALSE(m.Track(Point{9, 30})) << "no movement, no step";
  EXPECT_TRUE(m.Track(Point{5, 40}));
  EXPECT_EQ(Str(m.GetRect()), "5 40 6 41") << "back over the anchor";

  CMarquee pinned;
  pinned.Begin(Point{2, 10}, 14);
  EXPECT_TRUE(pinned.Track(Point{-50, 20}));
  EXPECT_EQ(Str(pinned.GetRect()), "2 10 15 21") << "from the anchor down to the pin";
  EXPECT_FALSE(pinned.Track(Point{90, 20})) << "up and down change nothing";
}

TEST(KeyStripTest, MarqueeSpanReplacesTheSelection) {
  CurveClass curve;
  for (SInt32 f : {1, 5, 9}) Key(curve, f, float(f));
  KeyStripAxis axis;  // keys at 15, 55 and 95
  axis.firstFrame = 1;
  axis.scale = 10;
  curve.GetKey(1)->selected = 1;
  struct Row {
    SInt32 left, right;
    bool changed;
    std::vector<SInt32> selected;
  } rows[] = {
      {50, 96, true, {5, 9}},  // the first key drops out whatever was selected before
      {50, 96, false, {5, 9}}, {56, 95, true, {}},  // right is exclusive, left inclusive
      {55, 56, true, {5}},     {0, 204, true, {1, 5, 9}},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(SelectKeysInSpan(curve, axis, r.left, r.right), r.changed)
        << r.left << " " << r.right;
    EXPECT_EQ(Selected(curve), r.selected) << r.left << " " << r.right;
  }
  EXPECT_EQ(FindHitKey(curve, axis, 57), 2);
  EXPECT_EQ(FindHitKey(curve, axis, 60), 0);
}

TEST(ShowHideStripTest, ClickFlipsTheFirstKeyHit) {
  CurveClass curve;
  for (SInt32 f : {1, 2, 9}) Key(curve, f, float(f));
  KeyStripAxis axis;
  axis.firstFrame = 1;
  axis.scale = 1.5f;  // half a frame rounds to 0, taken as 1: keys 1 and 2 at 7 and 8
  EXPECT_EQ(axis.ShowHideHalfWidth(), 1);
  struct Step {
    float scale;
    SInt16 h;
    bool hit;
    std::vector<UInt8> shown;
  } steps[] = {
      {1.5f, 8, true, {0, 1, 1}},    // [7, 9) holds both: the first in order flips
      {1.5f, 9, true, {0, 0, 1}},    // [8, 10)
      {1.5f, 30, false, {0, 0, 1}},  // the key at 9 sits at 19
      {10, 20, true, {1, 0, 1}},     // keys at 15, 25, 95, half 5: [15, 25)
      {10, 89, false, {1, 0, 1}},    // [84, 94)
      {10, 90, false, {1, 0, 1}},    // [85, 95): the right end open
      {10, 91, true, {1, 0, 0}},
  };
  for (const Step& st : steps) {
    axis.scale = st.scale;
    EXPECT_EQ(ClickShowHideStrip(curve, axis, st.h), st.hit) << st.h;
    std::vector<UInt8> shown;
    for (const CurveKeyFrame& k : curve.GetKeys()) shown.push_back(k.shown);
    EXPECT_EQ(shown, st.shown) << st.h;
  }
  EXPECT_FALSE(curve.IsKeyShownAt(2));
  curve.SetLocked(true);
  EXPECT_FALSE(ClickShowHideStrip(curve, axis, 20));
  EXPECT_EQ(curve.GetKey(1)->shown, 1);
}

TEST(TimingGraphTest, AxesAndTheirInverse) {
  // The palette's 204 x 96 graph over a clip of frames 1 to 10: 19.4 across, 8.1 up a frame.
  const TimingGraphAxis axis = TimingGraphAxis::Of(204, 96, 1, 10);
  EXPECT_EQ(Str(axis.FrameToPoint(1, 1)), "83 24");     // v = 96 - 8.1 - 5 = 82.9
  EXPECT_EQ(Str(axis.FrameToPoint(10, 10)), "10 199");  // v = 96 - 81 - 5
  for (float f : {1.0f, 4.5f, 10.0f}) {
    float x = f, y = f;
    axis.FrameToView(x, y);
    axis.ViewToFrame(x, y);
    EXPECT_NEAR(x, f, 1e-4) << f;
    EXPECT_NEAR(y, f, 1e-4) << f;
  }
}

TEST(TimingGraphTest, HandlesAreFoundByKindAndDragWithinTheirLimits) {
  CurveClass curve;
  Key(curve, 1, 0);
  Key(curve, 11, 0);
  Key(curve, 21, 0);
  const TimingGraphAxis axis = TimingGraphAxis::Of(210, 215, 1, 20);  // 10 pixels a frame both ways
  // The out-tangent of key 1 with its unit tangent over 10 frames: slope 0.1, 1.2 frames long.
  const float d = kTimingHandleLength / std::sqrt(0.01f + 1.0f);
  const Point out = axis.FrameToPoint(1 + d, 1 + 0.1f * d);
  EXPECT_EQ(FindTimingHandle(curve, axis, out).kind, TimingHandle::None) << "a linear segment";
  curve.GetKey(1)->interpolation = kInterpolateHermite;
  const TimingHandle handle = FindTimingHandle(curve, axis, out);
  EXPECT_EQ(handle.kind, TimingHandle::OutTangent);
  EXPECT_EQ(handle.key, 1);
  EXPECT_FALSE(DragTimingHandle(curve, handle, 0.5f, 3)) << "left of its key";
  EXPECT_FLOAT_EQ(curve.GetKey(1)->easeOut, 1.0f);
  EXPECT_TRUE(DragTimingHandle(curve, handle, 3, 5));  // slope 2 over 10 frames
  EXPECT_FLOAT_EQ(curve.GetKey(1)->easeOut, 20.0f);
  // The in-tangent at key 2 drags only leftwards.
  const TimingHandle in{TimingHandle::InTangent, 2};
  EXPECT_FALSE(DragTimingHandle(curve, in, 12, 12));
  EXPECT_TRUE(DragTimingHandle(curve, in, 10, 10.5f));  // slope 0.5
  EXPECT_FLOAT_EQ(curve.GetKey(2)->easeIn, 5.0f);

  // The Bezier easing's control point of key 2, from (16, 16) by default.
  curve.GetKey(2)->interpolation = kInterpolateBezier;
  const TimingHandle point = FindTimingHandle(curve, axis, axis.FrameToPoint(16, 16));
  EXPECT_EQ(point.kind, TimingHandle::ControlPoint);
  EXPECT_EQ(point.key, 2);
  EXPECT_TRUE(DragTimingHandle(curve, point, 13, 19));
  EXPECT_FLOAT_EQ(curve.GetKey(2)->bezierX, 0.2f);
  EXPECT_FLOAT_EQ(curve.GetKey(2)->bezierY, 0.8f);
  EXPECT_TRUE(DragTimingHandle(curve, point, 11, 21)) << "onto the keys' corner";
  EXPECT_FLOAT_EQ(curve.GetKey(2)->bezierX, 0.05f);
  EXPECT_FLOAT_EQ(curve.GetKey(2)->bezierY, 0.95f);
  EXPECT_FALSE(DragTimingHandle(curve, point, 22, 15)) << "outside the keys' square";
  const TimingHandle slope{TimingHandle::ControlSlope, 2};
  EXPECT_TRUE(DragTimingHandle(curve, slope, 0, 0)) << "behind the point: held just ahead";
  EXPECT_GT(curve.GetKey(2)->bezierSlope, 0.0f);
  curve.SetLocked(true);
  EXPECT_FALSE(DragTimingHandle(curve, handle, 3, 9));
}

}  // namespace
