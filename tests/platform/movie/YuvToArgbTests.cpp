// The direct conversion of 8- to 12-bit planar frames (8-bit but 4:2:2) against the matrix in
// doubles: every channel within 1 of it, over widths with a tail after the vector steps (8 pixels
// at 9 to 12 bits, 16 at 8) and widths short of one step, each chroma subsampling, alpha, limited
// and full range and BT.601, BT.709 and BT.2020 (whose blue coefficient is the largest); formats it
// does not serve are left to swscale untouched. Written in B G R A order, each frame is the same
// bytes reordered, and the SSE2 rows alone give the bytes of the widest (AVX2).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/movie/YuvToArgb.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
}

namespace {

struct YuvCase {
  AVPixelFormat format;
  int width, height;
  int space;  // AVColorSpace
  bool full;
  // BT.601 or BT.709: Kr, Kb of the matrix
  double kr, kb;
};

const YuvCase kYuvCases[] = {
    {AV_PIX_FMT_YUV422P10LE, 37, 5, AVCOL_SPC_UNSPECIFIED, false, 0.299, 0.114},
    {AV_PIX_FMT_YUV422P10LE, 16, 3, AVCOL_SPC_BT709, false, 0.2126, 0.0722},
    {AV_PIX_FMT_YUV444P10LE, 23, 4, AVCOL_SPC_BT709, true, 0.2126, 0.0722},
    {AV_PIX_FMT_YUVA444P10LE, 29, 3, AVCOL_SPC_BT470BG, false, 0.299, 0.114},
    {AV_PIX_FMT_YUV420P12LE, 19, 7, AVCOL_SPC_BT709, false, 0.2126, 0.0722},
    {AV_PIX_FMT_YUVA422P12LE, 33, 2, AVCOL_SPC_SMPTE170M, false, 0.299, 0.114},
    {AV_PIX_FMT_YUV444P9LE, 9, 2, AVCOL_SPC_UNSPECIFIED, false, 0.299, 0.114},
    {AV_PIX_FMT_YUV420P, 37, 5, AVCOL_SPC_UNSPECIFIED, false, 0.299, 0.114},
    {AV_PIX_FMT_YUV420P, 64, 4, AVCOL_SPC_BT709, false, 0.2126, 0.0722},
    {AV_PIX_FMT_YUV420P, 35, 3, AVCOL_SPC_BT2020_NCL, false, 0.2627, 0.0593},
    {AV_PIX_FMT_YUVJ420P, 18, 3, AVCOL_SPC_UNSPECIFIED, true, 0.299, 0.114},
    {AV_PIX_FMT_YUV444P, 33, 4, AVCOL_SPC_BT709, true, 0.2126, 0.0722},
    {AV_PIX_FMT_YUV444P, 16, 2, AVCOL_SPC_BT2020_NCL, true, 0.2627, 0.0593},
    {AV_PIX_FMT_YUVA420P, 41, 4, AVCOL_SPC_SMPTE170M, false, 0.299, 0.114},
    {AV_PIX_FMT_YUVA444P, 19, 2, AVCOL_SPC_BT709, true, 0.2126, 0.0722},
    // A frame large enough to be written past the caches, with a last row alone.
    {AV_PIX_FMT_YUV420P, 1024, 1025, AVCOL_SPC_BT709, false, 0.2126, 0.0722},
};

TEST(YuvToArgb, ChannelsWithinOneOfTheMatrix) {
  uint32_t seed = 7;
  for (const YuvCase& c : kYuvCases) {
    SCOPED_TRACE(av_get_pix_fmt_name(c.format));
    AVFrame* f = av_frame_alloc();
    f->format = c.format;
    f->width = c.width;
    f->height = c.height;
    ASSERT_EQ(av_frame_get_buffer(f, 0), 0);
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(c.format);
    const int bits = d->comp[0].depth, top = (1 << bits) - 1;
    for (int p = 0; p < d->nb_components; ++p) {
      const int w = p == 1 || p == 2 ? AV_CEIL_RSHIFT(c.width, d->log2_chroma_w) : c.width;
      const int h = p == 1 || p == 2 ? AV_CEIL_RSHIFT(c.height, d->log2_chroma_h) : c.height;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          seed = seed * 1103515245u + 12345u;
          const unsigned value = (seed >> 8) % (top + 1);
          if (bits == 8)
            f->data[p][y * f->linesize[p] + x] = uint8_t(value);
          else
            reinterpret_cast<uint16_t*>(f->data[p] + y * f->linesize[p])[x] = uint16_t(value);
        }
    }
    std::vector<uint8_t> out(size_t(c.width) * c.height * 4 + 4, 0xEE);
    ASSERT_TRUE(YuvToArgb(*f, c.space, c.full, out.data(), size_t(c.width) * 4));
    EXPECT_EQ(out.back(), 0xEE) << "written past the last row";
    const double scale = double(1 << (bits - 8));
    int worst = 0;
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) {
        auto sample = [&](int p, int xx, int yy) {
          const uint8_t* row = f->data[p] + yy * f->linesize[p];
          return (bits == 8 ? row[xx] : reinterpret_cast<const uint16_t*>(row)[xx]) / scale;
        };
        const int cx = x >> d->log2_chroma_w, cy = y >> d->log2_chroma_h;
        const double yv = sample(0, x, y), u = sample(1, cx, cy) - 128, v = sample(2, cx, cy) - 128;
        const double luma = c.full ? yv : (yv - 16) * 255 / 219;
        const double chroma = c.full ? 1 : 255.0 / 224;
        const double kg = 1 - c.kr - c.kb;
        const double r = luma + chroma * 2 * (1 - c.kr) * v;
        const double b = luma + chroma * 2 * (1 - c.kb) * u;
        const double g = luma - chroma * 2 * (c.kb * (1 - c.kb) * u + c.kr * (1 - c.kr) * v) / kg;
        const double a = d->nb_components == 4 ? sample(3, x, y) * scale * 255 / top : 255;
        const double want[4] = {a, r, g, b};
        const uint8_t* px = &out[(size_t(y) * c.width + x) * 4];
        for (int k = 0; k < 4; ++k) {
          const int expected = int(std::lround(std::fmin(255, std::fmax(0, want[k]))));
          worst = std::max(worst, std::abs(px[k] - expected));
        }
      }
    EXPECT_LE(worst, 1);
    // The same frame in B G R A order, as clip frames take it: the same bytes in that order, the
    // streamed rows of the large frame and the tails after the vector steps alike.
    std::vector<uint8_t> bgra(out.size(), 0xEE);
    ASSERT_TRUE(
        YuvToArgb(*f, c.space, c.full, bgra.data(), size_t(c.width) * 4, PixelOrder::kBGRA));
    EXPECT_EQ(bgra.back(), 0xEE) << "written past the last row";
    size_t differing = 0;
    for (size_t i = 0; i + 4 <= out.size(); i += 4)
      for (int k = 0; k < 4; ++k) differing += bgra[i + k] != out[i + 3 - k];
    EXPECT_EQ(differing, 0u);
    // The SSE2 rows alone give the same bytes as the widest the processor runs.
    SetYuvToArgbWidestRows(false);
    for (PixelOrder order : {PixelOrder::kARGB, PixelOrder::kBGRA}) {
      std::vector<uint8_t> narrow(out.size(), 0xEE);
      ASSERT_TRUE(YuvToArgb(*f, c.space, c.full, narrow.data(), size_t(c.width) * 4, order));
      EXPECT_EQ(narrow, order == PixelOrder::kARGB ? out : bgra);
    }
    SetYuvToArgbWidestRows(true);
    av_frame_free(&f);
  }
}

TEST(YuvToArgb, LeavesOtherFormatsToSwscale) {
  // 8-bit 4:2:2 as ffmpeg's own decode converts it.
  for (AVPixelFormat format :
       {AV_PIX_FMT_YUV422P, AV_PIX_FMT_YUVJ422P, AV_PIX_FMT_NV12, AV_PIX_FMT_YUV410P,
        AV_PIX_FMT_YUV411P, AV_PIX_FMT_UYVY422, AV_PIX_FMT_RGB24, AV_PIX_FMT_YUV422P10BE,
        AV_PIX_FMT_P010LE, AV_PIX_FMT_GBRP10LE, AV_PIX_FMT_YUV444P16LE}) {
    SCOPED_TRACE(av_get_pix_fmt_name(format));
    AVFrame* f = av_frame_alloc();
    f->format = format;
    f->width = 8;
    f->height = 2;
    ASSERT_EQ(av_frame_get_buffer(f, 0), 0);
    std::vector<uint8_t> out(8 * 2 * 4, 0xEE);
    EXPECT_FALSE(YuvToArgb(*f, AVCOL_SPC_BT709, false, out.data(), 32));
    EXPECT_EQ(out, std::vector<uint8_t>(8 * 2 * 4, 0xEE));
    av_frame_free(&f);
  }
}

}  // namespace
