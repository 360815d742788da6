/*
 * Checks that compositing nodes come back whole from a memory block, that their bytes match stored
 * files, and that a damaged block is refused in words naming the field. The fixture registers the
 * streamable classes, lends a clip finder to the reading context and builds five configured nodes,
 * which the tests write, read into new objects and compare. Casts, damage cases and the golden
 * file rely on the order MakeNodes gives them. One test leaves streams aside and checks the enable
 * span.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>

#include "base/streams/MemoryReader.h"
#include "base/streams/MemoryWriter.h"
#include "base/streams/StreamClassRegistry.h"
#include "base/streams/StreamContext.h"
#include "comp/LayerStream.h"
#include "platform/toolbox/MacMemory.h"
#include "tests/comp/CompTestSupport.h"

using namespace comptest;

namespace {

// Finds one clip, by comparing with its current id. Another id gets null, which makes the clip (1,
// 77) damage case fail, and a test can change mID to make {1, 9} unknown.
struct Clips : ClipResolver {
  ClipFrameSource* FindClip(const ObjectID& id) override {
    return id == clip.GetClipID() ? &clip : nullptr;
  }
  PatternClip clip{{1, 9}, 16, 8, Solid, 40};
};

std::vector<UInt8> Bytes(Handle h) {
  std::vector<UInt8> bytes(reinterpret_cast<UInt8*>(*h),
                           reinterpret_cast<UInt8*>(*h) + GetHandleSize(h));
  return bytes;
}

// One node as one object in a big-endian block, as the golden file keeps it.
std::vector<UInt8> WrittenBigEndian(const std::vector<const CompNode*>& nodes) {
  MemoryWriter writer(NewHandle(0), 1);
  writer.GetStream()->WriteUInt32(UInt32(nodes.size()));
  for (const CompNode* node : nodes) writer.WriteObject(*node);
  Handle h = writer.DetachDataHandle();
  std::vector<UInt8> bytes = Bytes(h);
  DisposeHandle(h);
  return bytes;
}

// The inverse of WrittenBigEndian. Objects are created by class, so the node classes must be
// registered first. A refused object leaves as an exception.
std::vector<std::unique_ptr<CompNode>> ReadBigEndian(const std::vector<UInt8>& bytes,
                                                     const StreamContext& context) {
  Handle h = NewHandle(Size(bytes.size()));
  std::memcpy(*h, bytes.data(), bytes.size());
  // Declared outside the try so that the catch covers construction alone. If that throws, the
  // handle is still ours to dispose of; afterwards the reader owns it and nothing below frees it.
  std::unique_ptr<MemoryReader> reader;
  try {
    reader = std::make_unique<MemoryReader>(h, 1);
  } catch (const LException&) {
    DisposeHandle(h);
    throw;
  }
  reader->SetContext(&context);
  const UInt32 count = reader->GetStream()->ReadUInt32();
  std::vector<std::unique_ptr<CompNode>> nodes;
  for (UInt32 i = 0; i < count; ++i) nodes.push_back(reader->ReadNewObjectOf<CompNode>());
  return nodes;
}

// The node data every class writes first: a name, switched off, a span and a timeline tag.
void SetBase(CompNode& node, const char* name) {
  node.SetName(name);
  node.SetEnabled(false);
  node.SetEnableSpan(Range<Time>(Frames(5), Frames(10)));
  node.GetUITags().SetTag('itmE', 1);
  node.SetBounds(Rect{2, 1, 8, 16});
}

// Members are built in the order declared: the graph needs the ids and the context is lent the
// clips. Nodes made by a test are its locals, so they go before the graph and clip they point at.
struct NodeStreamTest : ::testing::Test {
  void SetUp() override {
    RegisterKeyframedParameterClasses();
    RegisterCompNodeClasses();
    context.Lend<ClipResolver>(&clips);
  }
  void TearDown() override { ClearStreamClassRegistry(); }
  CountingIDs ids;
  Clips clips;
  StreamContext context;  // what the nodes are read into: it finds their clips
  IdGraph graph{ids};     // gives the nodes' parameters their first values

  // Every class with its own fields set away from a new node's, in the golden file's order.
  std::vector<std::unique_ptr<CompNode>> MakeNodes() {
    std::vector<std::unique_ptr<CompNode>> nodes;
    auto input = std::make_unique<FilmInputNode>(&clips.clip);
    input->SetSourceOffset(Frames(3));
    input->SetStretchedLength(Frames(20));
    // Given in frames, 2 to 11; the written node holds times of 2000 and 11,000 units, which the
    // trim damage case relies on.
    input->SetTrim(2, 11);
    nodes.push_back(std::move(input));
    auto geometry = std::make_unique<GeometryNode>();
    geometry->SetMotionBlur(true);
    geometry->SetHighQuality(false);
    nodes.push_back(std::move(geometry));
    auto matte = std::make_unique<ChannelMatteNode>();
    matte->SetChannel(ChannelMatteNode::kLuminance);
    matte->SetCombineMode(ChannelMatteNode::kDifference);
    matte->SetInvert(true);
    nodes.push_back(std::move(matte));
    auto combine = std::make_unique<CombineNode>();
    combine->SetTransferMode(kCompositeOpMultiply);
    nodes.push_back(std::move(combine));
    nodes.push_back(std::make_unique<RenderNode>());
    const char* names[] = {"In", "Geo", "Matte", "Over", "Out"};
    for (size_t i = 0; i < nodes.size(); ++i) {
      // The graph gives the parameters their first values, so it comes before the keyframes and
      // opacity set below.
      nodes[i]->SetNodeGraph(&graph);
      SetBase(*nodes[i], names[i]);
    }
    // These casts go by position, 1 for geometry and 3 for combine, with no check at run time. A
    // node inserted earlier would make them wrong.
    auto& position = static_cast<GeometryNode&>(*nodes[1]).GetPositionParameter();
    position.SetKeyframingEnabled(true);
    position.AddKeyframe(Point2DFloatParameterValue(10, 20), Frames(0));
    position.AddKeyframe(Point2DFloatParameterValue(60, 80), Frames(9));
    // 32768 is one half in 16.16 fixed point: 50 % opacity.
    static_cast<CombineNode&>(*nodes[3]).GetOpacityParameter().SetValue(FixedParameterValue(32768),
                                                                        Frames(0));
    return nodes;
  }
};

std::vector<const CompNode*> Pointers(const std::vector<std::unique_ptr<CompNode>>& nodes) {
  std::vector<const CompNode*> out;
  for (const auto& n : nodes) out.push_back(n.get());
  return out;
}

TEST_F(NodeStreamTest, EveryNodeClassComesBackWithItsFieldsAndId) {
  const auto nodes = MakeNodes();
  Handle block = FlattenNodes(Pointers(nodes));
  const auto read = UnflattenNodes(block, &context);
  // The block is still the caller's, and unflattening it twice gives the same nodes.
  EXPECT_EQ(UnflattenNodes(block, &context).size(), nodes.size());
  // A film input node finds its clip in what it is read into, nowhere else: read into a context
  // without the clip, or none, it fails naming the clip.
  Clips other;
  other.clip.mID = {2, 4};
  StreamContext elsewhere;
  elsewhere.Lend<ClipResolver>(&other);
  const StreamContext* intos[] = {&elsewhere, nullptr};
  for (const StreamContext* into : intos) {
    try {
      UnflattenNodes(block, into);
      ADD_FAILURE() << "read";
    } catch (const LException& e) {
      EXPECT_NE(std::string(e.what()).find("clip (1, 9) not found"), std::string::npos) << e.what();
    }
  }
  // The nodes read are checked after the block is gone, so they cannot depend on its memory.
  DisposeHandle(block);
  ASSERT_EQ(read.size(), nodes.size());
  for (size_t i = 0; i < nodes.size(); ++i) {
    SCOPED_TRACE(nodes[i]->GetName());
    EXPECT_EQ(read[i]->GetStreamTag(), nodes[i]->GetStreamTag());
    EXPECT_EQ(read[i]->GetObjectID(), nodes[i]->GetObjectID());
    EXPECT_EQ(read[i]->GetName(), nodes[i]->GetName());
    EXPECT_FALSE(read[i]->IsEnabled());
    EXPECT_EQ(read[i]->GetEnableSpan().GetStart(), Frames(5));
    EXPECT_EQ(read[i]->GetEnableSpan().GetEnd(), Frames(10));
    SInt32 open = 0;
    EXPECT_TRUE(read[i]->GetUITags().GetTag('itmE', open));
    EXPECT_EQ(open, 1);
  }
  auto& input = static_cast<FilmInputNode&>(*read[0]);
  EXPECT_EQ(input.GetClip(), &clips.clip);
  EXPECT_EQ(input.GetSourceOffset(), Frames(3));
  EXPECT_EQ(input.GetStretchedLength(), Frames(20));
  EXPECT_EQ(input.GetTrimIn(), 2);
  EXPECT_EQ(input.GetTrimOut(), 11);
  auto& geometry = static_cast<GeometryNode&>(*read[1]);
  EXPECT_TRUE(geometry.GetMotionBlur());
  EXPECT_FALSE(geometry.GetHighQuality());
  EXPECT_EQ(geometry.GetPositionParameter().GetKeyframeCount(), 2);
  EXPECT_EQ(geometry.GetBounds().right, 16);
  EXPECT_EQ(geometry.GetBounds().bottom, 8);
  auto& matte = static_cast<ChannelMatteNode&>(*read[2]);
  EXPECT_EQ(matte.GetChannel(), ChannelMatteNode::kLuminance);
  EXPECT_EQ(matte.GetCombineMode(), ChannelMatteNode::kDifference);
  EXPECT_TRUE(matte.GetInvert());
  auto& combine = static_cast<CombineNode&>(*read[3]);
  EXPECT_EQ(combine.GetTransferMode(), kCompositeOpMultiply);
  // Joining a graph gives parameters their first values; the opacity read from the block has to
  // survive that.
  combine.SetNodeGraph(&graph);
  EXPECT_EQ(
      static_cast<const LongParameterValue&>(combine.GetOpacityParameter().GetValueAt(Frames(0)))
          .GetValue(),
      32768);
}

// The form as written today is pinned: a later change must keep reading this file, as this one
// reads the form before it (nodes.block, the film input's trim in frames of thirtieths).
TEST_F(NodeStreamTest, NodesMatchTheGoldenBlockAndReadBackToTheSameBytes) {
  const auto nodes = MakeNodes();
  const std::vector<UInt8> bytes = WrittenBigEndian(Pointers(nodes));
  const auto file = [](const char* name) {
    const std::string path = std::string(VISTREL_COMP_DATA) + "/" + name;
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector, so the ASSERT_FALSE checks below stop
    // the test on a missing file.
    return std::vector<UInt8>((std::istreambuf_iterator<char>(in)), {});
  };
  const std::vector<UInt8> golden = file("nodes-trim-times.block");
  ASSERT_FALSE(golden.empty());
  EXPECT_EQ(bytes, golden);
  const auto read = ReadBigEndian(golden, context);
  // Checks the reader by writing again: a field it dropped would come out with a new node's value,
  // and MakeNodes sets the fields away from those.
  EXPECT_EQ(WrittenBigEndian(Pointers(read)), golden);
  const std::vector<UInt8> before = file("nodes.block");
  ASSERT_FALSE(before.empty());
  EXPECT_EQ(WrittenBigEndian(Pointers(ReadBigEndian(before, context))), golden);
}

TEST_F(NodeStreamTest, ANodeOutsideItsEnableSpanPassesItsFirstInputThrough) {
  CombineNode node;
  node.SetEnableSpan(Range<Time>(Frames(5), Frames(10)));
  // The span takes in both its ends: frames 5 and 10 are enabled, 4 and 11 are not.
  EXPECT_FALSE(node.IsEnabledAt(Frames(4)));
  EXPECT_TRUE(node.IsEnabledAt(Frames(5)));
  EXPECT_TRUE(node.IsEnabledAt(Frames(10)));
  EXPECT_FALSE(node.IsEnabledAt(Frames(11)));
  node.SetEnableSpan(Range<Time>());
  EXPECT_TRUE(node.IsEnabledAt(Frames(1000)));
  node.SetNodeGraph(&graph);
  EXPECT_TRUE(node.GetCacheID(node.GetOutput(0), Frames(1))->GetBytes().size() > 0);
  node.SetEnableSpan(Range<Time>(Frames(5), Frames(10)));
  // Frame 1 now lies outside the span, so the node answers with its first input's cache id.
  // Nothing is connected there, so the id is empty; the same call without a span gave bytes.
  EXPECT_TRUE(node.GetCacheID(node.GetOutput(0), Frames(1))->GetBytes().empty());
}

// One byte or word of a written node changed: reading refuses it with the field's words.
TEST_F(NodeStreamTest, DamageNamesTheFieldAndValue) {
  const auto nodes = MakeNodes();
  // Where each node's data starts (after its frame's 'begn' and version) and where its own fields
  // follow the node data.
  struct Located {
    std::vector<UInt8> bytes;
    size_t data, own;
  };
  const auto locate = [&](const CompNode& node) {
    Located at{WrittenBigEndian({&node}), 0, 0};
    const UInt8 begn[] = {'b', 'e', 'g', 'n'};
    auto it = std::search(at.bytes.begin(), at.bytes.end(), std::begin(begn), std::end(begn));
    // Skips eight bytes: the four of 'begn' and the four of the version.
    at.data = size_t(it - at.bytes.begin()) + 8;
    MemoryWriter base(NewHandle(0), 1);
    const SInt32 before = base.GetStream()->GetMarker();
    // The qualified call writes the base class's data alone, not the override's, into a scratch
    // writer. The marker's advance is the size of that data, so the node's own fields begin that
    // far after data.
    node.CompNode::WriteData(*base.GetStream(), base);
    at.own = at.data + size_t(base.GetStream()->GetMarker() - before);
    return at;
  };
  const auto put32 = [](std::vector<UInt8>& b, size_t at, UInt32 v) {
    // Highest byte first, as in the block: 205 is stored as 00 00 00 CD.
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = UInt8(v >> (24 - 8 * i));
  };
  // One damage and words its refusal must contain. Offsets from own follow the written order of
  // fields: the matte node has its input count at 0, bounds from 4, channel at 20 and combine mode
  // at 24. A change to the written form moves them, and these cases must follow.
  struct Case {
    size_t node;
    std::function<void(std::vector<UInt8>&, const Located&)> damage;
    const char* words;
  } cases[] = {
      {3, [&](auto& b, auto& at) { put32(b, at.data + 8, 0x7FFFFFFF); }, "string of 2,147,483,647"},
      {3, [&](auto& b, auto& at) { put32(b, at.own, 0); }, "combine node stream: transfer mode 0"},
      {3, [&](auto& b, auto& at) { put32(b, at.own, 205); }, "transfer mode 205"},
      {2, [&](auto& b, auto& at) { put32(b, at.own, 3); }, "channel matte node stream: 3 inputs"},
      {2, [&](auto& b, auto& at) { put32(b, at.own + 4, 40000); }, "bounds edge 40,000"},
      {2, [&](auto& b, auto& at) { put32(b, at.own + 20, 9); }, "channel 9, 1 to 5"},
      {2, [&](auto& b, auto& at) { put32(b, at.own + 24, 99); }, "combine mode 99, 100 to 105"},
      {1, [&](auto& b, auto& at) { put32(b, at.own, 0); }, "geometry node stream: 0 inputs"},
      {4, [&](auto& b, auto& at) { put32(b, at.own, 2); }, "render node stream: 2 inputs"},
      {0, [&](auto& b, auto& at) { put32(b, at.own + 4, 77); }, "clip (1, 77) not found"},
      {0,
       [&](auto& b, auto& at) {
         // The source offset, 3 frames (3000 units), then its frame duration.
         for (size_t i = at.own + 8; i + 16 <= b.size(); ++i)
           if (b[i + 6] == 0x0B && b[i + 7] == 0xB8 && b[i + 5] == 0 && b[i + 4] == 0) {
             // The eight bytes at i hold 3000 (0x0BB8) and the next eight the frame duration.
             // Offset 12 is the duration's low half, which becomes 0. The loop's limit of 16 bytes
             // keeps this write inside the block.
             put32(b, i + 12, 0);
             break;
           }
       },
       "source offset base 0 a frame at 30,000 a second"},
      {0,
       [&](auto& b, auto&) {
         // The trim's in, 2 frames (2000 units), the last such value of the node: past its out.
         const UInt8 two[] = {0, 0, 0, 0, 0, 0, 0x07, 0xD0};
         auto it = std::find_end(b.begin(), b.end(), std::begin(two), std::end(two));
         // Replaces the low half of 2000 (0x07D0) with 30,000, so the in lies after the out at
         // 11,000.
         put32(b, size_t(it - b.begin()) + 4, 30000);
       },
       "trim 30,000 at 30,000 a second to 11,000 at 30,000 a second"},
      {3,
       [&](auto& b, auto& at) {
         // The span's start, 5 frames (5000 units), moved past its end.
         for (size_t i = at.data; i + 8 <= at.own; ++i)
           if (b[i + 6] == 0x13 && b[i + 7] == 0x88 && b[i + 5] == 0 && b[i + 4] == 0) {
             // 5000 is 0x1388. The search ends at own, so it cannot hit one of the node's own
             // fields by chance.
             put32(b, i + 4, 20000);
             break;
           }
       },
       "enable span from 20,000 to 10,000, start after end"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.words);
    const Located at = locate(*nodes[k.node]);
    std::vector<UInt8> damaged = at.bytes;
    k.damage(damaged, at);
    try {
      ReadBigEndian(damaged, context);
      ADD_FAILURE() << "read";
    } catch (const LException& e) {
      EXPECT_NE(std::string(e.what()).find(k.words), std::string::npos) << e.what();
    }
  }
}

TEST_F(NodeStreamTest, AListThatCannotHoldItsCountOrHoldsANonNodeIsRefused) {
  MemoryWriter writer(NewHandle(0), 2);
  // The block is these four bytes alone, with no room for a single node, so the count itself must
  // be refused.
  writer.GetStream()->WriteUInt32(1000);
  Handle block = writer.DetachDataHandle();
  try {
    UnflattenNodes(block);
    ADD_FAILURE();
  } catch (const LException& e) {
    EXPECT_NE(std::string(e.what()).find("node list: count 1,000"), std::string::npos) << e.what();
  }
  DisposeHandle(block);
  MemoryWriter other(NewHandle(0), 2);
  other.GetStream()->WriteUInt32(1);
  // A time can be written as an object but is no node. The count of 1 is true, so the refusal has
  // to come from the object's type.
  other.WriteObject(Frames(1));
  block = other.DetachDataHandle();
  EXPECT_THROW(UnflattenNodes(block), LException);
  DisposeHandle(block);
}

}  // namespace
