// Compositions that follow their clips' shown frame, and the playing flag.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "comp/CompGraph.h"
#include "comp/NodeGraph.h"
#include "tests/comp/CompTestSupport.h"

namespace {

// A clip numbered from `first` that announces its shown frame as a clip does.
struct ShowingClip : comptest::PatternClip, LBroadcaster {
  ShowingClip(ObjectID id, SInt32 first, SInt32 count)
      : PatternClip(id, 8, 8, comptest::Solid, count), mFirst(first) {}
  SInt32 GetFirstFrameNumber() const override { return mFirst; }
  LBroadcaster* GetFrameBroadcaster() override { return this; }
  void Show(SInt32 frame) { BroadcastMessage(msg_SourceFrameShown, &frame); }
  SInt32 mFirst;
};

struct TimeEar : LListener {
  void ListenToMessage(MessageT message, void*) override {
    if (message == msg_CompTimeChanged) ++heard;
  }
  int heard = 0;
};

class CompFollowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    a.TakeIDSource(&ids);
    b.TakeIDSource(&ids);
    a.AddListener(&earA);
    b.AddListener(&earB);
  }
  CompLayer& AddLayer(CorvaxCompGraph& composition, ClipFrameSource& clip) {
    return composition.GetNodeGraph().AddLayer(std::make_unique<CompLayer>(&clip));
  }

  comptest::CountingIDs ids;
  CorvaxCompGraph a, b;  // 30 frames each
  TimeEar earA, earB;
};

TEST_F(CompFollowTest, AShownFrameMovesOnlyTheCompositionsUsingTheClip) {
  ShowingClip shot({9, 1}, 1, 40), other({9, 2}, 1, 40);
  AddLayer(a, shot);
  AddLayer(b, other);
  shot.Show(5);
  EXPECT_EQ(a.GetCurrentFrame(), 5);
  EXPECT_EQ(earA.heard, 1);
  EXPECT_EQ(b.GetCurrentFrame(), 1);
  EXPECT_EQ(earB.heard, 0);
  shot.Show(5);
  EXPECT_EQ(earA.heard, 1) << "the frame it already shows tells nothing";
  other.Show(7);
  EXPECT_EQ(b.GetCurrentFrame(), 7);
  EXPECT_EQ(a.GetCurrentFrame(), 5);
}

// The clip's frame goes to where the layer shows it: after the layer's offset, counted from the
// clip's first number; a frame that lands outside the composition's frames leaves the time.
TEST_F(CompFollowTest, TheFrameLandsWhereTheLayerShowsItAndOutsideTheCompositionIsIgnored) {
  ShowingClip shot({9, 1}, 100, 60);
  CompLayer& layer = AddLayer(a, shot);
  layer.GetInputNode().SetSourceOffset(a.GetNodeGraph().FrameToTime(11));
  a.SetCurrentFrame(3);
  struct Case {
    SInt32 clipFrame, compFrame;
  } cases[] = {
      {100, 11},             // the clip's first frame at the offset
      {104, 15}, {119, 30},  // the composition's last frame
      {120, 30},             // past it: kept
      {80, 30},              // before the composition's first frame: kept
      {90, 1},
  };
  for (const Case& c : cases) {
    shot.Show(c.clipFrame);
    EXPECT_EQ(a.GetCurrentFrame(), c.compFrame) << "clip frame " << c.clipFrame;
  }
}

TEST_F(CompFollowTest, ALayerTakenOutOrAClipGoneFollowsNothing) {
  auto shot = std::make_unique<ShowingClip>(ObjectID{9, 1}, 1, 40);
  CompLayer& layer = AddLayer(a, *shot);
  std::unique_ptr<CompLayer> removed = a.GetNodeGraph().RemoveLayer(layer.GetObjectID());
  ASSERT_NE(removed, nullptr);
  shot->Show(6);
  EXPECT_EQ(a.GetCurrentFrame(), 1) << "an undo step keeps the layer, not its following";
  a.GetNodeGraph().AddLayer(std::move(removed));
  shot->Show(6);
  EXPECT_EQ(a.GetCurrentFrame(), 6);
  // The clip going first leaves the node nothing to let go of.
  CompLayer& again = a.GetNodeGraph().GetLayer(0);
  shot.reset();
  again.GetInputNode().SetClip(nullptr);
  ShowingClip next({9, 3}, 1, 40);
  again.GetInputNode().SetClip(&next);
  next.Show(9);
  EXPECT_EQ(a.GetCurrentFrame(), 9);
}

TEST_F(CompFollowTest, TheCurrentFrameStaysWithinTheDurationAndPlayingMarksTheGraph) {
  for (SInt32 frame : {0, 31, -5}) EXPECT_FALSE(a.SetCurrentFrame(frame)) << frame;
  EXPECT_TRUE(a.SetCurrentFrame(30));
  EXPECT_EQ(a.GetNodeGraph().GetCurrentTime().GetValue(), 29 * 1000);
  EXPECT_EQ(earA.heard, 1);

  EXPECT_FALSE(a.IsPlaying());
  a.SetPlaying(true);
  EXPECT_TRUE(a.IsPlaying());
  a.SetPlaying(false);
  EXPECT_FALSE(a.IsPlaying());
}

// A clip of one frame is a still: its layer shows that frame at every frame of the composition
// from its offset, within its trim, and a trim read back before the layer joins a composition
// stays as stored.
TEST_F(CompFollowTest, AStillLastsAsLongAsTheCompositionWithinItsTrim) {
  comptest::PatternClip still({9, 3}, 8, 8, comptest::Solid, 1);
  CompLayer& layer = AddLayer(a, still);
  NodeGraph& graph = a.GetNodeGraph();
  auto shows = [&](SInt32 frame) {
    const CompFramePtr f = graph.GetFrame(graph.FrameToTime(frame));
    return f != nullptr && f->Pixel(f->Width() / 2, f->Height() / 2)[2] == 200;
  };
  EXPECT_EQ(layer.GetInputNode().GetSpanFrameCount(), 30);
  for (SInt32 frame : {1, 2, 15, 30}) EXPECT_TRUE(shows(frame)) << frame;
  layer.GetInputNode().SetSourceOffset(graph.FrameToTime(5));
  EXPECT_FALSE(shows(4));
  EXPECT_TRUE(shows(5));
  EXPECT_TRUE(shows(30));
  layer.GetInputNode().SetTrim(2, 5);  // frames 7 to 10
  EXPECT_EQ(layer.GetInputNode().GetTrimOut(), 5);
  for (SInt32 frame : {6, 11}) EXPECT_FALSE(shows(frame)) << frame;
  for (SInt32 frame : {7, 10}) EXPECT_TRUE(shows(frame)) << frame;

  CompLayer loose(&still);
  loose.GetInputNode().SetTrim(2, 5);
  EXPECT_EQ(loose.GetInputNode().GetTrimIn(), 2);
  EXPECT_EQ(loose.GetInputNode().GetTrimOut(), 5);
}

}  // namespace
