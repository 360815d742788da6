// Still-image files behind the graphics importers and exporters, one row each in the table of
// StillFormats.cpp: PICT (our own picture code), BMP, JPEG (libjpeg-turbo), TIFF (libtiff) and
// PNG (libpng). An image is held in the codecs' working form (Codecs.h): 32-bit ARGB for depths 24
// and 32, one byte a pixel (255 - grey level) for depth 40.
//
// Each reader checks the dimensions (1 to kMaxStillSide a side, kMaxStillPixels in all) and every
// count and offset against the bytes there before it allocates, and names format, field and value
// when it refuses ("BMP: 0 x 12 pixels, at least 1 x 1 allowed").
#pragma once

#include <cstddef>
#include <vector>

#include "platform/toolbox/ErrorText.h"
#include "platform/toolbox/MacTypes.h"

constexpr SInt32 kMaxStillSide = 32767;
constexpr SInt64 kMaxStillPixels = 64LL << 20;

struct StillImage {
  SInt32 width = 0, height = 0;
  SInt16 depth = 32;  // 24, 32 or 40: what the image description reports
  size_t rowBytes = 0;
  std::vector<UInt8> pixels;

  // Sizes the pixels for a new image of this size and depth; false when the size is refused.
  bool Allocate(SInt32 w, SInt32 h, SInt16 d, const char* format, ErrorText& why);
  UInt8* Row(SInt32 y) { return pixels.data() + size_t(y) * rowBytes; }
  const UInt8* Row(SInt32 y) const { return pixels.data() + size_t(y) * rowBytes; }
};

struct StillFormat {
  OSType type;           // the file type, and the importer's and exporter's subtype
  const char* name;      // the format's name, also its 'desc' text
  OSType extension;      // the default file-name extension as a code ('jpg ')
  const char* mimeType;  // the MIME type
  bool (*sniff)(const UInt8* bytes, size_t size);  // the file's first bytes say it is this format
  bool (*read)(const UInt8* bytes, size_t size, StillImage& out, ErrorText& why);
  bool (*write)(const StillImage& image, std::vector<UInt8>& out, ErrorText& why);
};

size_t StillFormatCount();
const StillFormat* StillFormatAt(size_t i);
const StillFormat* FindStillFormat(OSType type);

// The format rows, each in its own file.
extern const StillFormat kPictStill;
extern const StillFormat kBmpStill;
extern const StillFormat kJpegStill;
extern const StillFormat kTiffStill;
extern const StillFormat kPngStill;
