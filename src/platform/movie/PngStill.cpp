// PNG through libpng's simplified interface (no jumps out of the library): read as ARGB, or as
// grey when the image has no colour and no alpha; written as grey, RGB or ARGB.
#include <cstring>

#include "platform/movie/StillFormats.h"

extern "C" {
#include <png.h>
}

namespace {

// The length test comes first because png_sig_cmp reads eight bytes; it returns 0 on a match.
bool Sniff(const UInt8* p, size_t n) { return n >= 8 && png_sig_cmp(p, 0, 8) == 0; }

bool Read(const UInt8* p, size_t size, StillImage& out, ErrorText& why) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, p, size)) {
    why = ErrorText("PNG: {}", image.message);
    png_image_free(&image);
    return false;
  }
  // These flags describe the file's own pixels, so they are taken before image.format is
  // overwritten below with the layout wanted.
  const bool colour = (image.format & PNG_FORMAT_FLAG_COLOR) != 0;
  const bool alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  const bool grey = !colour && !alpha;
  // Compared as unsigned, before the casts to SInt32 and before any pixels are allocated.
  if (image.width > UInt32(kMaxStillSide) || image.height > UInt32(kMaxStillSide)) {
    why = ErrorText("PNG: {} x {} pixels, 1 to {} a side allowed", image.width, image.height,
                    kMaxStillSide);
    png_image_free(&image);
    return false;
  }
  if (!out.Allocate(SInt32(image.width), SInt32(image.height),
                    SInt16(grey    ? 40
                           : alpha ? 32
                                   : 24),
                    "PNG", why)) {
    png_image_free(&image);
    return false;
  }
  // Setting the format makes libpng convert while reading. Depth 24 also takes ARGB, four bytes a
  // pixel, and libpng fills the alpha with 255.
  image.format = grey ? PNG_FORMAT_GRAY : PNG_FORMAT_ARGB;
  if (!png_image_finish_read(&image, nullptr, out.pixels.data(), png_int_32(out.rowBytes),
                             nullptr)) {
    why = ErrorText("PNG: {}", image.message);
    png_image_free(&image);
    return false;
  }
  // Depth 40 counts the other way from PNG grey: PNG black, 0, is stored as 255, and white, 255,
  // as 0. Write inverts it back.
  if (grey)
    for (UInt8& v : out.pixels) v = UInt8(255 - v);
  return true;
}

bool Write(const StillImage& im, std::vector<UInt8>& o, ErrorText& why) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(im.width);
  image.height = png_uint_32(im.height);
  std::vector<UInt8> pixels;
  const void* source = im.pixels.data();
  png_int_32 stride = png_int_32(im.rowBytes);
  if (im.depth == 40) {
    image.format = PNG_FORMAT_GRAY;
    pixels.resize(im.pixels.size());
    // Any row padding is inverted too, which keeps the layout the same, so the stride stays
    // im.rowBytes.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = UInt8(255 - im.pixels[i]);
    source = pixels.data();
  } else if (im.depth == 24) {
    image.format = PNG_FORMAT_RGB;
    pixels.resize(size_t(im.width) * size_t(im.height) * 3);
    // Packs four bytes into three, skipping the leading alpha byte. With width 10, the pixel at x
    // 2, y 1 goes from byte 9 of its row to byte 36.
    for (SInt32 y = 0; y < im.height; ++y)
      for (SInt32 x = 0; x < im.width; ++x)
        std::memcpy(&pixels[(size_t(y) * size_t(im.width) + size_t(x)) * 3], im.Row(y) + 4 * x + 1,
                    3);
    source = pixels.data();
    stride = png_int_32(im.width) * 3;
  } else {
    image.format = PNG_FORMAT_ARGB;
  }
  // The first call only measures, so the buffer can be sized; the second takes bytes as the room
  // available and sets it to the length written.
  png_alloc_size_t bytes = 0;
  if (!png_image_write_get_memory_size(image, bytes, 0, source, stride, nullptr)) {
    why = ErrorText("PNG: {}", image.message);
    return false;
  }
  o.resize(bytes);
  if (!png_image_write_to_memory(&image, o.data(), &bytes, 0, source, stride, nullptr)) {
    why = ErrorText("PNG: {}", image.message);
    return false;
  }
  o.resize(bytes);
  return true;
}

}  // namespace

const StillFormat kPngStill = {
    0x504E4766 /* 'PNGf' */, "PNG", 0x706E6720 /* 'png ' */, "image/png", Sniff, Read, Write};
