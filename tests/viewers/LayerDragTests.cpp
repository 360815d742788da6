#include "viewers/comp/LayerDrag.h"

#include <gtest/gtest.h>

#include "anim/Keyframe.h"
#include "base/undo/UndoAction.h"
#include "comp/CompActions.h"
#include "tests/comp/CompTestSupport.h"

using namespace comptest;

namespace {

struct OneGraph : NodeGraphFinder {
  NodeGraph* FindGraph(const ObjectID& id) override {
    return graph && graph->GetGraphID() == id ? graph : nullptr;
  }
  NodeGraph* graph = nullptr;
};

// A 200 x 100 composition seen at zoom 2 from view origin (10, 10): a 40 x 20 layer at the back
// with its centre at (60, 50) and a 20 x 20 layer in front at (140, 50).
struct LayerDragTest : ::testing::Test {
  CountingIDs ids;
  IdGraph graph{ids};
  OneGraph finder;
  CompParameterFinder parameters{finder};
  PatternClip backClip{{2, 1}, 40, 20, Solid};
  PatternClip frontClip{{2, 2}, 20, 20, Solid};
  CompLayer* back = nullptr;
  CompLayer* front = nullptr;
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
    back = &graph.AddLayer(std::make_unique<CompLayer>(&backClip));
    front = &graph.AddLayer(std::make_unique<CompLayer>(&frontClip));
    SetPosition(*back, 60, 50);
    SetPosition(*front, 140, 50);
  }
  static void SetPosition(CompLayer& layer, float x, float y) {
    SetLayerPosition(layer, x, y, Frames(0));
  }
  // View pixel of a composition pixel.
  DPoint At(double x, double y) const { return view.CompToView({x, y}); }
  LayerPlacement Placed(CompLayer& layer) { return PlaceLayer(layer, Frames(0)); }
};

TEST_F(LayerDragTest, PlacesTheLayerFromItsParameters) {
  LayerPlacement p = Placed(*back);
  EXPECT_EQ(p.right, 40);
  EXPECT_EQ(p.bottom, 20);
  EXPECT_DOUBLE_EQ(p.anchor.x, 20);
  EXPECT_NEAR(p.position.x, 60, 1e-4);
  EXPECT_NEAR(p.position.y, 50, 1e-4);
  EXPECT_DOUBLE_EQ(p.scaleX, 1);
  EXPECT_DOUBLE_EQ(p.rotation, 0);
}

TEST_F(LayerDragTest, ASelectedLayerClaimsThePointBeforeAnUnselectedOneAboveIt) {
  SetPosition(*front, 70, 50);  // over the back layer's right half
  EXPECT_EQ(FindLayerAt(graph, view, At(75, 50)), front);
  back->SetSelected(true);
  EXPECT_EQ(FindLayerAt(graph, view, At(75, 50)), back);
  EXPECT_EQ(FindLayerAt(graph, view, At(190, 90)), nullptr);
}

// A hidden layer shows nothing where the click lands: the click reaches the layer under it, and
// a hidden layer over empty ground is no hit at all, selected or not.
TEST_F(LayerDragTest, AHiddenLayerLetsTheClickThroughToTheLayerUnderIt) {
  SetPosition(*front, 70, 50);  // over the back layer's right half
  front->SetEnabled(false);
  EXPECT_EQ(FindLayerAt(graph, view, At(75, 50)), back);
  SetPosition(*front, 140, 50);
  front->SetSelected(true);
  EXPECT_EQ(FindLayerAt(graph, view, At(140, 50)), nullptr);
  LayerDrag drag(graph, view, At(140, 50), false);
  EXPECT_FALSE(back->IsSelected());
  front->SetEnabled(true);
  EXPECT_EQ(FindLayerAt(graph, view, At(140, 50)), front);
}

TEST_F(LayerDragTest, AClickSelectsTheLayerAndWithoutMovementRecordsNothing) {
  back->SetSelected(true);
  LayerDrag drag(graph, view, At(140, 50), false);
  EXPECT_EQ(drag.GetLayer(), front);
  EXPECT_EQ(drag.GetHandle(), kHandleAnchor);
  EXPECT_TRUE(drag.SelectionChanged());
  EXPECT_EQ(graph.GetSelectedLayers(), std::vector<CompLayer*>{front});
  EXPECT_FALSE(drag.MoveTo(At(140, 50)));
  EXPECT_EQ(drag.Finish(), nullptr);

  LayerDrag shifted(graph, view, At(60, 50), true);
  EXPECT_EQ(graph.GetSelectedLayers(), (std::vector<CompLayer*>{back, front}));
}

TEST_F(LayerDragTest, ABodyDragMovesEverySelectedLayerAndOneUndoRestoresBoth) {
  back->SetSelected(true);
  front->SetSelected(true);
  // Inside the front layer, away from its anchor and handles.
  LayerDrag drag(graph, view, At(135, 55), false);
  ASSERT_EQ(drag.GetHandle(), kHandleNone);
  EXPECT_FALSE(drag.SelectionChanged());
  EXPECT_TRUE(drag.MoveTo(At(140, 60)));
  EXPECT_TRUE(drag.MoveTo(At(145, 52)));  // 10 right, 3 up in all
  std::unique_ptr<UndoAction> action = drag.Finish();
  ASSERT_NE(action, nullptr);
  action->Redo();  // as posting does
  EXPECT_NEAR(Placed(*back).position.x, 70, 1e-3);
  EXPECT_NEAR(Placed(*back).position.y, 47, 1e-3);
  EXPECT_NEAR(Placed(*front).position.x, 150, 1e-3);
  action->Undo();
  EXPECT_NEAR(Placed(*back).position.x, 60, 1e-3);
  EXPECT_NEAR(Placed(*back).position.y, 50, 1e-3);
  EXPECT_NEAR(Placed(*front).position.x, 140, 1e-3);
  EXPECT_NEAR(Placed(*front).position.y, 50, 1e-3);
  action->Redo();
  EXPECT_NEAR(Placed(*front).position.x, 150, 1e-3);
}

// A locked layer is passed over by the click, which picks the layer under it, and stays in place
// when dragged with the others selected.
TEST_F(LayerDragTest, ALockedLayerIsNeitherPickedNorMoved) {
  SetPosition(*front, 70, 50);  // over the back layer's right half
  front->SetLocked(true);
  EXPECT_EQ(FindLayerAt(graph, view, At(75, 50)), back);
  back->SetSelected(true);
  front->SetSelected(true);
  LayerDrag drag(graph, view, At(45, 55), false);
  ASSERT_EQ(drag.GetLayer(), back);
  EXPECT_TRUE(drag.MoveTo(At(55, 55)));
  std::unique_ptr<UndoAction> action = drag.Finish();
  ASSERT_NE(action, nullptr);
  action->Redo();
  EXPECT_NEAR(Placed(*back).position.x, 70, 1e-3);
  EXPECT_NEAR(Placed(*front).position.x, 70, 1e-3);
}

TEST_F(LayerDragTest, ACornerDragScalesInProportionAndUndoPutsTheScaleBack) {
  front->SetSelected(true);
  // The front layer's bottom-right corner is composition (150, 60); 10 further out on both axes
  // is twice the half size.
  LayerDrag drag(graph, view, At(150, 60), false);
  ASSERT_EQ(drag.GetHandle(), kHandleBottomRight);
  drag.MoveTo(At(155, 62));
  drag.MoveTo(At(160, 70));
  std::unique_ptr<UndoAction> action = drag.Finish();
  ASSERT_NE(action, nullptr);
  action->Redo();
  EXPECT_NEAR(Placed(*front).scaleX, 2, 1e-6);
  EXPECT_NEAR(Placed(*front).scaleY, 2, 1e-6);
  EXPECT_NEAR(Placed(*front).position.x, 140, 1e-3);  // scaled about its anchor
  // The rendered layer covers twice its size: composition (125, 50) is inside it now.
  CompFramePtr frame = graph.GetFrame(Frames(0));
  EXPECT_EQ(frame->Pixel(125, 50)[2], 200);
  action->Undo();
  EXPECT_DOUBLE_EQ(Placed(*front).scaleX, 1);
  EXPECT_DOUBLE_EQ(Placed(*front).scaleY, 1);
  EXPECT_EQ(graph.GetFrame(Frames(0))->Pixel(125, 50)[2], 0);
}

TEST_F(LayerDragTest, TheRingTurnsOneDegreePerCompositionPixel) {
  front->SetSelected(true);
  LayerDrag drag(graph, view, At(140 + 4.5, 50), false);  // 9 view pixels right of the anchor
  ASSERT_EQ(drag.GetHandle(), kHandleRotate);
  drag.MoveTo(At(144.5 + 15, 70));
  drag.Finish()->Redo();
  EXPECT_NEAR(Placed(*front).rotation, 15, 1e-4);
}

// The anchor handle: the anchor moves under the mouse across the turned and scaled layer, the
// image stays where it was, the render turns about the new anchor, and one undo puts both the
// anchor and the position back.
TEST_F(LayerDragTest, AnAnchorDragMovesTheAnchorNotTheImageAndOneUndoRestoresIt) {
  front->SetSelected(true);
  front->GetGeometryNode().GetScaleParameter().SetValue(Point2DFloatParameterValue(2, 2),
                                                        Frames(0));
  front->GetGeometryNode().GetRotationParameter().SetValue(FixedParameterValue(90 << 16),
                                                           Frames(0));
  const LayerPlacement before = Placed(*front);
  const DPoint corner = before.LayerToComp({0, 0});
  const CompFramePtr shown = graph.GetFrame(Frames(0));
  LayerDrag drag(graph, view, At(140, 50), false);
  ASSERT_EQ(drag.GetHandle(), kHandleAnchor);
  EXPECT_TRUE(drag.MoveTo(At(141, 51)));
  EXPECT_TRUE(drag.MoveTo(At(144, 46)));  // 4 right, 4 up in the composition
  std::unique_ptr<UndoAction> action = drag.Finish();
  ASSERT_NE(action, nullptr);
  action->Redo();
  const LayerPlacement after = Placed(*front);
  EXPECT_NEAR(after.position.x, 144, 1e-3);
  EXPECT_NEAR(after.position.y, 46, 1e-3);
  // Turned a quarter to the right and doubled: composition right is the layer's up, up its left.
  EXPECT_NEAR(after.anchor.x, 10 - 2, 1e-3);
  EXPECT_NEAR(after.anchor.y, 10 - 2, 1e-3);
  const DPoint cornerAfter = after.LayerToComp({0, 0});
  EXPECT_NEAR(cornerAfter.x, corner.x, 1e-3);
  EXPECT_NEAR(cornerAfter.y, corner.y, 1e-3);
  EXPECT_EQ(graph.GetFrame(Frames(0))->mPixels, shown->mPixels) << "the image moved";
  // A turn now goes about the new anchor: the overlay's corner and the render agree.
  front->GetGeometryNode().GetRotationParameter().SetValue(FixedParameterValue(0), Frames(0));
  const LayerPlacement unturned = Placed(*front);
  const DPoint inside = unturned.LayerToComp({1.5, 1.5});
  EXPECT_GT(graph.GetFrame(Frames(0))->Pixel(SInt32(inside.x), SInt32(inside.y))[2], 190);
  const DPoint outside = unturned.LayerToComp({-1, -1});
  EXPECT_EQ(graph.GetFrame(Frames(0))->Pixel(SInt32(outside.x), SInt32(outside.y))[2], 0);
  front->GetGeometryNode().GetRotationParameter().SetValue(FixedParameterValue(90 << 16),
                                                           Frames(0));
  action->Undo();
  EXPECT_NEAR(Placed(*front).anchor.x, 10, 1e-4);
  EXPECT_NEAR(Placed(*front).anchor.y, 10, 1e-4);
  EXPECT_NEAR(Placed(*front).position.x, 140, 1e-3);
}

}  // namespace
