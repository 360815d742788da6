// Compressors of the codecs footage is delivered in, through libavcodec: Apple ProRes 422 ('apcn',
// depth 24) and 4444 ('ap4h', 24, or 32 with alpha), Avid DNxHR ('AVdh', 24) and PNG ('png ', 24
// and 32, lossless). Each frame is one intra-coded picture, so no frame depends on another; the
// decoders are libavcodec's too. The working form's ARGB rows reach the encoder through swscale in
// the codec's own pixel format.
//
// Quality: ProRes keeps its own rate control at high quality and up, below it a fixed quantiser
// from 8 (normal) to 32 (least); DNxHR's profiles go LB, SQ, HQ, then HQX (10 bits) at the most;
// PNG is lossless at every setting.
#include <cstddef>
#include <cstring>

#include "platform/movie/Codecs.h"
#include "platform/movie/LibavFields.h"
#include "platform/movie/YuvToArgb.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace {

constexpr SInt64 kMaxFramePixels = 64LL << 20;

// Owners of libavcodec's objects for one call.
struct Coder {
  AVCodecContext* context = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  SwsContext* scaler = nullptr;
  ~Coder() {
    sws_freeContext(scaler);
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&context);
  }
};

SInt64 MaxBytes(SInt64 width, SInt64 height, SInt16) { return width * height * 8 + (1 << 20); }

// ARGB rows into the encoder's frame, or the decoder's frame into ARGB rows.
// `space`: the YUV matrix (unspecified: swscale's own, BT.601).
bool Scale(SwsContext*& scaler, int width, int height, AVPixelFormat from,
           const uint8_t* const* src, const int* srcStride, AVPixelFormat to, uint8_t* const* dst,
           const int* dstStride, int space) {
  scaler = sws_getCachedContext(scaler, width, height, from, width, height, to, SWS_BICUBIC,
                                nullptr, nullptr, nullptr);
  if (scaler == nullptr) return false;
  if (space != AVCOL_SPC_UNSPECIFIED) {
    int *inTable = nullptr, *outTable = nullptr;
    int inFull = 0, outFull = 0, brightness = 0, contrast = 0, saturation = 0;
    if (sws_getColorspaceDetails(scaler, &inTable, &inFull, &outTable, &outFull, &brightness,
                                 &contrast, &saturation) >= 0)
      sws_setColorspaceDetails(scaler, sws_getCoefficients(space), inFull,
                               sws_getCoefficients(space), outFull, brightness, contrast,
                               saturation);
  }
  return sws_scale(scaler, src, srcStride, 0, height, dst, dstStride) == height;
}

struct EncoderSetup {
  const char* encoder;
  AVPixelFormat format;
  const char* profile;  // the encoder's profile option; null: none
  int quantiser;        // ProRes's fixed quantiser; 0: its own rate control
};

SInt64 Encode(const EncoderSetup& setup, const ConstCodecFrame& f, UInt8* out, bool* difference) {
  if (difference) *difference = false;
  const AVCodec* codec = avcodec_find_encoder_by_name(setup.encoder);
  Coder c;
  if (codec == nullptr || (c.context = avcodec_alloc_context3(codec)) == nullptr) return -1;
  c.context->width = f.width;
  c.context->height = f.height;
  c.context->pix_fmt = setup.format;
  c.context->time_base = AVRational{1, 25};
  c.context->thread_count = 1;
  // DNxHR's decoder takes its pictures for HD ones (BT.709) whatever the frame says: they are
  // converted and tagged so.
  if (std::strcmp(setup.encoder, "dnxhd") == 0) {
    c.context->colorspace = AVCOL_SPC_BT709;
    c.context->color_primaries = AVCOL_PRI_BT709;
    c.context->color_trc = AVCOL_TRC_BT709;
  }
  if (setup.profile != nullptr) av_opt_set(c.context->priv_data, "profile", setup.profile, 0);
  if (setup.quantiser > 0) {
    c.context->flags |= AV_CODEC_FLAG_QSCALE;
    c.context->global_quality = FF_QP2LAMBDA * setup.quantiser;
  }
  if (avcodec_open2(c.context, codec, nullptr) < 0) return -1;
  c.frame = av_frame_alloc();
  c.packet = av_packet_alloc();
  if (c.frame == nullptr || c.packet == nullptr) return -1;
  c.frame->width = f.width;
  c.frame->height = f.height;
  c.frame->format = setup.format;
  if (av_frame_get_buffer(c.frame, 0) < 0) return -1;
  const uint8_t* src[4] = {f.pixels, nullptr, nullptr, nullptr};
  const int srcStride[4] = {int(f.rowBytes), 0, 0, 0};
  if (setup.format == AV_PIX_FMT_RGBA || setup.format == AV_PIX_FMT_RGB24) {
    // PNG takes the pixels as they are: a reordering of bytes, done here.
    const bool alpha = setup.format == AV_PIX_FMT_RGBA;
    for (SInt32 y = 0; y < f.height; ++y) {
      const UInt8* in = f.pixels + size_t(y) * f.rowBytes;
      UInt8* to = c.frame->data[0] + ptrdiff_t(y) * c.frame->linesize[0];
      for (SInt32 x = 0; x < f.width; ++x, in += 4) {
        *to++ = in[1];
        *to++ = in[2];
        *to++ = in[3];
        if (alpha) *to++ = in[0];
      }
    }
  } else if (!Scale(c.scaler, f.width, f.height, AV_PIX_FMT_ARGB, src, srcStride, setup.format,
                    c.frame->data, c.frame->linesize, c.context->colorspace)) {
    return -1;
  }
  if (avcodec_send_frame(c.context, c.frame) < 0 || avcodec_send_frame(c.context, nullptr) < 0 ||
      avcodec_receive_packet(c.context, c.packet) < 0)
    return -1;
  const SInt64 size = c.packet->size;
  if (size > MaxBytes(f.width, f.height, f.depth)) return -1;
  std::memcpy(out, c.packet->data, size_t(size));
  return size;
}

bool Decode(AVCodecID id, const char* name, const UInt8* data, size_t size, const CodecFrame& f,
            ErrorText& why) {
  const AVCodec* codec = avcodec_find_decoder(id);
  Coder c;
  if (codec == nullptr || (c.context = avcodec_alloc_context3(codec)) == nullptr) {
    why = ErrorText("{}: no decoder", name);
    return false;
  }
  c.context->thread_count = 1;
  c.context->max_pixels = kMaxFramePixels;
  c.context->width = f.width;
  c.context->height = f.height;
  c.frame = av_frame_alloc();
  c.packet = av_packet_alloc();
  if (avcodec_open2(c.context, codec, nullptr) < 0 || c.frame == nullptr || c.packet == nullptr ||
      size > 0x7FFFFFFF || av_new_packet(c.packet, int(size)) < 0) {
    why = ErrorText("{}: the decoder does not start", name);
    return false;
  }
  std::memcpy(c.packet->data, data, size);
  int err = avcodec_send_packet(c.context, c.packet);
  if (err >= 0) err = avcodec_send_packet(c.context, nullptr);
  if (err >= 0) err = avcodec_receive_frame(c.context, c.frame);
  if (err < 0) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(err, text, sizeof text);
    why = ErrorText("{}: the frame of {} bytes does not decode: {}", name, size, text);
    return false;
  }
  if (c.frame->width != f.width || c.frame->height != f.height) {
    why = ErrorText("{}: a frame of {} x {} in a movie of {} x {}", name, c.frame->width,
                    c.frame->height, f.width, f.height);
    return false;
  }
  if (YuvToArgb(*c.frame, StoredValue(c.frame->colorspace), IsJpegRangeFormat(c.frame->format),
                f.pixels, f.rowBytes))
    return true;
  // swscale's packed converters write whole blocks of pixels, past a row's end: into rows of its
  // own alignment with one to spare, then copied.
  const int stride = (f.width * 4 + 63) & ~63;
  struct Scratch {
    uint8_t* p;
    ~Scratch() { av_free(p); }
  } scratch{static_cast<uint8_t*>(av_malloc(size_t(stride) * size_t(f.height + 1)))};
  uint8_t* dst[4] = {scratch.p, nullptr, nullptr, nullptr};
  const int dstStride[4] = {stride, 0, 0, 0};
  if (scratch.p == nullptr || !Scale(c.scaler, f.width, f.height, AVPixelFormat(c.frame->format),
                                     c.frame->data, c.frame->linesize, AV_PIX_FMT_ARGB, dst,
                                     dstStride, StoredValue(c.frame->colorspace))) {
    why = ErrorText("{}: no conversion of its pixels to ARGB", name);
    return false;
  }
  for (SInt32 y = 0; y < f.height; ++y)
    std::memcpy(f.pixels + size_t(y) * f.rowBytes, scratch.p + size_t(y) * size_t(stride),
                size_t(f.width) * 4);
  return true;
}

int ProResQuantiser(CodecQ q) {
  if (q >= codecHighQuality) return 0;
  return int(8 + (codecNormalQuality - (q < codecNormalQuality ? q : codecNormalQuality)) * 24 /
                     codecNormalQuality);
}

bool Depth24(SInt16 depth) { return depth == 24; }
bool Depth24Or32(SInt16 depth) { return depth == 24 || depth == 32; }

SInt64 EncodeProRes422(const ConstCodecFrame& f, const ConstCodecFrame*, CodecQ q, UInt8* out,
                       bool* difference) {
  return Encode({"prores_ks", AV_PIX_FMT_YUV422P10, "standard", ProResQuantiser(q)}, f, out,
                difference);
}
SInt64 EncodeProRes4444(const ConstCodecFrame& f, const ConstCodecFrame*, CodecQ q, UInt8* out,
                        bool* difference) {
  return Encode({"prores_ks", f.depth == 32 ? AV_PIX_FMT_YUVA444P10 : AV_PIX_FMT_YUV444P10, "4444",
                 ProResQuantiser(q)},
                f, out, difference);
}
SInt64 EncodeDnxhr(const ConstCodecFrame& f, const ConstCodecFrame*, CodecQ q, UInt8* out,
                   bool* difference) {
  const bool hqx = q >= codecMaxQuality;
  const char* profile = hqx                       ? "dnxhr_hqx"
                        : q >= codecHighQuality   ? "dnxhr_hq"
                        : q >= codecNormalQuality ? "dnxhr_sq"
                                                  : "dnxhr_lb";
  return Encode({"dnxhd", hqx ? AV_PIX_FMT_YUV422P10 : AV_PIX_FMT_YUV422P, profile, 0}, f, out,
                difference);
}
SInt64 EncodePng(const ConstCodecFrame& f, const ConstCodecFrame*, CodecQ, UInt8* out,
                 bool* difference) {
  return Encode({"png", f.depth == 32 ? AV_PIX_FMT_RGBA : AV_PIX_FMT_RGB24, nullptr, 0}, f, out,
                difference);
}

bool DecodeProRes(const UInt8* data, size_t size, const CodecFrame& f, ErrorText& why) {
  return Decode(AV_CODEC_ID_PRORES, "ProRes", data, size, f, why);
}
bool DecodeDnxhr(const UInt8* data, size_t size, const CodecFrame& f, ErrorText& why) {
  return Decode(AV_CODEC_ID_DNXHD, "DNxHR", data, size, f, why);
}
bool DecodePng(const UInt8* data, size_t size, const CodecFrame& f, ErrorText& why) {
  return Decode(AV_CODEC_ID_PNG, "PNG", data, size, f, why);
}

}  // namespace

const CodecInfo kProRes422Codec = {kProRes422CodecType, "Apple ProRes 422", Depth24, MaxBytes,
                                   EncodeProRes422,     DecodeProRes};
const CodecInfo kProRes4444Codec = {kProRes4444CodecType, "Apple ProRes 4444",
                                    Depth24Or32,          MaxBytes,
                                    EncodeProRes4444,     DecodeProRes};
const CodecInfo kDnxhrCodec = {kDnxhrCodecType, "Avid DNxHR", Depth24,
                               MaxBytes,        EncodeDnxhr,  DecodeDnxhr};
const CodecInfo kPngCodec = {kPngCodecType, "PNG", Depth24Or32, MaxBytes, EncodePng, DecodePng};
