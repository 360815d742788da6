#include "platform/classlib/UTextTraits.h"

#include <cstring>

#include "platform/toolbox/Endian.h"
#include "platform/toolbox/MacMemory.h"
#include "platform/toolbox/Resources.h"

namespace UTextTraits {

namespace {
constexpr size_t kFixedSize = 16;  // four shorts, the colour (three shorts), the font number
}

bool ParseTextTraits(const void* bytes, size_t size, TextTraitsRecord* out) {
  if (out == nullptr) return false;
  *out = TextTraitsRecord();
  // A record without its font name's length byte is short; a name longer than the bytes left too.
  if (bytes == nullptr || size < kFixedSize + 1) return false;
  const auto* b = static_cast<const UInt8*>(bytes);
  const size_t nameLength = b[kFixedSize];
  if (nameLength > size - kFixedSize - 1) return false;
  TextTraitsRecord r;
  r.size = SInt16(ReadBE16(b));
  r.style = SInt16(ReadBE16(b + 2));
  r.justification = SInt16(ReadBE16(b + 4));
  r.mode = SInt16(ReadBE16(b + 6));
  r.color = RGBColor{ReadBE16(b + 8), ReadBE16(b + 10), ReadBE16(b + 12)};
  r.fontNumber = SInt16(ReadBE16(b + 14));
  r.fontName[0] = UInt8(nameLength);
  std::memcpy(r.fontName + 1, b + kFixedSize + 1, nameLength);
  *out = r;
  return true;
}

bool LoadTextTraits(ResID id, TextTraitsRecord* out) {
  if (out == nullptr) return false;
  *out = TextTraitsRecord();
  Handle h = GetResource('Txtr', id);
  if (h == nullptr || *h == nullptr) return false;
  return ParseTextTraits(*h, size_t(GetHandleSize(h)), out);
}

}  // namespace UTextTraits
