// Photo JPEG ('jpeg'): each frame a baseline JFIF image, colour (depths 24 and 32, alpha not
// stored) or grey (depth 40), through libjpeg-turbo. libjpeg reports errors by a callback that must
// not return; it jumps back to the call, so no object with a destructor lives between the two.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/movie/Codecs.h"

extern "C" {
#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>
}

namespace {

// libjpeg's working memory for one frame; a larger demand is damage, not a picture.
constexpr long kMaxDecoderMemory = 256L << 20;

struct ErrorJump {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
  bool endedEarly = false;  // the data ended inside the image: libjpeg filled the rest grey
};

void OnError(j_common_ptr cinfo) {
  ErrorJump* e = reinterpret_cast<ErrorJump*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, e->message);
  std::longjmp(e->jump, 1);
}
// Warnings of corrupt data that decodes stay quiet; the data ending inside the image is kept, as
// the image is then partly made up.
void OnMessage(j_common_ptr cinfo, int level) {
  if (level >= 0) return;
  ErrorJump* e = reinterpret_cast<ErrorJump*>(cinfo->err);
  ++e->mgr.num_warnings;
  if (e->mgr.msg_code == JWRN_JPEG_EOF && !e->endedEarly) {
    e->endedEarly = true;
    (*cinfo->err->format_message)(cinfo, e->message);
  }
}

bool DepthOK(SInt16 depth) { return depth == 24 || depth == 32 || depth == 40; }

// What a baseline encoder can write at worst: 4:4:4 blocks of each padded 16-line strip at six
// bytes a pixel, plus the headers.
SInt64 MaxBytes(SInt64 width, SInt64 height, SInt16) {
  return ((width + 15) & ~SInt64(15)) * ((height + 15) & ~SInt64(15)) * 6 + 2048;
}

// 0 .. codecMaxQuality onto libjpeg's 1 .. 100; lossless asks for the best it has.
int JpegQuality(CodecQ q) {
  if (q >= codecMaxQuality) return 100;
  int v = int(q * 100 / codecMaxQuality);
  return v < 1 ? 1 : v;
}

SInt64 Encode(const ConstCodecFrame& f, const ConstCodecFrame*, CodecQ quality, UInt8* out,
              bool* difference) {
  if (difference) *difference = false;
  const bool grey = f.depth == 40;
  std::vector<UInt8> line(size_t(f.width) * (grey ? 1 : 3));
  jpeg_compress_struct c;
  ErrorJump err;
  c.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = OnError;
  err.mgr.emit_message = OnMessage;
  unsigned char* buffer = out;
  unsigned long capacity = (unsigned long)MaxBytes(f.width, f.height, f.depth);
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&c);
    if (buffer != out) std::free(buffer);
    return -1;
  }
  jpeg_create_compress(&c);
  jpeg_mem_dest(&c, &buffer, &capacity);
  c.image_width = JDIMENSION(f.width);
  c.image_height = JDIMENSION(f.height);
  c.input_components = grey ? 1 : 3;
  c.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, JpegQuality(quality), TRUE);
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    const UInt8* src = f.pixels + size_t(c.next_scanline) * f.rowBytes;
    if (grey) {
      for (SInt32 x = 0; x < f.width; ++x) line[size_t(x)] = UInt8(255 - src[x]);
    } else {
      for (SInt32 x = 0; x < f.width; ++x) std::memcpy(&line[size_t(x) * 3], src + 4 * x + 1, 3);
    }
    JSAMPROW row = line.data();
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  SInt64 size = SInt64(capacity);
  if (buffer != out) {  // libjpeg outgrew the worst case: not expected, refused
    std::free(buffer);
    size = -1;
  }
  jpeg_destroy_compress(&c);
  return size;
}

bool Decode(const UInt8* data, size_t size, const CodecFrame& f, ErrorText& why) {
  const bool grey = f.depth == 40;
  // Sized before the jump point: nothing it holds may change between setjmp and a longjmp.
  std::vector<UInt8> line(size_t(f.width) * (grey ? 1 : 3));
  jpeg_decompress_struct d;
  ErrorJump err;
  d.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = OnError;
  err.mgr.emit_message = OnMessage;
  if (setjmp(err.jump)) {
    why = ErrorText("Photo JPEG: {}", err.message);
    jpeg_destroy_decompress(&d);
    return false;
  }
  jpeg_create_decompress(&d);
  d.mem->max_memory_to_use = kMaxDecoderMemory;
  jpeg_mem_src(&d, data, (unsigned long)size);
  if (jpeg_read_header(&d, TRUE) != JPEG_HEADER_OK) {
    why = ErrorText("Photo JPEG: no image in {} bytes", size);
    jpeg_destroy_decompress(&d);
    return false;
  }
  if (SInt64(d.image_width) != f.width || SInt64(d.image_height) != f.height) {
    why = ErrorText("Photo JPEG: image of {} x {}, the description says {} x {}", d.image_width,
                    d.image_height, f.width, f.height);
    jpeg_destroy_decompress(&d);
    return false;
  }
#if defined(JCS_ALPHA_EXTENSIONS)
  // Colour goes straight into the frame's A, R, G, B bytes (alpha 255) in the decoder's own pass.
  const bool direct = !grey;
  d.out_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_ARGB;
#else
  const bool direct = false;
  d.out_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
#endif
  jpeg_start_decompress(&d);
  while (d.output_scanline < d.output_height) {
    UInt8* dst = f.pixels + size_t(d.output_scanline) * f.rowBytes;
    if (direct) {
      JSAMPROW row = dst;
      jpeg_read_scanlines(&d, &row, 1);
      continue;
    }
    JSAMPROW row = line.data();
    jpeg_read_scanlines(&d, &row, 1);
    if (grey) {
      for (SInt32 x = 0; x < f.width; ++x) dst[x] = UInt8(255 - line[size_t(x)]);
    } else {
      for (SInt32 x = 0; x < f.width; ++x) {
        dst[4 * x] = 0xFF;
        std::memcpy(dst + 4 * x + 1, &line[size_t(x) * 3], 3);
      }
    }
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  if (err.endedEarly) {
    why = ErrorText("Photo JPEG: {}: the file ends inside the image", err.message);
    return false;
  }
  return true;
}

}  // namespace

bool ReadJpegHeader(const UInt8* data, size_t size, SInt32& width, SInt32& height, bool& grey,
                    ErrorText& why) {
  jpeg_decompress_struct d;
  ErrorJump err;
  d.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = OnError;
  err.mgr.emit_message = OnMessage;
  if (setjmp(err.jump)) {
    why = ErrorText("JPEG: {}", err.message);
    jpeg_destroy_decompress(&d);
    return false;
  }
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, data, (unsigned long)size);
  jpeg_read_header(&d, TRUE);
  width = SInt32(d.image_width);
  height = SInt32(d.image_height);
  grey = d.num_components == 1;
  jpeg_destroy_decompress(&d);
  return true;
}

const CodecInfo kJpegCodec = {
    kPhotoJpegCodecType, "Photo - JPEG", DepthOK, MaxBytes, Encode, Decode};
