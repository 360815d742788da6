// The keyer as an effect of a layer: its parameter starts at the record the plug-in makes, picks
// sent as composition-window events set the key, and the key goes through a saved layer list and
// renders the same after reading.
#include <gtest/gtest.h>

#include <cstring>

#include "anim/EffectParameterFactory.h"
#include "base/streams/MemoryReader.h"
#include "base/streams/MemoryWriter.h"
#include "base/streams/StreamClassRegistry.h"
#include "comp/LayerStream.h"
#include "effects/CompEffectNode.h"
#include "graphics/ImageMemoryBudget.h"
#include "platform/toolbox/MacMemory.h"
#include "plugins/Chromavel/KeyerSettings.h"
#include "tests/comp/CompTestSupport.h"

extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void* extra);

using namespace comptest;

namespace {

std::string gInfo;
PF_Err PF_CALL Info(void*, const char* a, const char*) {
  gInfo = a;
  return PF_Err_NONE;
}

[[maybe_unused]] const bool kImageMemory = (SetGWorldBudgetForTesting(64u << 20), true);

constexpr SInt32 kW = 16, kH = 12;

bool Foreground(SInt32 x, SInt32 y) { return x >= 5 && x < 11 && y >= 3 && y < 9; }

// A warm square over a green screen with a little noise (BGRA).
void Shot(SInt32, SInt32 x, SInt32 y, UInt8* p) {
  if (Foreground(x, y)) {
    p[0] = 90, p[1] = 130, p[2] = 210, p[3] = 255;
  } else {
    p[0] = 35, p[1] = UInt8(180 + (x * 3 + y) % 7), p[2] = 25, p[3] = 255;
  }
}

struct KeyerMaker : EffectNodeMaker {
  std::unique_ptr<LayerEffectNode> MakeEffectNode(const std::string& kind,
                                                  const ObjectID& id) override {
    if (kind != "Chromavel Keyer") return nullptr;
    auto node = std::make_unique<CompEffectNode>(kind, &id);
    node->Bind(EffectMain);
    return node;
  }
};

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
  LayerList list(graph, &clips);
  reader.ReadObject(list);
}

std::vector<UInt8> Bytes(const CompFramePtr& f) { return f ? f->mPixels : std::vector<UInt8>{}; }

const AEArbitraryParameterValue& DataOf(CompEffectNode& node, const Time& t) {
  return static_cast<const AEArbitraryParameterValue&>(node.GetEffectParameter(1)->GetValueAt(t));
}

struct KeyedComp : ::testing::Test {
  void SetUp() override {
    RegisterKeyframedParameterClasses();
    RegisterEffectParameterClasses();
    graph.SetObjectID({5, 5});
    graph.SetCompRect({0, 0, kH, kW});
    layer = &graph.AddLayer(std::make_unique<CompLayer>(&clip));
    clips.clip = &clip;
  }
  void TearDown() override { ClearStreamClassRegistry(); }
  CompEffectNode& AddKeyer() {
    auto node = std::make_unique<CompEffectNode>("Chromavel Keyer");
    node->Bind(EffectMain);
    layer->InsertEffect(std::move(node));
    return static_cast<CompEffectNode&>(layer->GetEffect(layer->GetEffectCount() - 1));
  }
  // A pick: the click, one drag event over each point, the last on release; what the keyer marks
  // changed is then set, as the composition window's overlay does at the release.
  void Pick(CompEffectNode& keyer, std::initializer_list<std::pair<int, int>> points,
            bool changes = true) {
    PF_ContextRecord context{};
    context.w_type = PF_Window_COMP;
    PF_ContextRecord* pointer = &context;
    PF_EventExtra e{};
    e.contextH = &pointer;
    e.e_type = PF_Event_DO_CLICK;
    e.u.do_click.screen_point =
        PF_Point{int16_t(points.begin()->second), int16_t(points.begin()->first)};
    ASSERT_EQ(keyer.SendEvent(e, Frames(0)), PF_Err_NONE);
    ASSERT_TRUE(e.u.do_click.send_drag);
    size_t i = 0;
    for (const auto& p : points) {
      const PF_DoClickEventInfo click = e.u.do_click;
      e = PF_EventExtra{};
      e.contextH = &pointer;
      e.e_type = PF_Event_DRAG;
      e.u.do_click = click;
      e.u.do_click.screen_point = PF_Point{int16_t(p.second), int16_t(p.first)};
      e.u.do_click.last_time = ++i == points.size();
      e.cbs.info_draw_text = Info;
      ASSERT_EQ(keyer.SendEvent(e, Frames(0)), PF_Err_NONE);
    }
    EXPECT_EQ(keyer.WriteBackChangedValues(Frames(0)), changes) << gInfo;
  }
  // Chooses an operation with a click on its panel button.
  void Operation(CompEffectNode& keyer, int operation) {
    PF_ContextRecord context{};
    context.w_type = PF_Window_EFFECT;
    PF_ContextRecord* pointer = &context;
    PF_EventExtra e{};
    e.contextH = &pointer;
    e.e_type = PF_Event_DO_CLICK;
    e.effect_win.index = 1;
    e.effect_win.area = PF_EA_CONTROL;
    e.effect_win.current_frame = PF_Rect{0, 0, 80, 262};
    const int k = operation - 1;
    e.u.do_click.screen_point = PF_Point{int16_t(k < 4 ? 5 : 25), int16_t(20 * (k % 4) + 5)};
    ASSERT_EQ(keyer.SendEvent(e, Frames(0)), PF_Err_NONE);
    keyer.WriteBackChangedValues(Frames(0));
  }

  CountingIDs ids;
  ScriptedServices services;
  IdGraph graph{ids, &services};
  PatternClip clip{{1, 1}, kW, kH, Shot};
  CompLayer* layer = nullptr;
  Clips clips;
};

TEST_F(KeyedComp, StartsAtThePlugInsRecordAndShowsThePictureOpaque) {
  CompEffectNode& keyer = AddKeyer();
  ASSERT_EQ(keyer.GetParameterCount(), 6);
  EXPECT_EQ(keyer.GetCustomUIEvents(), 7);
  chromavel::KeyerSettings defaults;
  chromavel::DefaultKeyerSettings(defaults);
  std::vector<UInt8> flat(chromavel::kSettingsSize);
  chromavel::FlattenKeyerSettings(defaults, flat.data());
  EXPECT_EQ(keyer.GetArbitraryDefault(1), flat);
  // Opaque: the shot itself, each channel through the engine's blend one lower.
  std::vector<UInt8> shot = Bytes(clip.GetClipFrame(0));
  for (size_t i = 0; i < shot.size(); ++i)
    if (i % 4 != 3 && shot[i]) --shot[i];
  EXPECT_EQ(Bytes(graph.GetFrame(Frames(0))), shot);
  EXPECT_TRUE(keyer.GetLastReport().empty()) << keyer.GetLastReport();
}

TEST_F(KeyedComp, PicksKeyTheShotAndTheKeySurvivesSaving) {
  CompEffectNode& keyer = AddKeyer();
  ASSERT_FALSE(Bytes(graph.GetFrame(Frames(0))).empty());  // the input copy the picks read
  Pick(keyer, {{1, 1}, {2, 1}, {1, 2}});                   // Select BG Color
  Operation(keyer, 2);                                     // Clean BG Noise
  // The screen's noise lies inside the inner shell already: the key stays as it was.
  Pick(keyer, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {0, 11}, {1, 11}, {2, 11}}, false);
  Operation(keyer, 3);  // Clean FG Noise
  Pick(keyer, {{6, 4}});
  const std::vector<UInt8> keyed = Bytes(graph.GetFrame(Frames(0)));
  ASSERT_EQ(keyed.size(), size_t(kW * kH * 4));
  // Over the composition's black: the screen gone, the square kept.
  for (SInt32 y = 0; y < kH; ++y)
    for (SInt32 x = 0; x < kW; ++x) {
      const UInt8* p = &keyed[size_t((y * kW + x) * 4)];
      if (Foreground(x, y)) {
        EXPECT_NEAR(p[2], 210, 2) << x << "," << y;
        EXPECT_NEAR(p[1], 130, 2) << x << "," << y;
      } else {
        ASSERT_EQ(p[0] + p[1] + p[2], 0) << x << "," << y;
      }
    }
  EXPECT_TRUE(keyer.GetLastReport().empty()) << keyer.GetLastReport();

  KeyerMaker maker;
  const std::vector<UInt8> bytes = Written(graph);
  IdGraph reopened{ids};
  reopened.SetEffectMaker(&maker);
  reopened.SetObjectID({5, 5});
  reopened.SetCompRect({0, 0, kH, kW});
  ReadInto(reopened, bytes, clips);
  ASSERT_EQ(reopened.GetLayer(0).GetEffectCount(), 1);
  auto& read = static_cast<CompEffectNode&>(reopened.GetLayer(0).GetEffect(0));
  EXPECT_TRUE(DataOf(read, Frames(0)).IsEqual(DataOf(keyer, Frames(0))));
  EXPECT_EQ(DataOf(read, Frames(0)).GetFlatData().size(), chromavel::kSettingsSize);
  EXPECT_EQ(Bytes(reopened.GetFrame(Frames(0))), keyed);
  EXPECT_EQ(Written(reopened), bytes);
}

}  // namespace
