// Reads arbitrary bytes as a memory block holding a composition's layer list, in both byte
// orders, into a composition whose clips are all found (so the reader gets past every clip id)
// and whose effect kind "Stub" is made (so it gets into an effect's parameters, a layer chooser
// among them, which lists older than layer choosers do not hold).

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "anim/KeyframedParameter.h"
#include "anim/ParameterUIAttributes.h"
#include "base/streams/MemoryReader.h"
#include "base/streams/StreamClassRegistry.h"
#include "comp/LayerStream.h"
#include "platform/classlib/LException.h"
#include "platform/toolbox/MacMemory.h"

namespace {

struct Ids : ObjectIDSource {
  void NewObjectID(ObjectID* id) override {
    id->stamp = 1;
    id->serial = next++;
  }
  UInt32 next = 1;
};

struct AnyClip : ClipFrameSource, ClipResolver {
  SInt32 GetFrameCount() const override { return 1; }
  void GetFrameSize(SInt32* w, SInt32* h) const override { *w = *h = 1; }
  CompFramePtr GetClipFrame(SInt32) override { return nullptr; }
  ObjectID GetClipID() const override { return {1, 1}; }
  ClipFrameSource* FindClip(const ObjectID&) override { return this; }
};

struct StubEffect : LayerEffectNode {
  explicit StubEffect(const ObjectID& id) : LayerEffectNode('efND', false) {
    SetObjectID(id);
    AddInputs(1);
    AddOutput(0);
    for (auto* attributes :
         {static_cast<ParameterUIAttributes*>(
              new FixedSliderUIAttributes("Amount", 0, 100 << 16, 0, 100 << 16, 0)),
          static_cast<ParameterUIAttributes*>(new LayerUIAttributes("Layer", 0)),
          static_cast<ParameterUIAttributes*>(new PointUIAttributes("Centre", 50, 50, false))}) {
      auto p = std::make_unique<KeyframedParameter>();
      p->SetUIAttributes(attributes);
      std::unique_ptr<ParameterValue> first = attributes->MakeDefaultValue();
      AddParameter(std::move(p), std::move(first));
    }
  }
  const std::string& GetKindName() const override { return mKind; }
  CompFramePtr Render(OutputPlug&, const Time& t, EvalContext& c) override {
    return PassThrough(t, c);
  }
  std::string mKind = "Stub";
};

struct StubMaker : EffectNodeMaker {
  std::unique_ptr<LayerEffectNode> MakeEffectNode(const std::string& kind,
                                                  const ObjectID& id) override {
    return kind == "Stub" ? std::make_unique<StubEffect>(id) : nullptr;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Ids ids;
  static AnyClip clip;
  static StubMaker maker;
  static bool registered = false;
  if (!registered) {
    RegisterKeyframedParameterClasses();
    registered = true;
  }
  for (SInt32 order : {1, 0}) {
    Handle h = NewHandle(Size(size));
    if (!h) return 0;
    if (size) std::memcpy(*h, data, size);
    std::unique_ptr<MemoryReader> reader;
    try {
      reader = std::make_unique<MemoryReader>(h, order);
    } catch (const LException&) {
      DisposeHandle(h);  // a damaged table leaves the block with its caller
      continue;
    }
    try {
      NodeGraph graph;
      graph.SetEffectMaker(&maker);
      graph.SetIDSource(&ids);
      LayerList list(graph, &clip);
      reader->ReadObject(list);
    } catch (const LException&) {
    } catch (const std::exception&) {
    }
  }
  return 0;
}
