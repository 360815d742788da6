// Image Compression Manager: still-image compression of a pixel map rectangle into a caller's
// buffer, with the image description that names the result.
//
// Codecs: 'raw ' (uncompressed big-endian rows, depth 24 RGB or 32 ARGB) and 'rle ' (Animation:
// per-line run lengths of whole pixels, depth 24 or 32, lossless). Any source pixel format is read
// through a CopyBits into a 32-bit ARGB world, so the bytes written do not depend on the source's
// layout. Depth 0 means 32.
//
// The image description is an in-memory record (native field order); a movie writer serialises it
// field by field.
#pragma once

#include "platform/toolbox/MacTypes.h"
#include "platform/toolbox/QuickDraw.h"

using CodecType = OSType;
using CodecQ = UInt32;
using CompressorComponent = void*;  // a codec instance; null (anyCodec) lets the manager choose

constexpr CodecType kRawCodecType = 0x72617720;        // 'raw '
constexpr CodecType kAnimationCodecType = 0x726C6520;  // 'rle '
constexpr CompressorComponent anyCodec = nullptr;

enum : CodecQ {
  codecMinQuality = 0x000,
  codecLowQuality = 0x100,
  codecNormalQuality = 0x200,
  codecHighQuality = 0x300,
  codecMaxQuality = 0x3FF,
  codecLosslessQuality = 0x400,
};

enum : OSErr {
  codecErr = -8960,
  noCodecErr = -8961,  // no codec for that type and depth
  codecSizeErr = -8962,
};

#pragma pack(push, 2)
struct ImageDescription {
  SInt32 idSize;  // 86: the record without trailing data
  CodecType cType;
  SInt32 resvd1;
  SInt16 resvd2;
  SInt16 dataRefIndex;
  SInt16 version;
  SInt16 revisionLevel;
  SInt32 vendor;  // 'vstl' for our codecs
  CodecQ temporalQuality;
  CodecQ spatialQuality;
  SInt16 width;
  SInt16 height;
  Fixed hRes;
  Fixed vRes;
  SInt32 dataSize;  // bytes of compressed data
  SInt16 frameCount;
  Str31 name;     // the codec's name, length-prefixed
  SInt16 depth;   // 24 or 32
  SInt16 clutID;  // -1: no colour table
};
#pragma pack(pop)
static_assert(sizeof(ImageDescription) == 86, "ImageDescription layout");
using ImageDescriptionPtr = ImageDescription*;
using ImageDescriptionHandle = ImageDescriptionPtr*;

// The largest number of bytes CompressImage can write for srcRect of src at that depth.
// paramErr for a null argument or an empty rectangle; noCodecErr for a codec type or depth without
// a codec.
OSErr GetMaxCompressionSize(PixMapHandle src, const Rect* srcRect, SInt16 colorDepth,
                            CodecQ quality, CodecType cType, CompressorComponent codec,
                            SInt32* size);

// Compresses srcRect of src into data (at least GetMaxCompressionSize bytes, at 32 bits: the
// description's depth) and resizes desc to an ImageDescription that describes it. The rectangle is
// clipped to the pixel map's bounds first. On failure desc and data are left as they were (data
// may be partly written). paramErr, noCodecErr, memFullErr.
OSErr CompressImage(PixMapHandle src, const Rect* srcRect, CodecQ quality, CodecType cType,
                    ImageDescriptionHandle desc, Ptr data);
// The same at a chosen depth (24 or 32; 0 means 32).
OSErr CompressImageAtDepth(PixMapHandle src, const Rect* srcRect, SInt16 colorDepth, CodecQ quality,
                           CodecType cType, ImageDescriptionHandle desc, Ptr data);

// The codec's display name ("None", "Animation"); false for a type without a codec.
bool GetCodecName(CodecType cType, Str255 name);
