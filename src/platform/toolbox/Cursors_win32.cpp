#include <windows.h>

#include <cstring>
#include <map>

#include "platform/toolbox/Cursors.h"

CursorBackend& SystemCursorBackend() {
  // One cursor made per id and kept for the run (made again only when its image changed).
  struct Win32Cursors : CursorBackend {
    struct Made {
      CursorImage image;
      HCURSOR cursor;
    };
    std::map<SInt16, Made> made;

    static HCURSOR Make(const CursorImage& image) {
      // Windows draws a cursor as (screen AND and-plane) XOR xor-plane: the mask's pixels clear
      // the screen, and the xor plane is then black (0) or white (1) there, or inverts the
      // screen where the mask is clear.
      BYTE andPlane[kCursorSide * 4], xorPlane[kCursorSide * 4];
      for (int row = 0; row < kCursorSide; ++row) {
        const UInt32 andBits = ~image.mask[row];
        const UInt32 xorBits = image.picture[row] ^ image.mask[row];
        for (int b = 0; b < 4; ++b) {
          andPlane[row * 4 + b] = BYTE(andBits >> (24 - 8 * b));
          xorPlane[row * 4 + b] = BYTE(xorBits >> (24 - 8 * b));
        }
      }
      return CreateCursor(GetModuleHandleA(nullptr), image.hotSpot.h, image.hotSpot.v, kCursorSide,
                          kCursorSide, andPlane, xorPlane);
    }

    void ShowImage(SInt16 id, const CursorImage& image) override {
      auto found = made.find(id);
      if (found == made.end() || std::memcmp(&found->second.image, &image, sizeof image) != 0) {
        HCURSOR cursor = Make(image);
        if (cursor == nullptr) return ShowStandard(kArrowCursorID);
        if (found != made.end()) {
          DestroyCursor(found->second.cursor);
          made.erase(found);
        }
        found = made.emplace(id, Made{image, cursor}).first;
      }
      SetCursor(found->second.cursor);
    }

    void ShowStandard(SInt16 id) override {
      static const LPCSTR kShapes[] = {IDC_ARROW, IDC_IBEAM, IDC_CROSS, IDC_CROSS, IDC_WAIT};
      SetCursor(LoadCursorA(nullptr, kShapes[id >= 0 && id <= kWatchCursorID ? id : 0]));
    }

    // Windows counts its own display level: one call each way keeps the two in step.
    void ShowVisible(bool visible) override { ::ShowCursor(visible ? TRUE : FALSE); }
  };
  static Win32Cursors backend;
  return backend;
}
