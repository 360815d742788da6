// The layer's rotospline matte: what it cuts out of the layer, and its curves in the layer list.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "base/streams/MemoryReader.h"
#include "base/streams/MemoryWriter.h"
#include "base/streams/StreamClassRegistry.h"
#include "comp/LayerStream.h"
#include "comp/RotoActions.h"
#include "platform/toolbox/MacMemory.h"
#include "roto/SplineGeometry.h"
#include "tests/comp/CompTestSupport.h"

using namespace comptest;

namespace {

// The pointer must be set before the first lookup, as FindClip reads the clip's id through it.
// OneLayer sets it in its constructor.
struct Clips : ClipResolver {
  ClipFrameSource* FindClip(const ObjectID& id) override {
    return id == clip->GetClipID() ? clip : nullptr;
  }
  ClipFrameSource* clip = nullptr;
};

std::vector<UInt8> Written(NodeGraph& graph) {
  MemoryWriter writer(NewHandle(0), 1);
  LayerList list(graph);
  writer.WriteObject(list);
  Handle h = writer.DetachDataHandle();
  std::vector<UInt8> bytes(reinterpret_cast<UInt8*>(*h),
                           reinterpret_cast<UInt8*>(*h) + GetHandleSize(h));
  DisposeHandle(h);
  return bytes;
}

// Reads into an existing graph, finding clips through the list's resolver. The reader takes over
// the handle, so nothing is disposed of here. A refusal leaves as an exception, which the damage
// test needs.
void ReadInto(NodeGraph& graph, const std::vector<UInt8>& bytes, ClipResolver& clips) {
  Handle h = NewHandle(Size(bytes.size()));
  std::memcpy(*h, bytes.data(), bytes.size());
  MemoryReader reader(h, 1);
  LayerList list(graph, &clips);
  reader.ReadObject(list);
}

// A closed rectangle of straight edges (handles on the anchors), keyed at frame 0.
CurveClass* Rectangle(float left, float top, float right, float bottom) {
  // Points run clockwise from the top left, so point 0 is left/top and point 1 right/top; later
  // tests rely on both. The bare pointer is meant for AddCurve, after which the curve belongs to
  // the set.
  auto* c = new CurveClass();
  c->SetSplineType(kSplineBezier);
  c->AddPoint(0, left, top);
  c->AddPoint(0, right, top);
  c->AddPoint(0, right, bottom);
  c->AddPoint(0, left, bottom);
  c->SetClosed(true);
  return c;
}

// One opaque 32 x 24 layer on a black background.
struct OneLayer : ::testing::Test {
  void SetUp() override { RegisterKeyframedParameterClasses(); }
  void TearDown() override { ClearStreamClassRegistry(); }
  CountingIDs ids;
  PatternClip clip{{1, 1}, 32, 24, Solid};
  IdGraph graph{ids};
  Clips clips;
  CompLayer* layer = nullptr;
  OneLayer() {
    clips.clip = &clip;
    graph.SetObjectID({7, 100});
    // Rect runs top, left, bottom, right, so this is 32 wide and 24 high, the clip's size.
    graph.SetCompRect({0, 0, 24, 32});
    layer = &graph.AddLayer(std::make_unique<CompLayer>(&clip));
  }
  MultiCurves& Curves() { return layer->GetRotoMatteNode().GetMultiCurves(); }
};

TEST_F(OneLayer, AClosedCurveCutsTheLayerOutExactly) {
  // Left and right edges on pixel boundaries, top and bottom through the middle of a row.
  Curves().AddCurve(Rectangle(8, 6.5f, 24, 18.5f));
  // The edges at x 8 and 24 fill columns 8 to 23 whole. The top at 6.5 covers half of row 6, so
  // red falls from 200 to 100 there, and the bottom at 18.5 does the same to row 18. Red is byte 2
  // of a pixel.
  CompFramePtr f = graph.GetFrame(Frames(0));
  ASSERT_TRUE(f);
  struct Case {
    SInt32 x, y;
    UInt8 red;  // Solid's red, 200, times the matte over black
    const char* where;
  } cases[] = {
      {16, 12, 200, "inside"},
      {8, 10, 200, "first column inside"},
      {23, 10, 200, "last column inside"},
      {7, 10, 0, "left of the curve"},
      {24, 10, 0, "right of the curve"},
      {16, 6, 100, "half-covered top row"},
      {16, 18, 100, "half-covered bottom row"},
      {16, 5, 0, "above"},
      {16, 19, 0, "below"},
      {2, 2, 0, "far outside"},
  };
  for (const Case& k : cases) EXPECT_EQ(f->Pixel(k.x, k.y)[2], k.red) << k.where;
}

TEST_F(OneLayer, OnlyVisibleKeyedClosedCurvesCutAndEditsRenderAgain) {
  CompFramePtr whole = graph.GetFrame(Frames(0));
  // The set holds this same object after AddCurve, so changes made through the pointer act on the
  // curve being rendered.
  CurveClass* open = Rectangle(8, 6, 24, 18);
  open->SetClosed(false);
  Curves().AddCurve(open);
  EXPECT_EQ(graph.GetFrame(Frames(0))->mPixels, whole->mPixels) << "an open curve";
  auto* empty = new CurveClass();
  // Stays in the set to the end, so the later checks also show that a curve without keys does not
  // stop a closed one from cutting.
  Curves().AddCurve(empty);
  EXPECT_EQ(graph.GetFrame(Frames(0))->mPixels, whole->mPixels) << "a curve without keys";
  open->SetClosed(true);
  // This frame has been rendered before, so the graph must notice the change. The count is raised
  // by hand after SetClosed, while the SetVisible calls below are expected to be enough alone.
  open->BumpChangeCount();  // as the closing click does
  EXPECT_EQ(graph.GetFrame(Frames(0))->Pixel(2, 2)[2], 0) << "closed: the outside is cut";
  EXPECT_EQ(graph.GetFrame(Frames(0))->Pixel(12, 12)[2], 200);
  open->SetVisible(false);
  EXPECT_EQ(graph.GetFrame(Frames(0))->mPixels, whole->mPixels) << "hidden";
  // A later frame of the clip takes the only key's shape.
  open->SetVisible(true);
  EXPECT_EQ(graph.GetFrame(Frames(5))->Pixel(2, 2)[2], 0);
}

TEST_F(OneLayer, CurvesAndSettingsRoundTripByteForByte) {
  // Taken before a curve is added: the sample of the earlier form that the end of the test reads
  // back.
  const std::vector<UInt8> plain = Written(graph);
  CurveClass* c = Rectangle(8, 6.5f, 24, 18.5f);
  Curves().AddCurve(c);
  c->SetFeather(2);
  Curves().AddCurve(Rectangle(1, 1, 4, 4));
  layer->GetRotoMatteNode().GetMotionBlurSettings().sampleCount = 4;
  const std::vector<UInt8> bytes = Written(graph);
  EXPECT_GT(bytes.size(), plain.size());

  // The copy gets its id and rectangle by hand before the read; the two frames can match only if
  // both compositions have the same size.
  IdGraph copy{ids};
  copy.SetObjectID({7, 100});
  copy.SetCompRect({0, 0, 24, 32});
  ReadInto(copy, bytes, clips);
  ASSERT_EQ(copy.GetLayerCount(), 1);
  RotoMatteNode& roto = copy.GetLayer(0).GetRotoMatteNode();
  ASSERT_TRUE(roto.PeekMultiCurves());
  EXPECT_EQ(roto.PeekMultiCurves()->GetCount(), 2);
  EXPECT_EQ(roto.GetMotionBlurSettings().sampleCount, 4);
  // A set finds its layer by id, so it must carry the id of the layer it was read into.
  EXPECT_EQ(roto.PeekMultiCurves()->GetLayerID(), copy.GetLayer(0).GetObjectID());
  EXPECT_EQ(Written(copy), bytes);
  EXPECT_EQ(copy.GetFrame(Frames(0))->mPixels, graph.GetFrame(Frames(0))->mPixels);

  // A layer list without rotosplines keeps its earlier form.
  IdGraph again{ids};
  ReadInto(again, plain, clips);
  EXPECT_EQ(Written(again), plain);
  // The version follows from what the graph holds: the curves alone raise it, so a list without
  // them keeps its bytes.
  EXPECT_EQ(LayerList(again).GetWriteVersion(), UInt32(LayerList::kVersionWithoutEffects));
  EXPECT_EQ(LayerList(graph).GetWriteVersion(), UInt32(LayerList::kVersionWithRotosplines));
}

// A switched-off rotospline matte passes the clip's frame uncut, and only then is the seventh
// version written, which keeps the switch.
TEST_F(OneLayer, ASwitchedOffMattePassesTheFrameAndComesBackOff) {
  const std::vector<UInt8> whole = graph.GetFrame(Frames(0))->mPixels;
  Curves().AddCurve(Rectangle(8, 6.5f, 24, 18.5f));
  const std::vector<UInt8> cut = graph.GetFrame(Frames(0))->mPixels;
  ASSERT_NE(cut, whole);
  EXPECT_EQ(LayerList(graph).GetWriteVersion(), UInt32(LayerList::kVersionWithRotosplines));
  layer->GetRotoMatteNode().SetEnabled(false);
  EXPECT_EQ(graph.GetFrame(Frames(0))->mPixels, whole);
  EXPECT_EQ(LayerList(graph).GetWriteVersion(), UInt32(LayerList::kVersionWithRotoSwitch));
  const std::vector<UInt8> bytes = Written(graph);

  IdGraph copy{ids};
  copy.SetObjectID({7, 100});
  copy.SetCompRect({0, 0, 24, 32});
  ReadInto(copy, bytes, clips);
  ASSERT_EQ(copy.GetLayerCount(), 1);
  EXPECT_FALSE(copy.GetLayer(0).GetRotoMatteNode().IsEnabled());
  EXPECT_EQ(copy.GetFrame(Frames(0))->mPixels, whole);
  EXPECT_EQ(Written(copy), bytes);
  // The curve was written although the matte was off, so switching the copy on must give the cut
  // frame.
  copy.GetLayer(0).GetRotoMatteNode().SetEnabled(true);
  EXPECT_EQ(copy.GetFrame(Frames(0))->mPixels, cut);
}

TEST_F(OneLayer, DamagedRotosplinesAreNamedAndKeepTheLayers) {
  Curves().AddCurve(Rectangle(8, 6, 24, 18));
  const std::vector<UInt8> bytes = Written(graph);
  // The motion-blur record (version 2) is the only one of its kind: the curve count follows its
  // 22 bytes, the curve record's version follows the count.
  size_t settingsAt = 0;
  // Finds the record by its bytes: version 2 in the first four, then 1, 180 and 0x010E at fixed
  // places. The limit of 22 bytes keeps each comparison inside the block; a settingsAt still at 0
  // means not found and stops the test below.
  for (size_t i = 0; i + 22 <= bytes.size(); ++i)
    if (bytes[i] == 0 && bytes[i + 1] == 0 && bytes[i + 2] == 0 && bytes[i + 3] == 2 &&
        bytes[i + 4] == 1 && bytes[i + 8] == 180 && bytes[i + 11] == 0x01 &&
        bytes[i + 12] == 0x0E) {
      settingsAt = i;
      break;
    }
  ASSERT_NE(settingsAt, 0u);
  const size_t countAt = settingsAt + 22;
  // The terms add up to 28 bytes. The first two are the count and the curve record's version; a
  // change to the fields ahead of the feather must be made here too.
  const size_t featherAt = countAt + 4 + 4 + 1 + 6 + 4 + 4 + 1 + 4;  // after the name ""
  // Each case changes one byte of a big-endian number. The count is 00 00 00 01, so 0x40 in its
  // first byte makes 0x40000001, or 1,073,741,825, and 200 in its last makes 200.
  struct Case {
    size_t offset;
    UInt8 value;
    const char* words;
  } cases[] = {
      {settingsAt + 3, 9, "layer 0 rotospline motion-blur settings newer than version 2"},
      {countAt, 0x40, "layer 0 rotospline count 1,073,741,825"},
      {countAt + 3, 200, "layer 0 rotospline count 200"},
      {countAt + 4 + 3, 99, "layer 0 rotospline 0 unreadable"},
      {featherAt, 0x7F, "feather"},
  };
  for (const Case& k : cases) {
    std::vector<UInt8> damaged = bytes;
    damaged[k.offset] = k.value;
    IdGraph other{ids};
    // A layer of the graph's own, to show that a refused read leaves it with the same id. A read
    // that cleared the graph before checking the bytes would fail here.
    other.AddLayer(std::make_unique<CompLayer>(&clip));
    const ObjectID kept = other.GetLayer(0).GetObjectID();
    try {
      ReadInto(other, damaged, clips);
      ADD_FAILURE() << k.words;
    } catch (const LException& e) {
      EXPECT_NE(std::string(e.what()).find(k.words), std::string::npos) << e.what();
    }
    ASSERT_EQ(other.GetLayerCount(), 1) << k.words;
    EXPECT_EQ(other.GetLayer(0).GetObjectID(), kept) << k.words;
  }
}

TEST_F(OneLayer, TheSetFindsItsLayerOnlyWhileTheLayerIsInTheComposition) {
  MultiCurves& set = Curves();
  EXPECT_EQ(set.GetCompositionID(), ObjectID({7, 100}));
  // The cast makes both sides pointers to the same base, so one object compares equal to itself.
  EXPECT_EQ(&set.ResolveLayer(), static_cast<RotoLayer*>(&layer->GetRotoMatteNode()));
  SInt32 first = -1, last = -1;
  EXPECT_TRUE(set.ResolveLayer().GetInputFrameRange(first, last));
  EXPECT_EQ(last, 99);
  Curves().AddCurve(Rectangle(8, 6, 24, 18));
  MultiCurves snapshot(set);  // an undo's copy resolves the layer through the source's ids
  EXPECT_EQ(snapshot.GetCount(), 1);
  // The layer lives on in this pointer, so set, which refers into its matte node, stays valid
  // although the lookup by id now fails.
  std::unique_ptr<CompLayer> removed = graph.RemoveLayer(layer->GetObjectID());
  EXPECT_THROW(set.ResolveLayer(), LException);
  graph.AddLayer(std::move(removed));
  EXPECT_NO_THROW(set.ResolveLayer());
}

// The committed block (also the fuzz target's seed): a layer with a closed, feathered curve and
// one open curve with a tangent, and motion-blur settings of its own.
TEST_F(OneLayer, TheCommittedRotosplineBlockReadsAndWritesTheSame) {
  CurveClass* closed = Rectangle(8, 6.5f, 24, 18.5f);
  closed->SetFeather(1);
  Curves().AddCurve(closed);
  CurveClass* open = Rectangle(2, 2, 6, 6);
  open->SetClosed(false);
  bool temporary = false;
  // Point 1 is the top right corner, (6, 2). With the out handle at (7, 1), MirrorHandle puts the
  // in handle on the far side of the anchor, at 2 * 6 - 7 = 5 and 2 * 2 - 1 = 3, the values
  // checked at the end.
  CurvePoint& p = (*open->GetKeyAt(0, temporary))[1];
  p.outHandle = {7, 1};
  MirrorHandle(p, true);
  Curves().AddCurve(open);
  layer->GetRotoMatteNode().SetMotionBlur(true);
  layer->GetRotoMatteNode().GetMotionBlurSettings().shutterAngle = 90;
  const std::string path = std::string(VISTREL_COMP_DATA) + "/layers-with-rotosplines.block";
  std::ifstream in(path, std::ios::binary);
  const std::vector<UInt8> golden((std::istreambuf_iterator<char>(in)), {});
  ASSERT_FALSE(golden.empty()) << path;
  EXPECT_EQ(Written(graph), golden);
  IdGraph copy{ids};
  copy.SetObjectID({7, 100});
  copy.SetCompRect({0, 0, 24, 32});
  ReadInto(copy, golden, clips);
  RotoMatteNode& roto = copy.GetLayer(0).GetRotoMatteNode();
  // Curves are counted from 1: the first is the feathered, closed one, the second the open one.
  ASSERT_EQ(roto.GetMultiCurves().GetCount(), 2);
  EXPECT_TRUE(roto.GetMotionBlur());
  EXPECT_EQ(roto.GetMotionBlurSettings().shutterAngle, 90);
  EXPECT_EQ(roto.GetMultiCurves().GetCurve(1)->GetFeather(), 1);
  EXPECT_FALSE(roto.GetMultiCurves().GetCurve(2)->IsClosed());
  StKeyShape shape(*roto.GetMultiCurves().GetCurve(2), 0);
  EXPECT_FLOAT_EQ((*shape.Get())[1].inHandle.x, 5);
  EXPECT_FLOAT_EQ((*shape.Get())[1].inHandle.y, 3);
}

// Answers for one graph by its id and gives null for another. The graph is handed this object's
// address, so the finder has to stay alive while undo steps run.
struct OneGraph : NodeGraphFinder {
  explicit OneGraph(NodeGraph& g) : graph(g) { g.SetGraphFinder(this); }
  NodeGraph* FindGraph(const ObjectID& id) override {
    return id == graph.GetGraphID() ? &graph : nullptr;
  }
  NodeGraph& graph;
};

// Posted before their edits: undo puts back what the step copied, redo the edit, and the matte
// follows each time.
TEST_F(OneLayer, UndoStepsExchangeACurveOrTheWholeSet) {
  OneGraph finder(graph);
  const std::vector<UInt8> whole = graph.GetFrame(Frames(0))->mPixels;
  RotosplineSetAction added(&graph, layer->GetObjectID());
  Curves().AddCurve(Rectangle(8, 6, 24, 18));
  const std::vector<UInt8> cut = graph.GetFrame(Frames(0))->mPixels;
  ASSERT_NE(cut, whole);

  RotosplineCurveAction moved(&graph, layer->GetObjectID(), 1);
  Curves().GetCurve(1)->SelectAllPoints(0);
  Curves().GetCurve(1)->OffsetSelectedPoints(0, 4, 0);
  const std::vector<UInt8> movedPixels = graph.GetFrame(Frames(0))->mPixels;
  ASSERT_NE(movedPixels, cut);
  moved.Undo();
  EXPECT_EQ(graph.GetFrame(Frames(0))->mPixels, cut);
  EXPECT_EQ(Curves().GetCurrentCurve(), Curves().GetCurve(1));
  moved.Redo();
  EXPECT_EQ(graph.GetFrame(Frames(0))->mPixels, movedPixels);
  // Puts the left edge back from 12 to 8, where the steps below and the last comparison with cut
  // expect it.
  moved.Undo();

  // Two curves by position: both come back, the third one left alone.
  for (float left : {2.0f, 20.0f}) Curves().AddCurve(Rectangle(left, 1, left + 4, 4));
  RotosplineCurvesAction both(&graph, layer->GetObjectID(), {1, 3});
  for (SInt32 i : {1, 2, 3}) {
    Curves().GetCurve(i)->SelectAllPoints(0);
    // The left edges go from 8, 2 and 20 to 9, 3 and 21. The step copied curves 1 and 3 alone, so
    // undo gives 8, 3 and 20: curve 2 keeps its move.
    Curves().GetCurve(i)->OffsetSelectedPoints(0, 1, 0);
  }
  both.Undo();
  const float lefts[] = {8, 3, 20};
  for (SInt32 i : {1, 2, 3}) {
    StKeyShape shape(*Curves().GetCurve(i), 0);
    EXPECT_EQ(shape.Get()->front().anchor.x, lefts[i - 1]) << "curve " << i;
  }
  both.Redo();
  {
    StKeyShape shape(*Curves().GetCurve(3), 0);
    EXPECT_EQ(shape.Get()->front().anchor.x, 21.0f);
  }
  EXPECT_THROW(RotosplineCurvesAction(&graph, layer->GetObjectID(), {1, 4}), LException);
  both.Undo();
  // Takes off the two extra curves, so that the set holds curve 1 alone and the last redo can
  // match cut. RemoveCurve takes a curve out without freeing it, so it is deleted here.
  for (SInt32 i = 0; i < 2; ++i) {
    CurveClass* last = Curves().LastCurve();
    Curves().RemoveCurve(last);
    delete last;
  }
  Curves().SetCurrentCurve(Curves().GetCurve(1));

  // Undo exchanges the live set for the empty one copied at the start; redo brings the curve back.
  added.Undo();
  EXPECT_EQ(Curves().GetCount(), 0);
  EXPECT_EQ(graph.GetFrame(Frames(0))->mPixels, whole);
  added.Redo();
  EXPECT_EQ(Curves().GetCount(), 1);
  EXPECT_EQ(graph.GetFrame(Frames(0))->mPixels, cut);

  // Without its layer a step does nothing.
  std::unique_ptr<CompLayer> removed = graph.RemoveLayer(layer->GetObjectID());
  // The removed layer keeps its one curve, as the step finds no layer to change. Making a new step
  // for such a layer throws instead.
  EXPECT_NO_THROW(added.Undo());
  EXPECT_EQ(removed->GetRotoMatteNode().GetMultiCurves().GetCount(), 1);
  EXPECT_THROW(RotosplineCurveAction(&graph, removed->GetObjectID(), 1), LException);
}

}  // namespace
