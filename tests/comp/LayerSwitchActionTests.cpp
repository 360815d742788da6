// The layer row's switches as undo steps: each puts back exactly what it replaced, the all-layers
// forms layer by layer, and a hidden layer is really gone from the frame.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "comp/LayerSwitchActions.h"
#include "platform/classlib/LException.h"
#include "tests/comp/CompTestSupport.h"

using namespace comptest;

namespace {

void Dots(SInt32, SInt32 x, SInt32 y, UInt8* p) {
  p[0] = UInt8(x * 15);
  p[1] = UInt8(y * 20);
  p[2] = UInt8((x + y) % 3 ? 250 : 10);
  p[3] = 255;
}

struct OneGraph : NodeGraphFinder {
  NodeGraph* FindGraph(const ObjectID& id) override {
    return graph && graph->GetGraphID() == id ? graph : nullptr;
  }
  NodeGraph* graph = nullptr;
};

struct LayerSwitches : ::testing::Test {
  CountingIDs ids;
  ScriptedServices services;
  IdGraph graph{ids, &services};
  OneGraph finder;
  PatternClip clip1{{2, 1}, 16, 12, Solid};
  PatternClip clip2{{2, 2}, 16, 12, Dots};
  ObjectID bottom, top;

  void SetUp() override {
    finder.graph = &graph;
    graph.SetGraphFinder(&finder);
    graph.SetCompRect({0, 0, 12, 16});
    bottom = graph.AddLayer(std::make_unique<CompLayer>(&clip1)).GetObjectID();
    top = graph.AddLayer(std::make_unique<CompLayer>(&clip2)).GetObjectID();
    // Mixed states, so that an all-layers step meets a layer that has its value already.
    CompLayer& b = *graph.FindLayerByID(bottom);
    b.SetFrameBlend(true);
    b.GetGeometryNode().SetMotionBlur(true);
    b.SetEnabled(false);
    graph.FindLayerByID(top)->SetHighQuality(false);
  }

  // Each layer's switches (visible, frame blend, motion blur, quality) and the paint layer.
  std::string State() const {
    std::ostringstream s;
    for (SInt32 i = 0; i < graph.GetLayerCount(); ++i) {
      const CompLayer& l = graph.GetLayer(i);
      s << l.IsEnabled() << l.IsFrameBlend() << l.GetGeometryNode().GetMotionBlur()
        << l.IsHighQuality() << ' ';
    }
    const CompLayer* paint = graph.GetPaintLayer();
    s << "paint " << (!paint ? "none" : paint->GetObjectID() == bottom ? "bottom" : "top");
    return s.str();
  }
  std::vector<UInt8> Frame() { return graph.GetFrame(Frames(0))->mPixels; }
};

TEST_F(LayerSwitches, EachStepIsUndoneAndRedoneToWhatItReplaced) {
  // States are "bottom top paint": bottom starts hidden, blended, blurred and high quality; top
  // visible, plain and low quality.
  graph.SetPaintLayer(graph.FindLayerByID(bottom));
  struct Case {
    const char* name;
    std::function<std::unique_ptr<UndoAction>(LayerSwitches&)> make;
    const char* after;
    const char* description;
  } cases[] = {
      {"hide top",
       [](LayerSwitches& t) {
         return std::make_unique<LayerVisibilityAction>(&t.graph, t.top, false);
       },
       "0111 0000 paint bottom", "Layer Visibility Change"},
      {"show bottom",
       [](LayerSwitches& t) {
         return std::make_unique<LayerVisibilityAction>(&t.graph, t.bottom, true);
       },
       "1111 1000 paint bottom", "Layer Visibility Change"},
      {"blend top",
       [](LayerSwitches& t) {
         return std::make_unique<LayerFrameBlendAction>(&t.graph, t.top, true);
       },
       "0111 1100 paint bottom", "Frame Blend Change"},
      {"blur off bottom",
       [](LayerSwitches& t) {
         return std::make_unique<LayerMotionBlurAction>(&t.graph, t.bottom, false);
       },
       "0101 1000 paint bottom", "Motion Blur Change"},
      {"quality top",
       [](LayerSwitches& t) { return std::make_unique<LayerQualityAction>(&t.graph, t.top, true); },
       "0111 1001 paint bottom", "Quality Change"},
      {"paint top",
       [](LayerSwitches& t) {
         return std::make_unique<LayerSetPaintLayerAction>(&t.graph, t.top, true);
       },
       "0111 1000 paint top", "Layer Paint State Change"},
      {"no paint bottom",
       [](LayerSwitches& t) {
         return std::make_unique<LayerSetPaintLayerAction>(&t.graph, t.bottom, false);
       },
       "0111 1000 paint none", "Layer Paint State Change"},
      {"all visible",
       [](LayerSwitches& t) { return std::make_unique<AllLayersVisibilityAction>(&t.graph, true); },
       "1111 1000 paint bottom", "Layer Visibility Change"},
      {"all hidden",
       [](LayerSwitches& t) {
         return std::make_unique<AllLayersVisibilityAction>(&t.graph, false);
       },
       "0111 0000 paint bottom", "Layer Visibility Change"},
      {"all blend",
       [](LayerSwitches& t) { return std::make_unique<AllLayersFrameBlendAction>(&t.graph, true); },
       "0111 1100 paint bottom", "Frame Blend Change"},
      {"all blur off",
       [](LayerSwitches& t) {
         return std::make_unique<AllLayersMotionBlurAction>(&t.graph, false);
       },
       "0101 1000 paint bottom", "Motion Blur Change"},
      {"all low quality",
       [](LayerSwitches& t) { return std::make_unique<AllLayersQualityAction>(&t.graph, false); },
       "0110 1000 paint bottom", "Quality Change"},
  };
  const std::string before = "0111 1000 paint bottom";
  ASSERT_EQ(State(), before);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto action = c.make(*this);
    std::string description;
    action->GetDescription(description);
    EXPECT_EQ(description, c.description);
    action->Redo();
    EXPECT_EQ(State(), c.after);
    action->Undo();
    EXPECT_EQ(State(), before);
    action->Redo();
    EXPECT_EQ(State(), c.after);
    action->Undo();
    EXPECT_EQ(State(), before);
  }
}

// A hidden top layer passes the bottom one through: the frame is the bottom layer's alone, and
// showing it again (undo) gives the two layers' frame back.
TEST_F(LayerSwitches, AHiddenLayerIsGoneFromTheFrame) {
  graph.FindLayerByID(bottom)->SetEnabled(true);
  const std::vector<UInt8> both = Frame();

  IdGraph alone{ids, &services};
  alone.SetCompRect({0, 0, 12, 16});
  alone.AddLayer(std::make_unique<CompLayer>(&clip1));
  const std::vector<UInt8> bottomAlone = alone.GetFrame(Frames(0))->mPixels;
  ASSERT_NE(both, bottomAlone);

  LayerVisibilityAction hide(&graph, top, false);
  hide.Redo();
  EXPECT_EQ(Frame(), bottomAlone);
  hide.Undo();
  EXPECT_EQ(Frame(), both);

  // Every layer hidden: nothing of either is left.
  AllLayersVisibilityAction hideAll(&graph, false);
  hideAll.Redo();
  IdGraph empty{ids, &services};
  empty.SetCompRect({0, 0, 12, 16});
  EXPECT_EQ(Frame(), empty.GetFrame(Frames(0))->mPixels);
  hideAll.Undo();
  EXPECT_EQ(Frame(), both);
}

// An all-layers step whose layer went meanwhile fails naming it and changes none of the others.
TEST_F(LayerSwitches, AnAllLayersUndoWithALayerGoneChangesNothing) {
  AllLayersVisibilityAction showAll(&graph, true);
  showAll.Redo();
  std::unique_ptr<CompLayer> gone = graph.RemoveLayer(bottom);
  const std::string before = State();
  try {
    showAll.Undo();
    FAIL() << "no exception";
  } catch (const LException& e) {
    EXPECT_EQ(e.GetErrorCode(), kNilPointerError);
    EXPECT_NE(std::string(e.what()).find("layer (" + std::to_string(bottom.stamp) + ", " +
                                         std::to_string(bottom.serial) + ") not found"),
              std::string::npos)
        << e.what();
  }
  EXPECT_EQ(State(), before);
}

}  // namespace
