#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <iterator>

#include "base/streams/MemoryReader.h"
#include "base/streams/MemoryWriter.h"
#include "base/streams/StreamClassRegistry.h"
#include "base/streams/StreamContext.h"
#include "comp/CompActions.h"
#include "comp/CompGraph.h"
#include "comp/LayerStream.h"
#include "platform/toolbox/MacMemory.h"
#include "tests/comp/ThreeLayerRecipe.h"

using namespace comptest;

namespace {

struct Clips : ClipResolver {
  ClipFrameSource* FindClip(const ObjectID& id) override {
    for (ClipFrameSource* c : known)
      if (c->GetClipID() == id) return c;
    return nullptr;
  }
  std::vector<ClipFrameSource*> known;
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

void ReadInto(NodeGraph& graph, const std::vector<UInt8>& bytes, ClipResolver& clips) {
  Handle h = NewHandle(Size(bytes.size()));
  std::memcpy(*h, bytes.data(), bytes.size());
  std::unique_ptr<MemoryReader> reader;
  try {
    reader = std::make_unique<MemoryReader>(h, 1);
  } catch (const LException&) {
    DisposeHandle(h);  // a damaged table leaves the block with its caller
    throw;
  }
  LayerList list(graph, &clips);
  reader->ReadObject(list);
}

// One byte of a stream changed at a time: each read is refused with its words and leaves the
// graph without layers.
struct Damage {
  size_t offset;
  UInt8 value;
  const char* words;
};
void ExpectEachDamageRefused(const std::vector<UInt8>& bytes, ClipResolver& clips,
                             std::initializer_list<Damage> cases) {
  for (const Damage& k : cases) {
    std::vector<UInt8> damaged = bytes;
    damaged[k.offset] = k.value;
    NodeGraph target;
    try {
      ReadInto(target, damaged, clips);
      ADD_FAILURE() << k.words;
    } catch (const LException& e) {
      EXPECT_NE(std::string(e.what()).find(k.words), std::string::npos) << e.what();
    }
    EXPECT_EQ(target.GetLayerCount(), 0) << k.words;
  }
}

struct LayerStreamTest : ::testing::Test {
  void SetUp() override { RegisterKeyframedParameterClasses(); }
  void TearDown() override { ClearStreamClassRegistry(); }
};

// Three layers like the recipe's, built as layers: a moving blurred one at 50 %, one under
// Multiply cut by the third's luminance.
struct LayeredComp {
  CountingIDs ids;
  IdGraph graph{ids};
  PatternClip a{{1, 1}, 32, 24, Gradient}, b{{1, 2}, 32, 24, Stripes}, c{{1, 3}, 32, 24, Ramp};
  Clips clips;
  LayeredComp() {
    clips.known = {&a, &b, &c};
    graph.SetCompRect({0, 0, 24, 32});
    CompLayer& moving = graph.AddLayer(std::make_unique<CompLayer>(&a));
    moving.SetName("Moving");
    moving.GetGeometryNode().SetMotionBlur(true);
    KeyframedParameter& position = moving.GetGeometryNode().GetPositionParameter();
    position.SetKeyframingEnabled(true);
    position.AddKeyframe(Point2DFloatParameterValue(30, 40), Frames(0));
    position.AddKeyframe(Point2DFloatParameterValue(70, 55), Frames(9));
    moving.GetCombineNode().GetOpacityParameter().SetValue(FixedParameterValue(32768), Frames(0));
    CompLayer& matteSource = graph.AddLayer(std::make_unique<CompLayer>(&c));
    matteSource.SetEnabled(false);
    CompLayer& multiplied = graph.AddLayer(std::make_unique<CompLayer>(&b));
    multiplied.GetCombineNode().SetTransferMode(kCompositeOpMultiply);
    multiplied.SetMatteSource(&matteSource);
    multiplied.GetMatteNode()->SetChannel(ChannelMatteNode::kLuminance);
  }
};

TEST_F(LayerStreamTest, LayersRoundTripByteForByteAndRenderTheSame) {
  LayeredComp original;
  const std::vector<UInt8> bytes = Written(original.graph);
  NodeGraph copy;
  copy.SetCompRect({0, 0, 24, 32});
  ReadInto(copy, bytes, original.clips);
  ASSERT_EQ(copy.GetLayerCount(), 3);
  EXPECT_EQ(Written(copy), bytes);
  EXPECT_EQ(copy.GetLayer(0).GetName(), "Moving");
  EXPECT_EQ(copy.GetLayer(2).GetMatteSource(), &copy.GetLayer(1));
  for (SInt32 n : {0, 4, 9}) {
    CompFramePtr want = original.graph.GetFrame(Frames(n));
    CompFramePtr got = copy.GetFrame(Frames(n));
    ASSERT_TRUE(want && got);
    EXPECT_EQ(got->mPixels, want->mPixels) << "frame " << n;
  }
}

// A parameter's extrapolation is kept with its layer: the reread layer moves on past its last key
// by repeating its keys, as the original does.
TEST_F(LayerStreamTest, ExtrapolationComesBackAndRendersTheRepeatedKeys) {
  LayeredComp original;
  KeyframedParameter& position =
      original.graph.GetLayer(0).GetGeometryNode().GetPositionParameter();
  position.SetExtrapolation(KeyframedParameter::kExtrapolateCycle);
  const std::vector<UInt8> bytes = Written(original.graph);
  NodeGraph copy;
  copy.SetCompRect({0, 0, 24, 32});
  ReadInto(copy, bytes, original.clips);
  ASSERT_EQ(copy.GetLayerCount(), 3);
  EXPECT_EQ(copy.GetLayer(0).GetGeometryNode().GetPositionParameter().GetExtrapolation(),
            KeyframedParameter::kExtrapolateCycle);
  EXPECT_EQ(Written(copy), bytes);
  KeyframedParameter& read = copy.GetLayer(0).GetGeometryNode().GetPositionParameter();
  // Values copied out: both lookups answer with the parameter's one scratch value.
  auto at = [&](SInt64 frame) {
    const ParameterValue& v = read.GetValueAt(Frames(frame));
    return std::make_pair(v.GetDimension(0), v.GetDimension(1));
  };
  EXPECT_EQ(at(13), at(4));
  EXPECT_NE(at(13), at(9));  // not held at the last key
  CompFramePtr want = original.graph.GetFrame(Frames(13));
  CompFramePtr got = copy.GetFrame(Frames(13));
  ASSERT_TRUE(want && got);
  EXPECT_EQ(got->mPixels, want->mPixels);
}

// Lock, frame blend, draft quality and the paint layer come back from the tenth version, which
// only a layer with one of them set needs; two paint layers are damage.
TEST_F(LayerStreamTest, TheLayerSwitchesComeBackInTheTenthVersion) {
  LayeredComp original;
  EXPECT_LT(LayerList(original.graph).GetWriteVersion(), UInt32(LayerList::kVersionWithSwitches));
  original.graph.GetLayer(0).SetLocked(true);
  original.graph.GetLayer(1).SetFrameBlend(true);
  original.graph.GetLayer(2).SetHighQuality(false);
  original.graph.SetPaintLayer(&original.graph.GetLayer(1));
  EXPECT_EQ(LayerList(original.graph).GetWriteVersion(), UInt32(LayerList::kVersionWithSwitches));
  const std::vector<UInt8> bytes = Written(original.graph);
  // The golden block is also a seed of the layer stream's fuzz target.
  const std::string path = std::string(VISTREL_COMP_DATA) + "/layers-with-switches.block";
  std::ifstream in(path, std::ios::binary);
  const std::vector<UInt8> golden((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(bytes, golden) << path;
  NodeGraph copy;
  copy.SetCompRect({0, 0, 24, 32});
  ReadInto(copy, bytes, original.clips);
  ASSERT_EQ(copy.GetLayerCount(), 3);
  EXPECT_EQ(Written(copy), bytes);
  EXPECT_TRUE(copy.GetLayer(0).IsLocked());
  EXPECT_FALSE(copy.GetLayer(1).IsLocked());
  EXPECT_TRUE(copy.GetLayer(1).IsFrameBlend());
  EXPECT_TRUE(copy.GetLayer(1).IsHighQuality());
  EXPECT_FALSE(copy.GetLayer(2).IsHighQuality());
  EXPECT_EQ(copy.GetPaintLayer(), &copy.GetLayer(1));
  EXPECT_EQ(copy.GetFrame(Frames(4))->mPixels, original.graph.GetFrame(Frames(4))->mPixels);

  // The last layer's paint flag, the list's last byte before its end, set as well.
  original.graph.GetLayer(2).SetPaintLayerFlag(true);
  NodeGraph damaged;
  try {
    ReadInto(damaged, Written(original.graph), original.clips);
    ADD_FAILURE() << "two paint layers read";
  } catch (const LException& e) {
    EXPECT_NE(std::string(e.what()).find("layer 2 a second paint layer"), std::string::npos)
        << e.what();
  }
  EXPECT_EQ(damaged.GetLayerCount(), 0);
}

TEST_F(LayerStreamTest, AScaledLayerKeepsItsScale) {
  LayeredComp original;
  KeyframedParameter& scale = original.graph.GetLayer(2).GetGeometryNode().GetScaleParameter();
  scale.SetValue(Point2DFloatParameterValue(0.5f, 2), Frames(0));
  NodeGraph copy;
  copy.SetCompRect({0, 0, 24, 32});
  ReadInto(copy, Written(original.graph), original.clips);
  const ParameterValue& read =
      copy.GetLayer(2).GetGeometryNode().GetScaleParameter().GetValueAt(Frames(0));
  EXPECT_FLOAT_EQ(read.GetDimension(0), 0.5f);
  EXPECT_FLOAT_EQ(read.GetDimension(1), 2);
  EXPECT_EQ(copy.GetFrame(Frames(3))->mPixels, original.graph.GetFrame(Frames(3))->mPixels);
}

TEST_F(LayerStreamTest, DamageNamesTheFieldAndKeepsTheLayers) {
  LayeredComp original;
  const std::vector<UInt8> bytes = Written(original.graph);
  // Offsets from the start of the list's data: after the block header and the object header the
  // writer puts first, which the first layer id locates.
  std::vector<UInt8> probe = bytes;
  const UInt32 firstSerial = original.graph.GetLayer(0).GetObjectID().serial;
  size_t countAt = 0;
  for (size_t i = 0; i + 12 <= probe.size(); ++i) {
    if (probe[i] == 0 && probe[i + 1] == 0 && probe[i + 2] == 0 && probe[i + 3] == 3 &&
        probe[i + 11] == UInt8(firstSerial)) {
      countAt = i;
      break;
    }
  }
  ASSERT_NE(countAt, 0u);
  const size_t modeAt = countAt + 4 + 16 + 4 + 6;  // count, two ids, name "Moving"
  struct Case {
    size_t offset;
    UInt8 value;
    const char* words;
  } cases[] = {
      {countAt, 0x7F, "layer count"},
      {countAt + 3, 200, "layer count"},
      {countAt + 4 + 12, 0x55, "layer 0 clip (1, "},
      {modeAt + 3, 0, "transfer mode 0"},
      {modeAt + 3, 201, "transfer mode 201"},
      {modeAt + 4 + 2 + 8 + 3, 9, "matte channel 9"},
  };
  for (const Case& k : cases) {
    std::vector<UInt8> damaged = bytes;
    damaged[k.offset] = k.value;
    LayeredComp target;
    ObjectID kept = target.graph.GetLayer(0).GetObjectID();
    try {
      ReadInto(target.graph, damaged, original.clips);
      ADD_FAILURE() << k.words;
    } catch (const LException& e) {
      EXPECT_NE(std::string(e.what()).find(k.words), std::string::npos) << e.what();
    }
    EXPECT_EQ(target.graph.GetLayerCount(), 3) << k.words;
    EXPECT_EQ(target.graph.GetLayer(0).GetObjectID(), kept) << k.words;
  }
}

// A track matte without a source, or one switched off, makes the sixth version, which keeps
// both with their settings; a record whose matte has a source but no matte flag is damage.
TEST_F(LayerStreamTest, AMatteWithoutASourceOrSwitchedOffComesBackInTheSixthVersion) {
  LayeredComp original;
  EXPECT_LT(LayerList(original.graph).GetWriteVersion(), UInt32(LayerList::kVersionWithAnchor));
  ChannelMatteNode& loose = original.graph.GetLayer(0).AddMatte();
  loose.SetChannel(ChannelMatteNode::kRed);
  loose.SetInvert(true);
  EXPECT_EQ(LayerList(original.graph).GetWriteVersion(),
            UInt32(LayerList::kVersionWithTrackMattes));
  const std::vector<UInt8> on = Written(original.graph);
  original.graph.GetLayer(2).GetMatteNode()->SetEnabled(false);
  const std::vector<UInt8> bytes = Written(original.graph);
  const CompFramePtr want = original.graph.GetFrame(Frames(4));

  NodeGraph copy;
  copy.SetCompRect({0, 0, 24, 32});
  ReadInto(copy, bytes, original.clips);
  EXPECT_EQ(Written(copy), bytes);
  const ChannelMatteNode* read = copy.GetLayer(0).GetMatteNode();
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(copy.GetLayer(0).GetMatteSource(), nullptr);
  EXPECT_EQ(read->GetChannel(), ChannelMatteNode::kRed);
  EXPECT_TRUE(read->GetInvert());
  EXPECT_TRUE(read->IsEnabled());
  ASSERT_NE(copy.GetLayer(2).GetMatteNode(), nullptr);
  EXPECT_FALSE(copy.GetLayer(2).GetMatteNode()->IsEnabled());
  EXPECT_EQ(copy.GetLayer(2).GetMatteSource(), &copy.GetLayer(1));
  EXPECT_EQ(copy.GetLayer(1).GetMatteNode(), nullptr);
  EXPECT_EQ(copy.GetFrame(Frames(4))->mPixels, want->mPixels);

  // The one byte the switch changed is the last layer's on flag; its matte flag stands before.
  ASSERT_EQ(on.size(), bytes.size());
  size_t onAt = 0;
  for (size_t i = 0; i < bytes.size(); ++i)
    if (bytes[i] != on[i]) onAt = i;
  ASSERT_GT(onAt, 0u);
  std::vector<UInt8> damaged = bytes;
  damaged[onAt - 1] = 0;
  NodeGraph target;
  try {
    ReadInto(target, damaged, original.clips);
    ADD_FAILURE() << "a matte source without a matte was read";
  } catch (const LException& e) {
    const ObjectID& source = original.graph.GetLayer(1).GetObjectID();
    const std::string words = "layer 2 matte source (" + std::to_string(source.stamp) + ", " +
                              std::to_string(source.serial) + ") without a track matte";
    EXPECT_NE(std::string(e.what()).find(words), std::string::npos) << e.what();
  }
  EXPECT_EQ(target.GetLayerCount(), 0);
}

TEST_F(LayerStreamTest, EveryByteFlippedReadsAsDamageOrLayers) {
  LayeredComp original;
  const std::vector<UInt8> bytes = Written(original.graph);
  int damaged = 0, read = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::vector<UInt8> flipped = bytes;
    flipped[i] ^= 0xFF;
    NodeGraph target;
    try {
      ReadInto(target, flipped, original.clips);
      ++read;
    } catch (const LException&) {
      ++damaged;
    }
  }
  EXPECT_GT(damaged, 0);
  EXPECT_GT(read, 0);  // names, flags and values still read
}

template <class T>
std::vector<UInt8> WrittenObject(const T& object) {
  MemoryWriter writer(NewHandle(0), 1);
  writer.WriteObject(object);
  Handle h = writer.DetachDataHandle();
  std::vector<UInt8> bytes(reinterpret_cast<UInt8*>(*h),
                           reinterpret_cast<UInt8*>(*h) + GetHandleSize(h));
  DisposeHandle(h);
  return bytes;
}

TEST_F(LayerStreamTest, CompositionWithLayersRoundTripsByteForByte) {
  LayeredComp source;  // for its clips and id source
  CorvaxCompGraph comp;
  comp.TakeIDSource(&source.ids);
  comp.SetName("Three");
  comp.SetBounds({0, 0, 24, 32});
  NodeGraph& graph = comp.GetNodeGraph();
  graph.AddLayer(std::make_unique<CompLayer>(&source.a)).SetName("A");
  graph.AddLayer(std::make_unique<CompLayer>(&source.b))
      .GetCombineNode()
      .SetTransferMode(kCompositeOpMultiply);
  const std::vector<UInt8> bytes = WrittenObject(comp);

  // Read into a context that finds the clips, as a project lends its own.
  StreamContext into;
  into.Lend<ClipResolver>(&source.clips);
  Handle h = NewHandle(Size(bytes.size()));
  std::memcpy(*h, bytes.data(), bytes.size());
  MemoryReader reader(h, 1);
  reader.SetContext(&into);
  CorvaxCompGraph copy;
  reader.ReadObject(copy);
  EXPECT_EQ(copy.GetLayerCount(), 2);
  EXPECT_EQ(copy.GetNodeGraph().GetGraphID(), comp.GetObjectID());
  EXPECT_EQ(WrittenObject(copy), bytes);
  CompFramePtr want = graph.GetFrame(Frames(2)), got = copy.GetNodeGraph().GetFrame(Frames(2));
  ASSERT_TRUE(want && got);
  EXPECT_EQ(got->mPixels, want->mPixels);

  // Without layers the composition keeps its first form: no layer list.
  const std::string tag = "LyrL";
  auto holdsList = [&](const std::vector<UInt8>& b) {
    return std::search(b.begin(), b.end(), tag.begin(), tag.end()) != b.end();
  };
  EXPECT_TRUE(holdsList(bytes));
  EXPECT_FALSE(holdsList(WrittenObject(CorvaxCompGraph())));
}

}  // namespace

// The layer's start time, from the second version of the list: kept through the stream, and one
// without a time base is damage named by its field.
TEST_F(LayerStreamTest, StartTimesRoundTripAndOneWithoutABaseIsDamage) {
  LayeredComp original;
  original.graph.GetLayer(1).GetInputNode().SetSourceOffset(Frames(12));
  NodeGraph copy;
  ReadInto(copy, Written(original.graph), original.clips);
  EXPECT_EQ(copy.GetLayer(1).GetInputNode().GetSourceOffset(), Frames(12));
  EXPECT_EQ(copy.GetLayer(0).GetInputNode().GetSourceOffset(), Frames(0));

  original.graph.GetLayer(2).GetInputNode().SetSourceOffset(Time());
  try {
    ReadInto(copy, Written(original.graph), original.clips);
    ADD_FAILURE() << "read";
  } catch (const LException& e) {
    EXPECT_NE(std::string(e.what()).find("layer 2 start time without a time base"),
              std::string::npos)
        << e.what();
  }
  EXPECT_EQ(copy.GetLayer(1).GetInputNode().GetSourceOffset(), Frames(12));  // kept

  // The layer's frames count from its start in 32 bits: a start at an open end of time, or past
  // the frames that leaves room for, is damage; the last one that does is read.
  struct Far {
    SInt64 value;
    const char* words;
  };
  const Far cases[] = {
      {INT64_MIN,
       "layer 2 start time -9,223,372,036,854,775,808 at 1,000 a frame, frames -2,147,483,646 to "
       "2,147,483,646 allowed"},
      {2147483647000, "layer 2 start time 2,147,483,647,000 at 1,000 a frame"},
      {-2147483647000, "layer 2 start time -2,147,483,647,000 at 1,000 a frame"},
      {2147483646999, nullptr},
  };
  for (const Far& c : cases) {
    original.graph.GetLayer(2).GetInputNode().SetSourceOffset(Time(c.value, 1000, 30000));
    std::string why;
    try {
      NodeGraph far;
      ReadInto(far, Written(original.graph), original.clips);
    } catch (const LException& e) {
      why = e.what();
    }
    if (c.words == nullptr) {
      EXPECT_EQ(why, "") << c.value;
    } else {
      EXPECT_NE(why.find(c.words), std::string::npos) << c.value << ": " << why;
    }
  }
}

// A moved or keyed anchor point makes the list's fifth version, which keeps it and renders the
// same; lists whose anchors all sit in the middle keep their older forms.
TEST_F(LayerStreamTest, AMovedAnchorPointComesBackAndOnlyThenIsTheFifthVersionWritten) {
  LayeredComp original;
  EXPECT_EQ(LayerList(original.graph).GetWriteVersion(), UInt32(LayerList::kVersionWithoutEffects));
  KeyframedParameter& anchor = original.graph.GetLayer(2).GetGeometryNode().GetAnchorParameter();
  original.graph.GetLayer(2).GetGeometryNode().GetRotationParameter().SetValue(
      FixedParameterValue(30 << 16), Frames(0));
  const CompFramePtr centred = original.graph.GetFrame(Frames(3));
  anchor.SetValue(Point2DFloatParameterValue(0, 25), Frames(0));
  EXPECT_EQ(LayerList(original.graph).GetWriteVersion(), UInt32(LayerList::kVersionWithAnchor));
  const CompFramePtr turned = original.graph.GetFrame(Frames(3));
  ASSERT_TRUE(centred && turned);
  EXPECT_NE(turned->mPixels, centred->mPixels) << "the render ignores the anchor";

  const std::vector<UInt8> bytes = Written(original.graph);
  NodeGraph copy;
  copy.SetCompRect({0, 0, 24, 32});
  ReadInto(copy, bytes, original.clips);
  EXPECT_EQ(Written(copy), bytes);
  const ParameterValue& read =
      copy.GetLayer(2).GetGeometryNode().GetAnchorParameter().GetValueAt(Frames(0));
  EXPECT_FLOAT_EQ(read.GetDimension(0), 0);
  EXPECT_FLOAT_EQ(read.GetDimension(1), 25);
  EXPECT_EQ(copy.GetFrame(Frames(3))->mPixels, turned->mPixels);

  anchor.SetValue(Point2DFloatParameterValue(50, 50), Frames(0));
  EXPECT_EQ(LayerList(original.graph).GetWriteVersion(), UInt32(LayerList::kVersionWithoutEffects));
}

// The timeline's open rows travel with the layers and effects in the eighth version: the tags'
// record in its exact bytes, a damaged entry count named by its field; without tags the older
// forms stay.
TEST_F(LayerStreamTest, TimelineStateOfLayersAndEffectsComesBackInTheEighthVersion) {
  LayeredComp original;
  const UInt32 before = LayerList(original.graph).GetWriteVersion();
  EXPECT_LT(before, UInt32(LayerList::kVersionWithUITags));
  CompLayer& layer = original.graph.GetLayer(1);
  layer.GetUITags().SetTag('itmE', 1);
  layer.GetUITags().SetTag('prpE', 0);
  EXPECT_EQ(LayerList(original.graph).GetWriteVersion(), UInt32(LayerList::kVersionWithUITags));
  const std::vector<UInt8> bytes = Written(original.graph);
  // Version 1, two entries, each key and value.
  const std::vector<UInt8> record = {0, 0, 0, 1, 0,   0,   0,   2,   'i', 't', 'm', 'E',
                                     0, 0, 0, 1, 'p', 'r', 'p', 'E', 0,   0,   0,   0};
  const auto at = std::search(bytes.begin(), bytes.end(), record.begin(), record.end());
  ASSERT_NE(at, bytes.end()) << "the layer's tags are not in the list";

  NodeGraph copy;
  copy.SetCompRect({0, 0, 24, 32});
  ReadInto(copy, bytes, original.clips);
  EXPECT_EQ(Written(copy), bytes);
  SInt32 value = -1;
  EXPECT_TRUE(copy.GetLayer(1).GetUITags().GetTag('itmE', value));
  EXPECT_EQ(value, 1);
  EXPECT_TRUE(copy.GetLayer(1).GetUITags().GetTag('prpE', value));
  EXPECT_EQ(value, 0);
  EXPECT_EQ(copy.GetLayer(0).GetUITags().CountTags(), 0u);

  std::vector<UInt8> damaged = bytes;
  damaged[size_t(at - bytes.begin()) + 4] = 0x7F;
  NodeGraph target;
  try {
    ReadInto(target, damaged, original.clips);
    ADD_FAILURE() << "a tag count beyond the bytes was read";
  } catch (const LException& e) {
    EXPECT_NE(std::string(e.what()).find("UI tags: 2,130,706,434 entries in"), std::string::npos)
        << e.what();
  }
  EXPECT_EQ(target.GetLayerCount(), 0);
}

// An effect's own tags come after its layer's, one record per effect in the layer's order.
TEST_F(LayerStreamTest, AnEffectsTimelineStateComesBackWithIt) {
  struct Plain : LayerEffectNode {
    explicit Plain(const ObjectID& id) : LayerEffectNode('efND', false) {
      SetObjectID(id);
      AddInputs(1);
      AddOutput(0);
    }
    const std::string& GetKindName() const override { return mKind; }
    CompFramePtr Render(OutputPlug&, const Time& t, EvalContext& c) override {
      return GetInputCopy(0, t, c);
    }
    std::string mKind = "Plain";
  };
  struct Maker : EffectNodeMaker {
    std::unique_ptr<LayerEffectNode> MakeEffectNode(const std::string& kind,
                                                    const ObjectID& id) override {
      return kind == "Plain" ? std::make_unique<Plain>(id) : nullptr;
    }
  } maker;
  LayeredComp original;
  CompLayer& layer = original.graph.GetLayer(0);
  layer.InsertEffect(std::make_unique<Plain>(ObjectID{9, 1}));
  layer.InsertEffect(std::make_unique<Plain>(ObjectID{9, 2}));
  layer.GetEffect(1).GetUITags().SetTag('itmE', 1);
  EXPECT_EQ(LayerList(original.graph).GetWriteVersion(), UInt32(LayerList::kVersionWithUITags));
  const std::vector<UInt8> bytes = Written(original.graph);
  NodeGraph copy;
  copy.SetEffectMaker(&maker);
  copy.SetCompRect({0, 0, 24, 32});
  ReadInto(copy, bytes, original.clips);
  EXPECT_EQ(Written(copy), bytes);
  ASSERT_EQ(copy.GetLayer(0).GetEffectCount(), 2);
  SInt32 value = 0;
  EXPECT_FALSE(copy.GetLayer(0).GetEffect(0).GetUITags().GetTag('itmE', value));
  EXPECT_TRUE(copy.GetLayer(0).GetEffect(1).GetUITags().GetTag('itmE', value));
  EXPECT_EQ(value, 1);
}

// A layer's further track mattes come in the ninth version after the rest, each with its source
// and settings, and render the same; a count the bytes cannot hold, a bad setting and further
// mattes without a first are damage named by their field. One matte a layer keeps the older form.
TEST_F(LayerStreamTest, FurtherTrackMattesComeBackInTheNinthVersion) {
  LayeredComp original;
  CompLayer& layer = original.graph.GetLayer(2);  // cut by layer 1's luminance already
  EXPECT_LT(LayerList(original.graph).GetWriteVersion(), UInt32(LayerList::kVersionWithUITags));
  ChannelMatteNode& second = layer.InsertMatte(nullptr, &original.graph.GetLayer(0));
  second.SetChannel(ChannelMatteNode::kAlpha);
  second.SetCombineMode(ChannelMatteNode::kIntersect);
  ChannelMatteNode& third = layer.InsertMatte();
  third.SetInvert(true);
  third.SetEnabled(false);
  EXPECT_EQ(LayerList(original.graph).GetWriteVersion(),
            UInt32(LayerList::kVersionWithSeveralMattes));
  const std::vector<UInt8> bytes = Written(original.graph);
  const CompFramePtr want = original.graph.GetFrame(Frames(4));

  NodeGraph copy;
  copy.SetCompRect({0, 0, 24, 32});
  ReadInto(copy, bytes, original.clips);
  EXPECT_EQ(Written(copy), bytes);
  const CompLayer& read = copy.GetLayer(2);
  ASSERT_EQ(read.GetMatteCount(), 3);
  EXPECT_EQ(read.GetMatteSource(0), &copy.GetLayer(1));
  EXPECT_EQ(read.GetMatte(0).GetChannel(), ChannelMatteNode::kLuminance);
  EXPECT_EQ(read.GetMatteSource(1), &copy.GetLayer(0));
  EXPECT_EQ(read.GetMatte(1).GetCombineMode(), ChannelMatteNode::kIntersect);
  EXPECT_EQ(read.GetMatteSource(2), nullptr);
  EXPECT_TRUE(read.GetMatte(2).GetInvert());
  EXPECT_FALSE(read.GetMatte(2).IsEnabled());
  EXPECT_EQ(copy.GetFrame(Frames(4))->mPixels, want->mPixels);

  // The last layer's further mattes end the list: count, then 18 bytes a matte.
  const size_t countAt = bytes.size() - 2 * 18 - 4 - 8;  // before the list frame's end tag
  ASSERT_EQ(bytes[countAt + 3], 2) << "the further matte count is not where it belongs";
  ExpectEachDamageRefused(
      bytes, original.clips,
      {{countAt + 2, 1, "layer 2 further track matte count 258, at most 256"},
       {countAt + 3, 9, "layer 2 further track matte count 9, at most 256 and 44 bytes left"},
       {countAt + 4 + 8 + 3, 7, "layer 2 track matte 1 channel 7 combine 105"},
       {countAt + 4 + 18 + 8 + 4 + 3, 106, "layer 2 track matte 2 channel 4 combine 106"}});

  layer.TakeMatte(2);
  layer.TakeMatte(1);
  EXPECT_LT(LayerList(original.graph).GetWriteVersion(), UInt32(LayerList::kVersionWithUITags));
}

// The newest form in its exact bytes: the timeline's tags on a layer and a second track matte
// on another, as tests/data/comp/layers-with-mattes-and-tags.block holds them (also a seed of the
// layer stream's fuzz target).
TEST_F(LayerStreamTest, TagsAndSeveralMattesMatchTheGoldenBlock) {
  LayeredComp original;
  original.graph.GetLayer(1).GetUITags().SetTag('itmE', 1);
  original.graph.GetLayer(1).GetUITags().SetTag('matE', 1);
  ChannelMatteNode& second =
      original.graph.GetLayer(2).InsertMatte(nullptr, &original.graph.GetLayer(0));
  second.SetCombineMode(ChannelMatteNode::kIntersect);
  const std::string path = std::string(VISTREL_COMP_DATA) + "/layers-with-mattes-and-tags.block";
  std::ifstream in(path, std::ios::binary);
  const std::vector<UInt8> golden((std::istreambuf_iterator<char>(in)), {});
  ASSERT_FALSE(golden.empty()) << path;
  EXPECT_EQ(Written(original.graph), golden);
  NodeGraph copy;
  copy.SetCompRect({0, 0, 24, 32});
  ReadInto(copy, golden, original.clips);
  ASSERT_EQ(copy.GetLayer(2).GetMatteCount(), 2);
  EXPECT_EQ(copy.GetLayer(2).GetMatteSource(1), &copy.GetLayer(0));
  SInt32 value = 0;
  EXPECT_TRUE(copy.GetLayer(1).GetUITags().GetTag('matE', value));
  EXPECT_EQ(value, 1);
  EXPECT_EQ(copy.GetFrame(Frames(4))->mPixels, original.graph.GetFrame(Frames(4))->mPixels);
}

// Layers of a list written before the trim show their whole clip; a trimmed layer writes its in
// and out points as times (the fourteenth version) and gets them back, cut to the clip as it is
// when read. A list of the eleventh version, whose trims counted frames of thirtieths, reads to the
// same layers.
TEST_F(LayerStreamTest, TheTrimComesBackAsTimesAndOldListsShowWholeClips) {
  const std::string path = std::string(VISTREL_COMP_DATA) + "/layers-with-switches.block";
  std::ifstream in(path, std::ios::binary);
  const std::vector<UInt8> golden((std::istreambuf_iterator<char>(in)), {});
  ASSERT_FALSE(golden.empty()) << path;
  LayeredComp original;
  NodeGraph old;
  old.SetCompRect({0, 0, 24, 32});
  ReadInto(old, golden, original.clips);
  ASSERT_EQ(old.GetLayerCount(), 3);
  for (SInt32 i = 0; i < 3; ++i) {
    EXPECT_FALSE(old.GetLayer(i).GetInputNode().IsTrimmed()) << "layer " << i;
    EXPECT_EQ(old.GetLayer(i).GetSpan().GetEnd(), old.GetLayer(i).GetSourceRange().GetEnd());
  }
  EXPECT_EQ(Written(old), golden);

  CompLayer& last = original.graph.GetLayer(2);
  last.GetInputNode().SetTrim(7, 41);
  original.graph.GetLayer(0).GetInputNode().SetTrim(3, -1);
  EXPECT_EQ(LayerList(original.graph).GetWriteVersion(), UInt32(LayerList::kVersionWithTrimTimes));
  const std::vector<UInt8> bytes = Written(original.graph);
  // Also a seed of the layer stream's fuzz target, as is the eleventh version's.
  const std::string trimmedPath = std::string(VISTREL_COMP_DATA) + "/layers-with-trim-times.block";
  std::ifstream trimmedIn(trimmedPath, std::ios::binary);
  EXPECT_EQ(bytes, std::vector<UInt8>((std::istreambuf_iterator<char>(trimmedIn)), {}))
      << trimmedPath;
  const std::string eleventhPath = std::string(VISTREL_COMP_DATA) + "/layers-with-trim.block";
  std::ifstream eleventhIn(eleventhPath, std::ios::binary);
  const std::vector<UInt8> eleventh((std::istreambuf_iterator<char>(eleventhIn)), {});
  ASSERT_FALSE(eleventh.empty()) << eleventhPath;
  NodeGraph older;
  older.SetCompRect({0, 0, 24, 32});
  ReadInto(older, eleventh, original.clips);
  EXPECT_EQ(Written(older), bytes) << "the eleventh version's trims read otherwise";
  NodeGraph copy;
  copy.SetCompRect({0, 0, 24, 32});
  ReadInto(copy, bytes, original.clips);
  ASSERT_EQ(copy.GetLayerCount(), 3);
  EXPECT_EQ(Written(copy), bytes);
  EXPECT_EQ(copy.GetLayer(0).GetInputNode().GetTrimIn(), 3);
  EXPECT_EQ(copy.GetLayer(0).GetInputNode().GetTrimOut(), -1);
  EXPECT_FALSE(copy.GetLayer(1).GetInputNode().IsTrimmed());
  EXPECT_EQ(copy.GetLayer(2).GetInputNode().GetTrimIn(), 7);
  EXPECT_EQ(copy.GetLayer(2).GetInputNode().GetTrimOut(), 41);
  for (SInt64 n : {2, 3, 7, 41, 42})
    EXPECT_EQ(copy.GetFrame(Frames(n))->mPixels, original.graph.GetFrame(Frames(n))->mPixels)
        << "frame " << n;

  // The clip lost frames since: the out point stops at its last.
  PatternClip shorter{{1, 2}, 32, 24, Stripes, 20};
  Clips fewer;
  fewer.known = {&original.a, &shorter, &original.c};
  NodeGraph cut;
  ReadInto(cut, bytes, fewer);
  EXPECT_EQ(cut.GetLayer(2).GetInputNode().GetTrimIn(), 7);
  EXPECT_EQ(cut.GetLayer(2).GetInputNode().GetTrimOut(), -1);

  // The last layer's two words, found by their values: a negative in, an out before the in.
  const UInt8 trim[8] = {0, 0, 0, 7, 0, 0, 0, 41};
  const auto at = std::search(bytes.begin(), bytes.end(), trim, trim + 8);
  ASSERT_NE(at, bytes.end());
  const size_t offset = size_t(at - bytes.begin());
  ExpectEachDamageRefused(
      bytes, original.clips,
      {{offset, 0xFF, "layer 2 trim -16,777,209 to 41"},
       {offset + 7, 3, "layer 2 trim 7 to 3, in 0 or more and out -1 or from in"},
       {offset + 4, 0xFF, "layer 2 trim 7 to -16,777,175"}});
}

// A trim keeps its seconds: the composition's frames at another rate show the same stretch of
// the layer (the frame that holds each point), and a list of the eleventh version, whose in and
// out counted frames of thirtieths of a second whatever the composition's rate, reads so too.
TEST_F(LayerStreamTest, ATrimKeepsItsSecondsAtAnotherRateAndFromOldLists) {
  const std::string path = std::string(VISTREL_COMP_DATA) + "/layers-with-trim.block";
  std::ifstream file(path, std::ios::binary);
  const std::vector<UInt8> eleventh((std::istreambuf_iterator<char>(file)), {});
  ASSERT_FALSE(eleventh.empty()) << path;
  const struct Case {
    const char* rate;
    SInt64 frameDuration, timeScale;
    SInt32 in, out;  // the last layer's 7 to 41 of thirtieths, as frames of the rate (0 first)
  } cases[] = {
      {"30", 1000, 30000, 7, 41},    {"24", 1000, 24000, 5, 32},  {"25", 1000, 25000, 5, 34},
      {"29.97", 1001, 30000, 6, 40}, {"60", 1000, 60000, 14, 82}, {"12", 1, 12, 2, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    LayeredComp original;
    NodeGraph read;
    read.SetCompRect({0, 0, 24, 32});
    read.SetTimeBase(c.frameDuration, c.timeScale);
    ReadInto(read, eleventh, original.clips);
    const FilmInputNode& last = read.GetLayer(2).GetInputNode();
    EXPECT_EQ(last.GetTrimIn(), c.in);
    EXPECT_EQ(last.GetTrimOut(), c.out);
    EXPECT_EQ(read.GetLayer(0).GetInputNode().GetTrimOut(), -1) << "runs to its clip's end";

    // Trimmed at 30 frames a second, then at this rate and back: the same seconds, the same frames.
    FilmInputNode& trimmed = original.graph.GetLayer(2).GetInputNode();
    trimmed.SetTrim(7, 41);
    original.graph.SetTimeBase(c.frameDuration, c.timeScale);
    EXPECT_EQ(trimmed.GetTrimIn(), c.in);
    EXPECT_EQ(trimmed.GetTrimOut(), c.out);
    original.graph.SetTimeBase(1000, 30000);
    EXPECT_EQ(trimmed.GetTrimIn(), 7);
    EXPECT_EQ(trimmed.GetTrimOut(), 41);
  }
}

// A stretched layer writes its stretched length, and its trim counts the stretched frames; the
// twelfth version's list of it (its trim in frames of thirtieths) reads to the same layers.
TEST_F(LayerStreamTest, AStretchedLayerComesBackWithItsLength) {
  LayeredComp original;
  FilmInputNode& slow = original.graph.GetLayer(2).GetInputNode();
  slow.SetSpan(Range<Time>(Frames(2), Time(2000 + 199999, 1000, 30000)));  // twice as long
  EXPECT_EQ(LayerList(original.graph).GetWriteVersion(), UInt32(LayerList::kVersionWithStretch));
  slow.SetTrim(150, 180);
  EXPECT_EQ(LayerList(original.graph).GetWriteVersion(), UInt32(LayerList::kVersionWithTrimTimes));
  const std::vector<UInt8> bytes = Written(original.graph);
  // Also a seed of the layer stream's fuzz target.
  const std::string path = std::string(VISTREL_COMP_DATA) + "/layers-with-stretch.block";
  std::ifstream in(path, std::ios::binary);
  const std::vector<UInt8> twelfth((std::istreambuf_iterator<char>(in)), {});
  ASSERT_FALSE(twelfth.empty()) << path;
  NodeGraph older;
  older.SetCompRect({0, 0, 24, 32});
  ReadInto(older, twelfth, original.clips);
  EXPECT_EQ(Written(older), bytes) << "the twelfth version reads otherwise";
  NodeGraph copy;
  copy.SetCompRect({0, 0, 24, 32});
  ReadInto(copy, bytes, original.clips);
  ASSERT_EQ(copy.GetLayerCount(), 3);
  EXPECT_EQ(Written(copy), bytes);
  const FilmInputNode& read = copy.GetLayer(2).GetInputNode();
  EXPECT_TRUE(read.IsStretched());
  EXPECT_FALSE(copy.GetLayer(0).GetInputNode().IsStretched());
  EXPECT_EQ(read.GetStretchedLength().GetValue(), 199999);
  EXPECT_EQ(read.GetTrimIn(), 150);
  EXPECT_EQ(read.GetTrimOut(), 180);
  for (SInt64 n : {152, 153, 170})
    EXPECT_EQ(copy.GetFrame(Frames(n))->mPixels, original.graph.GetFrame(Frames(n))->mPixels)
        << "frame " << n;

  // An unstretched layer follows its clip's length as it is when read.
  PatternClip longer{{1, 1}, 32, 24, Gradient, 150};
  Clips more;
  more.known = {&longer, &original.b, &original.c};
  NodeGraph grown;
  ReadInto(grown, bytes, more);
  EXPECT_FALSE(grown.GetLayer(0).GetInputNode().IsStretched());
  EXPECT_EQ(grown.GetLayer(0).GetInputNode().GetSpanFrameCount(), 150);

  // The unstretched layers write no length; a negative one is damage.
  const UInt8 length[8] = {0, 0, 0, 0, 0, 3, 0x0D, 0x3F};  // 199999
  const auto at = std::search(bytes.begin(), bytes.end(), length, length + 8);
  ASSERT_NE(at, bytes.end());
  ExpectEachDamageRefused(
      bytes, original.clips,
      {{size_t(at - bytes.begin()), 0xFF,
        "layer 2 stretched length -72,057,594,037,727,937, 0 or above in a time base allowed"},
       // The length's frame duration (the next eight bytes, 1000) made negative, then wider
       // than 32 bits: the frame arithmetic would overflow.
       {size_t(at - bytes.begin()) + 8, 0x80, "layer 2 stretched length time base"},
       {size_t(at - bytes.begin()) + 11, 0x01, "layer 2 stretched length time base"}});
}
