// Reads arbitrary bytes as a memory block of composition nodes: in the processor's order through
// UnflattenNodes, as the clipboard and undo hand blocks over, and big-endian as the golden block
// keeps them. Every clip id is found, so the reader gets past the input node's clip.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "anim/KeyframedParameter.h"
#include "base/streams/MemoryReader.h"
#include "base/streams/StreamClassRegistry.h"
#include "base/streams/StreamContext.h"
#include "base/streams/StreamFormat.h"
#include "comp/LayerStream.h"
#include "platform/classlib/LException.h"
#include "platform/toolbox/MacMemory.h"

namespace {

struct AnyClip : ClipFrameSource, ClipResolver {
  SInt32 GetFrameCount() const override { return 40; }
  void GetFrameSize(SInt32* w, SInt32* h) const override { *w = *h = 1; }
  CompFramePtr GetClipFrame(SInt32) override { return nullptr; }
  ObjectID GetClipID() const override { return {1, 1}; }
  ClipFrameSource* FindClip(const ObjectID&) override { return this; }
};

Handle Copy(const uint8_t* data, size_t size) {
  Handle h = NewHandle(Size(size));
  if (h && size) std::memcpy(*h, data, size);
  return h;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static AnyClip clip;
  static StreamContext context;
  static bool registered = false;
  if (!registered) {
    context.Lend<ClipResolver>(&clip);
    RegisterKeyframedParameterClasses();
    RegisterCompNodeClasses();
    registered = true;
  }
  if (Handle h = Copy(data, size)) {
    try {
      UnflattenNodes(h, &context);
    } catch (const LException&) {
    } catch (const std::exception&) {
    }
    DisposeHandle(h);
  }
  Handle h = Copy(data, size);
  if (!h) return 0;
  std::unique_ptr<MemoryReader> reader;
  try {
    reader = std::make_unique<MemoryReader>(h, 1);
  } catch (const LException&) {
    DisposeHandle(h);  // a damaged table leaves the block with its caller
    return 0;
  }
  reader->SetContext(&context);
  try {
    LStream& stream = *reader->GetStream();
    const UInt32 count = stream.ReadUInt32();
    if (SInt64(count) * kMinimumFrameSize > stream.GetLength() - stream.GetMarker()) return 0;
    for (UInt32 i = 0; i < count; ++i) reader->ReadNewObjectOf<CompNode>();
  } catch (const LException&) {
  } catch (const std::exception&) {
  }
  return 0;
}
