#include "platform/movie/StillFormats.h"

namespace {

// The one list of still formats: the graphics importers and exporters are made from it.
const StillFormat* const kStillTable[] = {&kPictStill, &kBmpStill, &kJpegStill, &kTiffStill,
                                          &kPngStill};

}  // namespace

bool StillImage::Allocate(SInt32 w, SInt32 h, SInt16 d, const char* format, ErrorText& why) {
  if (w < 1 || h < 1 || w > kMaxStillSide || h > kMaxStillSide) {
    why = ErrorText("{}: {} x {} pixels, 1 to {} a side allowed", format, w, h, kMaxStillSide);
    return false;
  }
  if (SInt64(w) * h > kMaxStillPixels) {
    why = ErrorText("{}: {} x {} pixels, at most {} allowed", format, w, h, kMaxStillPixels);
    return false;
  }
  width = w;
  height = h;
  depth = d;
  rowBytes = size_t(w) * (d == 40 ? 1 : 4);
  pixels.assign(rowBytes * size_t(h), d == 40 ? 0 : 0xFF);
  return true;
}

size_t StillFormatCount() { return sizeof kStillTable / sizeof kStillTable[0]; }
const StillFormat* StillFormatAt(size_t i) {
  return i < StillFormatCount() ? kStillTable[i] : nullptr;
}
const StillFormat* FindStillFormat(OSType type) {
  for (const StillFormat* f : kStillTable)
    if (f->type == type) return f;
  return nullptr;
}
