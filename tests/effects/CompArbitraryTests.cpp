// An effect whose parameter is data only its plug-in understands: the host makes, copies,
// flattens, compares and blends the data through the plug-in's arbitrary-data calls, and the data
// set by the plug-in goes through a saved layer list unchanged.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "anim/EffectParameterFactory.h"
#include "base/streams/MemoryReader.h"
#include "base/streams/MemoryWriter.h"
#include "base/streams/StreamClassRegistry.h"
#include "comp/LayerStream.h"
#include "effects/CompEffectNode.h"
#include "effects/PluginCustomUI.h"
#include "graphics/ImageMemoryBudget.h"
#include "platform/classlib/LException.h"
#include "platform/toolbox/MacMemory.h"
#include "tests/comp/CompTestSupport.h"

using namespace comptest;

namespace {

// Effect worlds lie over ports: image memory for them, as the program's start-up gives.
[[maybe_unused]] const bool kImageMemory = (SetGWorldBudgetForTesting(64u << 20), true);

// The clip and the composition share this size, so a frame filled by the effect covers everything:
// 6 x 4 is 24 pixels, or 96 bytes in Filled.
constexpr SInt32 kW = 6, kH = 4;
constexpr int16_t kSwatchID = 77;
constexpr uintptr_t kSwatchRefcon = 0x5157;

// "Swatch": fills the layer with the colour its arbitrary parameter holds. The data is four bytes
// (red, green, blue, alpha); flattened it is a version byte 1 and the four.
struct SwatchCalls {
  // Counts by which_function, raised before the call is carried out, so a call that ends in an
  // error is counted too. The object is global, so SetUp must reset it or one test's counts would
  // run into the next.
  int calls[8] = {};
  int wrongRefcon = 0;
} gSwatch;

// The slots of args mean something different for each function: the result handle goes to slot 1
// for a copy but to slot 2 for an unflatten. Sizes travel by value inside a pointer-sized slot,
// not through a pointer.
PF_Err SwatchArbitrary(PF_InData* in, PF_ArbParamsExtra* x) {
  const PF_UtilCallbacks& u = *in->utils;
  // The range test keeps an unknown function from counting outside the array; such a call still
  // reaches the default case and gets its error.
  if (x->which_function >= 0 && x->which_function < 8) ++gSwatch.calls[x->which_function];
  // The host must hand back the ID and refcon declared in PARAMS_SETUP with every call. A mismatch
  // is only counted here, and the tests check that the count is still 0.
  if (x->id != kSwatchID || x->refconPV != reinterpret_cast<void*>(kSwatchRefcon))
    ++gSwatch.wrongRefcon;
  // A handle points to a pointer to the data, so the data's address is read from it anew at each
  // use.
  auto bytes = [&](PF_Handle h) { return static_cast<uint8_t*>(*h); };
  auto make = [&](PF_Handle* out, const uint8_t* from) {
    *out = u.host_new_handle(4);
    // The out slot is already null at this point, so a caller that ignores the error still finds
    // no stale handle.
    if (!*out) return PF_Err_OUT_OF_MEMORY;
    std::memcpy(bytes(*out), from, 4);
    return PF_Err_NONE;
  };
  switch (x->which_function) {
    case PF_Arbitrary_DISPOSE_FUNC:
      u.host_dispose_handle(static_cast<PF_Handle>(x->args[0]));
      return PF_Err_NONE;
    case PF_Arbitrary_COPY_FUNC: {
      static const uint8_t kDefault[4] = {10, 20, 30, 255};
      // A null source is a request for the default. That is how the host learns the colour 10, 20,
      // 30 without PARAMS_SETUP declaring one.
      auto* from = static_cast<PF_Handle>(x->args[0]);
      return make(static_cast<PF_Handle*>(x->args[1]), from ? bytes(from) : kDefault);
    }
    // The size is the same for every value: one version byte and four colour bytes.
    case PF_Arbitrary_FLAT_SIZE_FUNC:
      *static_cast<uint32_t*>(x->args[1]) = 5;
      return PF_Err_NONE;
    case PF_Arbitrary_FLATTEN_FUNC: {
      // The buffer must be exactly the size reported above, since the five bytes are written with
      // no further check.
      if (uintptr_t(x->args[1]) != 5) return PF_Err_INTERNAL_STRUCT_DAMAGED;
      auto* out = static_cast<uint8_t*>(x->args[2]);
      out[0] = 1;
      std::memcpy(out + 1, bytes(static_cast<PF_Handle>(x->args[0])), 4);
      return PF_Err_NONE;
    }
    case PF_Arbitrary_UNFLATTEN_FUNC: {
      const auto* flat = static_cast<const uint8_t*>(x->args[1]);
      // The size is tested first, so the version byte is not read from a block of the wrong
      // length. Data starting with 2 stops here, before any handle is made.
      if (uintptr_t(x->args[0]) != 5 || flat[0] != 1) return PF_Err_INTERNAL_STRUCT_DAMAGED;
      return make(static_cast<PF_Handle*>(x->args[2]), flat + 1);
    }
    case PF_Arbitrary_INTERP_FUNC: {
      const uint8_t* l = bytes(static_cast<PF_Handle>(x->args[0]));
      const uint8_t* r = bytes(static_cast<PF_Handle>(x->args[1]));
      const double t = PF_ArbInterpTime(*x);
      uint8_t mixed[4];
      // Bytes widen to int, so a falling channel works, and adding 0.5 makes the cast round to
      // nearest. From 200 to 0 at t 0.5 it is 200 - 100 + 0.5 = 100.5, stored as 100; from 0 to
      // 100 it is 50.5, stored as 50.
      for (int i = 0; i < 4; ++i) mixed[i] = uint8_t(l[i] + (r[i] - l[i]) * t + 0.5);
      return make(static_cast<PF_Handle*>(x->args[PF_ArbInterpResultSlot]), mixed);
    }
    // Every difference gives the same answer, so the sign of memcmp is not passed on as an order.
    case PF_Arbitrary_COMPARE_FUNC:
      *static_cast<int32_t*>(x->args[2]) =
          std::memcmp(bytes(static_cast<PF_Handle>(x->args[0])),
                      bytes(static_cast<PF_Handle>(x->args[1])), 4) == 0
              ? PF_ArbCompare_EQUAL
              : 1;
      return PF_Err_NONE;
    default:
      return PF_Err_INVALID_CALLBACK;
  }
}

extern "C" PF_Err PF_CALL SwatchMain(PF_Cmd cmd, PF_InData* in, PF_OutData*, PF_ParamList params,
                                     PF_EffectWorld* output, void* extra) {
  switch (cmd) {
    case PF_Cmd_PARAMS_SETUP: {
      PF_ParamDef def{};
      def.param_type = PF_Param_ARBITRARY_DATA;
      std::strcpy(def.name, "Swatch");
      def.ui_flags = PF_PUI_CONTROL;
      def.ui_width = 100;
      def.ui_height = 30;
      def.u.arb_d.id = kSwatchID;
      def.u.arb_d.refconPV = reinterpret_cast<void*>(kSwatchRefcon);
      // Parameters are numbered in the order they are added, starting at 1, so this one is
      // params[1] in the render and event commands. Adding another before it would shift both.
      if (PF_Err err = in->inter.add_param(in->effect_ref, -1, &def)) return err;
      // An ordinary slider beside the custom one, so that a test can see it gets no custom row.
      PF_ParamDef gain{};
      gain.param_type = PF_Param_SLIDER;
      std::strcpy(gain.name, "Gain");
      gain.u.sd.valid_max = gain.u.sd.slider_max = 10;
      return in->inter.add_param(in->effect_ref, -1, &gain);
    }
    case PF_Cmd_RENDER: {
      // The data is held as red, green, blue, alpha while PF_Pixel starts with alpha, which is why
      // c[3] comes first below.
      const uint8_t* c = static_cast<uint8_t*>(*params[1]->u.arb_d.value);
      // Rows are stepped by rowbytes, not by width times pixel size, because a row may be padded.
      for (int y = 0; y < output->height; ++y)
        for (int x = 0; x < output->width; ++x) {
          PF_Pixel* p = reinterpret_cast<PF_Pixel*>(reinterpret_cast<uint8_t*>(output->data) +
                                                    y * output->rowbytes) +
                        x;
          *p = PF_Pixel{c[3], c[0], c[1], c[2]};
        }
      return PF_Err_NONE;
    }
    case PF_Cmd_EVENT: {
      // Picks a colour in place and says so.
      static const uint8_t kPicked[4] = {200, 100, 50, 255};
      // The bytes are overwritten inside the host's own handle; no new handle is made. The change
      // flag is what lets WriteBackChangedValues notice it, since the pointer stays the same.
      std::memcpy(*params[1]->u.arb_d.value, kPicked, 4);
      params[1]->uu.change_flags = PF_ChangeFlag_CHANGED_VALUE;
      return PF_Err_NONE;
    }
    case PF_Cmd_ARBITRARY_CALLBACK:
      return SwatchArbitrary(in, static_cast<PF_ArbParamsExtra*>(extra));
    default:
      return PF_Err_NONE;
  }
}

// Used while a layer list is read: it builds the node under the ID it is given, not a new one, and
// binds the entry point before returning it. Any other kind gives null.
struct SwatchMaker : EffectNodeMaker {
  std::unique_ptr<LayerEffectNode> MakeEffectNode(const std::string& kind,
                                                  const ObjectID& id) override {
    if (kind != "Swatch") return nullptr;
    auto node = std::make_unique<CompEffectNode>(kind, &id);
    node->Bind(SwatchMain);
    return node;
  }
};

// Knows a single clip and answers only to that clip's ID; until one is set, each lookup gives
// null.
struct Clips : ClipResolver {
  ClipFrameSource* FindClip(const ObjectID& id) override {
    return clip && clip->GetClipID() == id ? clip : nullptr;
  }
  ClipFrameSource* clip = nullptr;
};

std::vector<UInt8> Written(NodeGraph& graph) {
  MemoryWriter writer(NewHandle(0), 1);
  LayerList list(graph);
  writer.WriteObject(list);
  // The handle now belongs to this function, so its bytes are copied into the vector before it is
  // disposed of.
  Handle h = writer.DetachDataHandle();
  std::vector<UInt8> bytes(reinterpret_cast<UInt8*>(*h),
                           reinterpret_cast<UInt8*>(*h) + GetHandleSize(h));
  DisposeHandle(h);
  return bytes;
}

void ReadInto(NodeGraph& graph, const std::vector<UInt8>& bytes, ClipResolver& clips) {
  Handle h = NewHandle(Size(bytes.size()));
  std::memcpy(*h, bytes.data(), bytes.size());
  MemoryReader reader(h, 1);
  // The resolver goes in with the list because a saved layer names its clip by ID and needs the
  // live one found again.
  LayerList list(graph, &clips);
  reader.ReadObject(list);
}

// A null frame becomes an empty vector, so a failed render shows up as a failed comparison and not
// as a crash.
std::vector<UInt8> Bytes(const CompFramePtr& f) { return f ? f->mPixels : std::vector<UInt8>{}; }

// The BGRA bytes of a frame filled with one colour.
std::vector<UInt8> Filled(UInt8 r, UInt8 g, UInt8 b) {
  std::vector<UInt8> out;
  for (SInt32 i = 0; i < kW * kH; ++i) out.insert(out.end(), {b, g, r, 255});
  return out;
}

// The cast is unchecked: parameter 1 of the node must be the arbitrary one, as it is for each
// Swatch.
const AEArbitraryParameterValue& DataOf(CompEffectNode& node, const Time& t) {
  return static_cast<const AEArbitraryParameterValue&>(node.GetEffectParameter(1)->GetValueAt(t));
}

struct SwatchComp : ::testing::Test {
  void SetUp() override {
    gSwatch = SwatchCalls{};
    // The stream classes must be registered before a test writes or reads a layer list; TearDown
    // empties the registry again.
    RegisterKeyframedParameterClasses();
    RegisterEffectParameterClasses();
    // A fixed ID, which the reopened graph repeats so that both write the same bytes.
    graph.SetObjectID({5, 5});
    graph.SetCompRect({0, 0, kH, kW});
    layer = &graph.AddLayer(std::make_unique<CompLayer>(&clip));
    clips.clip = &clip;
  }
  void TearDown() override { ClearStreamClassRegistry(); }
  // The layer takes ownership, so the returned reference is good only until the effect is removed.
  CompEffectNode& AddSwatch(CompLayer& to) {
    auto node = std::make_unique<CompEffectNode>("Swatch");
    node->Bind(SwatchMain);
    to.InsertEffect(std::move(node));
    return static_cast<CompEffectNode&>(to.GetEffect(to.GetEffectCount() - 1));
  }
  // Makes a value that belongs to no parameter but carries the IDs of graph, layer and node, by
  // which its comparing and blending reach the plug-in. Empty flat data stands for the default.
  std::unique_ptr<AEArbitraryParameterValue> Holding(CompEffectNode& node,
                                                     std::vector<UInt8> flat) {
    auto v = std::make_unique<AEArbitraryParameterValue>();
    v->SetData({graph.GetGraphID(), layer->GetObjectID(), node.GetObjectID()}, kSwatchID,
               kSwatchRefcon, std::move(flat));
    return v;
  }

  // The IDs and services are declared before the graph because it is built from them, and so they
  // also outlive it.
  CountingIDs ids;
  ScriptedServices services;
  IdGraph graph{ids, &services};
  PatternClip clip{{1, 1}, kW, kH, Solid};
  CompLayer* layer = nullptr;
  Clips clips;
};

TEST_F(SwatchComp, TheParameterStartsAtThePlugInsDefault) {
  CompEffectNode& swatch = AddSwatch(*layer);
  ASSERT_EQ(swatch.GetParameterCount(), 2);
  const auto* ui =
      dynamic_cast<AEArbitraryUIAttributes*>(swatch.GetEffectParameter(1)->GetUIAttributes());
  ASSERT_NE(ui, nullptr);
  EXPECT_EQ(ui->GetControlKind(), kArbitraryDataControl);
  EXPECT_EQ(ui->GetID(), kSwatchID);
  EXPECT_EQ(ui->GetRefcon(), kSwatchRefcon);
  EXPECT_EQ(ui->GetUIWidth(), 100);
  // The effect controls give it a row with the control area it asks for.
  CustomRowShape shape;
  ASSERT_TRUE(CustomRowShapeOf(*ui, shape));
  // The row comes to 137 by 48: the 100 by 30 area declared in PARAMS_SETUP plus what the row adds
  // around it.
  const CustomUISize size = AECustomParamContainer::SizeFor(shape);
  EXPECT_EQ(size.width, 37 + 100);
  EXPECT_EQ(size.height, 18 + 30);
  EXPECT_FALSE(shape.display);
  EXPECT_FALSE(CustomRowShapeOf(*swatch.GetEffectParameter(2)->GetUIAttributes(), shape));
  // No declared default: a copy of no data is the plug-in's own, flattened once.
  EXPECT_EQ(swatch.GetArbitraryDefault(1), (std::vector<UInt8>{1, 10, 20, 30, 255}));
  // Knowing the default does not store it: the parameter's value stays empty, and rendering still
  // shows the default colour.
  EXPECT_TRUE(DataOf(swatch, Frames(0)).GetFlatData().empty()) << "no data stands for it";
  EXPECT_EQ(Bytes(graph.GetFrame(Frames(0))), Filled(10, 20, 30));
  EXPECT_EQ(gSwatch.wrongRefcon, 0);
  // What the host handed the plug-in for the frame went back to it.
  EXPECT_EQ(gSwatch.calls[PF_Arbitrary_DISPOSE_FUNC],
            gSwatch.calls[PF_Arbitrary_COPY_FUNC] + gSwatch.calls[PF_Arbitrary_UNFLATTEN_FUNC]);
  EXPECT_EQ(swatch.GetHost().LiveHandles(), 0);
}

TEST_F(SwatchComp, ThePlugInComparesAndBlendsValues) {
  CompEffectNode& swatch = AddSwatch(*layer);
  const auto redValue = Holding(swatch, {1, 200, 0, 0, 255});
  const auto blueValue = Holding(swatch, {1, 0, 0, 100, 255});
  const auto redAgainValue = Holding(swatch, {1, 200, 0, 0, 255});
  const AEArbitraryParameterValue &red = *redValue, &blue = *blueValue, &redAgain = *redAgainValue;
  EXPECT_TRUE(red.IsEqual(redAgain));
  EXPECT_FALSE(red.IsEqual(blue));
  // Two comparisons, two calls: the answers came from the plug-in, not from the host comparing
  // bytes.
  EXPECT_EQ(gSwatch.calls[PF_Arbitrary_COMPARE_FUNC], 2);
  // No data compares as the default.
  EXPECT_TRUE(Holding(swatch, {})->IsEqual(*Holding(swatch, {1, 10, 20, 30, 255})));

  AEArbitraryParameterValue mixed;
  red.Interpolate(blue, 0.5, mixed);
  EXPECT_EQ(mixed.GetFlatData(), (std::vector<UInt8>{1, 100, 0, 50, 255}));
  // The target started out blank, so its ID can only have come from the blended values.
  EXPECT_EQ(mixed.GetID(), kSwatchID);
  EXPECT_EQ(gSwatch.calls[PF_Arbitrary_INTERP_FUNC], 1);
  EXPECT_EQ(swatch.GetHost().LiveHandles(), 0);

  // A change of data renders anew.
  const auto key = swatch.GetCacheID(swatch.GetOutput(0), Frames(0))->GetBytes();
  swatch.GetEffectParameter(1)->SetValue(blue, Frames(0));
  EXPECT_NE(swatch.GetCacheID(swatch.GetOutput(0), Frames(0))->GetBytes(), key);
  EXPECT_EQ(Bytes(graph.GetFrame(Frames(0))), Filled(0, 0, 100));

  // Once the effect is gone, its values compare by their bytes and do not blend.
  const ObjectID gone = swatch.GetObjectID();
  layer->RemoveEffect(0);
  EXPECT_EQ(FindArbitraryDataCalls(gone), nullptr);
  EXPECT_TRUE(red.IsEqual(redAgain));
  EXPECT_FALSE(red.IsEqual(blue));
  // With no plug-in to mix them, the result is the left value whole, even at 0.5.
  red.Interpolate(blue, 0.5, mixed);
  EXPECT_EQ(mixed.GetFlatData(), red.GetFlatData());
}

// The colour the plug-in picks in an event is its flattened data in the parameter, saved and
// read back bit for bit, rendering the same.
TEST_F(SwatchComp, DataThePlugInSetsRoundTripsThroughTheLayerList) {
  CompEffectNode& swatch = AddSwatch(*layer);
  // An empty event is enough, as the effect picks its colour without looking at the event.
  PF_EventExtra event{};
  ASSERT_EQ(swatch.SendEvent(event, Frames(0)), PF_Err_NONE);
  // Flattens the data the event altered and stores it in the parameter, so the version byte 1
  // appears in front of the picked colour.
  EXPECT_TRUE(swatch.WriteBackChangedValues(Frames(0)));
  EXPECT_EQ(DataOf(swatch, Frames(0)).GetFlatData(), (std::vector<UInt8>{1, 200, 100, 50, 255}));
  EXPECT_FALSE(swatch.WriteBackChangedValues(Frames(0))) << "flags cleared";
  const std::vector<UInt8> frame = Bytes(graph.GetFrame(Frames(0)));
  EXPECT_EQ(frame, Filled(200, 100, 50));

  SwatchMaker maker;
  const std::vector<UInt8> bytes = Written(graph);
  // Also the seed of the arbitrary parameters' fuzz target.
  const std::string seed = std::string(VISTREL_EFFECTS_DATA) + "/layers/swatch-arbitrary-data.lyrl";
  std::ifstream in(seed, std::ios::binary);
  // A file that cannot be opened gives no bytes, so the comparison fails and prints the path.
  EXPECT_EQ(bytes, std::vector<UInt8>((std::istreambuf_iterator<char>(in)), {})) << seed;
  IdGraph reopened{ids};
  // The maker has to be in place before the list is read, since reading is what asks it for the
  // effect's node.
  reopened.SetEffectMaker(&maker);
  reopened.SetObjectID({5, 5});
  reopened.SetCompRect({0, 0, kH, kW});
  ReadInto(reopened, bytes, clips);
  ASSERT_EQ(reopened.GetLayer(0).GetEffectCount(), 1);
  auto& read = static_cast<CompEffectNode&>(reopened.GetLayer(0).GetEffect(0));
  const AEArbitraryParameterValue& back = DataOf(read, Frames(0));
  EXPECT_EQ(back.GetFlatData(), (std::vector<UInt8>{1, 200, 100, 50, 255}));
  EXPECT_EQ(back.GetID(), kSwatchID);
  EXPECT_EQ(back.GetRefcon(), kSwatchRefcon);
  // The two values belong to nodes in different graphs and must still compare as equal.
  EXPECT_TRUE(back.IsEqual(DataOf(swatch, Frames(0))));
  // Writing the reopened graph again shows that reading lost and added nothing.
  EXPECT_EQ(Written(reopened), bytes);
  EXPECT_EQ(Bytes(reopened.GetFrame(Frames(0))), frame);
  EXPECT_EQ(gSwatch.wrongRefcon, 0);
}

// Data the plug-in refuses to take back shows the layer unchanged and is reported, naming the
// effect, the call and the plug-in's code.
TEST_F(SwatchComp, DataThePlugInRefusesIsReported) {
  CompEffectNode& swatch = AddSwatch(*layer);
  // The length is right but the version byte is 2. Setting the value goes through; the refusal
  // comes when the frame is rendered and the data has to be unflattened.
  swatch.GetEffectParameter(1)->SetValue(*Holding(swatch, {2, 1, 2, 3, 4}), Frames(0));
  EXPECT_EQ(Bytes(graph.GetFrame(Frames(0))), Bytes(clip.GetClipFrame(0)));
  EXPECT_NE(swatch.GetLastReport().find(
                "effect \"Swatch\": arbitrary data unflatten of parameter 1, error 512"),
            std::string::npos)
      << swatch.GetLastReport();
  // The refused unflatten must not leave a handle behind either.
  EXPECT_EQ(swatch.GetHost().LiveHandles(), 0);
}

}  // namespace
