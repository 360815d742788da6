/*
 * Reads a colour table into 8-bit colour triples, checking the table's block size first, and
 * fetches the table for the screen palette.
 */
#include "app/shell/ScreenPalette.h"

#include "platform/toolbox/MacMemory.h"

std::vector<ScreenPaletteColor> ScreenPaletteColors(CTabHandle table) {
  std::vector<ScreenPaletteColor> colors;
  if (table == nullptr || *table == nullptr) return colors;
  const Size size = GetHandleSize(Handle(table));
  const Size header = Size(offsetof(ColorTable, ctTable));
  if (size < header) return colors;
  const SInt32 count = SInt32((**table).ctSize) + 1;  // ctSize is the last index
  // How many entries the block has room for. A ctSize of 255 claims 256 entries; if fewer fit, the
  // result is empty rather than cut short.
  const SInt32 held = SInt32((size - header) / Size(sizeof(ColorSpec)));
  if (count <= 0 || count > held) return colors;
  const SInt32 used = count < 256 ? count : 256;
  for (SInt32 i = 0; i < used; ++i) {
    const RGBColor& rgb = (**table).ctTable[i].rgb;
    colors.push_back({UInt8(rgb.red >> 8), UInt8(rgb.green >> 8), UInt8(rgb.blue >> 8)});
  }
  return colors;
}

CTabHandle GetScreenPaletteTable() {
  if (CTabHandle table = GetCTable(kScreenPaletteTableID)) return table;
  return GetCTable(8);
}
