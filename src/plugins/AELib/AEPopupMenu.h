// A labelled popup button (the gradient control's presets): label and current item as
// length-prefixed strings, the button laid out by Draw, a menu of items shown by Track. The record
// is kept in sequence data through the streams.
#pragma once

#include "platform/pfsdk/PFInterface.h"

#include <cstdint>

namespace aelib {

class HandleReadStream;
class HandleWriteStream;

// A length-prefixed string: the length byte, up to 255 characters and a terminating zero.
using PString = uint8_t[257];

class AEPopupMenu {
 public:
  PString label = {};
  PString current = {};
  PF_Rect spare{}, button{}, area{};
  int32_t label_width = 0;
  int32_t button_width = 0;  // 0: the rest of the area
  void* owner = nullptr;     // the window that owns the tracked menu; not kept

  // items ends with an entry of length 0; returns the chosen item (1-based) or 0. An empty list
  // only beeps.
  int32_t Track(const PString* items);
  void Draw();
  // The label as 256 raw bytes, the item as 33 (cut to 32 characters), the rectangles, the widths.
  void Write(HandleWriteStream& w) const;
  void Read(HandleReadStream& r);
};

void SetPString(PString s, const char* text);

namespace platform {
int32_t TrackMenu(void* dc, void* owner, const PString* items, int32_t x, int32_t y);
// Draws the label at (x, y) and returns its width.
int32_t DrawLabel(void* dc, const PString label, int32_t x, int32_t y);
void DrawButton(void* dc, const PF_Rect& button, const PString item);
}  // namespace platform

}  // namespace aelib
