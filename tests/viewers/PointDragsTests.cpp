#include "viewers/comp/PointDrags.h"

#include <gtest/gtest.h>

#include "anim/Keyframe.h"
#include "anim/ParameterUIAttributes.h"
#include "base/undo/UndoAction.h"
#include "comp/CompActions.h"
#include "comp/LayerEffect.h"
#include "tests/comp/CompTestSupport.h"
#include "viewers/comp/LayerDrag.h"

using namespace comptest;

namespace {

struct OneGraph : NodeGraphFinder {
  NodeGraph* FindGraph(const ObjectID& id) override {
    return graph && graph->GetGraphID() == id ? graph : nullptr;
  }
  NodeGraph* graph = nullptr;
};

// An effect with one point parameter, "Centre", that passes its input through.
struct CentreEffect : LayerEffectNode {
  CentreEffect() : LayerEffectNode('efND', true) {
    AddInputs(1);
    AddOutput(0);
    auto p = std::make_unique<KeyframedParameter>();
    auto* attributes = new PointUIAttributes("Centre", 50, 50, false);
    p->SetUIAttributes(attributes);
    std::unique_ptr<ParameterValue> first = attributes->MakeDefaultValue();
    AddParameter(std::move(p), std::move(first));
  }
  const std::string& GetKindName() const override { return mKind; }
  CompFramePtr Render(OutputPlug&, const Time& t, EvalContext& c) override {
    return GetInputFrame(0, t, c);
  }
  KeyframedParameter& Centre() const { return static_cast<KeyframedParameter&>(GetParameter(0)); }
  std::string mKind = "Centre";
};

// A 200 x 100 composition seen at zoom 2 from view origin (10, 10), 30 frames a second, with one
// 40 x 20 layer whose position is keyed at (40, 50) at frame 0 and at (140, 50) at frame 10.
struct PointDragTest : ::testing::Test {
  CountingIDs ids;
  IdGraph graph{ids};
  OneGraph finder;
  CompParameterFinder parameters{finder};
  PatternClip clip{{2, 1}, 40, 20, Solid};
  CompLayer* layer = nullptr;
  const CompViewMapping view{2, 10, 10};

  void SetUp() override {
    RegisterParameterValueClasses();
    RegisterKeyframeClasses();
    RegisterKeyframedParameterClasses();
    RegisterUIAttributesClasses();
    finder.graph = &graph;
    graph.SetGraphFinder(&finder);
    graph.SetParameterFinder(&parameters);
    graph.SetObjectID({3, 1});
    graph.SetCompRect({0, 0, 100, 200});
    layer = &graph.AddLayer(std::make_unique<CompLayer>(&clip));
    KeyframedParameter& p = Position();
    p.SetKeyframingEnabled(true);
    p.AddKeyframe(Point2DFloatParameterValue(20, 50), Frames(0));
    p.AddKeyframe(Point2DFloatParameterValue(70, 50), Frames(10));
  }
  KeyframedParameter& Position() const { return layer->GetGeometryNode().GetPositionParameter(); }
  DPoint At(double x, double y) const { return view.CompToView({x, y}); }
  std::vector<PathMark> Marks() { return MotionPathMarks(Position(), graph, Space()); }
  PointSpace Space() const { return PositionSpace(*layer, view); }
  DPoint KeyAt(SInt32 i) const {
    const ParameterValue& v = Position().GetKeyframes()[size_t(i)]->GetValue();
    return {v.GetDimension(0) * 2, v.GetDimension(1)};  // percent of 200 x 100
  }
};

TEST_F(PointDragTest, APathHasADotPerFrameAndAMarkOnEachKey) {
  const std::vector<PathMark> marks = Marks();
  ASSERT_EQ(marks.size(), 11u);
  EXPECT_EQ(marks[0].key, 0);
  EXPECT_EQ(marks[10].key, 1);
  for (size_t i = 1; i < 10; ++i) EXPECT_EQ(marks[i].key, -1) << i;
  // Linear keys: 10 composition pixels a frame, 20 in the view.
  EXPECT_NEAR(marks[0].at.x, 10 + 40 * 2, 1e-3);
  EXPECT_NEAR(marks[0].at.y, 10 + 50 * 2, 1e-3);
  EXPECT_NEAR(marks[3].at.x, 10 + 70 * 2, 1e-3);
  EXPECT_NEAR(marks[10].at.x, 10 + 140 * 2, 1e-3);
}

TEST_F(PointDragTest, NoPathWithoutTwoKeysAtDifferentTimesOrWithKeyframingOff) {
  KeyframedParameter& p = Position();
  p.DeleteKeyframe(1);
  EXPECT_TRUE(Marks().empty());  // one key
  p.AddKeyframe(Point2DFloatParameterValue(70, 50), Frames(10));
  p.SetKeyframingEnabled(false);
  EXPECT_TRUE(Marks().empty());
  PathDrag drag(p, graph, Space(), At(40, 50), false);
  EXPECT_FALSE(drag.Grabbed());
}

TEST_F(PointDragTest, HitsOnMarksAndDots) {
  const std::vector<PathMark> marks = Marks();
  const DPoint key = marks[10].at, dot = marks[4].at;
  struct Case {
    DPoint mouse;
    bool hit;
    SInt32 key;
  } cases[] = {
      {key, true, 1},
      {{key.x + 2.9, key.y - 2.9}, true, 1},  // inside the 6 x 6 mark
      {{key.x + 3, key.y}, false, -1},        // on its edge
      {{dot.x + 1, dot.y + 1}, true, -1},     // inside the 2 x 2 dot
      {dot, false, -1},                       // its top left corner
      {{dot.x + 1, dot.y + 5}, false, -1},
  };
  for (const Case& c : cases) {
    const PathHit hit = HitTestMotionPath(marks, c.mouse);
    EXPECT_EQ(hit.hit, c.hit) << c.mouse.x << ", " << c.mouse.y;
    EXPECT_EQ(hit.key, c.key) << c.mouse.x << ", " << c.mouse.y;
  }
}

TEST_F(PointDragTest, DraggingAKeyMarkMovesThatKeyOnlyAndOneUndoPutsItBack) {
  Position().SelectAllKeyframes();
  // A plain click on an unselected mark selects it alone; on a selected one keeps the selection.
  Position().DeselectKeyframe(Position().KeyAt(1));
  PathDrag drag(Position(), graph, Space(), At(140, 50), false);
  ASSERT_TRUE(drag.Grabbed());
  EXPECT_EQ(drag.GetClickedKey(), Position().KeyAt(1));
  EXPECT_FALSE(Position().KeyAt(0)->IsSelected());
  EXPECT_TRUE(drag.MoveTo(At(145, 52)));
  EXPECT_TRUE(drag.MoveTo(At(150, 40)));  // 10 right, 10 up in the composition
  std::unique_ptr<UndoAction> action = drag.Finish();
  ASSERT_NE(action, nullptr);
  action->Redo();
  EXPECT_NEAR(KeyAt(1).x, 150, 1e-3);
  EXPECT_NEAR(KeyAt(1).y, 40, 1e-3);
  EXPECT_NEAR(KeyAt(0).x, 40, 1e-3);
  // The layer at frame 5 lies half way along the moved path.
  EXPECT_NEAR(PlaceLayer(*layer, Frames(5)).position.x, 95, 1e-3);
  action->Undo();
  EXPECT_NEAR(KeyAt(1).x, 140, 1e-3);
  EXPECT_NEAR(KeyAt(1).y, 50, 1e-3);
  action->Redo();
  EXPECT_NEAR(KeyAt(1).x, 150, 1e-3);
}

TEST_F(PointDragTest, ShiftTogglesAMarkAndAPlainClickOnASelectedOneMovesTheSelection) {
  PathDrag first(Position(), graph, Space(), At(40, 50), false);
  PathDrag second(Position(), graph, Space(), At(140, 50), true);
  EXPECT_TRUE(Position().KeyAt(0)->IsSelected());
  EXPECT_TRUE(Position().KeyAt(1)->IsSelected());
  PathDrag both(Position(), graph, Space(), At(140, 50), false);
  ASSERT_TRUE(both.Grabbed());
  both.MoveTo(At(140, 60));
  both.Finish()->Redo();
  EXPECT_NEAR(KeyAt(0).y, 60, 1e-3);
  EXPECT_NEAR(KeyAt(1).y, 60, 1e-3);
  PathDrag off(Position(), graph, Space(), At(140, 60), true);
  EXPECT_FALSE(Position().KeyAt(1)->IsSelected());
  EXPECT_TRUE(Position().KeyAt(0)->IsSelected());
  EXPECT_EQ(off.Finish(), nullptr);  // a click without movement records nothing
}

TEST_F(PointDragTest, DraggingADotDeselectsTheKeysAndMovesTheWholePath) {
  Position().SelectOnlyKeyframe(Position().KeyAt(1));
  const DPoint dot = Marks()[4].at;
  PathDrag drag(Position(), graph, Space(), {dot.x + 1, dot.y + 1}, false);
  ASSERT_TRUE(drag.Grabbed());
  EXPECT_EQ(drag.GetClickedKey(), nullptr);
  EXPECT_FALSE(Position().HasSelectedKeyframes());
  drag.MoveTo({dot.x + 1, dot.y + 11});
  drag.Finish()->Redo();
  EXPECT_NEAR(KeyAt(0).y, 55, 1e-3);
  EXPECT_NEAR(KeyAt(1).y, 55, 1e-3);
}

// A layer's point controls are those of its selected effects, in the layer's order, while the
// layer is visible; the layer's own selection and the effects' switches play no part.
TEST_F(PointDragTest, OnlyTheSelectedEffectsOfAVisibleLayerShowTheirPoints) {
  auto first = std::make_unique<CentreEffect>();
  auto second = std::make_unique<CentreEffect>();
  CentreEffect& a = *first;
  CentreEffect& b = *second;
  layer->InsertEffect(std::move(first));
  layer->InsertEffect(std::move(second));
  KeyframedParameter* pa = &a.Centre();
  KeyframedParameter* pb = &b.Centre();
  using Points = std::vector<KeyframedParameter*>;
  const struct {
    bool aSelected, bSelected, layerSelected, layerVisible, aOn;
    Points shown;
  } cases[] = {
      {false, false, true, true, true, {}},    // a selected layer alone shows nothing
      {true, false, false, true, true, {pa}},  // the effect alone is enough
      {false, true, true, true, true, {pb}},   // the other effect's control only
      {true, true, false, true, true, {pa, pb}},
      {true, true, true, false, true, {}},      // a hidden layer shows none
      {true, false, false, true, false, {pa}},  // a switched-off effect still shows its point
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.aSelected << c.bSelected << c.layerSelected << c.layerVisible << c.aOn);
    a.SetSelected(c.aSelected);
    b.SetSelected(c.bSelected);
    layer->SetSelected(c.layerSelected);
    layer->SetEnabled(c.layerVisible);
    a.SetEnabled(c.aOn);
    EXPECT_EQ(EffectPointParameters(*layer), c.shown);
  }
}

// An effect's point: drawn at the layer pixel its percent names, carried by the layer's placement;
// a drag moves the value at the current time by the mouse's step in layer pixels, keyed when
// keyframing is on, and one undo restores it.
TEST_F(PointDragTest, AnEffectPointFollowsTheLayerAndItsDragSetsTheValueAtTheCurrentTime) {
  auto owned = std::make_unique<CentreEffect>();
  CentreEffect& effect = *owned;
  layer->InsertEffect(std::move(owned));
  effect.SetSelected(true);

  graph.SetCurrentTime(Frames(0));
  layer->GetGeometryNode().GetScaleParameter().SetValue(Point2DFloatParameterValue(2, 2),
                                                        Frames(0));
  const PointSpace space = EffectPointSpace(*layer, Frames(0), view);
  const DPoint control = space.ToView(PointValueAt(effect.Centre(), Frames(0)));
  // The layer's middle lies on its position, (40, 50).
  EXPECT_NEAR(control.x, 10 + 40 * 2, 1e-3);
  EXPECT_NEAR(control.y, 10 + 50 * 2, 1e-3);
  EXPECT_TRUE(HitTestPointControl(control, {control.x + 5.9, control.y - 5.9}));
  EXPECT_FALSE(HitTestPointControl(control, {control.x + 6, control.y}));

  effect.Centre().SetKeyframingEnabled(true);
  PointDrag drag(effect.Centre(), Frames(0), space, control);
  EXPECT_TRUE(drag.MoveTo({control.x + 8, control.y + 4}));  // 4, 2 composition; 2, 1 layer
  std::unique_ptr<UndoAction> action = drag.Finish();
  ASSERT_NE(action, nullptr);
  action->Redo();
  EXPECT_EQ(effect.Centre().GetKeyframeCount(), 1);
  EXPECT_NEAR(PointValueAt(effect.Centre(), Frames(0)).x, 50 + 2.0 / 40 * 100, 1e-3);
  EXPECT_NEAR(PointValueAt(effect.Centre(), Frames(0)).y, 50 + 1.0 / 20 * 100, 1e-3);
  action->Undo();
  EXPECT_EQ(effect.Centre().GetKeyframeCount(), 0);
  EXPECT_NEAR(PointValueAt(effect.Centre(), Frames(0)).x, 50, 1e-4);
}

}  // namespace
