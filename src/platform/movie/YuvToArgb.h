// Planar Y'CbCr frames of 9 to 12 bits as decoders give them (4:2:0, 4:2:2 and 4:4:4, with or
// without alpha: ProRes, DNxHR HQX, 10-bit H.264 and HEVC), and 8-bit 4:2:0 and 4:4:4 (H.264,
// HEVC, JPEG), straight to 32-bit ARGB rows, without swscale's general path of filters and
// intermediate lines, which costs more than the ProRes decoder itself, or its 8-bit path and the
// copy after it. Chroma is taken as swscale takes it when it does not scale: each sample for the
// pixels it covers.
#pragma once

#include <cstddef>
#include <cstdint>

struct AVFrame;

// The byte order of 32-bit pixels in memory: the movie layer's working form, or the order of the
// clip frames and Windows bitmaps, which a frame is then written in without a pass of its own.
enum class PixelOrder { kARGB, kBGRA };

// The frame's rows converted into out (rowBytes apart, width * 4 bytes each, in `order`) with the
// YUV matrix of `space` (an AVColorSpace; unspecified or unknown: BT.601, as swscale) and full or
// limited range. False, and nothing written, for a pixel format this does not serve: the caller
// converts through swscale then.
bool YuvToArgb(const AVFrame& frame, int space, bool fullRange, uint8_t* out, size_t rowBytes,
               PixelOrder order = PixelOrder::kARGB);

// The 8-bit rows at the widest the processor runs (AVX2), or at SSE2 alone: the same bytes either
// way, which the tests compare.
void SetYuvToArgbWidestRows(bool widest);

// Whether the pixel format (an AVPixelFormat) is one of the full-range "J" formats.
bool IsJpegRangeFormat(int format);
