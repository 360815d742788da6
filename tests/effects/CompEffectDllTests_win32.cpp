// The Blur and Levels DLLs as effects of one layer, loaded from bin/Plug-ins/ as the program loads
// them: the composition's frames against the same DLLs called through the test host on the clip's
// frames, and the same after the layer list is written and read back.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>

#include "anim/EffectParameterFactory.h"
#include "base/streams/MemoryReader.h"
#include "base/streams/MemoryWriter.h"
#include "base/streams/StreamClassRegistry.h"
#include "comp/LayerStream.h"
#include "effects/CompEffectNode.h"
#include "effects/EffectModule.h"
#include "platform/classlib/LException.h"
#include "platform/toolbox/MacMemory.h"
#include "tests/comp/CompTestSupport.h"
#include "tests/plugins/host/TestHost.h"

using namespace comptest;
using pftest::TestHost;
using pftest::TestWorld;

namespace {

constexpr SInt32 kW = 40, kH = 30;
// Parameter numbers, counting on from the given ones: horizontal is 4 and vertical 5, and the
// Levels values run from 3 to 6. The test host and the nodes use the same numbers, so both paths
// set the same parameters.
enum { kBlurType = 1, kBlurLink = 3, kBlurHorizontal, kBlurVertical };
enum { kLevelsInputBlack = 3, kLevelsInputWhite, kLevelsGamma, kLevelsOutputBlack };

// Byte 0 depends on the frame, so frames 0 and 4 differ, and values wrap at 256: x 39 in frame 4
// gives 234 + 44 = 278, stored as 22. The top three rows are partly transparent, so alpha is put
// to the test too.
void Patterned(SInt32 frame, SInt32 x, SInt32 y, UInt8* p) {
  p[0] = UInt8(x * 6 + frame * 11);
  p[1] = UInt8(y * 8);
  p[2] = UInt8((x ^ y) * 5 + 30);
  p[3] = UInt8(y < 3 ? 160 : 255);
}

std::string PluginPath(const std::string& name) {
  return std::string(VISTREL_PLUGIN_DIR) + "/" + name + ".aex";
}

// Every kind but Blur loads the Levels DLL, so callers must pass one of the two; DllMaker checks
// this first. Without an ID the node is a new one, not one being read back.
std::unique_ptr<CompEffectNode> Load(const std::string& kind, const ObjectID* id = nullptr) {
  auto node = std::make_unique<CompEffectNode>(kind, id);
  node->Bind(PluginPath(kind == "Blur" ? "blur" : "levels"), "main", LoadEffectModule);
  return node;
}

// A failed load is recorded but not fatal, as ASSERT cannot be used in a function that returns a
// value. The caller gets the entry as it stands and must check it for null.
PF_EffectEntry Entry(const std::string& deliverable) {
  PF_EffectEntry entry = nullptr;
  std::string why;
  EXPECT_EQ(LoadEffectModule(PluginPath(deliverable), "main", entry, why), 0) << why;
  return entry;
}

// One frame pass through the test host, as the plug-ins' own tests run it.
CompFramePtr ThroughTestHost(PF_EffectEntry entry, const std::string& name, const CompFrame& input,
                             const std::function<void(TestHost&)>& settings, SInt32 frame) {
  // Any error the effect reports fails the test with its text.
  struct Reports : EffectReporter {
    void ReportEffectError(const std::string& text) override { ADD_FAILURE() << text; }
  } reports;
  const int w = input.Width(), h = input.Height();
  TestHost host(w, h);
  TestWorld in(w, h), out(w, h);
  std::vector<uint8_t> argb;
  CompFrameToWorldPixels(input, argb);
  in.SetBytes(argb);
  {
    // The inner block ends the effect instance before its output is read, while the host and the
    // reporter it refers to still exist.
    EffectInstance effect(host, reports);
    effect.Bind(name, entry);
    host.BuildParams(in);
    // Settings go in after the parameters are built and before the sequence starts, so set-up
    // already sees the final values.
    settings(host);
    EXPECT_TRUE(effect.SetupSequence());
    PF_Rect outRect{};
    // The effect gets the value, duration and scale of the same Time the graph is asked for, so
    // both paths render the same moment.
    const Time t = Frames(frame);
    EXPECT_EQ(effect.FrameSetup(PF_Rect{0, 0, int16_t(h), int16_t(w)},
                                {int32_t(t.GetValue()), int32_t(t.GetFrameDuration()),
                                 int32_t(t.GetTimeScale()), 0},
                                0, true, outRect),
              PF_Err_NONE);
    EXPECT_EQ(effect.Render(*in.World(), *out.World()), PF_Err_NONE);
    EXPECT_EQ(effect.FrameSetdown(), PF_Err_NONE);
  }
  // The result takes the input's bounds, as the output world was made the same size.
  auto result = std::make_shared<CompFrame>(input.mBounds);
  WorldPixelsToCompFrame(*out.World(), *result);
  return result;
}

// These values must stay in step with ApplyBlur, or the two paths would render different things.
// The link is off so that the two amounts can differ.
void BlurSettings(TestHost& h) {
  h.SetPopup(kBlurType, 2);
  h.SetCheckbox(kBlurLink, false);
  h.SetFixed(kBlurHorizontal, 2.5);
  h.SetFixed(kBlurVertical, 1.5);
}

// Paired in the same way with ApplyLevels.
void LevelsSettings(TestHost& h) {
  h.SetSlider(kLevelsInputBlack, 20);
  h.SetSlider(kLevelsInputWhite, 220);
  h.SetFixed(kLevelsGamma, 1.5);
  h.SetSlider(kLevelsOutputBlack, 10);
}

void ApplyBlur(CompEffectNode& n, const Time& t) {
  n.GetEffectParameter(kBlurType)->SetValue(EnumeratedParameterValue(2), t);
  n.GetEffectParameter(kBlurLink)->SetValue(BoolParameterValue(false), t);
  // Fixed numbers carry 16 fraction bits: 2.5 x 65536 is exactly 163840 and 1.5 x 65536 is 98304,
  // so nothing is lost to rounding.
  n.GetEffectParameter(kBlurHorizontal)->SetValue(FixedParameterValue(Fixed(2.5 * 65536)), t);
  n.GetEffectParameter(kBlurVertical)->SetValue(FixedParameterValue(Fixed(1.5 * 65536)), t);
}

void ApplyLevels(CompEffectNode& n, const Time& t) {
  n.GetEffectParameter(kLevelsInputBlack)->SetValue(LongParameterValue(20), t);
  n.GetEffectParameter(kLevelsInputWhite)->SetValue(LongParameterValue(220), t);
  n.GetEffectParameter(kLevelsGamma)->SetValue(FixedParameterValue(Fixed(1.5 * 65536)), t);
  n.GetEffectParameter(kLevelsOutputBlack)->SetValue(LongParameterValue(10), t);
}

// Serves frames rendered beforehand, looked up by number; a frame that was not given is null. Its
// ID differs from the patterned clip's.
struct GivenClip : ClipFrameSource {
  SInt32 GetFrameCount() const override { return 100; }
  ObjectID GetClipID() const override { return {9, 9}; }
  void GetFrameSize(SInt32* w, SInt32* h) const override {
    *w = kW;
    *h = kH;
  }
  CompFramePtr GetClipFrame(SInt32 frame) override {
    auto it = frames.find(frame);
    return it == frames.end() ? nullptr : it->second;
  }
  std::map<SInt32, CompFramePtr> frames;
};

struct Clips : ClipResolver {
  ClipFrameSource* FindClip(const ObjectID& id) override {
    return clip && clip->GetClipID() == id ? clip : nullptr;
  }
  ClipFrameSource* clip = nullptr;
};

struct DllMaker : EffectNodeMaker {
  std::unique_ptr<LayerEffectNode> MakeEffectNode(const std::string& kind,
                                                  const ObjectID& id) override {
    // Other kinds must be turned away here, since Load would bind them to Levels.
    if (kind != "Blur" && kind != "Levels") return nullptr;
    return Load(kind, &id);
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
  auto reader = std::make_unique<MemoryReader>(h, 1);
  // The resolver lets the layer that is read find its clip again by ID.
  LayerList list(graph, &clips);
  reader->ReadObject(list);
}

TEST(EffectDlls, BlurThenLevelsRenderAsThroughTheTestHostAndAfterReopening) {
  RegisterKeyframedParameterClasses();
  RegisterEffectParameterClasses();
  CountingIDs ids;
  IdGraph graph{ids};
  graph.SetCompRect({0, 0, kH, kW});
  PatternClip clip{{1, 1}, kW, kH, Patterned};
  CompLayer& layer = graph.AddLayer(std::make_unique<CompLayer>(&clip));
  // Insertion order is processing order: Blur is effect 0 and its output feeds Levels, just as the
  // test host is run below.
  layer.InsertEffect(Load("Blur"));
  layer.InsertEffect(Load("Levels"));
  auto& blur = static_cast<CompEffectNode&>(layer.GetEffect(0));
  auto& levels = static_cast<CompEffectNode&>(layer.GetEffect(1));
  ApplyBlur(blur, Frames(0));
  ApplyLevels(levels, Frames(0));

  const PF_EffectEntry blurEntry = Entry("blur"), levelsEntry = Entry("levels");
  ASSERT_NE(blurEntry, nullptr);
  ASSERT_NE(levelsEntry, nullptr);
  GivenClip effected;
  // The values were set at frame 0 only; frame 4 shows that they hold at a later time, on a
  // different picture.
  for (SInt32 frame : {0, 4}) {
    CompFramePtr blurred =
        ThroughTestHost(blurEntry, "Blur", *clip.GetClipFrame(frame), BlurSettings, frame);
    CompFramePtr both = ThroughTestHost(levelsEntry, "Levels", *blurred, LevelsSettings, frame);
    // Each effect must really change the picture. Otherwise a DLL that did nothing on both paths
    // would pass the comparison below.
    EXPECT_NE(blurred->mPixels, clip.GetClipFrame(frame)->mPixels);
    EXPECT_NE(both->mPixels, blurred->mPixels);
    effected.frames[frame] = both;
    // Asks the last effect's output directly, before the layer is composited, so a mismatch here
    // lies in the effects.
    CompFramePtr node = graph.GetCompFrame(&levels, 0, Frames(frame), Frames(frame), nullptr);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->mPixels, both->mPixels) << "frame " << frame;
  }
  // A layer without effects over the finished frames. Both graphs composite alike, so the whole
  // frames must match as well.
  IdGraph byHand{ids};
  byHand.SetCompRect({0, 0, kH, kW});
  byHand.AddLayer(std::make_unique<CompLayer>(&effected));
  for (SInt32 frame : {0, 4})
    EXPECT_EQ(graph.GetFrame(Frames(frame))->mPixels, byHand.GetFrame(Frames(frame))->mPixels)
        << "frame " << frame;
  EXPECT_TRUE(blur.GetLastReport().empty()) << blur.GetLastReport();
  EXPECT_TRUE(levels.GetLastReport().empty()) << levels.GetLastReport();

  DllMaker maker;
  Clips clips;
  clips.clip = &clip;
  const std::vector<UInt8> bytes = Written(graph);
  IdGraph reopened{ids};
  // Set before reading, because the nodes are made while the list is read.
  reopened.SetEffectMaker(&maker);
  reopened.SetCompRect({0, 0, kH, kW});
  ReadInto(reopened, bytes, clips);
  ASSERT_EQ(reopened.GetLayer(0).GetEffectCount(), 2);
  // A second writing must give the same bytes, so parameters and IDs came through intact.
  EXPECT_EQ(Written(reopened), bytes);
  for (SInt32 frame : {0, 4})
    EXPECT_EQ(reopened.GetFrame(Frames(frame))->mPixels, graph.GetFrame(Frames(frame))->mPixels)
        << "frame " << frame;
  ClearStreamClassRegistry();
}

}  // namespace
