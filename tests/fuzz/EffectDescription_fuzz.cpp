// Reads arbitrary bytes as an effect's description the way its decompressor does: the sources'
// names and each effect's parameters.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/movie/Components.h"
#include "platform/movie/Effects.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const UInt8* atom = nullptr;
  SInt32 length = 0;
  for (QTAtomID k = 1; k <= 2; ++k)
    FindRootAtomInBytes(data, size, kEffectSourceAtom, k, &atom, &length);
  for (size_t i = 0; i < EffectCount(); ++i) {
    std::vector<SInt32> values;
    ErrorText why;
    ReadEffectParameters(*EffectAt(i), data, size, values, why);
  }
  return 0;
}
