// Text traits resources ('Txtr'): size, face, justification, transfer mode, colour, font number and
// font name, all big-endian.
#pragma once

#include <cstddef>

#include "platform/toolbox/QuickDraw.h"

struct TextTraitsRecord {
  SInt16 size = 0;
  SInt16 style = 0;
  SInt16 justification = 0;  // teFlushDefault 0, teCenter 1, teFlushRight -1, teFlushLeft -2
  SInt16 mode = 0;
  RGBColor color = {0, 0, 0};
  SInt16 fontNumber = 0;
  Str255 fontName = {0};
};

namespace UTextTraits {

// False for bytes too short for the fixed fields or a font name running past the end.
bool ParseTextTraits(const void* bytes, size_t size, TextTraitsRecord* out);
// The traits of resource id; false when there is none or it does not parse (out is then cleared).
bool LoadTextTraits(ResID id, TextTraitsRecord* out);

}  // namespace UTextTraits
