// An effect's controls over its layer in the composition window, without a window: the test
// effect "Mark" (tests/effects/MarkEffect.h) served by its overlay at a place where the layer is
// drawn twice its size at (10, 20) in a view scrolled by (3, 4). Its context's opening and closing,
// drawing with the layer mapped to the port, and a press that grabs the mark followed through its
// drags to the release, the point set once as one undo step (at each move with Alt).
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "anim/EffectParameterFactory.h"
#include "anim/KeyframedParameter.h"
#include "base/streams/StreamClassRegistry.h"
#include "base/undo/UndoCommander.h"
#include "comp/CompLayer.h"
#include "comp/NodeGraph.h"
#include "effects/CompCustomUI.h"
#include "effects/CompEffectNode.h"
#include "platform/classlib/LCommander.h"
#include "tests/anim/ParameterTestSupport.h"
#include "tests/comp/CompTestSupport.h"
#include "tests/effects/KeptActions.h"
#include "tests/effects/MarkEffect.h"

using namespace comptest;
using animtest::FakeFinder;
using effectstest::KeptActions;
using markeffect::Events;

namespace {

struct MarkFixture : ::testing::Test {
  void SetUp() override {
    Events().clear();
    RegisterKeyframedParameterClasses();
    RegisterEffectParameterClasses();
    graph.SetCompRect({0, 0, 30, 20});
    layer = &graph.AddLayer(std::make_unique<CompLayer>(&clip));
    auto made = std::make_unique<CompEffectNode>("Mark");
    made->Bind(EffectMain);
    layer->InsertEffect(std::move(made));
    node = static_cast<CompEffectNode*>(&layer->GetEffect(0));
    for (KeyframedParameter* p : node->GetKeyframedParameters()) finder.known.push_back(p);
    graph.SetParameterFinder(&finder);
    place.m[0][0] = place.m[1][1] = 2;
    place.m[0][2] = 10;
    place.m[1][2] = 20;
    place.scrollH = 3;
    place.scrollV = 4;
  }
  void TearDown() override { ClearStreamClassRegistry(); }
  // The mark in layer pixels.
  DPoint Mark() {
    const ParameterValue& v =
        node->GetEffectParameter(markeffect::kMarkParam)->GetValueAt(graph.GetCurrentTime());
    return {v.GetDimension(0) * 30 / 100, v.GetDimension(1) * 20 / 100};
  }
  std::vector<PF_EventType> Types() {
    std::vector<PF_EventType> out;
    for (const markeffect::Seen& e : Events()) out.push_back(e.type);
    return out;
  }

  KeptActions undo;
  CountingIDs ids;
  ScriptedServices services;
  IdGraph graph{ids, &services};
  PatternClip clip{{1, 1}, 30, 20, [](SInt32, SInt32, SInt32, UInt8* p) { p[3] = 255; }};
  CompLayer* layer = nullptr;
  CompEffectNode* node = nullptr;
  FakeFinder finder;
  EffectOverlayPlace place;
};

// Only an effect that registered composition-window events gets an overlay. Its context opens
// at once in the composition window and closes at its end, unless its effect was forgotten; a
// drawing maps the mark (15, 10) to the port at (2 x 15 + 10 - 3, 2 x 10 + 20 - 4).
TEST_F(MarkFixture, TheContextOpensAndClosesAndDrawingMapsTheLayerToThePort) {
  std::unique_ptr<CompEffectOverlay> overlay = MakeCustomUIOverlay(*layer, *node);
  ASSERT_TRUE(overlay);
  ASSERT_EQ(Types(), (std::vector<PF_EventType>{PF_Event_NEW_CONTEXT}));
  EXPECT_EQ(Events()[0].windowType, PF_Window_COMP);
  place.update = Rect{0, 0, 100, 200};
  overlay->Draw(place);
  ASSERT_EQ(Events().size(), 2u);
  const markeffect::Seen& drawn = Events()[1];
  EXPECT_EQ(drawn.type, PF_Event_DRAW);
  EXPECT_EQ(drawn.windowType, PF_Window_COMP);
  EXPECT_EQ(drawn.update.right, 200);
  EXPECT_EQ(drawn.update.bottom, 100);
  EXPECT_EQ(drawn.frame.x, 37 << 16);
  EXPECT_EQ(drawn.frame.y, 36 << 16);
  overlay.reset();
  EXPECT_EQ(Types().back(), PF_Event_CLOSE_CONTEXT);

  Events().clear();
  overlay = MakeCustomUIOverlay(*layer, *node);
  overlay->Forget();
  overlay->Draw(place);
  overlay.reset();
  EXPECT_EQ(Types(), (std::vector<PF_EventType>{PF_Event_NEW_CONTEXT}))
      << "a forgotten effect was sent more";
}

// A press 6 port pixels (3 layer pixels) or more from the mark on both axes is not taken; one on
// it is, and the drags carry the point moved by the mouse's movement. Without Alt the mark stays
// until the release, which sets it once, as one undo step; undone, it is back.
TEST_F(MarkFixture, APressOnTheMarkDragsItToTheReleaseAsOneUndoStep) {
  std::unique_ptr<CompEffectOverlay> overlay = MakeCustomUIOverlay(*layer, *node);
  auto& custom = static_cast<AECustomDO&>(*overlay);
  EXPECT_FALSE(overlay->Press(place, Point{SInt16(36 + 14), SInt16(37 + 14)}, 0));
  EXPECT_TRUE(undo.actions.empty());
  ASSERT_TRUE(overlay->Press(place, Point{37, 38}, shiftKey | optionKey)) << "the mark missed";
  EXPECT_EQ(Events().back().type, PF_Event_DO_CLICK);
  EXPECT_EQ(custom.GetSavedClick().modifiers, shiftKey | optionKey);
  EXPECT_FALSE(overlay->Drag(place, 4, 2, false));
  EXPECT_FALSE(overlay->Drag(place, 4, 2, false));
  EXPECT_EQ(custom.GetSavedClick().screen_point.h, 38 + 8);
  EXPECT_EQ(custom.GetSavedClick().screen_point.v, 37 + 4);
  EXPECT_EQ(Events().back().type, PF_Event_DRAG);
  EXPECT_EQ(Events().back().point.h, 38 + 8);
  EXPECT_NEAR(Mark().x, 15, 1e-3) << "the mark moved before the release";
  EXPECT_TRUE(undo.actions.empty());
  // Released at (46, 41): layer ((46 + 3 - 10) / 2, (41 + 4 - 20) / 2), less the press's half
  // pixel from the mark.
  EXPECT_TRUE(overlay->Release(place, Point{41, 46}));
  EXPECT_EQ(Events().back().lastTime, 1);
  EXPECT_NEAR(Mark().x, 19, 1e-3);
  EXPECT_NEAR(Mark().y, 12, 1e-3);
  ASSERT_EQ(undo.actions.size(), 1u);
  undo.actions[0]->Undo();
  EXPECT_NEAR(Mark().x, 15, 1e-3);
  EXPECT_NEAR(Mark().y, 10, 1e-3);
}

// With Alt the mark follows each move; the gesture is still one step back to where it began. A
// press and release in place changes nothing and leaves no step; a switched-off effect takes no
// press.
TEST_F(MarkFixture, LiveDragsSetTheMarkAtEachMoveAndAClickInPlaceLeavesNoStep) {
  std::unique_ptr<CompEffectOverlay> overlay = MakeCustomUIOverlay(*layer, *node);
  ASSERT_TRUE(overlay->Press(place, Point{36, 37}, optionKey));
  EXPECT_TRUE(overlay->Drag(place, 4, 0, true));
  EXPECT_NEAR(Mark().x, 17, 1e-3);
  EXPECT_TRUE(overlay->Drag(place, 4, 0, true));
  EXPECT_NEAR(Mark().x, 19, 1e-3);
  EXPECT_TRUE(overlay->Release(place, Point{36, 45}));
  ASSERT_EQ(undo.actions.size(), 1u);
  undo.actions[0]->Undo();
  EXPECT_NEAR(Mark().x, 15, 1e-3);

  ASSERT_TRUE(overlay->Press(place, Point{36, 37}, 0));
  EXPECT_FALSE(overlay->Release(place, Point{36, 37}));
  EXPECT_NEAR(Mark().x, 15, 1e-3);
  EXPECT_EQ(undo.actions.size(), 1u) << "a click in place left a step";

  node->SetEnabled(false);
  EXPECT_FALSE(overlay->Press(place, Point{36, 37}, 0));
}

}  // namespace
