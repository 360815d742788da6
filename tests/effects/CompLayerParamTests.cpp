// Difference Matte as an effect of a composition's layer: its "Layer to Match" checks out another
// layer of the same composition at the time asked, as the plug-in through the test host sees it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>

#include "anim/EffectParameterFactory.h"
#include "app/streams/MemoryReader.h"
#include "app/streams/MemoryWriter.h"
#include "app/streams/StreamClassRegistry.h"
#include "comp/CompGraph.h"
#include "comp/LayerStream.h"
#include "effects/CompEffectNode.h"
#include "platform/classlib/LException.h"
#include "platform/toolbox/MacMemory.h"
#include "plugins/frame/EffectFrame.h"
#include "tests/comp/CompTestSupport.h"

using namespace comptest;

namespace {

constexpr SInt32 kW = 20, kH = 14;
enum { kMode = 1, kMinTol, kMaxTol, kLayerToMatch, kInvert, kMerge, kView };

void Shot(SInt32 frame, SInt32 x, SInt32 y, UInt8* p) {
  p[0] = UInt8(x * 11 + frame * 5);
  p[1] = UInt8(y * 17);
  p[2] = UInt8(90 + frame);
  p[3] = 255;
}

void Plate(SInt32 frame, SInt32 x, SInt32 y, UInt8* p) {
  p[0] = UInt8(x * 11);
  p[1] = UInt8(y * 17 + (x > 10 ? 120 : 0));
  p[2] = UInt8(90 + frame * 20);
  p[3] = 255;
}

struct Clips : ClipResolver {
  ClipFrameSource* FindClip(const ObjectID& id) override {
    for (ClipFrameSource* c : clips)
      if (c->GetClipID() == id) return c;
    return nullptr;
  }
  std::vector<ClipFrameSource*> clips;
};

struct MatteMaker : EffectNodeMaker {
  std::unique_ptr<LayerEffectNode> MakeEffectNode(const std::string& kind,
                                                  const ObjectID& id) override {
    if (kind != "Difference Matte") return nullptr;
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

struct LayerParamComp : ::testing::Test {
  void SetUp() override {
    RegisterKeyframedParameterClasses();
    RegisterEffectParameterClasses();
    graph.SetObjectID({5, 5});
    graph.SetCompRect({0, 0, kH, kW});
    shotLayer = &graph.AddLayer(std::make_unique<CompLayer>(&shot));
    plateLayer = &graph.AddLayer(std::make_unique<CompLayer>(&plate));
    clips.clips = {&shot, &plate};
  }
  void TearDown() override { ClearStreamClassRegistry(); }
  CompEffectNode& AddMatte() {
    auto node = std::make_unique<CompEffectNode>("Difference Matte");
    node->Bind(EffectMain);
    shotLayer->InsertEffect(std::move(node));
    return static_cast<CompEffectNode&>(shotLayer->GetEffect(shotLayer->GetEffectCount() - 1));
  }

  CountingIDs ids;
  ScriptedServices services;
  NodeGraph graph{&services};
  PatternClip shot{{1, 1}, kW, kH, Shot};
  PatternClip plate{{2, 2}, kW, kH, Plate};
  CompLayer* shotLayer = nullptr;
  CompLayer* plateLayer = nullptr;
  Clips clips;
};

}  // namespace
