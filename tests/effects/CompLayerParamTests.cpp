// Difference Matte as an effect of a composition's layer: its "Layer to Match" checks out another
// layer of the same composition at the time asked, as the plug-in through the test host sees it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>

#include "anim/EffectParameterFactory.h"
#include "base/streams/MemoryReader.h"
#include "base/streams/MemoryWriter.h"
#include "base/streams/StreamClassRegistry.h"
#include "comp/CompActions.h"
#include "comp/CompGraph.h"
#include "comp/LayerStream.h"
#include "effects/CompEffectNode.h"
#include "effects/LayerCheckout.h"
#include "graphics/ImageMemoryBudget.h"
#include "platform/classlib/LException.h"
#include "platform/toolbox/MacMemory.h"
#include "plugins/frame/EffectFrame.h"
#include "tests/comp/CompTestSupport.h"
#include "tests/plugins/host/TestHost.h"

using namespace comptest;
using pftest::TestHost;
using pftest::TestWorld;

namespace {

// Effect worlds lie over ports: image memory for them, as the program's start-up gives.
[[maybe_unused]] const bool kImageMemory = (SetGWorldBudgetForTesting(64u << 20), true);

constexpr SInt32 kW = 20, kH = 14;
// The plug-in's parameter numbers, 1 to 7, as the node and the test host both take them. "Layer to
// Match" is 4, and the node's parameter count of 7 covers exactly these.
enum { kMode = 1, kMinTol, kMaxTol, kLayerToMatch, kInvert, kMerge, kView };

// Blue and red change with the frame, so a picture taken at the wrong time differs. At frame 3 the
// largest blue is 19 * 11 + 15 = 224, still within a byte.
void Shot(SInt32 frame, SInt32 x, SInt32 y, UInt8* p) {
  p[0] = UInt8(x * 11 + frame * 5);
  p[1] = UInt8(y * 17);
  p[2] = UInt8(90 + frame);
  p[3] = 255;
}

// At frame 0 this equals Shot for x up to 10, and only green differs to the right of that, giving
// the matte a matching and a differing part. Green wraps there from y = 8, where 136 + 120 = 256
// becomes 0, but it still differs from Shot's. Red moves by 20 a frame: 90 at frame 0, 150 at
// frame 3.
void Plate(SInt32 frame, SInt32 x, SInt32 y, UInt8* p) {
  p[0] = UInt8(x * 11);
  p[1] = UInt8(y * 17 + (x > 10 ? 120 : 0));
  p[2] = UInt8(90 + frame * 20);
  p[3] = 255;
}

// Finds a clip by its ID among pointers it does not own, and answers null for an ID it lacks.
struct Clips : ClipResolver {
  ClipFrameSource* FindClip(const ObjectID& id) override {
    for (ClipFrameSource* c : clips)
      if (c->GetClipID() == id) return c;
    return nullptr;
  }
  std::vector<ClipFrameSource*> clips;
};

// Stands in for the program's maker when a list is read. The node is made with the ID passed in,
// not a fresh one, and is bound to the plug-in before it is returned. Any kind but Difference
// Matte gives null.
struct MatteMaker : EffectNodeMaker {
  std::unique_ptr<LayerEffectNode> MakeEffectNode(const std::string& kind,
                                                  const ObjectID& id) override {
    if (kind != "Difference Matte") return nullptr;
    auto node = std::make_unique<CompEffectNode>(kind, &id);
    node->Bind(EffectMain);
    return node;
  }
};

// Gives the graph's layer list as the bytes it is saved as. Detaching the data leaves the handle
// to this function, so the bytes are copied out before it is disposed of.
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

// A composition of two layers, the shot below and the plate above. The matte goes on the shot's
// layer and picks the plate through its layer parameter, so a render runs from the node to the
// plug-in, back out to check out the plate, and then to the output. The IDs and services are
// declared before the graph because it is constructed from them.
struct LayerParamComp : ::testing::Test {
  void SetUp() override {
    RegisterKeyframedParameterClasses();
    RegisterEffectParameterClasses();
    // A layer reference names its composition as well as its layer, so the graph needs an ID of
    // its own; the refusal texts below quote it as (5, 5).
    graph.SetObjectID({5, 5});
    graph.SetCompRect({0, 0, kH, kW});
    shotLayer = &graph.AddLayer(std::make_unique<CompLayer>(&shot));
    plateLayer = &graph.AddLayer(std::make_unique<CompLayer>(&plate));
    clips.clips = {&shot, &plate};
  }
  void TearDown() override { ClearStreamClassRegistry(); }
  // The new effect is fetched back from the layer, as the pointer that made it has been moved
  // from. It is the last one, whatever number the layer already held.
  CompEffectNode& AddMatte() {
    auto node = std::make_unique<CompEffectNode>("Difference Matte");
    node->Bind(EffectMain);
    shotLayer->InsertEffect(std::move(node));
    return static_cast<CompEffectNode&>(shotLayer->GetEffect(shotLayer->GetEffectCount() - 1));
  }

  CountingIDs ids;
  ScriptedServices services;
  IdGraph graph{ids, &services};
  PatternClip shot{{1, 1}, kW, kH, Shot};
  PatternClip plate{{2, 2}, kW, kH, Plate};
  CompLayer* shotLayer = nullptr;
  CompLayer* plateLayer = nullptr;
  Clips clips;
};

std::vector<UInt8> Bytes(const CompFramePtr& f) { return f ? f->mPixels : std::vector<UInt8>{}; }

// A file that can't be opened gives no bytes, so callers must check for an empty result.
std::vector<UInt8> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<UInt8>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Reads a saved layer list into the graph, finding its clips through the resolver. The graph's
// effect maker must be set beforehand if the list holds effects. Refusals come out as LException.
void ReadInto(NodeGraph& graph, const std::vector<UInt8>& bytes, ClipResolver& clips) {
  Handle h = NewHandle(Size(bytes.size()));
  std::memcpy(*h, bytes.data(), bytes.size());
  std::unique_ptr<MemoryReader> reader;
  try {
    reader = std::make_unique<MemoryReader>(h, 1);
  } catch (const LException&) {
    // The handle is disposed of here only when the reader could not be made; after that this
    // function leaves it to the reader.
    DisposeHandle(h);
    throw;
  }
  LayerList list(graph, &clips);
  reader->ReadObject(list);
}

// The plug-in through the test host on the input, with `reference` as its layer at time 0.
CompFramePtr ThroughTestHost(const CompFrame& input, const CompFrame* reference, int32_t view) {
  TestHost host(input.Width(), input.Height());
  TestWorld in(input.Width(), input.Height()), out(input.Width(), input.Height());
  std::vector<uint8_t> argb;
  CompFrameToWorldPixels(input, argb);
  in.SetBytes(argb);
  // With no reference this is a one-pixel world that the host is never given.
  TestWorld ref(reference ? reference->Width() : 1, reference ? reference->Height() : 1);
  if (reference) {
    CompFrameToWorldPixels(*reference, argb);
    ref.SetBytes(argb);
    host.SetLayerFrame(kLayerToMatch, 0, &ref);
  }
  EXPECT_EQ(host.SetUp(EffectMain), PF_Err_NONE);
  host.BuildParams(in);
  // The reference was registered for time 0, so the plug-in must run at that time to find it. To
  // compare another frame, the caller passes that frame's pictures and leaves the time alone.
  host.InData().current_time = 0;
  host.SetPopup(kView, view);
  EXPECT_EQ(host.Call(EffectMain, PF_Cmd_RENDER, out.World()), PF_Err_NONE);
  auto result = std::make_shared<CompFrame>(input.mBounds);
  WorldPixelsToCompFrame(*out.World(), *result);
  return result;
}

// The value a choice of layer number n makes.
LayerParameterValue Pick(NodeGraph& graph, SInt32 n) {
  return LayerParameterValue(LayerRefForNumber(graph, n));
}

// Gives the message of the LException that the call throws, or a fixed text if it returns
// normally, so a missing refusal fails the search for the expected words. Other exceptions pass
// through.
std::string RefusalOf(const std::function<void()>& run) {
  try {
    run();
  } catch (const LException& e) {
    return e.what();
  }
  return "(not refused)";
}

TEST_F(LayerParamComp, LayersAreNumberedAsTheLayerPopupListsThem) {
  // 1 is no layer, then the top layer first.
  EXPECT_EQ(LayerForNumber(graph, 1), nullptr);
  // The plate was added last and so is on top, which makes it number 2; the shot below it is 3.
  EXPECT_EQ(LayerForNumber(graph, 2), plateLayer);
  EXPECT_EQ(LayerForNumber(graph, 3), shotLayer);
  for (SInt32 n : {1, 2, 3}) {
    const CompLayer* layer = LayerForNumber(graph, n);
    // Going back from layer to number must give the same number. For 1 there is no layer, so the
    // null ID is looked up and gives 1 again.
    EXPECT_EQ(NumberForLayer(graph, layer ? layer->GetObjectID() : ObjectID{}), n);
  }
  EXPECT_EQ(NumberForLayer(graph, ObjectID{9, 9}), 1) << "a layer the composition lacks";
  const LayerRef plateRef = LayerRefForNumber(graph, 2);
  EXPECT_EQ(plateRef.GetLayerID(), plateLayer->GetObjectID());
  EXPECT_EQ(plateRef.GetCompositionID(), graph.GetGraphID());
  EXPECT_TRUE(LayerRefForNumber(graph, 1).IsNull());
}

TEST_F(LayerParamComp, OutOfRangeAndForeignLayersAreRefused) {
  IdGraph other{ids};
  other.SetObjectID({6, 6});
  PatternClip elsewhere{{3, 3}, kW, kH, Plate};
  CompLayer& foreign = other.AddLayer(std::make_unique<CompLayer>(&elsewhere));
  LayerParameterValue foreignValue;
  // The reference is complete and names a real layer, but in composition (6, 6), while the
  // effect's own is (5, 5).
  foreignValue.GetLayerRef().SetLayer(other.GetGraphID(), foreign.GetObjectID());
  EvalContext context;
  const struct {
    const char* what;
    std::function<void()> run;
    std::string words;
  } rows[] = {
      {"layer 0", [&] { LayerForNumber(graph, 0); }, "layer number 0, 1 to 3 allowed"},
      {"past the count", [&] { LayerForNumber(graph, 4); }, "layer number 4, 1 to 3 allowed"},
      {"value past the count", [&] { LayerRefForNumber(graph, -2); },
       "layer number -2, 1 to 3 allowed"},
      {"another composition", [&] { CheckoutLayer(graph, foreignValue, Frames(0), context); },
       "layer parameter: layer (7, " + std::to_string(foreign.GetObjectID().serial) +
           ") of composition (6, 6), the effect's is (5, 5)"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // The message after the check is evaluated only on failure, so a passing row runs its call
    // once.
    EXPECT_NE(RefusalOf(row.run).find(row.words), std::string::npos) << RefusalOf(row.run);
  }

  // Rendered, the refusal is the effect's report and the layer shows unchanged.
  CompEffectNode& matte = AddMatte();
  matte.GetEffectParameter(kLayerToMatch)->SetValue(foreignValue, Frames(0));
  // The refusal must not escape from this call: a frame is still expected, and the reason is read
  // from the node's last report.
  CompFramePtr frame = graph.GetCompFrame(&matte, 0, Frames(0), Frames(0), nullptr);
  EXPECT_EQ(Bytes(frame), Bytes(shot.GetClipFrame(0)));
  // Difference Matte goes on without the layer it was refused.
  EXPECT_EQ(matte.GetLastReport().rfind("Difference Matte", 0), 0u) << matte.GetLastReport();
  EXPECT_NE(matte.GetLastReport().find("of composition (6, 6), the effect's is (5, 5)"),
            std::string::npos)
      << matte.GetLastReport();
}

TEST_F(LayerParamComp, CheckoutGivesTheChosenLayersFrameAtTheTimeAsked) {
  EvalContext context;
  for (SInt32 frame : {0, 3}) {
    SCOPED_TRACE(frame);
    CompFramePtr out = CheckoutLayer(graph, Pick(graph, 2), Frames(frame), context);
    EXPECT_EQ(Bytes(out), Bytes(plate.GetClipFrame(frame)));
  }
  // Choosing no layer is not an error: the answer is a null frame and nothing is thrown.
  EXPECT_EQ(CheckoutLayer(graph, Pick(graph, 1), Frames(0), context), nullptr);
  // A layer deleted since it was chosen gives no frame.
  const LayerParameterValue chosen = Pick(graph, 2);
  // The returned pointer keeps the layer object alive to the end of the test, though the graph no
  // longer holds it. The reference still names the right composition, so the checkout gives null
  // where a foreign layer would be refused.
  std::unique_ptr<CompLayer> removed = graph.RemoveLayer(plateLayer->GetObjectID());
  EXPECT_EQ(CheckoutLayer(graph, chosen, Frames(0), context), nullptr);
}

// The node's frame against the plug-in through the test host given the plate's frame, at two
// times: the plate's own frame of each time is the one matched.
TEST_F(LayerParamComp, DifferenceMatteMatchesTheChosenLayer) {
  CompEffectNode& matte = AddMatte();
  // The layer chooser counts as a parameter of its own, which makes seven.
  ASSERT_EQ(matte.GetParameterCount(), 7);
  KeyframedParameter* layerParameter = matte.GetEffectParameter(kLayerToMatch);
  ASSERT_NE(layerParameter, nullptr);
  EXPECT_EQ(layerParameter->GetUIAttributes()->GetControlKind(), kLayerControl);
  EXPECT_EQ(layerParameter->GetUIAttributes()->GetName(), "Layer to Match");
  auto render = [&](SInt32 frame) {
    return Bytes(graph.GetCompFrame(&matte, 0, Frames(frame), Frames(frame), nullptr));
  };
  // No layer chosen: the input copied whatever the view.
  matte.GetEffectParameter(kView)->SetValue(EnumeratedParameterValue(2), Frames(0));
  EXPECT_EQ(render(0), Bytes(shot.GetClipFrame(0)));

  layerParameter->SetValue(Pick(graph, 2), Frames(0));
  for (SInt32 view : {2, 4})
    for (SInt32 frame : {0, 3}) {
      SCOPED_TRACE(testing::Message() << "view " << view << " frame " << frame);
      matte.GetEffectParameter(kView)->SetValue(EnumeratedParameterValue(view), Frames(0));
      CompFramePtr reference = plate.GetClipFrame(frame);
      // The direct call is given both pictures of this frame, though it runs at time 0. The node
      // has to check out the plate at the frame it renders: at frame 3 the plate's red is 150, and
      // taking frame 0 by mistake would give 90.
      const std::vector<UInt8> expected =
          Bytes(ThroughTestHost(*shot.GetClipFrame(frame), reference.get(), view));
      EXPECT_EQ(render(frame), expected);
      EXPECT_TRUE(matte.GetLastReport().empty()) << matte.GetLastReport();
    }
  // Every layer frame the plug-in checked out during these renders has been checked in again.
  EXPECT_EQ(matte.GetHost().OutstandingCheckouts(), 0);
}

TEST_F(LayerParamComp, CacheKeyFollowsTheChosenLayer) {
  CompEffectNode& matte = AddMatte();
  KeyframedParameter* layerParameter = matte.GetEffectParameter(kLayerToMatch);
  // The key is compared as bytes, taken from the node's output without rendering a frame.
  auto key = [&](SInt32 frame) {
    return matte.GetCacheID(matte.GetOutput(0), Frames(frame))->GetBytes();
  };
  const auto none = key(0);
  layerParameter->SetValue(Pick(graph, 2), Frames(0));
  const auto plateKey = key(0);
  layerParameter->SetValue(Pick(graph, 3), Frames(0));
  const auto shotKey = key(0);
  // No layer, the plate and the shot must each give their own key, or a cached frame made with one
  // choice could be shown for another.
  EXPECT_NE(none, plateKey);
  EXPECT_NE(plateKey, shotKey);
  layerParameter->SetValue(Pick(graph, 2), Frames(0));
  // Choosing the plate again brings back its first key, so the key depends on the current choice
  // and not on how many edits led to it.
  EXPECT_EQ(key(0), plateKey);
  // The matched layer's own frame is part of it.
  EXPECT_NE(key(3), plateKey);
}

// A list written while layer choosers made no parameter holds Difference Matte's six others; it
// reads with "Layer to Match" at its default and writes back in the new form.
TEST_F(LayerParamComp, OldListsReadWithTheLayerParameterAtItsDefault) {
  MatteMaker maker;
  const std::vector<UInt8> old =
      FileBytes(std::string(VISTREL_EFFECTS_DATA) + "/layers/difference-matte-six-parameters.lyrl");
  // An empty result would mean the data file was not found, and the checks after it would have
  // nothing to read.
  ASSERT_FALSE(old.empty());
  IdGraph reopened{ids};
  // The maker has to be in place before the list is read, because reading is what asks it for the
  // effect node.
  reopened.SetEffectMaker(&maker);
  reopened.SetObjectID({5, 5});
  reopened.SetCompRect({0, 0, kH, kW});
  ReadInto(reopened, old, clips);
  ASSERT_EQ(reopened.GetLayerCount(), 2);
  ASSERT_EQ(reopened.GetLayer(0).GetEffectCount(), 1);
  auto& matte = static_cast<CompEffectNode&>(reopened.GetLayer(0).GetEffect(0));
  // The file holds six values, yet the node keeps all seven parameters.
  ASSERT_EQ(matte.GetParameterCount(), 7);
  const Time t = Frames(0);
  auto longAt = [&](int index) {
    return static_cast<const LongParameterValue&>(matte.GetEffectParameter(index)->GetValueAt(t))
        .GetValue();
  };
  // The saved values must land on their own parameters although the layer parameter sits fourth,
  // between them: the three before it keep their numbers, and the file's fourth to sixth values
  // belong to 5, 6 and 7.
  EXPECT_EQ(longAt(kMode), 1);
  EXPECT_EQ(longAt(kMinTol), 30);
  EXPECT_EQ(longAt(kMaxTol), 140);
  EXPECT_TRUE(
      static_cast<const BoolParameterValue&>(matte.GetEffectParameter(kInvert)->GetValueAt(t))
          .GetValue());
  EXPECT_EQ(longAt(kMerge), 1);
  EXPECT_EQ(longAt(kView), 2);
  const auto& layerValue = static_cast<const LayerParameterValue&>(
      matte.GetEffectParameter(kLayerToMatch)->GetValueAt(t));
  // The parameter missing from the file chooses no layer.
  EXPECT_TRUE(layerValue.GetLayerRef().IsNull());
  EXPECT_EQ(matte.GetEffectParameter(kLayerToMatch)->GetUIAttributes()->GetName(),
            "Layer to Match");

  // Saved again it holds seven, and a layer chosen survives the next reading.
  matte.GetEffectParameter(kLayerToMatch)->SetValue(Pick(reopened, 2), Frames(0));
  const std::vector<UInt8> again = Written(reopened);
  EXPECT_NE(again, old);
  IdGraph third{ids};
  third.SetEffectMaker(&maker);
  third.SetObjectID({5, 5});
  third.SetCompRect({0, 0, kH, kW});
  ReadInto(third, again, clips);
  auto& read = static_cast<CompEffectNode&>(third.GetLayer(0).GetEffect(0));
  const auto& chosen = static_cast<const LayerParameterValue&>(
      read.GetEffectParameter(kLayerToMatch)->GetValueAt(t));
  // Popup number 2 is the top layer, which is index 1 of the two, since indexes count from the
  // bottom.
  EXPECT_EQ(chosen.GetLayerRef().GetLayerID(), third.GetLayer(1).GetObjectID());
  // Writing what was just read must give the same bytes, so the new form neither gains nor loses
  // anything on a round trip.
  EXPECT_EQ(Written(third), again);
  // The frames must agree as well, which shows that the restored choice still leads to a working
  // layer.
  EXPECT_EQ(Bytes(third.GetFrame(Frames(2))), Bytes(reopened.GetFrame(Frames(2))));

  // Counts that fit neither form are refused, naming both.
  std::vector<UInt8> five = old;
  // The end of the effect's name, one more byte, then the parameter count as four bytes with the
  // highest first. The count's lowest byte is thus at offset 9 from the match.
  const std::vector<UInt8> name{'M', 'a', 't', 't', 'e', 1, 0, 0, 0, 6};
  auto at = std::search(five.begin(), five.end(), name.begin(), name.end());
  ASSERT_NE(at, five.end());
  // Only the count changes, from 6 to 5, which is neither the old form's six nor the new form's
  // seven.
  at[9] = 5;
  IdGraph damaged{ids};
  damaged.SetEffectMaker(&maker);
  EXPECT_NE(RefusalOf([&] {
              ReadInto(damaged, five, clips);
            }).find("effect \"Difference Matte\" parameter count 5, 7 expected"),
            std::string::npos);

  // Saved parameters read into an effect whose parameters are of other kinds are refused.
  struct Boxes : LayerEffectNode {
    // Has six parameters, as many as the old list holds, so the count raises no objection and the
    // refusal comes from the control kinds. All six are checkboxes, so the very first saved
    // parameter already disagrees.
    explicit Boxes(const ObjectID& id) : LayerEffectNode('efND', false) {
      SetObjectID(id);
      AddInputs(1);
      AddOutput(0);
      for (int i = 0; i < 6; ++i) {
        auto p = std::make_unique<KeyframedParameter>();
        auto* ui = new CheckboxUIAttributes("Box", false, "Box");
        p->SetUIAttributes(ui);
        // The default value is taken through ui and not through p, which may already have been
        // moved from when this argument is evaluated.
        AddParameter(std::move(p), ui->MakeDefaultValue());
      }
    }
    const std::string& GetKindName() const override { return mKind; }
    CompFramePtr Render(OutputPlug&, const Time& t, EvalContext& c) override {
      return PassThrough(t, c);
    }
    // The saved effect's own name, so that only the parameters differ from what the list
    // describes.
    std::string mKind = "Difference Matte";
  };
  struct BoxesMaker : EffectNodeMaker {
    // Ignores the kind asked for and makes the checkbox node every time, keeping the ID passed in.
    std::unique_ptr<LayerEffectNode> MakeEffectNode(const std::string&,
                                                    const ObjectID& id) override {
      return std::make_unique<Boxes>(id);
    }
  } boxes;
  IdGraph other{ids};
  other.SetEffectMaker(&boxes);
  const std::string refusal = RefusalOf([&] { ReadInto(other, old, clips); });
  EXPECT_NE(refusal.find("effect \"Difference Matte\" parameter 1 of control kind 3, 4 expected"),
            std::string::npos)
      << refusal;
}

// Deleting the chosen layer leaves the effect choosing none; undoing it chooses the layer again,
// and the effect's frame key is the one of before.
TEST_F(LayerParamComp, ADeletedChosenLayerIsChosenAgainWhenTheDeletionIsUndone) {
  // Knows a single graph and answers null for any other ID. The pointer must be set before the
  // first lookup.
  struct Finder : NodeGraphFinder {
    NodeGraph* FindGraph(const ObjectID& id) override {
      return id == graph->GetGraphID() ? graph : nullptr;
    }
    NodeGraph* graph;
  } finder;
  finder.graph = &graph;
  graph.SetGraphFinder(&finder);
  CompEffectNode& matte = AddMatte();
  KeyframedParameter* layerParameter = matte.GetEffectParameter(kLayerToMatch);
  layerParameter->SetValue(Pick(graph, 2), Frames(0));
  // Reads the parameter afresh on each call and returns a copy of the reference, so one call's
  // result is not affected by a later undo.
  const auto chosen = [&] {
    return static_cast<const LayerParameterValue&>(layerParameter->GetValueAt(Frames(0)))
        .GetLayerRef();
  };
  const std::string before = matte.GetCacheID(matte.GetOutput(0), Frames(0))->GetBytes();
  // The ID is copied while the layer is still in the graph; after the deletion it is what
  // identifies the layer, not the fixture's pointer.
  const ObjectID plate = plateLayer->GetObjectID();
  DeleteLayerAction remove(&graph, plate);
  // Making the action deletes nothing yet; the first Redo performs the deletion.
  remove.Redo();
  EXPECT_TRUE(chosen().IsNull());
  remove.Undo();
  EXPECT_EQ(chosen().GetLayerID(), plate);
  // The layer is looked up by ID again, so the test does not depend on the undo putting back the
  // same object.
  plateLayer = graph.FindLayerByID(plate);
  // An equal key means that frames cached before the deletion fit the effect again after the undo.
  EXPECT_EQ(matte.GetCacheID(matte.GetOutput(0), Frames(0))->GetBytes(), before);
}

}  // namespace
