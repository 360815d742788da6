// A composition gives the same bytes whatever the row workers' count: its frames cleared, copied,
// filled with the background and placed in bands of rows.
#include <gtest/gtest.h>

#include "pixel/common/RowBands.h"
#include "tests/comp/ThreeLayerRecipe.h"

using namespace comptest;

namespace {

// Over the background: a layer between pixels (resampled into a cleared frame) at 50 %, and one
// whole pixels off the centre (copied into place) under Multiply over a copy of what is below.
struct TwoPlacedLayers {
  SInt32 width = 640, height = 480;  // frames above a megabyte go to the workers
  CountingIDs ids;
  ScriptedServices services;
  MemoryFrameStore store;
  IdGraph graph{ids, &services, &store};
  PatternClip moved{{2, 1}, width, height, Gradient};
  PatternClip shifted{{2, 2}, width - 40, height - 30, Stripes};
  RenderNode* render = nullptr;

  TwoPlacedLayers() {
    graph.SetCompRect({0, 0, SInt16(height), SInt16(width)});
    graph.SetBackgroundColor({0x9000, 0x2000, 0x6000});
    auto& in1 = graph.AddNode(std::make_unique<FilmInputNode>(&moved));
    auto& geo1 = graph.AddNode(std::make_unique<GeometryNode>());
    geo1.Connect(0, &in1.GetOutput(0));
    KeyframedParameter& position = geo1.GetPositionParameter();
    position.SetKeyframingEnabled(true);
    position.AddKeyframe(Point2DFloatParameterValue(30, 40), Frames(0));
    position.AddKeyframe(Point2DFloatParameterValue(70, 55), Frames(9));
    auto& combine1 = graph.AddNode(std::make_unique<CombineNode>());
    combine1.Connect(0, &geo1.GetOutput(0));
    combine1.GetOpacityParameter().SetValue(FixedParameterValue(32768), Frames(0));

    auto& in2 = graph.AddNode(std::make_unique<FilmInputNode>(&shifted));
    auto& geo2 = graph.AddNode(std::make_unique<GeometryNode>());
    geo2.Connect(0, &in2.GetOutput(0));
    geo2.GetPositionParameter().SetValue(Point2DFloatParameterValue(60, 45), Frames(0));
    auto& combine2 = graph.AddNode(std::make_unique<CombineNode>());
    combine2.SetTransferMode(kCompositeOpMultiply);
    combine2.Connect(0, &geo2.GetOutput(0));
    combine2.Connect(1, &combine1.GetOutput(0));

    render = &graph.AddNode(std::make_unique<RenderNode>());
    render->Connect(0, &combine2.GetOutput(0));
  }

  CompFramePtr Frame(SInt32 n) {
    store.PrepareForFrame(true);
    CompRect out;
    return graph.GetCompFrame(render, 2, Frames(n), Frames(n), &out);
  }
};

// The spare buffers that later renders take hold the bytes of earlier ones, so a byte a band
// failed to write shows as a difference.
TEST(CompThreads, FramesAreTheSameAtOneTwoAndSevenThreads) {
  const SInt32 frames[] = {0, 4, 9};
  std::vector<std::vector<UInt8>> first;
  for (int threads : {1, 2, 7}) {
    SCOPED_TRACE(threads);
    pixel::SetRowThreads(threads);
    TwoPlacedLayers comp;
    for (size_t i = 0; i < 3; ++i) {
      CompFramePtr f = comp.Frame(frames[i]);
      ASSERT_TRUE(f) << "frame " << frames[i];
      ASSERT_EQ(f->mPixels.size(), size_t(640 * 480 * 4));
      if (threads == 1)
        first.push_back(f->mPixels);
      else
        EXPECT_TRUE(f->mPixels == first[i]) << "frame " << frames[i];
    }
  }
  pixel::SetRowThreads(1);
  // The pictures differ from frame to frame and show both layers over the background.
  EXPECT_NE(first[0], first[1]);
  EXPECT_NE(first[1], first[2]);
}

}  // namespace
