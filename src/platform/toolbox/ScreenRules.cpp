/*
 * Works out fonts, palettes, popup positions and the display a rectangle lies on. Apart from
 * DominantDevice, which walks the Toolbox's device list, the functions depend on their arguments
 * alone and keep no state. LayoutAppPalette takes colours in the form ReadPaletteResource
 * produces, and PopMenuUpwardTop takes the height that PopMenuEstimatedHeight computes.
 */
#include "platform/toolbox/ScreenRules.h"

#include <algorithm>

#include "platform/toolbox/Devices.h"

void UIFontForDpi(int dpi, SInt16 msSansSerifNumber, SInt16* fontNumber, SInt16* fontSize) {
  if (dpi < 100) {
    *fontNumber = -1;
    *fontSize = 12;
    return;
  }
  *fontNumber = msSansSerifNumber;
  *fontSize = SInt16(576 / dpi);
}

OSType AdjustScreenFormat(OSType toolboxFormat, int redGreenBlueBits) {
  if (redGreenBlueBits == 15 && toolboxFormat == FourCC("L565")) return FourCC("L555");
  return toolboxFormat;
}

bool ReadPaletteResource(const UInt8* bytes, size_t size, std::vector<RGBColor>* colors) {
  constexpr size_t kHeaderBytes = 16, kEntryBytes = 16;
  colors->clear();
  if (bytes == nullptr || size < kHeaderBytes) return false;
  SInt16 count = SInt16((bytes[0] << 8) | bytes[1]);
  // Dividing the space left, rather than multiplying the count, cannot overflow: 48 bytes leave
  // room for 2 entries, so a count of 3 fails.
  if (count < 0 || size_t(count) > (size - kHeaderBytes) / kEntryBytes) return false;
  colors->reserve(size_t(count));
  for (SInt16 i = 0; i < count; ++i) {
    const UInt8* e = bytes + kHeaderBytes + size_t(i) * kEntryBytes;
    colors->push_back(RGBColor{UInt16((e[0] << 8) | e[1]), UInt16((e[2] << 8) | e[3]),
                               UInt16((e[4] << 8) | e[5])});
  }
  return true;
}

std::vector<PaletteColor> LayoutAppPalette(const std::vector<RGBColor>& resourceColors,
                                           int reserved,
                                           const std::vector<PaletteColor>& systemPalette) {
  reserved = std::clamp(reserved, 0, 256);
  int n = std::min<int>(int(resourceColors.size()) + reserved, 256);
  int half = reserved / 2;
  std::vector<PaletteColor> out(static_cast<size_t>(n));
  auto sys = [&](int i) {
    return i >= 0 && size_t(i) < systemPalette.size() ? systemPalette[size_t(i)] : PaletteColor{};
  };
  for (int i = 0; i < half && i < n; ++i) out[size_t(i)] = sys(i);
  for (int k = 0; k < half; ++k) {
    int slot = n - half + k;
    if (slot >= 0) out[size_t(slot)] = sys(int(systemPalette.size()) - half + k);
  }
  // With 236 colours and 20 reserved, n is 256 and the colours fill slots 10 to 245; of 300
  // colours the last 64 are dropped.
  int fill = std::max(0, n - reserved);
  for (int k = 0; k < fill && size_t(k) < resourceColors.size(); ++k) {
    const RGBColor& c = resourceColors[size_t(k)];
    out[size_t(half + k)] = PaletteColor{UInt8(c.red >> 8), UInt8(c.green >> 8), UInt8(c.blue >> 8),
                                         kPaletteNoCollapse};
  }
  return out;
}

int PopMenuEstimatedHeight(int plainItems, int separators, int textHeight) {
  // For a text height of 13, 26 / 5 gives 5, rounded down to 4, plus 1 makes 5.
  const int separatorHeight = ((2 * textHeight / 5) & ~1) + 1;
  return plainItems * (textHeight + 2) + separators * separatorHeight + 2;
}

int PopMenuUpwardTop(int controlTop, int selected, int separatorsBeforeSelected, int menuItemHeight,
                     int estimatedHeight) {
  int top = controlTop;
  // Control top 200, selection 3, one separator and item height 16 give 200 + 10 - 48 = 162.
  if (selected > 0)
    top += separatorsBeforeSelected * (menuItemHeight / 2 + 2) - selected * menuItemHeight;
  return top - estimatedHeight - 1;
}

GDHandle DominantDevice(const Rect& r) {
  GDHandle best = nullptr;
  SInt64 bestArea = 0;
  for (GDHandle device = GetDeviceList(); device != nullptr; device = GetNextDevice(device)) {
    if (!TestDeviceAttribute(device, screenActive)) continue;
    const Rect& d = (*device)->gdRect;
    const SInt32 width = SInt32(std::min(r.right, d.right)) - std::max(r.left, d.left);
    const SInt32 height = SInt32(std::min(r.bottom, d.bottom)) - std::max(r.top, d.top);
    // Tested before multiplying, since two negative extents would give a positive area.
    if (width <= 0 || height <= 0) continue;
    const SInt64 area = SInt64(width) * height;
    // Strictly greater, so on equal areas the earlier device in the list wins.
    if (area > bestArea) {
      bestArea = area;
      best = device;
    }
  }
  // This fallback does not look at screenActive.
  return best != nullptr ? best : GetDeviceList();
}
