#include "ui/color/SwatchData.h"

#include "ui/color/ColorConversion.h"

namespace {

UInt16 ReadWord(const UInt8* p) { return UInt16(p[0] | (p[1] << 8)); }

void PutWord(std::vector<UInt8>& out, UInt16 word) {
  out.push_back(UInt8(word & 0xFF));
  out.push_back(UInt8(word >> 8));
}

UInt16 Ink(UInt16 ink) { return UInt16(65535 - ink); }

}  // namespace

std::vector<UInt8> BuildSwatchData(const std::vector<RGBColor>& swatches) {
  const size_t n = swatches.size() > 32767 ? 32767 : swatches.size();
  std::vector<UInt8> out;
  out.reserve(swatch::kHeaderBytes + swatch::kEntryBytes * n + swatch::kTrailerBytes);
  PutWord(out, 1);
  PutWord(out, UInt16(n));
  for (size_t i = 0; i < n; ++i) {
    PutWord(out, swatch::kSpaceRGB);
    PutWord(out, swatches[i].red);
    PutWord(out, swatches[i].green);
    PutWord(out, swatches[i].blue);
    PutWord(out, 0);
  }
  out.insert(out.end(), swatch::kTrailerBytes, 0);
  return out;
}

RGBColor SwatchEntryColor(UInt16 space, UInt16 w, UInt16 x, UInt16 y) {
  switch (space) {
    case swatch::kSpaceRGB:
      return RGBColor{w, x, y};
    case swatch::kSpaceHSB:
      return HSVToRGB(HSVColor{w, x, y});
    case swatch::kSpaceCMYK:
      return RGBColor{Ink(w), Ink(x), Ink(y)};
    case swatch::kSpaceGrey: {
      // 65535 - w x 6.5535, truncated: in integers (65535 x (10000 - w)) / 10000. Levels past
      // 10000 are blacker than black and stay black.
      if (w >= swatch::kGreyFull) return RGBColor{0, 0, 0};
      const UInt16 grey = UInt16((UInt32(65535) * (swatch::kGreyFull - w)) / swatch::kGreyFull);
      return RGBColor{grey, grey, grey};
    }
    default:
      return RGBColor{UInt16(w << 8), UInt16(x << 8), UInt16(y << 8)};
  }
}

namespace {

// Whole entries the data after the header holds: the last needs only its read words.
size_t EntriesHeld(size_t size) {
  const size_t body = size - swatch::kHeaderBytes;
  size_t held = body / swatch::kEntryBytes;
  if (body % swatch::kEntryBytes >= swatch::kEntryReadBytes) ++held;
  return held;
}

}  // namespace

std::string SwatchDataFault(const UInt8* data, size_t size) {
  if (data == nullptr || size < swatch::kHeaderBytes)
    return "Swatch file: " + std::to_string(data == nullptr ? 0 : size) +
           " bytes, the header needs " + std::to_string(swatch::kHeaderBytes);
  const SInt16 declared = SInt16(ReadWord(data + 2));
  const size_t held = EntriesHeld(size);
  if (declared > 0 && size_t(declared) > held)
    return "Swatch file: count " + std::to_string(declared) + ", the data holds " +
           std::to_string(held) + (held == 1 ? " entry" : " entries");
  return {};
}

size_t AppendFromSwatchData(const UInt8* data, size_t size, std::vector<RGBColor>& swatches) {
  if (data == nullptr || size < swatch::kHeaderBytes) return 0;
  const SInt16 declared = SInt16(ReadWord(data + 2));
  if (declared <= 0) return 0;
  const size_t held = EntriesHeld(size);
  const size_t count = size_t(declared) < held ? size_t(declared) : held;
  swatches.reserve(swatches.size() + count);
  for (size_t i = 0; i < count; ++i) {
    const UInt8* entry = data + swatch::kHeaderBytes + swatch::kEntryBytes * i;
    swatches.push_back(SwatchEntryColor(ReadWord(entry), ReadWord(entry + 2), ReadWord(entry + 4),
                                        ReadWord(entry + 6)));
  }
  return count;
}

int SwatchImageHeight(size_t count, int columns) {
  if (columns <= 0) return 0;
  const size_t cols = size_t(columns);
  const size_t rows = (count + cols - 1) / cols + (count % cols == 0 ? 1 : 0);
  return int(rows) * swatch::kCellStep - 1;
}

SInt32 SwatchIndexAt(SInt16 h, SInt16 v, SInt32 cellSize, SInt32 cellsPerRow, size_t count,
                     bool clampRow) {
  const SInt32 step = cellSize - 1;
  if (step <= 0 || cellsPerRow <= 0) return -1;
  const SInt32 column = h / step;
  SInt32 row = v / step;
  const SInt32 lastRow = SInt32(count / size_t(cellsPerRow));
  if (clampRow && row > lastRow) row = lastRow;
  return cellsPerRow * row + column;
}

SInt32 SelectorIndexAt(SInt16 h, SInt16 v, SInt32 cellSize, SInt32 cellsPerRow, size_t count) {
  const SInt32 step = cellSize - 1;
  if (step <= 0 || cellsPerRow <= 0) return -1;
  SInt32 column = h / step;
  if (column < 0) column = 0;
  if (column > cellsPerRow - 1) column = cellsPerRow - 1;
  const SInt32 fullRows = SInt32(count / size_t(cellsPerRow));
  SInt32 row = v / step;
  if (row > fullRows) row = fullRows;
  if (row > fullRows - 1) row = fullRows - 1;
  if (row < 0) row = 0;
  return cellsPerRow * row + column;
}

OSErr WriteSwatchFile(const FSSpec& spec, const std::vector<UInt8>& data) {
  OSErr err = FSpCreate(&spec, swatch::kFileCreator, swatch::kFileType, 0);
  if (err != noErr && err != dupFNErr) return err;
  SInt16 ref = 0;
  err = FSpOpenDF(&spec, fsRdWrPerm, &ref);
  if (err != noErr) return err;
  SInt32 count = SInt32(data.size());
  err = SetFPos(ref, fsFromStart, 0);
  if (err == noErr) err = FSWrite(ref, &count, data.data());
  if (err == noErr) err = SetEOF(ref, SInt32(data.size()));
  const OSErr closed = FSClose(ref);
  return err != noErr ? err : closed;
}

OSErr ReadSwatchFile(const FSSpec& spec, std::vector<UInt8>& data) {
  data.clear();
  SInt16 ref = 0;
  OSErr err = FSpOpenDF(&spec, fsRdPerm, &ref);
  if (err != noErr) return err;
  SInt32 size = 0;
  err = GetEOF(ref, &size);
  if (err == noErr && size > 0) {
    const size_t wanted =
        size_t(size) < swatch::kMaxReadBytes ? size_t(size) : swatch::kMaxReadBytes;
    data.resize(wanted);
    SInt32 count = SInt32(wanted);
    err = FSRead(ref, &count, data.data());
    data.resize(size_t(count < 0 ? 0 : count));
    if (err == eofErr) err = noErr;
  }
  FSClose(ref);
  return err;
}
