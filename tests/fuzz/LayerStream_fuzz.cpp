// Reads arbitrary bytes as a memory block holding a composition's layer list, in both byte
// orders, into a composition whose clips are all found (so the reader gets past every clip id).

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "anim/KeyframedParameter.h"
#include "app/streams/MemoryReader.h"
#include "app/streams/StreamClassRegistry.h"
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Ids ids;
  static AnyClip clip;
  static bool registered = false;
  if (!registered) {
    SetObjectIDSource(&ids);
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
      LayerList list(graph, &clip);
      reader->ReadObject(list);
    } catch (const LException&) {
    } catch (const std::exception&) {
    }
  }
  return 0;
}
