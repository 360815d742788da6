// Opens arbitrary bytes as a resource file and touches every resource it claims to hold.

#include <cstddef>
#include <cstdint>

#include "platform/toolbox/MacMemory.h"
#include "platform/toolbox/Resources.h"

namespace {

constexpr ResType kStringList = 0x53545223;  // 'STR#'

// Reads a loaded resource end to end, so that a wrong size shows up under the sanitizers.
unsigned Touch(Handle h) {
  unsigned sum = 0;
  if (!h) return sum;
  Size size = GetHandleSize(h);
  for (Size i = 0; i < size; ++i) sum += UInt8((*h)[i]);
  return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SInt16 refNum = OpenResFileFromMemory(data, size);
  if (refNum == kResFileNotOpened) return 0;

  volatile unsigned sink = 0;
  // Counters wider than the counts: both stop at 32,767, where a 16-bit counter never passes.
  const int types = Count1Types();
  for (int t = 1; t <= types; ++t) {
    ResType type = 0;
    Get1IndType(&type, SInt16(t));
    const int count = Count1Resources(type);
    for (int i = 1; i <= count; ++i) {
      Handle h = Get1IndResource(type, SInt16(i));
      if (!h) continue;
      sink = sink + Touch(h);
      ResID id = 0;
      ResType gotType = 0;
      Str255 name;
      GetResInfo(h, &id, &gotType, name);
      sink = sink + unsigned(GetResourceSizeOnDisk(h));
      if (GetResource(type, id) != h && Get1Resource(type, id) == h) sink = sink + 1;
      if (name[0]) sink = sink + Touch(GetNamedResource(type, name));
      if (type == kStringList) {
        Str255 text;
        for (SInt16 item = 0; item <= 300; ++item) {
          GetIndString(text, id, item);
          sink = sink + text[0];
        }
      }
      // Alternate the ways a loaded copy leaves the file's keeping.
      switch (i % 3) {
        case 0:
          ReleaseResource(h);
          break;
        case 1:
          DetachResource(h);
          DisposeHandle(h);
          break;
        default:
          break;  // left for CloseResFile
      }
    }
  }
  CloseResFile(refNum);
  return 0;
}
