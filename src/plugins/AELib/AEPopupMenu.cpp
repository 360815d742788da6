/*
 * Lays out, tracks and stores a labelled popup button, leaving the drawing and the menu itself to
 * the platform functions. Draw computes the button rectangle and the label width from which Track
 * places the menu, so Draw comes first. Write and Read must keep the same field order and sizes.
 */
#include "plugins/AELib/AEPopupMenu.h"

#include "plugins/AELib/AEPlugin.h"
#include "plugins/AELib/GlobalMgr.h"
#include "plugins/AELib/HandleReadStream.h"
#include "plugins/AELib/HandleWriteStream.h"
#include "plugins/AELib/UIDraw.h"

#include <algorithm>
#include <cstring>

namespace aelib {

void SetPString(PString s, const char* text) {
  const size_t n = std::min<size_t>(std::strlen(text), 255);
  s[0] = uint8_t(n);
  std::memcpy(s + 1, text, n);
  s[n + 1] = 0;
}

int32_t AEPopupMenu::Track(const PString* items) {
  if (items[0][0] == 0) {
    WarningBeep();
    return 0;
  }
  const int32_t k =
      platform::TrackMenu(Module().event_dc, owner, items, area.left + label_width - 1, area.top);
  if (k > 0) std::memcpy(current, items[k - 1], sizeof(PString));
  return k;
}

void AEPopupMenu::Draw() {
  EraseMacRect(area);
  const int32_t cx = platform::DrawLabel(Module().event_dc, label, area.left, area.top + 1);
  button.top = int16_t(area.top + 1);
  button.left = int16_t(area.left + cx + 2);
  button.bottom = area.bottom;
  // With an area from 10 to 200 and a label 40 wide, left is 52; a button_width of 80 gives right
  // 142, while 0 gives 210, cut to 200. Track's x is then 10 + 43 - 1 = 52, the button's left.
  const int32_t w = button_width ? button_width : area.right - button.left;
  button.right = int16_t(std::min<int32_t>(button.left + w + 10, area.right));
  label_width = cx + 3;
  platform::DrawButton(Module().event_dc, button, current);
}

void AEPopupMenu::Write(HandleWriteStream& w) const {
  uint8_t bytes[256] = {};
  std::memcpy(bytes, label, std::min<size_t>(size_t(label[0]) + 1, 256));
  w.WriteBytes(bytes, 256);
  uint8_t item[33] = {};
  const uint8_t n = std::min<uint8_t>(current[0], 32);
  item[0] = n;
  std::memcpy(item + 1, current + 1, n);
  w.WriteBytes(item, 33);
  w.WriteRect(spare);
  w.WriteRect(button);
  w.WriteRect(area);
  w.WriteLong(label_width);
  w.WriteLong(button_width);
}

void AEPopupMenu::Read(HandleReadStream& r) {
  uint8_t bytes[256];
  r.ReadBytes(bytes, 256);
  std::memcpy(label, bytes, 256);
  // The 256 stored bytes have no room for the zero after a 255-character label, so it is put back
  // here.
  label[label[0] + 1] = 0;
  uint8_t item[33];
  r.ReadBytes(item, 33);
  // Cut again on reading, since a longer stored length would copy past the 33 bytes of item.
  const uint8_t n = std::min<uint8_t>(item[0], 32);
  current[0] = n;
  std::memcpy(current + 1, item + 1, n);
  current[n + 1] = 0;
  r.ReadRect(spare);
  r.ReadRect(button);
  r.ReadRect(area);
  label_width = r.ReadLong();
  button_width = r.ReadLong();
}

}  // namespace aelib
