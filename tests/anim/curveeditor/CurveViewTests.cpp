#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "anim/curveeditor/CurveEditorColorMgr.h"
#include "anim/curveeditor/CurveView.h"
#include "platform/classlib/LException.h"
#include "tests/anim/ParameterTestSupport.h"

namespace {

using animtest::Frames;
using animtest::Seconds;

// Records what is drawn: polylines and filled rectangles, in frame pixels.
struct RecordingContext : DrawContext {
  RecordingContext() : DrawContext(nullptr, 1) {}
  void BeginFrame(const FloatRect&) override { ++frames; }
  void EndFrame() override {}
  void SetDrawPort(const GrPortPtr&) override {}
  void DrawPoint(FloatPoint) override {}
  void DrawPolyline(const std::vector<FloatPoint>& points) override {
    lines.push_back(points);
    lineColors.push_back(color);
  }
  void DrawLine(FloatPoint a, FloatPoint b) override { segments.push_back({a, b}); }
  void DrawDashedPolyline(const std::vector<FloatPoint>& points) override {
    dashed.push_back(points);
  }
  void FillRect(const FloatRect& r) override { boxes.push_back(r); }
  void StrokeRect(const FloatRect&) override {}
  void StrokeOval(const FloatRect&) override {}
  void FillOval(const FloatRect&) override {}
  void SetLineWidth(SInt32) override {}
  void SetOpacity(double) override {}
  RGBColor GetColor() override { return color; }
  void SetColor(const RGBColor& c) override { color = c; }
  void SetBackColor(const RGBColor& c) override { back = c; }
  void DrawText(FloatPoint at, ConstStr255Param text) override {
    texts.push_back({at, std::string(reinterpret_cast<const char*>(text + 1), text[0])});
  }
  int frames = 0;
  RGBColor color{0, 0, 0}, back{0, 0, 0};
  std::vector<std::vector<FloatPoint>> lines, dashed;
  std::vector<RGBColor> lineColors;
  std::vector<std::pair<FloatPoint, FloatPoint>> segments;
  std::vector<FloatRect> boxes;
  std::vector<std::pair<FloatPoint, std::string>> texts;
};

class CurveViewTest : public animtest::ParameterTest {
 protected:
  void SetUp() override {
    ParameterTest::SetUp();
    p = MakeParameter(new IntegerSliderUIAttributes("n", -1000, 1000, 0), LongParameterValue(0));
    p->SetKeyframingEnabled(true);
    p->SetValue(LongParameterValue(0), Seconds(0));
    p->SetValue(LongParameterValue(100), Seconds(1));
    p->SetValue(LongParameterValue(50), Seconds(2));
    view.SetFrameSize(200, 100);
    view.AddParameterCurves(*p);
    view.SetWorld(0, 2, 0, 100);  // 100 pixels a second, 1 pixel a unit
  }
  std::unique_ptr<KeyframedParameter> p;
  CurveView view;
};

TEST_F(CurveViewTest, MapsWorldToPixelsAndBack) {
  FloatPoint at = view.WorldToPixel(1, 100);
  EXPECT_EQ(at.x, 100.0f);
  EXPECT_EQ(at.y, 100.0f);
  double s = 0, v = 0;
  view.PixelToWorld({50, 25}, &s, &v);
  EXPECT_EQ(s, 0.5);
  EXPECT_EQ(v, 25.0);
  EXPECT_THROW(view.SetWorld(1, 1, 0, 1), LException);
  view.FitToCurves();  // keys span 0..2 s and 0..100: a tenth more each side
  EXPECT_NEAR(view.WorldToPixel(0, 0).x, 200 * 0.2 / 2.4, 1e-4);
}

// The pixels a press takes a key at: strictly within 5 of its centre both ways, the first key
// in time order winning where two squares overlap; nothing on the curve between the keys.
TEST_F(CurveViewTest, HitTestsKeysByTheirSquares) {
  const struct {
    FloatPoint pixel;
    int key;  // -1: nothing
  } cases[] = {
      {{100, 100}, 1},   {{104.9f, 100}, 1}, {{105, 100}, -1},   {{95.1f, 95.1f}, 1},
      {{100, 95}, -1},   {{0, 0}, 0},        {{-4.9f, 4.9f}, 0}, {{200, 50}, 2},
      {{195.5f, 54}, 2}, {{50, 50}, -1},     {{150, 20}, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.pixel.x << ", " << c.pixel.y);
    CurveHitRecord hit;
    const bool found = view.HitTest(c.pixel, &hit);
    ASSERT_EQ(found, c.key >= 0);
    if (!found) {
      EXPECT_EQ(hit.key, nullptr);
      continue;
    }
    EXPECT_EQ(hit.key, p->GetKeyframes()[size_t(c.key)]);
    EXPECT_EQ(hit.part, kHitKeyPoint);
    EXPECT_EQ(hit.parameter, p.get());
  }
}

// Fitting puts the keys a tenth of their spans inside each edge, so a pixel of height stands for
// 1.2 value spans over the frame's height; a span of nothing is widened to one unit and second.
TEST_F(CurveViewTest, FittingLeavesATenthAroundTheKeys) {
  view.FitToCurves();
  const struct {
    double seconds, value;
    float x, y;
  } cases[] = {
      {0, 0, 200 / 12.0f, 100 / 12.0f},
      {2, 100, 200 * 11 / 12.0f, 100 * 11 / 12.0f},
      {1, 50, 100, 50},
      {-0.2, -10, 0, 0},
      {2.2, 110, 200, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.seconds << " s, " << c.value);
    const FloatPoint at = view.WorldToPixel(c.seconds, c.value);
    EXPECT_NEAR(at.x, c.x, 1e-3);
    EXPECT_NEAR(at.y, c.y, 1e-3);
    double seconds = 0, value = 0;
    view.PixelToWorld(at, &seconds, &value);
    EXPECT_NEAR(seconds, c.seconds, 1e-6);
    EXPECT_NEAR(value, c.value, 1e-4);
  }
  auto flat =
      MakeParameter(new IntegerSliderUIAttributes("f", -1000, 1000, 0), LongParameterValue(0));
  flat->SetKeyframingEnabled(true);
  flat->SetValue(LongParameterValue(7), Seconds(3));
  CurveView single;
  single.SetFrameSize(120, 60);
  single.AddParameterCurves(*flat);
  single.FitToCurves();
  EXPECT_NEAR(single.WorldToPixel(3, 7).x, 120 / 12.0f, 1e-3);
  EXPECT_NEAR(single.WorldToPixel(4, 8).y, 60 * 11 / 12.0f, 1e-3);
}

TEST_F(CurveViewTest, DrawsOneCurveWithItsKeys) {
  RecordingContext context;
  view.Draw(context);
  EXPECT_EQ(context.frames, 1);
  EXPECT_EQ(context.back.red, CurveEditorColorMgr::GetInstance().GetColor(kCurveBackground).red);
  ASSERT_EQ(context.lines.size(), 1u);
  const std::vector<FloatPoint>& line = context.lines[0];
  ASSERT_GE(line.size(), 4u);
  // Through the middle key, at (100, 100).
  bool throughKey = false;
  for (const FloatPoint& pt : line)
    if (std::fabs(pt.x - 100) < 0.01 && std::fabs(pt.y - 100) < 0.01) throughKey = true;
  EXPECT_TRUE(throughKey);
  EXPECT_EQ(line.back().x, 200.0f);
  EXPECT_EQ(context.boxes.size(), 3u);
}

TEST_F(CurveViewTest, ExtensionsVelocityAndFrameMarks) {
  view.SetWorld(-1, 3, 0, 100);
  RecordingContext plain;
  view.Draw(plain);
  ASSERT_EQ(plain.dashed.size(), 2u);  // flat before the first key and after the last
  EXPECT_EQ(plain.dashed[0][0].x, 0.0f);
  EXPECT_EQ(plain.dashed[1][1].x, 200.0f);
  EXPECT_EQ(plain.lines[0].front().x, 50.0f);  // the curve itself starts on the first key
  EXPECT_EQ(plain.lineColors[0].red, CurvePaletteColor(0).red);  // the first palette colour
  EXPECT_EQ(plain.lineColors[0].blue, CurvePaletteColor(0).blue);

  view.SetShowVelocity(true);
  RecordingContext velocity;
  view.Draw(velocity);
  ASSERT_EQ(velocity.lines.size(), 2u);
  EXPECT_EQ(velocity.dashed.size(), 2u + 3u);  // the band's ends and rate 0
  float low = 1e9f, high = -1e9f;
  for (const FloatPoint& pt : velocity.lines[1]) {
    low = std::min(low, pt.y);
    high = std::max(high, pt.y);
  }
  EXPECT_FLOAT_EQ(low, 40.0f);  // the band: 40 above the bottom to 10 below the top
  EXPECT_FLOAT_EQ(high, 90.0f);

  view.SetShowVelocity(false);
  view.SetShowFrameMarks(true);
  view.SetWorld(0, 2.5, 0, 100);  // frames 1 to 76, no closer than 2 pixels
  RecordingContext marks;
  view.Draw(marks);
  int frameMarks = 0;
  for (const auto& seg : marks.segments)
    if (seg.first.x == seg.second.x && seg.second.y - seg.first.y == 2) ++frameMarks;
  EXPECT_EQ(frameMarks, 76 - 3);  // the three keys' frames get none
}

TEST_F(CurveViewTest, DraggingAKeyIsOneUndoableStep) {
  CurveHitRecord hit;
  ASSERT_TRUE(view.HitTest({102, 97}, &hit));
  EXPECT_EQ(hit.key, p->GetKeyframes()[1]);
  EXPECT_FALSE(view.HitTest({150, 20}, &hit));

  ASSERT_TRUE(view.BeginKeyDrag({100, 100}));
  EXPECT_TRUE(p->GetKeyframes()[1]->IsSelected());
  view.DragTo({120, 75});  // a plain move changes the value only
  EXPECT_EQ(p->GetKeyframes()[1]->GetTime().GetValue(), 30000);
  EXPECT_EQ(p->GetKeyframes()[1]->GetValue().GetDimension(0), 75.0);
  view.DragTo({131, 70}, true);  // with Shift: 1.31 s, on the start of frame 40 at 30 a second
  std::unique_ptr<UndoAction> action = view.EndKeyDrag();
  ASSERT_NE(action, nullptr);
  Keyframe* moved = p->GetKeyframes()[1];
  EXPECT_EQ(moved->GetTime().GetValue(), 39000);
  EXPECT_EQ(moved->GetValue().GetDimension(0), 75.0);

  action->Redo();  // as at posting
  action->Undo();
  EXPECT_EQ(p->GetKeyframes()[1]->GetTime().GetValue(), 30000);
  EXPECT_EQ(p->GetKeyframes()[1]->GetValue().GetDimension(0), 100.0);
  action->Redo();
  EXPECT_EQ(p->GetKeyframes()[1]->GetTime().GetValue(), 39000);

  // A press without a move changes nothing and gives no action, wherever in the key's square.
  ASSERT_TRUE(view.BeginKeyDrag({2, 3}));
  view.DragTo({2, 3});
  EXPECT_EQ(view.EndKeyDrag(), nullptr);
  EXPECT_EQ(p->GetKeyframes()[0]->GetTime().GetValue(), 0);
  EXPECT_EQ(p->GetKeyframes()[0]->GetValue().GetDimension(0), 0.0);
  // The key follows the pointer's movement, not the pointer's place.
  ASSERT_TRUE(view.BeginKeyDrag({2, 3}));
  view.DragTo({32, 3}, true);  // 0.3 s on: frame 10
  ASSERT_NE(view.EndKeyDrag(), nullptr);
  EXPECT_EQ(p->GetKeyframes()[0]->GetTime().GetValue(), 9000);
  EXPECT_FALSE(view.BeginKeyDrag({150, 20}));
}

// While a key is dragged its frame and value stand beside its square; nothing is labelled
// before the press or after the release.
TEST_F(CurveViewTest, ADraggedKeyIsLabelledWithItsFrameAndValue) {
  view.GetAxis().SetTimeBase([](double s) { return long(std::floor(s * 30 + 1e-9)) + 1; },
                             [](long frame) { return (frame - 1) / 30.0; });
  auto labels = [&] {
    RecordingContext context;
    view.Draw(context);
    std::vector<std::string> found;
    for (const auto& [at, text] : context.texts)
      if (text.rfind("Time:", 0) == 0 || text.rfind("Value:", 0) == 0) found.push_back(text);
    return found;
  };
  EXPECT_TRUE(labels().empty());
  ASSERT_TRUE(view.BeginKeyDrag({100, 100}));
  EXPECT_EQ(labels(), (std::vector<std::string>{"Time:  31", "Value: 100.0000"}));
  view.DragTo({120, 75});
  EXPECT_EQ(labels(), (std::vector<std::string>{"Time:  31", "Value: 75.0000"}));
  view.EndKeyDrag();
  EXPECT_TRUE(labels().empty());
}

TEST_F(CurveViewTest, DraggingOntoAnotherKeyHidesItAndTheReleaseDropsIt) {
  ASSERT_TRUE(view.BeginKeyDrag({100, 100}));
  view.DragTo({200, 50}, true);  // onto the key at 2 s
  EXPECT_EQ(p->GetKeyframeCount(), 2);
  std::unique_ptr<UndoAction> action = view.EndKeyDrag();
  ASSERT_NE(action, nullptr);
  action->Redo();
  EXPECT_EQ(p->GetKeyframeCount(), 2);
  action->Undo();
  EXPECT_EQ(p->GetKeyframeCount(), 3);
}

TEST_F(CurveViewTest, DraggingATangentHandleSetsTheSlope) {
  p->ChangeKeyframeKind(1, kSCurveKeyframe);
  Keyframe* key = p->GetKeyframes()[1];
  CurveHitRecord hit;
  EXPECT_FALSE(view.HitTest({130, 100}, &hit));  // handles only on selected keys
  p->SelectOnlyKeyframe(key);
  FloatPoint out = view.HandlePixel(*p, 0, *key, kHitOutTangent);
  EXPECT_EQ(out.x, 130.0f);  // a flat tangent: 30 pixels straight on
  EXPECT_EQ(out.y, 100.0f);
  ASSERT_TRUE(view.HitTest(out, &hit));
  EXPECT_EQ(hit.part, kHitOutTangent);
  // The previous key is linear: no in handle.
  EXPECT_FALSE(view.HitTest({70, 100}, &hit));

  animtest::MessageLog log;
  p->AddListener(&log);
  ASSERT_TRUE(view.BeginKeyDrag(out));
  view.DragTo({90, 90});   // behind the key: not the out handle's side
  view.DragTo({150, 90});  // half a second on, 10 lower: -20 a second
  std::unique_ptr<UndoAction> action = view.EndKeyDrag();
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(key->GetOutTangent(0), -20.0);
  EXPECT_EQ(key->GetInTangent(0), -20.0);       // linked
  EXPECT_EQ(key->GetTime().GetValue(), 30000);  // the key itself stays
  std::vector<MessageT> messages = log.Messages();
  EXPECT_NE(std::find(messages.begin(), messages.end(), msg_KeyframeTangentsChanged),
            messages.end());
  FloatPoint turned = view.HandlePixel(*p, 0, *key, kHitOutTangent);
  EXPECT_LT(turned.y, 100.0f);
  EXPECT_NEAR(std::hypot(turned.x - 100, turned.y - 100), 30.0, 1e-3);
  action->Redo();
  action->Undo();
  EXPECT_EQ(p->GetKeyframes()[1]->GetOutTangent(0), 0.0);
}

// The splitter turns a linear key smooth and back, each one undo step, leaves hold keys alone;
// on a handle, a press released in place links the key's tangents to the handle's, a moved one
// splits them so that only the dragged side turns.
TEST_F(CurveViewTest, TheSplitterTogglesSmoothKeysAndLinksOrSplitsTheirTangents) {
  EXPECT_EQ(view.ToggleKeyframeSmoothnessAt({50, 90}), nullptr);  // no key there
  std::unique_ptr<UndoAction> smooth = view.ToggleKeyframeSmoothnessAt({100, 100});
  ASSERT_NE(smooth, nullptr);
  EXPECT_EQ(p->GetKeyframes()[1]->GetKind(), kSCurveKeyframe);
  smooth->Redo();  // as at posting
  smooth->Undo();
  EXPECT_EQ(p->GetKeyframes()[1]->GetKind(), kLinearKeyframe);
  smooth->Redo();
  std::unique_ptr<UndoAction> linear = view.ToggleKeyframeSmoothnessAt({100, 100});
  ASSERT_NE(linear, nullptr);
  EXPECT_EQ(p->GetKeyframes()[1]->GetKind(), kLinearKeyframe);
  p->ChangeKeyframeKind(2, kHoldKeyframe);
  EXPECT_EQ(view.ToggleKeyframeSmoothnessAt({200, 50}), nullptr);
  EXPECT_EQ(p->GetKeyframes()[2]->GetKind(), kHoldKeyframe);

  p->ChangeKeyframeKind(1, kSCurveKeyframe);
  Keyframe* key = p->GetKeyframes()[1];
  p->SelectOnlyKeyframe(key);
  key->SetTangentsLinked(0, false);
  key->SetInTangent(0, 40);
  key->SetOutTangent(0, -10);
  // The previous key is linear, so the key shows its out handle only.
  CurveHitRecord hit;
  ASSERT_TRUE(view.HitTest(view.HandlePixel(*p, 0, *key, kHitOutTangent), &hit));
  ASSERT_EQ(hit.part, kHitOutTangent);
  animtest::MessageLog log;
  p->AddListener(&log);
  view.LinkHandleTangents(hit);  // released in place: the in side takes the out side's -10
  EXPECT_EQ(key->GetInTangent(0), -10.0);
  EXPECT_TRUE(key->AreTangentsLinked(0));
  std::vector<MessageT> messages = log.Messages();
  EXPECT_NE(std::find(messages.begin(), messages.end(), msg_KeyframeChanged), messages.end());

  // Moved: split first, so the drag of the out handle leaves the in tangent as it was.
  const FloatPoint out = view.HandlePixel(*p, 0, *key, kHitOutTangent);
  ASSERT_TRUE(view.HitTest(out, &hit));
  view.UnlinkHandleTangents(hit);
  EXPECT_FALSE(key->AreTangentsLinked(0));
  ASSERT_TRUE(view.BeginKeyDrag(out));
  view.DragTo({150, 90});
  ASSERT_NE(view.EndKeyDrag(), nullptr);
  EXPECT_EQ(key->GetOutTangent(0), -20.0);
  EXPECT_EQ(key->GetInTangent(0), -10.0);
}

TEST_F(CurveViewTest, AddKeyframeToolAddsOnTheCurveAndDeletesKeys) {
  EXPECT_EQ(view.AddOrDeleteKeyframeAt({50, 90}), nullptr);  // off the curve
  std::unique_ptr<UndoAction> add = view.AddOrDeleteKeyframeAt({50.5f, 50});
  ASSERT_NE(add, nullptr);
  ASSERT_EQ(p->GetKeyframeCount(), 4);
  const Keyframe& added = *p->GetKeyframes()[1];
  EXPECT_EQ(added.GetTime().GetValue(), 15000);       // 0.505 s, on its frame start
  EXPECT_EQ(added.GetValue().GetDimension(0), 50.0);  // the curve keeps its shape there
  add->Redo();                                        // as at posting
  add->Undo();
  EXPECT_EQ(p->GetKeyframeCount(), 3);
  add->Redo();
  EXPECT_EQ(p->GetKeyframeCount(), 4);

  std::unique_ptr<UndoAction> remove = view.AddOrDeleteKeyframeAt({200, 50});
  ASSERT_NE(remove, nullptr);
  EXPECT_EQ(p->GetKeyframeCount(), 3);
  remove->Redo();
  remove->Undo();
  EXPECT_EQ(p->GetKeyframeCount(), 4);
  EXPECT_EQ(p->GetKeyframes()[3]->GetTime().GetValue(), 60000);
}

TEST_F(CurveViewTest, DeletingSelectedKeysOfTwoParametersIsOneStep) {
  auto q = MakeParameter(new PointUIAttributes("Position", 0, 0, false),
                         Point2DFloatParameterValue(10, 20));
  q->SetKeyframingEnabled(true);
  q->SetValue(Point2DFloatParameterValue(10, 20), Seconds(0));
  q->SetValue(Point2DFloatParameterValue(30, 40), Seconds(1));
  view.AddParameterCurves(*q);
  EXPECT_EQ(view.GetCurveCount(), 3);  // a curve for each of the point's two dimensions
  EXPECT_EQ(view.DeleteSelectedKeyframes(), nullptr);
  p->SelectKeyframe(p->GetKeyframes()[2]);
  q->SelectAllKeyframes();
  std::unique_ptr<UndoAction> action = view.DeleteSelectedKeyframes();
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(static_cast<CompositeUndoAction&>(*action).GetActionCount(), 2);  // q once
  EXPECT_EQ(p->GetKeyframeCount(), 2);
  EXPECT_EQ(q->GetKeyframeCount(), 0);
  action->Redo();
  action->Undo();
  EXPECT_EQ(p->GetKeyframeCount(), 3);
  EXPECT_EQ(q->GetKeyframeCount(), 2);
  EXPECT_EQ(finder.batches, 2);  // one batch of composition changes each way
}

// Where the select tool's press leaves the selection: {modifiers, key pressed, selected before,
// selected after} on the keys at 0, 1 and 2 s.
TEST_F(CurveViewTest, PressesSelectKeysByTheirModifiers) {
  const FloatPoint at[3] = {{1, 1}, {100, 100}, {200, 50}};
  CurveModifiers plain, shift, option;
  shift.shift = true;
  option.option = true;
  struct Case {
    const char* what;
    CurveModifiers held;
    int key;
    std::vector<bool> before, after;
  } cases[] = {
      {"plain on an unselected key", plain, 1, {true, false, true}, {false, true, false}},
      {"plain on a selected key", plain, 1, {true, true, false}, {true, true, false}},
      {"shift adds", shift, 2, {true, false, false}, {true, false, true}},
      {"shift takes away", shift, 0, {true, false, true}, {false, false, true}},
      {"option on an unselected key", option, 1, {true, false, false}, {true, true, true}},
      {"option on a selected key", option, 0, {true, false, true}, {false, false, false}},
  };
  for (const Case& c : cases) {
    KeyframeList chosen;
    for (int k = 0; k < 3; ++k)
      if (c.before[size_t(k)]) chosen.push_back(p->GetKeyframes()[size_t(k)]);
    p->SetSelectedKeyframes(chosen);
    bool selected = false;
    ASSERT_TRUE(view.ClickKey(at[c.key], c.held, &selected)) << c.what;
    EXPECT_EQ(selected, c.after[size_t(c.key)]) << c.what;
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(p->GetKeyframes()[size_t(k)]->IsSelected(), c.after[size_t(k)])
          << c.what << ", key " << k;
  }
  EXPECT_FALSE(view.ClickKey({150, 20}, plain));
}

// Every selected key moves by the pointer's movement, each held to the parameter's limits
// (-1000 to 1000), and comes back with the pointer; times stay; one undo step.
TEST_F(CurveViewTest, DraggingOneOfSeveralSelectedKeysMovesThemAll) {
  p->SetSelectedKeyframes({p->GetKeyframes()[1], p->GetKeyframes()[2]});
  ASSERT_TRUE(view.BeginKeyDrag({100, 100}));
  EXPECT_TRUE(p->GetKeyframes()[2]->IsSelected()) << "the press on a selected key kept the others";
  auto values = [&] {
    std::vector<double> v;
    for (const Keyframe* k : p->GetKeyframes()) v.push_back(k->GetValue().GetDimension(0));
    return v;
  };
  view.DragTo({100, 1020});  // 920 up: the key at 100 stops at 1000
  EXPECT_EQ(values(), (std::vector<double>{0, 1000, 970}));
  view.DragTo({100, 110});
  EXPECT_EQ(values(), (std::vector<double>{0, 110, 60}));
  std::unique_ptr<UndoAction> action = view.EndKeyDrag();
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(p->GetKeyframes()[1]->GetTime().GetValue(), 30000);
  EXPECT_EQ(p->GetKeyframes()[2]->GetTime().GetValue(), 60000);
  action->Redo();
  action->Undo();
  EXPECT_EQ(values(), (std::vector<double>{0, 100, 50}));
  action->Redo();
  EXPECT_EQ(values(), (std::vector<double>{0, 110, 60}));
}

// With Shift the selected keys slide by whole frames: the pressed key to the nearer frame start
// (halfway to the later one); a slide that would take the front key out of the span moves nothing.
TEST_F(CurveViewTest, ShiftSlidesTheSelectedKeysByWholeFramesWithinTheSpan) {
  view.SetKeySpan(0, 2);
  p->SetSelectedKeyframes({p->GetKeyframes()[0], p->GetKeyframes()[1]});
  ASSERT_TRUE(view.BeginKeyDrag({100, 100}));
  view.DragTo({115, 100}, true);  // 1.15 s: halfway between frames 35 and 36
  EXPECT_EQ(p->GetKeyframes()[0]->GetTime().GetValue(), 5000);
  EXPECT_EQ(p->GetKeyframes()[1]->GetTime().GetValue(), 35000);
  view.DragTo({80, 100}, true);  // the first key would go 0.2 s before the span
  EXPECT_EQ(p->GetKeyframes()[0]->GetTime().GetValue(), 5000);
  EXPECT_EQ(p->GetKeyframes()[1]->GetTime().GetValue(), 35000);
  EXPECT_EQ(p->GetKeyframes()[1]->GetValue().GetDimension(0), 100.0) << "the slide changed a value";
  std::unique_ptr<UndoAction> action = view.EndKeyDrag();
  ASSERT_NE(action, nullptr);
  action->Redo();
  action->Undo();
  EXPECT_EQ(p->GetKeyframes()[0]->GetTime().GetValue(), 0);
  EXPECT_EQ(p->GetKeyframes()[1]->GetTime().GetValue(), 30000);
}

TEST_F(CurveViewTest, MarqueePanAndAxisStretch) {
  view.SelectKeysInRect({90, 100, 210, 0});
  EXPECT_FALSE(p->GetKeyframes()[0]->IsSelected());
  EXPECT_TRUE(p->GetKeyframes()[1]->IsSelected());
  EXPECT_TRUE(p->GetKeyframes()[2]->IsSelected());
  view.SelectKeysInRect({2, 0, 5, 0});  // reaches the first key's square at x 0
  EXPECT_TRUE(p->GetKeyframes()[0]->IsSelected());
  EXPECT_FALSE(p->GetKeyframes()[1]->IsSelected());
  // With Shift the keys inside change and the others keep their selection.
  view.SelectKeysInRect({-10, 100, 110, 0}, true);
  EXPECT_FALSE(p->GetKeyframes()[0]->IsSelected());
  EXPECT_TRUE(p->GetKeyframes()[1]->IsSelected());
  EXPECT_FALSE(p->GetKeyframes()[2]->IsSelected());
  view.SelectKeysInRect({190, 100, 210, 0}, true);
  EXPECT_TRUE(p->GetKeyframes()[1]->IsSelected());
  EXPECT_TRUE(p->GetKeyframes()[2]->IsSelected());

  view.PanBy(20, 10);  // the content follows the pointer
  EXPECT_NEAR(view.WorldToPixel(1, 100).x, 120, 1e-4);
  EXPECT_NEAR(view.WorldToPixel(1, 100).y, 110, 1e-4);
  view.PanBy(-20, -10);
  view.StretchTimeAxis(10);  // 200 / 220 about the centre: more time shows
  EXPECT_NEAR(view.WorldToPixel(1, 0).x, 100, 1e-4);
  EXPECT_NEAR(view.WorldToPixel(2, 0).x - view.WorldToPixel(1, 0).x, 100 * 200.0 / 220, 1e-3);
  view.StretchValueAxis(-10);  // 100 / 80: fewer values show
  EXPECT_NEAR(view.WorldToPixel(0, 100).y - view.WorldToPixel(0, 0).y, 100 * 100.0 / 80, 1e-3);
}

TEST_F(CurveViewTest, ADestroyedParameterLeavesTheView) {
  int changes = 0;
  view.SetChangeHandler([&] { ++changes; });
  EXPECT_EQ(view.GetCurveCount(), 1);
  p.reset();
  EXPECT_EQ(view.GetCurveCount(), 0);
  EXPECT_GT(changes, 0);
  RecordingContext context;
  view.Draw(context);
  EXPECT_TRUE(context.lines.empty());
}

TEST(CurveAxis, TickStepsPrecisionAndFirstTicks) {
  const struct {
    long low, high, step;
  } steps[] = {
      {1, 10, 1},     {1, 11, 2},       {1, 100, 10}, {1, 400, 50},
      {1, 3000, 500}, {1, 30000, 4000}, {-7, 2, 1},   {0, 150, 25},
  };
  for (const auto& c : steps)
    EXPECT_EQ(AxisDrawObject::TickStep(c.low, c.high), c.step) << c.low << " to " << c.high;
  const struct {
    double span;
    int decimals, multiplier;
  } precisions[] = {{8.5, 0, 1}, {8.0, 1, 10}, {2.5, 1, 10}, {2.0, 2, 100}, {0.1, 2, 100}};
  for (const auto& c : precisions) {
    const AxisPrecision p = AxisDrawObject::PrecisionFor(c.span);
    EXPECT_EQ(p.decimals, c.decimals) << c.span;
    EXPECT_EQ(p.multiplier, c.multiplier) << c.span;
  }
  EXPECT_EQ(AxisDrawObject::FirstTick(-7, 5), -5);
  EXPECT_EQ(AxisDrawObject::FirstTick(10, 5), 10);
  EXPECT_EQ(AxisDrawObject::FirstTick(11, 25), 25);
}

// 30 frames a second numbered from 1 at 0 s; a value span of 1.5 labels in hundredths.
TEST(CurveAxis, LabelsFramesAndValuesOutsideTheBands) {
  AxisDrawObject axis;
  RecordingContext context;
  axis.Draw(context, AxisWorld{300, 150, 0, 1, 0, 1.5});
  EXPECT_TRUE(context.texts.empty()) << "nothing without a time base";
  axis.SetTimeBase([](double s) { return long(std::floor(s * 30)) + 1; },
                   [](long frame) { return (frame - 1) / 30.0; });
  axis.Draw(context, AxisWorld{300, 150, 0, 1, 0, 1.5});
  std::vector<std::string> frames, values;
  for (const auto& [at, text] : context.texts) {
    if (at.y == 2) frames.push_back(text);
    if (at.x == 2) values.push_back(text);
  }
  // Frames 1 to 31 step 5 from 5; frame 5 lies at 40 pixels, just right of the band.
  EXPECT_EQ(frames, (std::vector<std::string>{"5", "10", "15", "20", "25", "30"}));
  // 0.00 lies on the bottom band and is not labelled; its tick is drawn.
  EXPECT_EQ(values, (std::vector<std::string>{"0.25", "0.50", "0.75", "1.00", "1.25", "1.50"}));
  const auto tickAt = [&](FloatPoint a, FloatPoint b) {
    return std::any_of(context.segments.begin(), context.segments.end(), [&](const auto& s) {
      return s.first.x == a.x && s.first.y == a.y && s.second.x == b.x && s.second.y == b.y;
    });
  };
  EXPECT_TRUE(tickAt({32, 0}, {40, 0}));
  EXPECT_THROW(axis.Draw(context, AxisWorld{300, 150, 1, 0, 0, 1}), LException);
  EXPECT_THROW(axis.Draw(context, AxisWorld{300, 150, 0, 1, 1, 0}), LException);
}

// The world read back after each of the fifteen steps: the pixel mapping moves evenly, the last
// step is the target exactly, and without a step handler the world is set at once.
TEST_F(CurveViewTest, AnimatedZoomsMoveInFifteenEvenStepsOfTheMapping) {
  std::vector<std::pair<FloatPoint, FloatPoint>> steps;
  view.SetAnimationStep([&] {
    steps.push_back({view.WorldToPixel(0, 0), view.WorldToPixel(1, 10)});
  });
  // From 0..2 s, 0..100 to 1..2 s, 0..50: the x scale goes 100 -> 200 px/s, the origin 0 -> -200.
  view.AnimateWorld(1, 2, 0, 50);
  ASSERT_EQ(steps.size(), size_t(CurveView::kAnimationSteps));
  for (size_t k = 0; k < steps.size(); ++k) {
    SCOPED_TRACE(::testing::Message() << "step " << k + 1);
    const double t = double(k + 1) / CurveView::kAnimationSteps;
    EXPECT_NEAR(steps[k].first.x, -200 * t, 1e-3);
    EXPECT_NEAR(steps[k].second.x - steps[k].first.x, 100 + 100 * t, 1e-3);
    EXPECT_NEAR(steps[k].second.y - steps[k].first.y, 10 + 10 * t, 1e-3);
  }
  double s = 0, v = 0;
  view.PixelToWorld({0, 0}, &s, &v);
  EXPECT_EQ(s, 1.0);
  EXPECT_EQ(v, 0.0);
  view.PixelToWorld({200, 100}, &s, &v);
  EXPECT_EQ(s, 2.0);
  EXPECT_EQ(v, 50.0);
  // The keyboard zoom and the fit are the animated ones when asked.
  steps.clear();
  view.ZoomBy(2, FloatPoint{0, 0}, true);
  EXPECT_EQ(steps.size(), size_t(CurveView::kAnimationSteps));
  steps.clear();
  view.ZoomToFit(CurveView::kFitBoth, true);
  EXPECT_EQ(steps.size(), size_t(CurveView::kAnimationSteps));
  view.ZoomBy(2, FloatPoint{0, 0});
  EXPECT_EQ(steps.size(), size_t(CurveView::kAnimationSteps));
  EXPECT_THROW(view.AnimateWorld(1, 1, 0, 1), LException);
  EXPECT_EQ(steps.size(), size_t(CurveView::kAnimationSteps));
  view.SetAnimationStep({});
  view.AnimateWorld(0, 4, 0, 10);
  view.PixelToWorld({200, 100}, &s, &v);
  EXPECT_EQ(s, 4.0);
  EXPECT_EQ(v, 10.0);
}

// A followed composition's span on the time axis: at least half a second, the values kept.
TEST_F(CurveViewTest, AFollowedSpanShowsHalfASecondAtLeast) {
  const struct {
    double start, end, shownEnd;
  } cases[] = {
      {1, 5, 5}, {2, 2.25, 2.5}, {3, 3, 3.5}, {4, 1, 4.5}, {0, 0.5, 0.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.start << " to " << c.end);
    view.ShowTimeSpan(c.start, c.end);
    double s = 0, v = 0;
    view.PixelToWorld({0, 0}, &s, &v);
    EXPECT_DOUBLE_EQ(s, c.start);
    EXPECT_DOUBLE_EQ(v, 0);
    view.PixelToWorld({200, 100}, &s, &v);
    EXPECT_DOUBLE_EQ(s, c.shownEnd);
    EXPECT_DOUBLE_EQ(v, 100);
  }
}

TEST(CurveEditorColors, ChangesAreAnnounced) {
  CurveEditorColorMgr& colors = CurveEditorColorMgr::GetInstance();
  EXPECT_EQ(&colors, &CurveEditorColorMgr::GetInstance());
  animtest::MessageLog log;
  colors.AddListener(&log);
  RGBColor old = colors.GetColor(kCurveGridLine);
  colors.SetColor(kCurveGridLine, old);
  EXPECT_TRUE(log.entries.empty());
  colors.SetColor(kCurveGridLine, RGBColor{old.red, old.green, 1});
  EXPECT_EQ(log.Messages(), (std::vector<MessageT>{msg_CurveColorChanged}));
  colors.SetColor(kCurveGridLine, old);
  colors.RemoveListener(&log);
  EXPECT_THROW(colors.GetColor(6), LException);
}

}  // namespace

// The magnifier: a click puts the clicked world point in the frame's centre, scaled by 2 (0.5
// with Alt); a drag of more than 5 pixels makes its rectangle fill the frame, each axis on its
// own (200 x 100 pixels over 0..2 s and 0..100).
TEST_F(CurveViewTest, TheMagnifierCentresAClickAndFillsTheFrameWithADraggedRectangle) {
  const struct {
    const char* what;
    bool rect;
    double factor;
    FloatRect pixels;  // a click's pixel in left, top
    double start, end, bottom, top;
  } cases[] = {
      {"click in", false, 2.0, {50, 25, 0, 0}, 0, 1, 0, 50},
      {"click out with Alt", false, 0.5, {100, 50, 0, 0}, -1, 3, -50, 150},
      {"rectangle", true, 0, {40, 80, 140, 30}, 0.4, 1.4, 30, 80},
      {"rectangle dragged back", true, 0, {140, 30, 40, 80}, 0.4, 1.4, 30, 80},
      {"flat rectangle keeps the values", true, 0, {40, 50, 140, 50}, 0.4, 1.4, 0, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    view.SetWorld(0, 2, 0, 100);
    if (c.rect)
      view.ZoomToRect(c.pixels);
    else
      view.ZoomAboutClick(c.factor, FloatPoint{c.pixels.left, c.pixels.top});
    const FloatPoint low = view.WorldToPixel(c.start, c.bottom);
    const FloatPoint high = view.WorldToPixel(c.end, c.top);
    EXPECT_NEAR(low.x, 0, 1e-3);
    EXPECT_NEAR(low.y, 0, 1e-3);
    EXPECT_NEAR(high.x, 200, 1e-3);
    EXPECT_NEAR(high.y, 100, 1e-3);
  }
  const struct {
    float x, y;
    bool rect;
  } moves[] = {{5, 5, false}, {-5, -5, false}, {5.5f, 0, true}, {0, -6, true}, {-6, 3, true}};
  for (const auto& m : moves)
    EXPECT_EQ(MagnifierDragsRect(100, 50, 100 + m.x, 50 + m.y), m.rect) << m.x << ", " << m.y;

  // The band shows over the curves while the drag runs.
  RecordingContext plain, banded;
  view.Draw(plain);
  view.SetRubberBand(FloatRect{40, 80, 140, 30});
  view.Draw(banded);
  EXPECT_EQ(banded.segments.size(), plain.segments.size() + 4);
  view.ClearRubberBand();
  EXPECT_FALSE(view.IsRubberBandShown());
}
