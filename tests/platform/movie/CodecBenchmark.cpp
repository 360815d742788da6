// Our 'rle ' and 'jpeg' codecs against ffmpeg's own (libavcodec's qtrle and mjpeg) on the same
// 1920 x 1080 frame at 24 bits; and a 300-frame 1920 x 1080 H.264, ProRes 422 HQ and ProRes 4444
// (with alpha) movie read whole through the movie layer's FFmpeg reader (to ARGB), to set beside
// `ffmpeg -threads 1 -i <movie> -f null -` on the same file (the movies are made by ffmpeg in
// /tmp on the first run). Built on host, run by hand:
//   build/host/tests/platform/movie/codec_benchmark
// Decoders of both sides decode the same bytes (ours); encoders start from the frame in their own
// input form (ARGB rows for ours; RGB24 for qtrle, YUV 4:2:0 for mjpeg, so ffmpeg's JPEG encoder
// is spared the colour conversion ours does).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/movie/Codecs.h"
#include "platform/movie/LibavMovie.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

namespace {

// Each codec benchmark starts from one generated ARGB frame, held for the life of the process and
// handed out as a view that copies nothing. Our encoders take that view directly, while the
// libavcodec encoders get an AVFrame filled from the same pixels. Both sets of decoders are fed
// from one helper that encodes the frame with our codec. The movie benchmarks share only the
// dimensions with the rest and work on files kept in /tmp. Setup such as opening codecs and
// allocating output buffers stays outside the timed loops, except that opening a movie is part of
// its measurement.
constexpr SInt32 kWidth = 1920, kHeight = 1080;

// A frame with what footage has: smooth gradients, flat areas (runs) and a textured band.
const std::vector<UInt8>& Argb() {
  // The lambda runs once, on the first call. Later calls return the same vector, so pointers taken
  // from it stay valid for the whole run.
  static std::vector<UInt8> px = [] {
    std::vector<UInt8> p(size_t(kWidth) * kHeight * 4);
    // The fixed seed makes the texture identical on every run, so encoded sizes can be compared
    // between runs.
    UInt32 seed = 22;
    for (SInt32 y = 0; y < kHeight; ++y)
      for (SInt32 x = 0; x < kWidth; ++x) {
        UInt8* q = &p[(size_t(y) * kWidth + size_t(x)) * 4];
        q[0] = 0xFF;
        // The bands are 360 rows each: rows 0 to 359, 360 to 719 and 720 to 1079. Colour here
        // depends on y alone, so row 359 is (129, 161, 141) from edge to edge.
        if (y < kHeight / 3) {  // sky: a vertical gradient, runs along each line
          q[1] = UInt8(40 + y / 4);
          q[2] = UInt8(90 + y / 5);
          q[3] = UInt8(200 - y / 6);
        } else if (y < 2 * kHeight / 3) {  // texture
          // Unsigned arithmetic wraps, which this generator relies on. The channels take bits from
          // the upper half because the low bits of such a sequence repeat quickly.
          seed = seed * 1103515245u + 12345u;
          q[1] = UInt8(100 + ((seed >> 16) & 31));
          q[2] = UInt8(80 + ((x / 8 + y / 8) & 63));
          q[3] = UInt8(60 + ((seed >> 24) & 15));
        } else {  // flat ground with blocks
          // Blocks are 120 x 90 and alternate like a chessboard: at x = 0, y = 720 the sum is 0 +
          // 8, even, so the block colour is used; at x = 120 it is 9, so the dark grey is.
          bool block = ((x / 120) + (y / 90)) % 2 == 0;
          q[1] = block ? 200 : 30;
          q[2] = block ? 180 : 30;
          q[3] = block ? 40 : 30;
        }
      }
    return p;
  }();
  return px;
}

ConstCodecFrame Frame() {
  // The depth is 24, yet each pixel takes 4 bytes with the colour after the first one, so a row is
  // 7680 bytes.
  return ConstCodecFrame{Argb().data(), size_t(kWidth) * 4, kWidth, kHeight, 24};
}

std::vector<UInt8> Encoded(const CodecInfo& codec) {
  // The size is only known after encoding, so the buffer starts at the codec's own upper bound and
  // is then cut to the returned byte count.
  std::vector<UInt8> out(size_t(codec.maxBytes(kWidth, kHeight, 24)));
  SInt64 n = codec.encode(Frame(), nullptr, codecHighQuality, out.data(), nullptr);
  out.resize(size_t(n));
  return out;
}

void OurEncode(benchmark::State& state, const CodecInfo& codec) {
  std::vector<UInt8> out(size_t(codec.maxBytes(kWidth, kHeight, 24)));
  SInt64 n = 0;
  for (auto _ : state) {
    n = codec.encode(Frame(), nullptr, codecHighQuality, out.data(), nullptr);
    // Keeps the optimiser from treating the encoded output as unused.
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = double(n);
  // Items are pixels, so the reported rate is pixels per second.
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void OurDecode(benchmark::State& state, const CodecInfo& codec) {
  std::vector<UInt8> data = Encoded(codec);
  std::vector<UInt8> px(size_t(kWidth) * kHeight * 4);
  CodecFrame frame{px.data(), size_t(kWidth) * 4, kWidth, kHeight, 24};
  ErrorText why;
  for (auto _ : state) {
    if (!codec.decode(data.data(), data.size(), frame, why)) state.SkipWithError(why.c_str());
    benchmark::DoNotOptimize(px.data());
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

AVFrame* TheirFrame(AVPixelFormat format) {
  AVFrame* f = av_frame_alloc();
  // Format, width and height must be set before av_frame_get_buffer, which works out the planes
  // from them. The caller owns the returned frame.
  f->format = format;
  f->width = kWidth;
  f->height = kHeight;
  av_frame_get_buffer(f, 0);
  const std::vector<UInt8>& argb = Argb();
  for (SInt32 y = 0; y < kHeight; ++y)
    for (SInt32 x = 0; x < kWidth; ++x) {
      const UInt8* s = &argb[(size_t(y) * kWidth + size_t(x)) * 4];
      if (format == AV_PIX_FMT_RGB24) {
        // Rows are addressed through linesize, since libavutil may pad them beyond the visible
        // width. Starting at s + 1 drops the alpha byte.
        std::memcpy(f->data[0] + y * f->linesize[0] + 3 * x, s + 1, 3);
      } else {  // BT.601 full range, as JFIF has it
        int r = s[1], g = s[2], b = s[3];
        // The weights add up to 256, so greys keep their value: (30, 30, 30) gives 30. The block
        // colour (200, 180, 40) gives 43688 >> 8 = 170.
        f->data[0][y * f->linesize[0] + x] = UInt8((77 * r + 150 * g + 29 * b + 128) >> 8);
        // Chroma has half the resolution both ways and is taken from the top left pixel of each 2
        // x 2 group, without averaging. For (200, 180, 40) the two values are 55 and 149.
        if (!(x & 1) && !(y & 1)) {
          f->data[1][(y / 2) * f->linesize[1] + x / 2] =
              UInt8(((-43 * r - 85 * g + 128 * b + 128) >> 8) + 128);
          f->data[2][(y / 2) * f->linesize[2] + x / 2] =
              UInt8(((128 * r - 107 * g - 21 * b + 128) >> 8) + 128);
        }
      }
    }
  return f;
}

// Returns an opened encoder that the caller must free, or null if opening fails, in which case the
// context is already freed. All fields are set first because avcodec_open2 reads them.
AVCodecContext* Open(const AVCodec* codec, AVPixelFormat format) {
  AVCodecContext* c = avcodec_alloc_context3(codec);
  c->width = kWidth;
  c->height = kHeight;
  c->pix_fmt = format;
  c->time_base = AVRational{1, 25};
  c->gop_size = 1;  // key frames, as ours above
  c->bits_per_coded_sample = 24;
  if (codec->id == AV_CODEC_ID_MJPEG) {
    // Selects constant quantiser mode instead of a target bit rate; global_quality is in lambda
    // units, hence the FF_QP2LAMBDA factor for a scale of 4.
    c->flags |= AV_CODEC_FLAG_QSCALE;
    c->global_quality = FF_QP2LAMBDA * 4;
  }
  if (avcodec_open2(c, codec, nullptr) < 0) {
    avcodec_free_context(&c);
    return nullptr;
  }
  return c;
}

void TheirEncode(benchmark::State& state, AVCodecID id, AVPixelFormat format) {
  AVCodecContext* c = Open(avcodec_find_encoder(id), format);
  if (c == nullptr) {
    state.SkipWithError("no encoder");
    return;
  }
  AVFrame* f = TheirFrame(format);
  AVPacket* p = av_packet_alloc();
  int64_t bytes = 0, pts = 0;
  for (auto _ : state) {
    // The same frame is sent each time, but its timestamp must keep rising, as encoders expect
    // increasing pts.
    f->pts = pts++;
    avcodec_send_frame(c, f);
    // One frame may yield no packet or several, so the encoder is drained until it has nothing
    // ready. The counter keeps the size of the last packet.
    while (avcodec_receive_packet(c, p) == 0) {
      bytes = p->size;
      av_packet_unref(p);
    }
  }
  state.counters["bytes"] = double(bytes);
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
  av_packet_free(&p);
  av_frame_free(&f);
  avcodec_free_context(&c);
}

void TheirDecode(benchmark::State& state, AVCodecID id, const CodecInfo& ours) {
  const AVCodec* codec = avcodec_find_decoder(id);
  AVCodecContext* c = avcodec_alloc_context3(codec);
  // The data is a bare frame with no container around it, so the dimensions and depth have to be
  // supplied here.
  c->width = kWidth;
  c->height = kHeight;
  c->bits_per_coded_sample = 24;
  if (avcodec_open2(c, codec, nullptr) < 0) {
    state.SkipWithError("no decoder");
    avcodec_free_context(&c);
    return;
  }
  std::vector<UInt8> data = Encoded(ours);
  // libavcodec may read past the end of its input, so the buffer needs zeroed padding. The packet
  // size below leaves it out.
  data.resize(data.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
  AVPacket* p = av_packet_alloc();
  AVFrame* f = av_frame_alloc();
  for (auto _ : state) {
    // The packet only points into the vector and has no buffer reference of its own, so freeing it
    // leaves the vector's memory alone.
    p->data = data.data();
    p->size = int(data.size() - AV_INPUT_BUFFER_PADDING_SIZE);
    p->flags = AV_PKT_FLAG_KEY;
    avcodec_send_packet(c, p);
    while (avcodec_receive_frame(c, f) == 0) av_frame_unref(f);
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
  av_frame_free(&f);
  av_packet_free(&p);
  avcodec_free_context(&c);
}

void BM_Encode_Animation_Ours(benchmark::State& s) { OurEncode(s, kAnimationCodec); }
void BM_Encode_Animation_FFmpeg(benchmark::State& s) {
  TheirEncode(s, AV_CODEC_ID_QTRLE, AV_PIX_FMT_RGB24);
}
void BM_Decode_Animation_Ours(benchmark::State& s) { OurDecode(s, kAnimationCodec); }
void BM_Decode_Animation_FFmpeg(benchmark::State& s) {
  TheirDecode(s, AV_CODEC_ID_QTRLE, kAnimationCodec);
}
void BM_Encode_PhotoJpeg_Ours(benchmark::State& s) { OurEncode(s, kJpegCodec); }
void BM_Encode_PhotoJpeg_FFmpeg(benchmark::State& s) {
  // YUVJ420P is the full range form of 4:2:0, matching the conversion in TheirFrame.
  TheirEncode(s, AV_CODEC_ID_MJPEG, AV_PIX_FMT_YUVJ420P);
}
void BM_Decode_PhotoJpeg_Ours(benchmark::State& s) { OurDecode(s, kJpegCodec); }
void BM_Decode_PhotoJpeg_FFmpeg(benchmark::State& s) {
  TheirDecode(s, AV_CODEC_ID_MJPEG, kJpegCodec);
}

// All frames of a movie ffmpeg makes from its test source, read through the movie layer's reader.
void ReadMovie(benchmark::State& s, const char* name, const char* encode) {
  const std::string path = std::string("/tmp/vistrel-bench-") + name + ".mov";
  // An existing file is reused as it stands, so after changing the encode options the old movie
  // must be deleted for them to take effect. A new one has 12 s x 25 = 300 frames.
  if (!std::ifstream(path).good() &&
      std::system(("ffmpeg -v error -y -f lavfi -i testsrc2=s=1920x1080:r=25:d=12 " +
                   std::string(encode) + " " + path)
                      .c_str()) != 0) {
    s.SkipWithError("ffmpeg could not make the movie");
    return;
  }
  std::ifstream in(path, std::ios::binary);
  // The whole file is held in memory, so the reader's callback is a memcpy and disk speed stays
  // out of the timing.
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  std::vector<UInt8> pixels(size_t(kWidth) * kHeight * 4);
  for (auto _ : s) {
    ErrorText why;
    auto movie = LibavMovie::Open(
        SInt64(bytes.size()),
        [&](SInt64 offset, void* to, size_t count) {
          std::memcpy(to, bytes.data() + offset, count);
          return true;
        },
        why);
    if (movie == nullptr) {
      s.SkipWithError(why.c_str());
      return;
    }
    // Depth 32 here, against 24 for the codec benchmarks. Every frame is decoded over the previous
    // one in the same buffer.
    CodecFrame frame{pixels.data(), size_t(kWidth) * 4, kWidth, kHeight, 32};
    for (size_t i = 0; i < movie->Durations().size(); ++i)
      if (!movie->Decode(i, frame, why)) s.SkipWithError(why.c_str());
    s.counters["frames"] = double(movie->Durations().size());
  }
}
void BM_ReadMovie_H264(benchmark::State& s) {
  ReadMovie(s, "h264", "-c:v libx264 -pix_fmt yuv420p -x264-params log-level=error");
}
void BM_ReadMovie_ProRes(benchmark::State& s) { ReadMovie(s, "prores", "-c:v prores_ks"); }
void BM_ReadMovie_ProRes4444(benchmark::State& s) {
  // The yuva pixel format is what gives this movie its alpha plane.
  ReadMovie(s, "prores4444", "-c:v prores_ks -profile:v 4 -pix_fmt yuva444p10le");
}

// A single iteration already covers a whole movie, so the time shown is for all its frames
// together. The codec benchmarks below let the library choose the count.
BENCHMARK(BM_ReadMovie_H264)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ReadMovie_ProRes)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ReadMovie_ProRes4444)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Encode_Animation_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Encode_Animation_FFmpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode_Animation_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode_Animation_FFmpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Encode_PhotoJpeg_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Encode_PhotoJpeg_FFmpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode_PhotoJpeg_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode_PhotoJpeg_FFmpeg)->Unit(benchmark::kMillisecond);

}  // namespace
