// Blur as an effect of a composition's layer: the node's frame against the same plug-in called
// through the test host, its parameters and cache keys, the add and remove actions with undo, and
// the layer list with the effect written and read back.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <stdexcept>
#include <thread>

#include "anim/EffectParameterFactory.h"
#include "base/streams/MemoryReader.h"
#include "base/streams/MemoryWriter.h"
#include "base/streams/StreamClassRegistry.h"
#include "comp/CompActions.h"
#include "comp/CompGraph.h"
#include "comp/EffectActions.h"
#include "comp/LayerStream.h"
#include "effects/CompEffectNode.h"
#include "effects/EffectModule.h"
#include "effects/EffectNodeKinds.h"
#include "graphics/GraphicPort.h"
#include "graphics/ImageMemoryBudget.h"
#include "graphics/StLockPxls.h"
#include "pixel/common/RowBands.h"
#include "platform/classlib/LException.h"
#include "platform/toolbox/MacMemory.h"
#include "plugins/frame/EffectFrame.h"
#include "tests/comp/CompTestSupport.h"
#include "tests/plugins/host/TestHost.h"

using namespace comptest;
using pftest::TestHost;
using pftest::TestWorld;

namespace {

enum { kType = 1, kChannels, kLink, kHorizontal, kVertical, kBlend };
enum { kBox = 1, kGaussian = 2 };
constexpr SInt32 kW = 24, kH = 18;

void Patterned(SInt32 frame, SInt32 x, SInt32 y, UInt8* p) {
  p[0] = UInt8(x * 10 + frame * 7);
  p[1] = UInt8(y * 13);
  p[2] = UInt8((x ^ y) * 9 + 40);
  p[3] = UInt8(x < 4 ? 128 : 255);
}

// A clip whose frames are given, for the composition the effect's output is fed to by hand.
struct GivenClip : ClipFrameSource {
  explicit GivenClip(ObjectID id) : mID(id) {}
  SInt32 GetFrameCount() const override { return 100; }
  ObjectID GetClipID() const override { return mID; }
  void GetFrameSize(SInt32* w, SInt32* h) const override {
    *w = kW;
    *h = kH;
  }
  CompFramePtr GetClipFrame(SInt32 frame) override {
    auto it = frames.find(frame);
    return it == frames.end() ? nullptr : it->second;
  }
  ObjectID mID;
  std::map<SInt32, CompFramePtr> frames;
};

struct Settings {
  SInt32 type;
  double horizontal, vertical;
  SInt32 channels = 1;  // RGB, the declared default
  double blend = 0;
};

// The plug-in called through the test host directly on the frame, as its own tests call it.
CompFramePtr ThroughTestHost(const CompFrame& input, const Settings& s) {
  TestHost host(input.Width(), input.Height());
  TestWorld in(input.Width(), input.Height()), out(input.Width(), input.Height());
  std::vector<uint8_t> argb;
  CompFrameToWorldPixels(input, argb);
  in.SetBytes(argb);
  EXPECT_EQ(host.SetUp(EffectMain), PF_Err_NONE);
  host.BuildParams(in);
  host.SetPopup(kType, s.type);
  host.SetCheckbox(kLink, false);
  host.SetFixed(kHorizontal, s.horizontal);
  host.SetFixed(kVertical, s.vertical);
  host.SetPopup(kChannels, s.channels);
  host.SetFixed(kBlend, s.blend);
  EXPECT_EQ(host.Call(EffectMain, PF_Cmd_RENDER, out.World()), PF_Err_NONE);
  auto result = std::make_shared<CompFrame>(input.mBounds);
  WorldPixelsToCompFrame(*out.World(), *result);
  return result;
}

std::unique_ptr<CompEffectNode> MakeBlur() {
  auto node = std::make_unique<CompEffectNode>("Blur");
  node->Bind(EffectMain);
  return node;
}

void Apply(CompEffectNode& node, const Settings& s, const Time& t) {
  node.GetEffectParameter(kType)->SetValue(EnumeratedParameterValue(s.type), t);
  node.GetEffectParameter(kLink)->SetValue(BoolParameterValue(false), t);
  node.GetEffectParameter(kHorizontal)
      ->SetValue(FixedParameterValue(Fixed(s.horizontal * 65536)), t);
  node.GetEffectParameter(kVertical)->SetValue(FixedParameterValue(Fixed(s.vertical * 65536)), t);
  node.GetEffectParameter(kChannels)->SetValue(EnumeratedParameterValue(s.channels), t);
  node.GetEffectParameter(kBlend)->SetValue(FixedParameterValue(Fixed(s.blend * 65536)), t);
}

std::vector<UInt8> Bytes(const CompFramePtr& f) { return f ? f->mPixels : std::vector<UInt8>{}; }

struct BlurComp : ::testing::Test {
  void SetUp() override {
    // The effects' worlds are ports: image memory of the case's own, run alone or after any.
    PurgePorts(kPurgeAllBytes);
    SetGWorldBudgetForTesting(64u << 20);
    RegisterKeyframedParameterClasses();
    RegisterEffectParameterClasses();
    graph.SetCompRect({0, 0, kH, kW});
    layer = &graph.AddLayer(std::make_unique<CompLayer>(&clip));
  }
  void TearDown() override { ClearStreamClassRegistry(); }
  CompEffectNode& AddBlur() {
    layer->InsertEffect(MakeBlur());
    return static_cast<CompEffectNode&>(layer->GetEffect(layer->GetEffectCount() - 1));
  }
  CompFramePtr EffectFrame(CompEffectNode& node, SInt32 frame) {
    return graph.GetCompFrame(&node, 0, Frames(frame), Frames(frame), nullptr);
  }
  // The composition with the clip's frames replaced by `frames`, no effect.
  CompFramePtr WithoutEffect(std::map<SInt32, CompFramePtr> frames, SInt32 frame) {
    IdGraph plain{ids};
    plain.SetCompRect({0, 0, kH, kW});
    GivenClip given({9, 9});
    given.frames = std::move(frames);
    plain.AddLayer(std::make_unique<CompLayer>(&given));
    return plain.GetFrame(Frames(frame));
  }

  CountingIDs ids;
  ScriptedServices services;
  IdGraph graph{ids, &services};
  PatternClip clip{{1, 1}, kW, kH, Patterned};
  CompLayer* layer = nullptr;
};

TEST(EffectWorldPixels, BgraStraightToArgbAndBack) {
  CompFrame frame(Rect{0, 0, 1, 2});
  const UInt8 bgra[8] = {1, 2, 3, 4, 250, 0, 128, 255};
  std::memcpy(frame.mPixels.data(), bgra, 8);
  std::vector<uint8_t> argb;
  CompFrameToWorldPixels(frame, argb);
  EXPECT_EQ(argb, (std::vector<uint8_t>{4, 3, 2, 1, 255, 128, 0, 250}));
  // Back through a world whose rows are padded.
  std::vector<uint8_t> padded(12 + 12, 0);
  std::memcpy(padded.data(), argb.data(), 8);
  PF_EffectWorld world{};
  world.data = reinterpret_cast<PF_Pixel*>(padded.data());
  world.rowbytes = 12;
  world.width = 2;
  world.height = 1;
  CompFrame back(Rect{0, 0, 1, 2});
  WorldPixelsToCompFrame(world, back);
  EXPECT_EQ(back.mPixels, frame.mPixels);
}

TEST_F(BlurComp, ParametersComeFromTheDeclarationsAtTheirDefaults) {
  CompEffectNode& blur = AddBlur();
  ASSERT_EQ(size_t(blur.GetParameterCount()), blur.GetHost().Definitions().size());
  const struct {
    PF_ParamIndex index;
    SInt32 kind;
  } cases[] = {{kType, kEnumeratedValueKind},
               {kLink, kBoolValueKind},
               {kHorizontal, kFixedValueKind},
               {kVertical, kFixedValueKind}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    KeyframedParameter* p = blur.GetEffectParameter(c.index);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetValueAt(Frames(0)).GetKind(), c.kind);
  }
  EXPECT_EQ(blur.GetEffectParameter(0), nullptr) << "the input layer is no parameter";
  EXPECT_EQ(blur.GetEffectParameter(kBlend + 1), nullptr);
  // At the defaults the node's frame is the plug-in's at its defaults.
  TestHost host(kW, kH);
  ASSERT_EQ(host.SetUp(EffectMain), PF_Err_NONE);
  TestWorld unused(kW, kH);
  host.BuildParams(unused);
  const Settings defaults{host.Param(kType).u.pd.value,
                          host.Param(kHorizontal).u.fd.value / 65536.0,
                          host.Param(kVertical).u.fd.value / 65536.0};
  CompFramePtr input = clip.GetClipFrame(0);
  EXPECT_EQ(Bytes(EffectFrame(blur, 0)), Bytes(ThroughTestHost(*input, defaults)));
}

// The node's frame, and the composition's, against the plug-in through the test host on the
// clip's frame: a box and a Gaussian blur, one of them keyframed between two frames.
TEST_F(BlurComp, RendersAsTheTestHostDoes) {
  CompEffectNode& blur = AddBlur();
  const Settings atStart{kGaussian, 3.5, 2}, atEnd{kBox, 1, 4};
  for (auto* p : {blur.GetEffectParameter(kType), blur.GetEffectParameter(kHorizontal),
                  blur.GetEffectParameter(kVertical)})
    p->SetKeyframingEnabled(true);
  Apply(blur, atStart, Frames(0));
  Apply(blur, atEnd, Frames(8));
  std::map<SInt32, CompFramePtr> expected;
  for (SInt32 frame : {0, 8}) {
    SCOPED_TRACE(frame);
    const Settings& s = frame == 0 ? atStart : atEnd;
    CompFramePtr reference = ThroughTestHost(*clip.GetClipFrame(frame), s);
    EXPECT_NE(reference->mPixels, clip.GetClipFrame(frame)->mPixels);
    EXPECT_EQ(Bytes(EffectFrame(blur, frame)), Bytes(reference));
    expected[frame] = reference;
  }
  for (SInt32 frame : {0, 8})
    EXPECT_EQ(Bytes(graph.GetFrame(Frames(frame))), Bytes(WithoutEffect(expected, frame)));
  // At half resolution the layer's frame is still full size, and so is the plug-in's pass.
  graph.SetResolution(1);
  EXPECT_EQ(Bytes(EffectFrame(blur, 0)), Bytes(expected[0]));
  graph.SetResolution(0);
  EXPECT_TRUE(blur.GetLastReport().empty()) << blur.GetLastReport();
  EXPECT_EQ(blur.GetHost().LiveWorlds(), 0);
  EXPECT_EQ(blur.GetHost().LiveHandles(), 0);
}

// Only four worlds of the layer's size in the pool, more than a render takes, every byte `fill`.
void PoolOfWorlds(UInt8 fill) {
  PurgePorts(kPurgeAllBytes);
  GrPortPtr ports[4];
  for (GrPortPtr& port : ports) {
    GraphicPort::NewOffscreen(port, Rect{0, 0, kH, kW}, kPixelFormatARGB, 0, 1);
    StLockPxls lock(port, kLockWrite, kLockWait);
    std::memset(lock.GetBaseAddr(), fill, size_t(port->GetRowBytes()) * kH);
  }
}

// Blur says it writes its whole output and asks for its band world uncleared, so both come from
// the pool of their size holding an earlier port's bytes: worlds left there dirty give the frame
// that clean ones give, whatever the blur, its channels and the blend.
TEST_F(BlurComp, DirtyPooledWorldsGiveTheFrameCleanOnesGive) {
  CompEffectNode& blur = AddBlur();
  enum { kRGB = 1, kRGBA = 2, kRed = 3, kAlpha = 6, kLuminance = 8, kChrominance = 9, kQ = 11 };
  const Settings cases[] = {
      {kGaussian, 3.5, 2, kRGB},
      {kGaussian, 3.5, 2, kRGBA},
      {kGaussian, 2, 5, kRed},
      {kGaussian, 4, 4, kAlpha},
      {kGaussian, 3, 3, kLuminance},
      {kGaussian, 3, 1, kChrominance},
      {kBox, 1, 4, kRGB},
      {kBox, 3, 3, kRGBA},
      {kBox, 2.5, 2, kLuminance},
      {kBox, 3, 3, kQ},
      {kGaussian, 0, 0, kRGBA},
      {kBox, 0, 0, kRGB},
      {kGaussian, 3.5, 2, kRGBA, 40},
      {kBox, 60, 60, kRed},
  };
  const CompFramePtr input = clip.GetClipFrame(0);
  for (const Settings& s : cases) {
    SCOPED_TRACE(testing::Message() << s.type << " " << s.horizontal << " x " << s.vertical
                                    << " channels " << s.channels << " blend " << s.blend);
    PoolOfWorlds(0);
    const CompFramePtr clean = ThroughTestHost(*input, s);
    PoolOfWorlds(0xA5);
    Apply(blur, s, Frames(0));
    EXPECT_EQ(Bytes(EffectFrame(blur, 0)), Bytes(clean));
    EXPECT_EQ(GetReusePoolSize(), 4u) << "the render made worlds of its own, not the pooled ones";
  }
  EXPECT_TRUE(blur.GetLastReport().empty()) << blur.GetLastReport();
}

// The effect's world filled from a frame above a megabyte and its result read back in bands of
// rows on the row workers: the plug-in's bytes at any count of them.
TEST(BlurCompThreads, ALargeLayerGivesThePlugInsBytesAtOneTwoAndSevenThreads) {
  RegisterKeyframedParameterClasses();
  RegisterEffectParameterClasses();
  constexpr SInt32 kWide = 640, kHigh = 480;
  const Settings settings{kGaussian, 3.5, 2};
  std::vector<UInt8> reference;
  for (int threads : {1, 2, 7}) {
    SCOPED_TRACE(threads);
    pixel::SetRowThreads(threads);
    CountingIDs ids;
    ScriptedServices services;
    IdGraph graph{ids, &services};
    graph.SetCompRect({0, 0, kHigh, kWide});
    PatternClip big{{1, 2}, kWide, kHigh, Patterned};
    CompLayer& layer = graph.AddLayer(std::make_unique<CompLayer>(&big));
    layer.InsertEffect(MakeBlur());
    auto& blur = static_cast<CompEffectNode&>(layer.GetEffect(0));
    Apply(blur, settings, Frames(0));
    if (threads == 1) reference = ThroughTestHost(*big.GetClipFrame(0), settings)->mPixels;
    CompFramePtr f = graph.GetCompFrame(&blur, 0, Frames(0), Frames(0), nullptr);
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->mPixels == reference);
  }
  pixel::SetRowThreads(1);
  ClearStreamClassRegistry();
}

TEST_F(BlurComp, CacheKeyFollowsTheParameterValues) {
  CompEffectNode& blur = AddBlur();
  Apply(blur, {kGaussian, 2, 2}, Frames(0));
  auto key = [&] { return blur.GetCacheID(blur.GetOutput(0), Frames(0))->GetBytes(); };
  const auto first = key();
  EXPECT_EQ(key(), first);
  Apply(blur, {kGaussian, 2.5, 2}, Frames(0));
  const auto wider = key();
  EXPECT_NE(wider, first);
  Apply(blur, {kGaussian, 2, 2}, Frames(0));
  EXPECT_EQ(key(), first);
  // The input's key is part of it: another clip frame, another key.
  EXPECT_NE(blur.GetCacheID(blur.GetOutput(0), Frames(1))->GetBytes(), first);
  // A changed value renders anew, not from the store.
  CompFramePtr narrow = graph.GetFrame(Frames(0));
  Apply(blur, {kGaussian, 2.5, 2}, Frames(0));
  EXPECT_NE(Bytes(graph.GetFrame(Frames(0))), Bytes(narrow));
}

TEST_F(BlurComp, InterruptDuringTheEffectGivesNoFrame) {
  CompEffectNode& blur = AddBlur();
  Apply(blur, {kGaussian, 6, 6}, Frames(0));
  services.escape = true;
  EXPECT_EQ(graph.GetFrame(Frames(0)), nullptr);
  EXPECT_GE(services.stops, 1);
  services.escape = false;
  EXPECT_NE(graph.GetFrame(Frames(0)), nullptr);
  EXPECT_EQ(blur.GetHost().LiveWorlds(), 0);
}

struct Finder : NodeGraphFinder {
  NodeGraph* FindGraph(const ObjectID& id) override {
    return graph && graph->GetGraphID() == id ? graph : nullptr;
  }
  NodeGraph* graph = nullptr;
};

// Add and remove, each undone and redone: the frame follows, and the removed effect comes back
// with its values.
TEST_F(BlurComp, AddAndRemoveEffectActionsUndoAndRedo) {
  Finder finder;
  finder.graph = &graph;
  graph.SetGraphFinder(&finder);
  const std::vector<UInt8> plain = Bytes(graph.GetFrame(Frames(0)));
  AddEffectAction add(&graph, layer->GetObjectID(), MakeBlur());
  add.Redo();
  ASSERT_EQ(layer->GetEffectCount(), 1);
  Apply(static_cast<CompEffectNode&>(layer->GetEffect(0)), {kGaussian, 3, 3}, Frames(0));
  const std::vector<UInt8> blurred = Bytes(graph.GetFrame(Frames(0)));
  EXPECT_NE(blurred, plain);

  const struct {
    const char* step;
    void (*run)(UndoAction&, UndoAction&);
    SInt32 effects;
    bool isBlurred;
  } steps[] = {
      {"undo add", [](UndoAction& a, UndoAction&) { a.Undo(); }, 0, false},
      {"redo add", [](UndoAction& a, UndoAction&) { a.Redo(); }, 1, true},
      {"remove", [](UndoAction&, UndoAction& r) { r.Redo(); }, 0, false},
      {"undo remove", [](UndoAction&, UndoAction& r) { r.Undo(); }, 1, true},
      {"undo remove again", [](UndoAction&, UndoAction& r) { r.Undo(); }, 1, true},
  };
  RemoveEffectAction remove(&graph, layer->GetObjectID(), add.GetEffectID());
  for (const auto& s : steps) {
    SCOPED_TRACE(s.step);
    s.run(add, remove);
    EXPECT_EQ(layer->GetEffectCount(), s.effects);
    EXPECT_EQ(Bytes(graph.GetFrame(Frames(0))), s.isBlurred ? blurred : plain);
  }
  // Two effects: the second is applied to the first's frame.
  AddEffectAction top(&graph, layer->GetObjectID(), MakeBlur());
  top.Redo();
  Apply(static_cast<CompEffectNode&>(layer->GetEffect(1)), {kBox, 2, 0}, Frames(0));
  CompFramePtr once = EffectFrame(static_cast<CompEffectNode&>(layer->GetEffect(0)), 0);
  EXPECT_EQ(Bytes(EffectFrame(static_cast<CompEffectNode&>(layer->GetEffect(1)), 0)),
            Bytes(ThroughTestHost(*once, {kBox, 2, 0})));
  // Removing an effect the layer does not have says which.
  RemoveEffectAction stray(&graph, layer->GetObjectID(), ObjectID{7, 999});
  try {
    stray.Redo();
    ADD_FAILURE() << "no error";
  } catch (const LException& e) {
    EXPECT_NE(std::string(e.what()).find("effect (7, 999) not in layer"), std::string::npos)
        << e.what();
  }
}

struct Clips : ClipResolver {
  ClipFrameSource* FindClip(const ObjectID& id) override {
    return clip && clip->GetClipID() == id ? clip : nullptr;
  }
  ClipFrameSource* clip = nullptr;
};

struct BlurMaker : EffectNodeMaker {
  std::unique_ptr<LayerEffectNode> MakeEffectNode(const std::string& kind,
                                                  const ObjectID& id) override {
    if (kind != "Blur") return nullptr;
    auto node = std::make_unique<CompEffectNode>(kind, &id);
    node->Bind(EffectMain);
    return node;
  }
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
    DisposeHandle(h);
    throw;
  }
  LayerList list(graph, &clips);
  reader->ReadObject(list);
}

// Each damaged list, read with the maker, is refused with its words, and the graph it was read
// into keeps no layer.
template <typename Rows>
void ExpectEachRefused(const Rows& damaged, ClipResolver& clips, EffectNodeMaker& maker) {
  for (const auto& d : damaged) {
    SCOPED_TRACE(d.damage);
    NodeGraph target;
    target.SetEffectMaker(&maker);
    try {
      ReadInto(target, d.bytes, clips);
      ADD_FAILURE() << "read";
    } catch (const LException& e) {
      EXPECT_NE(std::string(e.what()).find(d.words), std::string::npos) << e.what();
    }
    EXPECT_EQ(target.GetLayerCount(), 0);
  }
}

// Replaces the first occurrence of `from` in the bytes.
std::vector<UInt8> Patched(std::vector<UInt8> bytes, const std::vector<UInt8>& from,
                           const std::vector<UInt8>& to) {
  auto at = std::search(bytes.begin(), bytes.end(), from.begin(), from.end());
  EXPECT_NE(at, bytes.end());
  if (at == bytes.end()) return bytes;
  const size_t offset = size_t(at - bytes.begin());
  bytes.erase(at, at + ptrdiff_t(from.size()));
  bytes.insert(bytes.begin() + ptrdiff_t(offset), to.begin(), to.end());
  return bytes;
}

TEST_F(BlurComp, LayerListWithAnEffectReadsBackAndRendersTheSame) {
  BlurMaker maker;
  Clips clips;
  clips.clip = &clip;
  const std::vector<UInt8> withoutEffects = Written(graph);
  CompEffectNode& blur = AddBlur();
  blur.GetEffectParameter(kHorizontal)->SetKeyframingEnabled(true);
  Apply(blur, {kGaussian, 1.5, 3}, Frames(0));
  Apply(blur, {kGaussian, 5, 3}, Frames(6));
  const std::vector<UInt8> bytes = Written(graph);
  EXPECT_NE(bytes, withoutEffects);

  IdGraph reopened{ids};
  reopened.SetEffectMaker(&maker);
  reopened.SetCompRect({0, 0, kH, kW});
  ReadInto(reopened, bytes, clips);
  ASSERT_EQ(reopened.GetLayerCount(), 1);
  ASSERT_EQ(reopened.GetLayer(0).GetEffectCount(), 1);
  EXPECT_EQ(reopened.GetLayer(0).GetEffect(0).GetObjectID(), blur.GetObjectID());
  EXPECT_EQ(Written(reopened), bytes);
  for (SInt32 frame : {0, 3, 6})
    EXPECT_EQ(Bytes(reopened.GetFrame(Frames(frame))), Bytes(graph.GetFrame(Frames(frame))))
        << frame;
  // Parameter undo finds an effect's parameters by their ids, in the reopened composition too.
  Finder finder;
  CompParameterFinder parameters{finder};
  ParameterLocation where = blur.GetEffectParameter(kHorizontal)->GetLocation();
  finder.graph = &graph;
  EXPECT_EQ(parameters.FindParameter(where), blur.GetEffectParameter(kHorizontal));
  finder.graph = &reopened;
  where.composition = reopened.GetGraphID();
  Parameter* found = parameters.FindParameter(where);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found, &reopened.GetLayer(0).GetEffect(0).GetParameter(kHorizontal - 1));

  // A layer list without effects keeps its first form, and reads as it did.
  layer->RemoveEffect(0);
  EXPECT_EQ(Written(graph), withoutEffects);

  const std::vector<UInt8> kind{0, 0, 0, 4, 'B', 'l', 'u', 'r'};
  // The effect count sits before the effect's id, which sits before its kind.
  std::vector<UInt8> tooMany = bytes;
  const size_t kindAt =
      size_t(std::search(bytes.begin(), bytes.end(), kind.begin(), kind.end()) - bytes.begin());
  ASSERT_GE(kindAt, 12u);
  ASSERT_EQ(tooMany[kindAt - 9], 1) << "one effect";
  tooMany[kindAt - 10] = 1;  // 257
  const struct {
    const char* damage;
    std::vector<UInt8> bytes;
    const char* words;
  } damaged[] = {
      {"effect count", tooMany, "effect count 257, at most 256"},
      {"parameter count",
       Patched(bytes, {'B', 'l', 'u', 'r', 1, 0, 0, 0, 6}, {'B', 'l', 'u', 'r', 1, 0, 0, 0, 5}),
       "parameter count 5, 6 expected"},
  };
  ExpectEachRefused(damaged, clips, maker);
}

// The kinds found at start-up make their nodes by command and by match name, bound through the
// loader with the kind's library path and entry; the node reports under the kind's menu name.
TEST_F(BlurComp, KindsMakeNodesByCommandAndMatchName) {
  EffectKinds kinds;
  EffectPlugInRecord record{"Blur", "Blur match", {}, "main"};
  const std::string library = "Plug-ins/blur.aex";
  record.spec.name[0] = UInt8(library.size());
  std::memcpy(record.spec.name + 1, library.data(), library.size());
  kinds.list.push_back(std::make_unique<AEEffectKind>(record));
  kinds.byMatchName[record.matchName] = kinds.list.back().get();
  std::vector<std::string> asked;
  bool fail = false;
  KindEffectNodeMaker maker(
      kinds,
      [&](const std::string& path, const std::string& entryName, PF_EffectEntry& entry,
          std::string& why) {
        asked.push_back(path + " " + entryName);
        if (fail) {
          why = path + " does not load";
          return int(kEffectModuleNotLoaded);
        }
        entry = EffectMain;
        return 0;
      },
      nullptr);

  std::unique_ptr<CompEffectNode> byCommand = maker.MakeForCommand(kFirstEffectCommand);
  ASSERT_NE(byCommand, nullptr);
  EXPECT_EQ(byCommand->GetKindName(), "Blur match");
  EXPECT_EQ(byCommand->GetDisplayName(), "Blur");
  EXPECT_EQ(size_t(byCommand->GetParameterCount()), byCommand->GetHost().Definitions().size());
  EXPECT_EQ(maker.MakeForCommand(kFirstEffectCommand - 1), nullptr);
  EXPECT_EQ(maker.MakeForCommand(0), nullptr);

  const ObjectID id{7, 500};
  std::unique_ptr<LayerEffectNode> byName = maker.MakeEffectNode("Blur match", id);
  ASSERT_NE(byName, nullptr);
  EXPECT_EQ(byName->GetObjectID(), id);
  EXPECT_EQ(maker.MakeEffectNode("Blur", id), nullptr) << "the menu name is not the match name";
  EXPECT_EQ(asked, (std::vector<std::string>{"Plug-ins/blur.aex main", "Plug-ins/blur.aex main"}));

  fail = true;
  try {
    maker.MakeForCommand(kFirstEffectCommand);
    ADD_FAILURE() << "made";
  } catch (const LException& e) {
    EXPECT_EQ(e.GetErrorCode(), kEffectModuleNotLoaded);
    EXPECT_NE(std::string(e.what()).find("Plug-ins/blur.aex does not load"), std::string::npos)
        << e.what();
  }
  // Read from a file, it is an effect this run lacks: the reader keeps it as missing.
  EXPECT_EQ(maker.MakeEffectNode("Blur match", id), nullptr);
}

// A plug-in that answers one command with an error, and renders by inverting otherwise.
PF_Cmd gFailingCommand = PF_Cmd_ABOUT;
PF_Err PF_CALL FailingEffect(PF_Cmd cmd, PF_InData*, PF_OutData*, PF_ParamList params,
                             PF_EffectWorld* output, void*) {
  if (cmd == gFailingCommand) return PF_Err_OUT_OF_MEMORY;
  if (cmd == PF_Cmd_RENDER) {
    const PF_EffectWorld& in = params[0]->u.ld;
    for (int y = 0; y < in.height; ++y) {
      auto* s = reinterpret_cast<const uint8_t*>(in.data) + y * in.rowbytes;
      auto* d = reinterpret_cast<uint8_t*>(output->data) + y * output->rowbytes;
      for (int x = 0; x < in.width * 4; ++x) d[x] = uint8_t(255 - s[x]);
    }
  }
  return PF_Err_NONE;
}

// A command that fails shows the layer's own frame and reports the error under the effect's name;
// a failed set-up leaves the effect not callable, passing the frame through.
TEST_F(BlurComp, FailingCommandsShowTheFrameBelowAndAreReported) {
  const std::vector<UInt8> own = Bytes(clip.GetClipFrame(0));
  const struct {
    PF_Cmd failing;
    bool callable;
    bool inverted;
  } cases[] = {
      {PF_Cmd_ABOUT, true, true},          {PF_Cmd_RENDER, true, false},
      {PF_Cmd_FRAME_SETUP, true, false},   {PF_Cmd_SEQUENCE_SETUP, false, false},
      {PF_Cmd_PARAMS_SETUP, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failing);
    gFailingCommand = c.failing;
    // A name of its own: the same kind with the same values on the same frame is one cache key.
    const std::string name = "Failing " + std::to_string(c.failing);
    auto made = std::make_unique<CompEffectNode>(name);
    made->Bind(FailingEffect);
    layer->InsertEffect(std::move(made));
    auto& node = static_cast<CompEffectNode&>(layer->GetEffect(0));
    const std::vector<UInt8> frame = Bytes(EffectFrame(node, 0));
    ASSERT_EQ(frame.size(), own.size());
    EXPECT_EQ(frame[0], c.inverted ? UInt8(255 - own[0]) : own[0]);
    EXPECT_EQ(node.GetInstance().IsCallable(), c.callable);
    if (c.failing == PF_Cmd_ABOUT)
      EXPECT_EQ(node.GetLastReport(), "");
    else
      EXPECT_NE(node.GetLastReport().find(name + " reported an error: "), std::string::npos)
          << node.GetLastReport();
    layer->RemoveEffect(0);
  }
  gFailingCommand = PF_Cmd_ABOUT;
}

// A plug-in that keeps the shutter angle each render is given; it says it uses the shutter
// only while gUsesShutter is set at its global set-up.
bool gUsesShutter = true;
int32_t gShutterSeen = -1;
PF_Err PF_CALL ShutterEffect(PF_Cmd cmd, PF_InData* in, PF_OutData* out, PF_ParamList params,
                             PF_EffectWorld* output, void* extra) {
  if (cmd == PF_Cmd_GLOBAL_SETUP && gUsesShutter) out->out_flags |= PF_OutFlag_I_USE_SHUTTER_ANGLE;
  if (cmd == PF_Cmd_RENDER) gShutterSeen = in->shutter_angle;
  return FailingEffect(cmd, in, out, params, output, extra);
}

// A plug-in with a slider of 0 to 100, a fixed slider of -1 to 1 (declared the other way round)
// and a point, keeping what each render is given.
struct RangedSeen {
  int32_t slider = -1, fixed = -1, x = -1, y = -1;
};
RangedSeen gRangedSeen;
PF_Err PF_CALL RangedEffect(PF_Cmd cmd, PF_InData* in, PF_OutData* out, PF_ParamList params,
                            PF_EffectWorld* output, void* extra) {
  if (cmd == PF_Cmd_PARAMS_SETUP) {
    PF_ParamDef def{};
    def.param_type = PF_Param_SLIDER;
    std::strcpy(def.name, "Count");
    def.u.sd.valid_min = def.u.sd.slider_min = 0;
    def.u.sd.valid_max = def.u.sd.slider_max = 100;
    def.u.sd.value = def.u.sd.dephault = 10;
    if (PF_Err err = in->inter.add_param(in->effect_ref, -1, &def)) return err;
    def = PF_ParamDef{};
    def.param_type = PF_Param_FIX_SLIDER;
    std::strcpy(def.name, "Gain");
    def.u.fd.valid_min = def.u.fd.slider_min = 1 << 16;
    def.u.fd.valid_max = def.u.fd.slider_max = -(1 << 16);
    if (PF_Err err = in->inter.add_param(in->effect_ref, -1, &def)) return err;
    def = PF_ParamDef{};
    def.param_type = PF_Param_POINT;
    std::strcpy(def.name, "Centre");
    if (PF_Err err = in->inter.add_param(in->effect_ref, -1, &def)) return err;
    out->num_params = 4;
    return PF_Err_NONE;
  }
  if (cmd == PF_Cmd_RENDER)
    gRangedSeen = {params[1]->u.sd.value, params[2]->u.fd.value, params[3]->u.td.x_value,
                   params[3]->u.td.y_value};
  return FailingEffect(cmd, in, out, params, output, extra);
}

// Whatever a parameter holds (a single key, a static value, read from a file or typed before the
// range was known), the plug-in is handed a value within the range it declared; a point beyond
// what 16.16 holds reaches it saturated. The stored values stay as they were.
TEST_F(BlurComp, ThePlugInIsHandedOnlyValuesWithinItsDeclaredRanges) {
  gFailingCommand = PF_Cmd_ABOUT;
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    bool keyed;
    SInt32 count;
    Fixed gain;
    float x, y;
    RangedSeen seen;
  } cases[] = {
      {true, 1000, 5 << 16, 10, 20, {100, 1 << 16, 0, 0}},
      {false, -7, -(9 << 16), 1e30f, -inf, {0, -(1 << 16), INT32_MAX, INT32_MIN}},
      {true, 40, 1 << 15, std::nanf(""), 1e-3f, {40, 1 << 15, 0, 0}},
  };
  int serial = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(serial);
    auto made = std::make_unique<CompEffectNode>("Ranged " + std::to_string(serial++));
    made->Bind(RangedEffect);
    layer->InsertEffect(std::move(made));
    auto& node = static_cast<CompEffectNode&>(layer->GetEffect(0));
    for (PF_ParamIndex i : {1, 2, 3}) {
      ASSERT_NE(node.GetEffectParameter(i), nullptr) << i;
      node.GetEffectParameter(i)->SetKeyframingEnabled(c.keyed);
    }
    node.GetEffectParameter(1)->SetValue(LongParameterValue(c.count), Frames(0));
    node.GetEffectParameter(2)->SetValue(FixedParameterValue(c.gain), Frames(0));
    node.GetEffectParameter(3)->SetValue(Point2DFloatParameterValue(c.x, c.y), Frames(0));
    gRangedSeen = {};
    ASSERT_TRUE(EffectFrame(node, 0));
    EXPECT_EQ(gRangedSeen.slider, c.seen.slider);
    EXPECT_EQ(gRangedSeen.fixed, c.seen.fixed);
    if (c.seen.x != 0) {
      EXPECT_EQ(gRangedSeen.x, c.seen.x);
    }
    if (c.seen.y != 0) {
      EXPECT_EQ(gRangedSeen.y, c.seen.y);
    }
    EXPECT_EQ(
        static_cast<const LongParameterValue&>(node.GetEffectParameter(1)->GetValueAt(Frames(0)))
            .GetValue(),
        c.count)
        << "the stored value changed";
    layer->RemoveEffect(0);
  }
}

// The composition's shutter reaches a plug-in that uses it as its 16.16 share of a frame, only
// while the layer blurs, and keys its frames; a plug-in that does not use it sees 0 always.
TEST_F(BlurComp, ShutterAngleReachesThePlugInWhileItsLayerBlurs) {
  gFailingCommand = PF_Cmd_ABOUT;
  const struct {
    bool uses, layerBlurs, compBlurs;
    SInt64 duration;  // of a 1000-unit frame
    int32_t seen;
  } cases[] = {
      {true, true, true, 500, 32768},  {true, true, true, 250, 16384},
      {true, true, true, 1500, 65536}, {true, true, true, 1, 65},
      {true, false, true, 500, 0},     {true, true, false, 500, 0},
      {false, true, true, 500, 0},
  };
  int serial = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(serial);
    gUsesShutter = c.uses;
    auto made = std::make_unique<CompEffectNode>("Shutter " + std::to_string(serial++));
    made->Bind(ShutterEffect);
    layer->InsertEffect(std::move(made));
    auto& node = static_cast<CompEffectNode&>(layer->GetEffect(0));
    layer->GetGeometryNode().SetMotionBlur(c.layerBlurs);
    graph.SetMotionBlurSwitch(c.compBlurs);
    NodeGraph::MotionBlur blur;
    blur.duration = c.duration;
    graph.SetMotionBlur(blur);
    gShutterSeen = -1;
    EffectFrame(node, 0);
    EXPECT_EQ(gShutterSeen, c.seen);
    EXPECT_EQ(node.ShutterAngleNow(), c.seen);
    // Another shutter is another frame for a plug-in that blurs with it, the same one otherwise.
    auto key = [&] { return node.GetCacheID(node.GetOutput(0), Frames(0))->GetBytes(); };
    const std::string before = key();
    blur.duration = c.duration + 100;
    graph.SetMotionBlur(blur);
    EXPECT_EQ(key() != before, c.seen != 0);
    layer->RemoveEffect(0);
  }
  gUsesShutter = true;
  graph.SetMotionBlurSwitch(true);
}

// A plug-in that crashes at one command, in the way the case asks, and inverts otherwise.
enum class Crash { kNullWrite, kStackOverflow, kAbort, kThrow, kThrowInt };
PF_Cmd gCrashingCommand = PF_Cmd_ABOUT;
Crash gCrash = Crash::kNullWrite;
int gCrashCalls = 0;

// A field of a null structure; volatile, so the compiler sees no fixed address.
volatile uintptr_t gWild = 16;

__attribute__((noinline)) int Recurse(volatile int* depth) {
  volatile char pad[512];
  pad[0] = char(*depth);
  if (++*depth == 0x7FFFFFFF) return 0;  // never: the stack ends long before
  return Recurse(depth) + pad[0];
}

PF_Err PF_CALL CrashingEffect(PF_Cmd cmd, PF_InData* in, PF_OutData* out, PF_ParamList params,
                              PF_EffectWorld* output, void* extra) {
  ++gCrashCalls;
  if (cmd == gCrashingCommand) {
    switch (gCrash) {
      case Crash::kNullWrite:
        *reinterpret_cast<volatile int*>(gWild) = 16;
        break;
      case Crash::kStackOverflow: {
        volatile int depth = 0;
        Recurse(&depth);
        break;
      }
      case Crash::kAbort:
        std::abort();
      case Crash::kThrow:
        throw std::runtime_error("no particles left");
      case Crash::kThrowInt:
        throw 7;
    }
  }
  return FailingEffect(cmd, in, out, params, output, extra);
}

struct CountedMessages : EffectMessages {
  void ShowPlugInMessage(const std::string&, const std::string&) override {}
  void ShowEffectError(const std::string& report) override { shown.push_back(report); }
  std::vector<std::string> shown;
};

// A plug-in that crashes (a wild write, a stack overflow, an abort, a C++ exception) at set-up,
// render or in an event is turned off with a report naming it, the command and the fault, shown
// once; the node passes its layer's frame through from then on, the plug-in is called no more, and
// the program goes on (a second overflow is caught as the first was).
TEST_F(BlurComp, ACrashingPlugInIsTurnedOffAndReportedOnce) {
  gFailingCommand = PF_Cmd_ABOUT;
  const std::vector<UInt8> own = Bytes(clip.GetClipFrame(0));
  CountedMessages messages;
  const struct {
    PF_Cmd command;
    Crash crash;
    const char* words;
  } cases[] = {
      {PF_Cmd_RENDER, Crash::kNullWrite, "crashed at render (access violation"},
      {PF_Cmd_PARAMS_SETUP, Crash::kNullWrite, "crashed at parameter set-up (access violation"},
      {PF_Cmd_EVENT, Crash::kNullWrite, "crashed at event (access violation"},
      {PF_Cmd_RENDER, Crash::kStackOverflow, "crashed at render (stack overflow"},
      {PF_Cmd_RENDER, Crash::kStackOverflow, "crashed at render (stack overflow"},
      {PF_Cmd_FRAME_SETUP, Crash::kAbort, "crashed at frame set-up (abort"},
      {PF_Cmd_RENDER, Crash::kThrow, "crashed at render (C++ exception \"no particles left\")"},
      {PF_Cmd_EVENT, Crash::kThrowInt, "crashed at event (C++ exception)"},
      {PF_Cmd_RENDER, Crash::kNullWrite, "crashed at render (access violation"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words);
    gCrashingCommand = c.command;
    gCrash = c.crash;
    messages.shown.clear();
    const std::string name = "Crashing " + std::to_string(++n);
    auto made = std::make_unique<CompEffectNode>(name);
    made->SetMessages(&messages);
    made->Bind(CrashingEffect);
    layer->InsertEffect(std::move(made));
    auto& node = static_cast<CompEffectNode&>(layer->GetEffect(0));
    if (c.command == PF_Cmd_EVENT) {
      PF_EventExtra event{};
      EXPECT_EQ(node.SendEvent(event, Frames(0)), kEffectCrashed);
    }
    for (SInt32 frame : {0, 1}) {
      const std::vector<UInt8> shown = Bytes(EffectFrame(node, frame));
      ASSERT_EQ(shown.size(), own.size());
      if (frame == 0) {
        EXPECT_EQ(shown, own);
      }
    }
    EXPECT_FALSE(node.GetInstance().IsCallable());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].rfind("\"" + name + "\" " + c.words, 0), 0u) << messages.shown[0];
    EXPECT_NE(messages.shown[0].find("and is turned off"), std::string::npos);
    EXPECT_EQ(node.GetLastReport(), messages.shown[0]);
    const int calls = gCrashCalls;
    PF_EventExtra event{};
    EXPECT_EQ(node.SendEvent(event, Frames(0)), PF_Err_NONE);
    layer->RemoveEffect(0);  // no set-downs sent either
    EXPECT_EQ(gCrashCalls, calls);
  }
  gCrashingCommand = PF_Cmd_ABOUT;
}

// A plug-in that keeps a text as its sequence data: set-up makes "a", its dialog appends "b", and
// it renders the layer with its red set to 20 per character. Asked to flatten, it turns the text
// into "flat:" and the text, and turns that back at its re-set-up. Every command is logged.
std::vector<PF_Cmd> gSeqCommands;
bool gSeqFlattens = false;

std::string SeqText(PF_InData* in) {
  PF_Handle h = in->sequence_data;
  if (!h) return {};
  return std::string(static_cast<const char*>(*h), size_t(in->utils->host_get_handle_size(h)));
}

void SetSeqText(PF_InData* in, PF_OutData* out, const std::string& text) {
  PF_Handle h = in->utils->host_new_handle(PF_HandleSize(text.size()));
  std::memcpy(*h, text.data(), text.size());
  if (in->sequence_data) in->utils->host_dispose_handle(in->sequence_data);
  out->sequence_data = h;
}

// A plug-in whose render goes on until the host's abort says stop; the user presses Escape
// after `gEscapeAfter` of it.
ScriptedServices* gLoopServices = nullptr;
std::chrono::milliseconds gEscapeAfter{0};
PF_Err PF_CALL LoopingEffect(PF_Cmd cmd, PF_InData* in, PF_OutData* out, PF_ParamList params,
                             PF_EffectWorld* output, void* extra) {
  if (cmd != PF_Cmd_RENDER) return FailingEffect(cmd, in, out, params, output, extra);
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    if (std::chrono::steady_clock::now() - start >= gEscapeAfter) gLoopServices->escape = true;
    if (PF_Err err = in->inter.abort(in->effect_ref)) return err;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// A render the user stops after it ran long is turned off for its layer, with words naming it,
// and the layer shows through it; one stopped at once is only stopped, as any drawing is.
TEST_F(BlurComp, ARenderStoppedAfterRunningLongTurnsItsEffectOff) {
  gFailingCommand = PF_Cmd_ABOUT;
  CountedMessages messages;
  gLoopServices = &services;
  const std::vector<UInt8> own = Bytes(clip.GetClipFrame(0));
  int serial = 0;
  for (const int ms : {0, 1500, 3200}) {
    SCOPED_TRACE(ms);
    messages.shown.clear();
    gEscapeAfter = std::chrono::milliseconds(ms);
    auto made = std::make_unique<CompEffectNode>("Looping " + std::to_string(serial++));
    made->SetMessages(&messages);
    made->Bind(LoopingEffect);
    layer->InsertEffect(std::move(made));
    auto& node = static_cast<CompEffectNode&>(layer->GetEffect(0));
    EXPECT_EQ(graph.GetFrame(Frames(0)), nullptr);
    services.escape = false;
    EXPECT_EQ(node.IsEnabled(), ms < 3000);
    if (ms < 3000) {
      EXPECT_TRUE(messages.shown.empty());
    } else {
      ASSERT_EQ(messages.shown.size(), 1u);
      EXPECT_EQ(
          messages.shown[0].rfind("\"Looping 2\" was stopped after 3 seconds of rendering and "
                                  "is turned off for this layer",
                                  0),
          0u)
          << messages.shown[0];
      EXPECT_EQ(Bytes(EffectFrame(node, 0)), own);
    }
    EXPECT_TRUE(node.GetInstance().IsCallable());
    layer->RemoveEffect(0);
  }
}

PF_Err PF_CALL SeqEffect(PF_Cmd cmd, PF_InData* in, PF_OutData* out, PF_ParamList params,
                         PF_EffectWorld* output, void*) {
  gSeqCommands.push_back(cmd);
  const std::string text = SeqText(in);
  switch (cmd) {
    case PF_Cmd_GLOBAL_SETUP:
      out->out_flags =
          PF_OutFlag_I_DO_DIALOG | (gSeqFlattens ? PF_OutFlag_SEQUENCE_DATA_NEEDS_FLATTENING : 0);
      break;
    case PF_Cmd_SEQUENCE_SETUP:
      SetSeqText(in, out, "a");
      break;
    case PF_Cmd_SEQUENCE_RESETUP:
      if (text.rfind("flat:", 0) == 0) SetSeqText(in, out, text.substr(5));
      break;
    case PF_Cmd_SEQUENCE_FLATTEN:
      SetSeqText(in, out, "flat:" + text);
      break;
    case PF_Cmd_DO_DIALOG:
      SetSeqText(in, out, text + "b");
      break;
    case PF_Cmd_SEQUENCE_SETDOWN:
      if (in->sequence_data) in->utils->host_dispose_handle(in->sequence_data);
      out->sequence_data = nullptr;
      break;
    case PF_Cmd_RENDER: {
      const PF_EffectWorld& from = params[0]->u.ld;
      for (int y = 0; y < from.height; ++y) {
        auto* s = reinterpret_cast<const uint8_t*>(from.data) + y * from.rowbytes;
        auto* d = reinterpret_cast<uint8_t*>(output->data) + y * output->rowbytes;
        for (int x = 0; x < from.width * 4; ++x)
          d[x] = x % 4 == 1 ? uint8_t(20 * text.size()) : s[x];
      }
      break;
    }
    default:
      break;
  }
  return PF_Err_NONE;
}

// Makes "Seq" and "Blur", as a run that has both plug-ins does.
struct SeqMaker : EffectNodeMaker {
  std::unique_ptr<LayerEffectNode> MakeEffectNode(const std::string& kind,
                                                  const ObjectID& id) override {
    if (kind != "Seq" && kind != "Blur") return nullptr;
    auto node = std::make_unique<CompEffectNode>(kind, &id);
    node->Bind(kind == "Seq" ? SeqEffect : EffectMain);
    return node;
  }
};

// Right of the pattern's half-transparent columns.
UInt8 RedOf(const CompFramePtr& frame) { return frame ? frame->Pixel(5, 0)[2] : 0; }

// The sequence data goes into the layer list (flattened around the write when the plug-in asks,
// and only then), comes back so that the read effect is set up again from it, and a duplicate of
// the effect gets data of its own. A list whose effects hold none keeps its older form.
TEST_F(BlurComp, SequenceDataIsSavedReadAndCopied) {
  Finder finder;
  finder.graph = &graph;
  graph.SetGraphFinder(&finder);
  SeqMaker maker;
  graph.SetEffectMaker(&maker);
  Clips clips;
  clips.clip = &clip;
  for (bool flattens : {false, true}) {
    SCOPED_TRACE(flattens ? "flattens" : "keeps its form");
    gSeqFlattens = flattens;
    auto made = std::make_unique<CompEffectNode>("Seq");
    made->Bind(SeqEffect);
    layer->InsertEffect(std::move(made));
    auto& seq = static_cast<CompEffectNode&>(layer->GetEffect(0));
    // Not placed yet: no data, the older form.
    EXPECT_FALSE(seq.HasSequenceData());
    EXPECT_LT(LayerList(graph).GetWriteVersion(), UInt32(LayerList::kVersionWithSequenceData));
    EXPECT_EQ(RedOf(graph.GetFrame(Frames(0))), 20);
    ASSERT_TRUE(seq.RunOptionsDialog());
    EXPECT_EQ(RedOf(graph.GetFrame(Frames(0))), 40);

    gSeqCommands.clear();
    const std::vector<UInt8> bytes = Written(graph);
    EXPECT_EQ(gSeqCommands,
              flattens ? (std::vector<PF_Cmd>{PF_Cmd_SEQUENCE_FLATTEN, PF_Cmd_SEQUENCE_RESETUP})
                       : std::vector<PF_Cmd>{});
    const std::string stored = flattens ? "flat:ab" : "ab";
    std::vector<UInt8> block{0, 0, 0, UInt8(stored.size())};
    block.insert(block.end(), stored.begin(), stored.end());
    ASSERT_NE(std::search(bytes.begin(), bytes.end(), block.begin(), block.end()), bytes.end());
    if (!flattens) {
      // Also a seed of the layer stream's fuzz target: its only list with sequence data.
      const std::string seed =
          std::string(VISTREL_EFFECTS_DATA) + "/layers/layers-with-sequence-data.lyrl";
      std::ifstream in(seed, std::ios::binary);
      EXPECT_EQ(bytes, std::vector<UInt8>((std::istreambuf_iterator<char>(in)), {})) << seed;
    }
    EXPECT_EQ(RedOf(graph.GetFrame(Frames(1))), 40) << "works on after the write";

    IdGraph reopened{ids};
    reopened.SetEffectMaker(&maker);
    reopened.SetCompRect({0, 0, kH, kW});
    ReadInto(reopened, bytes, clips);
    ASSERT_EQ(reopened.GetLayer(0).GetEffectCount(), 1);
    EXPECT_EQ(Written(reopened), bytes) << "unplaced, the data is written as it was read";
    // Data taken again replaces the data held, in the host's one handle.
    auto& read = static_cast<CompEffectNode&>(reopened.GetLayer(0).GetEffect(0));
    const int handles = read.GetHost().LiveHandles();
    std::vector<UInt8> held;
    ASSERT_TRUE(read.CopySequenceData(held));
    read.TakeSequenceData(held);
    EXPECT_EQ(read.GetHost().LiveHandles(), handles);
    gSeqCommands.clear();
    EXPECT_EQ(RedOf(reopened.GetFrame(Frames(0))), 40);
    EXPECT_EQ(std::count(gSeqCommands.begin(), gSeqCommands.end(), PF_Cmd_SEQUENCE_SETUP), 0);
    EXPECT_EQ(gSeqCommands.front(), PF_Cmd_SEQUENCE_RESETUP);
    EXPECT_EQ(Written(reopened), bytes);

    // The duplicate starts from the data the source has, then each goes its own way.
    DuplicateEffectAction duplicate(&graph, layer->GetObjectID(), seq.GetObjectID(),
                                    layer->GetObjectID(), 1);
    duplicate.Redo();
    ASSERT_EQ(layer->GetEffectCount(), 2);
    auto& copy = static_cast<CompEffectNode&>(layer->GetEffect(1));
    EXPECT_EQ(RedOf(EffectFrame(copy, 0)), 40);
    ASSERT_TRUE(seq.RunOptionsDialog());
    EXPECT_EQ(RedOf(EffectFrame(seq, 0)), 60);
    EXPECT_EQ(RedOf(EffectFrame(copy, 2)), 40);
    layer->RemoveEffect(1);
    layer->RemoveEffect(0);
  }
  gSeqFlattens = false;
}

// An effect whose plug-in this run lacks opens as "Plug-in missing : " and its kind, passes the
// layer through and is written back as it was read, parameters and sequence data included.
TEST_F(BlurComp, AnEffectWithoutItsPlugInPassesThroughAndIsWrittenBackUnchanged) {
  SeqMaker maker;
  Clips clips;
  clips.clip = &clip;
  const std::vector<UInt8> plain = Bytes(graph.GetFrame(Frames(0)));
  CompEffectNode& blur = AddBlur();
  Apply(blur, {kGaussian, 2, 3}, Frames(0));
  auto made = std::make_unique<CompEffectNode>("Seq");
  made->Bind(SeqEffect);
  layer->InsertEffect(std::move(made));
  graph.GetFrame(Frames(0));  // Seq's data is "a"
  const std::vector<UInt8> bytes = Written(graph);
  // Neither plug-in this time.
  const std::vector<UInt8> missing =
      Patched(Patched(bytes, {0, 0, 0, 4, 'B', 'l', 'u', 'r'}, {0, 0, 0, 4, 'B', 'l', 'u', 'e'}),
              {0, 0, 0, 3, 'S', 'e', 'q'}, {0, 0, 0, 3, 'S', 'e', 'x'});
  IdGraph reopened{ids};
  reopened.SetEffectMaker(&maker);
  reopened.SetCompRect({0, 0, kH, kW});
  ReadInto(reopened, missing, clips);
  ASSERT_EQ(reopened.GetLayer(0).GetEffectCount(), 2);
  const struct {
    const char* name;
    SInt32 parameters;
    bool data;
  } expected[] = {{"Plug-in missing : Blue", 6, false}, {"Plug-in missing : Sex", 0, true}};
  for (SInt32 e = 0; e < 2; ++e) {
    auto* effect = dynamic_cast<MissingEffectNode*>(&reopened.GetLayer(0).GetEffect(e));
    ASSERT_NE(effect, nullptr) << e;
    EXPECT_EQ(effect->GetEffectName(), expected[e].name);
    EXPECT_EQ(effect->GetParameterCount(), expected[e].parameters);
    EXPECT_EQ(effect->HasSequenceData(), expected[e].data);
  }
  EXPECT_EQ(Bytes(reopened.GetFrame(Frames(0))), plain);
  EXPECT_EQ(Written(reopened), missing);

  const struct {
    const char* damage;
    std::vector<UInt8> bytes;
    const char* words;
  } damaged[] = {
      {"missing effect's parameter count",
       Patched(missing, {'B', 'l', 'u', 'e', 1, 0, 0, 0, 6},
               {'B', 'l', 'u', 'e', 1, 0, 0x10, 0, 0}),
       "effect \"Blue\" parameter count 1,048,576,"},
      {"sequence data size", Patched(bytes, {1, 0, 0, 0, 1, 'a'}, {1, 0, 0, 0x10, 0, 'a'}),
       "effect 1 sequence data of 4,096 bytes,"},
  };
  ExpectEachRefused(damaged, clips, maker);
}

// What the effect says reaches the program's messages: a plug-in's return_msg under the effect's
// name, a set-up error at once, a render error once however many frames fail.
struct RecordedMessages : EffectMessages {
  void ShowPlugInMessage(const std::string& name, const std::string& text) override {
    shown.push_back(name + ": " + text);
  }
  void ShowEffectError(const std::string& report) override { shown.push_back(report); }
  std::vector<std::string> shown;
};

PF_Err PF_CALL TalkingEffect(PF_Cmd cmd, PF_InData*, PF_OutData* out, PF_ParamList, PF_EffectWorld*,
                             void*) {
  if (cmd == PF_Cmd_ABOUT) std::strcpy(out->return_msg, "Made here.");
  return cmd == gFailingCommand ? PF_Err_INVALID_INDEX : PF_Err_NONE;
}

TEST_F(BlurComp, MessagesAndErrorsAreShownToTheUser) {
  RecordedMessages messages;
  gFailingCommand = PF_Cmd_RENDER;
  auto made = std::make_unique<CompEffectNode>("Talk", nullptr, "Talker");
  made->SetMessages(&messages);
  made->Bind(TalkingEffect);
  layer->InsertEffect(std::move(made));
  auto& node = static_cast<CompEffectNode&>(layer->GetEffect(0));
  node.ShowAbout();
  for (SInt32 frame = 0; frame < 3; ++frame) EffectFrame(node, frame);
  EXPECT_EQ(messages.shown, (std::vector<std::string>{"Talker: Made here.",
                                                      "Talker reported an error: Invalid Index."}));
  layer->RemoveEffect(0);

  messages.shown.clear();
  gFailingCommand = PF_Cmd_PARAMS_SETUP;
  CompEffectNode broken("Talk", nullptr, "Talker");
  broken.SetMessages(&messages);
  broken.Bind(TalkingEffect);
  EXPECT_EQ(messages.shown, (std::vector<std::string>{"Talker reported an error: Invalid Index."}));
  EXPECT_EQ(broken.GetEffectName(), "Couldn't Load : Talker");
  gFailingCommand = PF_Cmd_ABOUT;

  // A maker's nodes say it through the messages the maker was handed.
  messages.shown.clear();
  EffectKinds kinds;
  EffectPlugInRecord record{"Talker", "Talk", {}, "main"};
  record.spec.name[0] = 1;
  record.spec.name[1] = 't';
  kinds.list.push_back(std::make_unique<AEEffectKind>(record));
  KindEffectNodeMaker maker(
      kinds,
      [](const std::string&, const std::string&, PF_EffectEntry& entry, std::string&) {
        entry = TalkingEffect;
        return 0;
      },
      &messages);
  std::unique_ptr<CompEffectNode> talker = maker.MakeForCommand(kFirstEffectCommand);
  ASSERT_NE(talker, nullptr);
  talker->ShowAbout();
  EXPECT_EQ(messages.shown, std::vector<std::string>{"Talker: Made here."});
}

}  // namespace
