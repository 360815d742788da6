// New Layer: the clip it makes from the composition, the layer on top, and the two undo steps.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/composition/CompositionCommands.h"
#include "app/core/AppClasses.h"
#include "app/project/BinItems.h"
#include "app/project/Project.h"
#include "app/project/ProjectBin.h"
#include "base/undo/UndoCommander.h"
#include "base/undo/UndoStack.h"
#include "clip/Clip.h"
#include "comp/CompGraph.h"
#include "comp/CompLayer.h"
#include "comp/NodeGraph.h"
#include "platform/classlib/LCommander.h"
#include "tests/clip/ClipTestSupport.h"
#include "tests/comp/CompTestSupport.h"

namespace {

// Runs MakeNewLayer on a 40 x 30 composition of 12 frames that already holds one layer, then walks
// the undo stack back and forth. A command target with an undo stack of its own stands in for the
// document, and the fixture makes it the current target before each test, so the steps a test
// causes can be read from that stack. Clips are looked up in the project's bin and layers in the
// composition's node graph, so both ends of each step are checked.
struct UndoDocument : LCommander, CUndoCommander {
  UndoDocument() : CUndoCommander(this) {
    attachment = new CUndoStackAttachment();
    AddAttachment(attachment);
  }
  CUndoStackAttachment* attachment;
};

class NewLayerTest : public ClipTest {
 protected:
  // The undone clip comes back from its stream.
  static void SetUpTestSuite() { RegisterAppClasses(); }
  void SetUp() override {
    ClipTest::SetUp();
    LCommander::SwitchTarget(&mUndo);
    mComp = new CorvaxCompGraph();
    // Rect runs top, left, bottom, right: 30 is the height and 40 the width.
    mComp->SetBounds(Rect{0, 0, 30, 40});
    mComp->SetFrameRate(25.0);
    mComp->SetDuration(12);
    mComp->SetPixelAspect(1.5);
    mProject->AddComposition(mComp);
    mComp->GetNodeGraph().AddLayer(std::make_unique<CompLayer>(&mUnder));
  }
  void TearDown() override {
    // The target points into this fixture, so it is cleared before mUndo goes.
    LCommander::SwitchTarget(nullptr);
    ClipTest::TearDown();
  }
  std::vector<ClipBinItem*> Clips() const {
    std::vector<ClipBinItem*> items;
    mProject->GetRootBin().CollectClipItems(items);
    return items;
  }
  UndoStack& Stack() { return mUndo.attachment->GetStack(); }

  UndoDocument mUndo;
  comptest::PatternClip mUnder{{1, 1}, 40, 30, comptest::Solid, 12};
  CorvaxCompGraph* mComp = nullptr;  // the project's
};

TEST_F(NewLayerTest, MakesAClipOfTheCompositionAndALayerOfItOnTopTwoUndoSteps) {
  NodeGraph& graph = mComp->GetNodeGraph();
  ASSERT_TRUE(MakeNewLayer(*mComp, "Glow pass"));
  // These pointers hold only until the clip's undo below; after it the bin is asked again through
  // Clips().
  const std::vector<ClipBinItem*> clips = Clips();
  ASSERT_EQ(clips.size(), 1u);
  const Clip& clip = *clips[0]->GetClipRef().GetClip();
  EXPECT_EQ(clip.GetName(), "Glow pass");
  const Rect frame = clip.GetFullFrameRect();
  EXPECT_EQ(frame.right - frame.left, 40);
  EXPECT_EQ(frame.bottom - frame.top, 30);
  // Clip frames count from 1, so a duration of 12 gives 1 to 12.
  EXPECT_EQ(clip.GetFrameRange().first, 1);
  EXPECT_EQ(clip.GetFrameRange().last, 12);
  SInt64 duration = 0, scale = 0;
  mComp->GetTimeBase(&duration, &scale);
  EXPECT_EQ(clip.GetFrameDuration(), duration);
  EXPECT_EQ(clip.GetTimeScale(), scale);
  EXPECT_DOUBLE_EQ(clip.GetPixelAspect(), 1.5);

  ASSERT_EQ(graph.GetLayerCount(), 2);
  EXPECT_EQ(graph.GetLayer(1).GetName(), "Glow pass");  // on top: the last in the list
  EXPECT_EQ(graph.GetLayer(0).GetInputNode().GetClip(), &mUnder);

  Stack().Undo();  // the layer
  EXPECT_EQ(graph.GetLayerCount(), 1);
  EXPECT_EQ(Clips().size(), 1u);
  Stack().Undo();  // the clip
  EXPECT_TRUE(Clips().empty());
  // An empty stack after two undos proves there were exactly two steps.
  EXPECT_FALSE(Stack().CanUndo());
  // Redo runs in the order of making: the clip first, then the layer that shows it.
  Stack().Redo();
  Stack().Redo();
  EXPECT_EQ(Clips().size(), 1u);
  ASSERT_EQ(graph.GetLayerCount(), 2);
  EXPECT_EQ(graph.GetLayer(1).GetName(), "Glow pass");
}

TEST_F(NewLayerTest, WithoutAProjectNothingIsMade) {
  // Never added to mProject, so there is no bin to take a clip.
  CorvaxCompGraph loose;
  EXPECT_FALSE(MakeNewLayer(loose, "Layer 1"));
  EXPECT_EQ(loose.GetNodeGraph().GetLayerCount(), 0);
  EXPECT_FALSE(Stack().CanUndo());
}

}  // namespace
