// The codecs behind the Image Compression Manager, one row each in kCodecTable (Codecs.cpp):
//
//   'raw '  None       depths 24 (R, G, B), 32 (A, R, G, B), 40 (8-bit grey, byte = 255 - level);
//                      rows padded to an even byte count, as the movie format has them
//   'rle '  Animation  depths 24 and 32; key frames and difference frames (changed lines only, with
//                      skips over unchanged pixels); lossless
//   'jpeg'  Photo JPEG depths 24 and 32 (alpha dropped) and 40; baseline JFIF through libjpeg-turbo
//   'apcn'  Apple ProRes 422, depth 24; 'ap4h' Apple ProRes 4444, depths 24 and 32 (alpha);
//   'AVdh'  Avid DNxHR, depth 24; 'png ' PNG, depths 24 and 32: through libavcodec
//           (LibavCodecs.cpp), every frame a key frame
//
// and, found by type but in no list of codecs (it compresses nothing), the pixel format 'BGRA':
// a 'BGRA' pixel map's memory as it is, which is what MakeImageDescriptionForPixMap describes such
// a map as, so that its pixels are drawn elsewhere without a copy.
//
// Codecs see frames as pixel rows of the source depth's working form: 32-bit ARGB for depths 24
// and 32, one byte a pixel (255 - grey level) for depth 40. A decoder writes the same form and
// checks every count in the data against the bytes there and the frame's size before it writes.
#pragma once

#include <cstddef>

#include "platform/movie/ImageCompression.h"
#include "platform/toolbox/ErrorText.h"

// A frame in the working form of its depth.
struct CodecFrame {
  UInt8* pixels = nullptr;
  size_t rowBytes = 0;
  SInt32 width = 0, height = 0;
  SInt16 depth = 32;  // 24, 32 or 40
};
struct ConstCodecFrame {
  const UInt8* pixels = nullptr;
  size_t rowBytes = 0;
  SInt32 width = 0, height = 0;
  SInt16 depth = 32;
};

struct CodecInfo {
  CodecType type;
  const char* name;
  bool (*depthOK)(SInt16 depth);
  SInt64 (*maxBytes)(SInt64 width, SInt64 height, SInt16 depth);
  // Writes the frame into out (at least maxBytes); previous, when given, is the last frame of the
  // sequence and the result may then be a difference frame (*difference set). Returns the size,
  // or -1 when the codec failed.
  SInt64 (*encode)(const ConstCodecFrame& frame, const ConstCodecFrame* previous, CodecQ quality,
                   UInt8* out, bool* difference);
  // Decodes data into frame, which holds the previous frame for a difference frame. False with
  // why set on damage; the frame may then be partly written.
  bool (*decode)(const UInt8* data, size_t size, const CodecFrame& frame, ErrorText& why);
};

const CodecInfo* FindCodecInfo(CodecType type);
// Working-form bytes per pixel of a depth: 4, or 1 for grey.
inline SInt32 WorkingBytesPerPixel(SInt16 depth) { return depth == 40 ? 1 : 4; }

// The codecs' rows, each defined in its own file.
extern const CodecInfo kRawCodec;
extern const CodecInfo kAnimationCodec;
extern const CodecInfo kJpegCodec;
extern const CodecInfo kProRes422Codec;
extern const CodecInfo kProRes4444Codec;
extern const CodecInfo kDnxhrCodec;
extern const CodecInfo kPngCodec;
extern const CodecInfo kBgraPixelCodec;
// The table in order, for lists of codecs.
size_t CodecCount();
const CodecInfo* CodecAt(size_t i);

// The size of a JPEG image and whether it is grey, from its header alone.
bool ReadJpegHeader(const UInt8* data, size_t size, SInt32& width, SInt32& height, bool& grey,
                    ErrorText& why);
