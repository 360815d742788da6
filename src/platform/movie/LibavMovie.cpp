#include "platform/movie/LibavMovie.h"
#include "platform/movie/LibavFields.h"
#include "platform/movie/YuvToArgb.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avstring.h>
#include <libavutil/avutil.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace {

// The containers and decoders read; the Windows builds' FFmpeg holds these and no more.
constexpr const char* kFormats = "mov,avi,mxf";
constexpr const char* kDecoders =
    "h264,hevc,prores,dnxhd,mjpeg,mjpegb,png,qtrle,rawvideo,v210,v410,r210,r10k,dvvideo";
constexpr int kIoBufferBytes = 1 << 16;
constexpr SInt64 kMaxFramePixels = 64LL << 20;  // as the movie layer's own frames
constexpr SInt32 kMaxSide = 32767;              // an image description's 16-bit size
constexpr size_t kMaxFrames = size_t(1) << 24;
// Frames decoded straight on before a seek is the shorter way to a later frame.
constexpr size_t kMaxStepsAhead = 64;

// FFmpeg's last error message, joined to our own error text: it says what the library found.
char gLastLogLine[160];
void LogToLastLine(void* avcl, int level, const char* format, va_list args) {
  if (level > AV_LOG_ERROR) return;
  char line[sizeof gLastLogLine];
  int prefix = 1;
  av_log_format_line2(avcl, level, format, args, line, sizeof line, &prefix);
  size_t n = std::strlen(line);
  while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = 0;
  std::memcpy(gLastLogLine, line, n + 1);
}

std::string AvErrorText(int err) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(err, text, sizeof text);
  std::string s = text;
  if (gLastLogLine[0] != 0) {
    s += " (";
    s += gLastLogLine;
    s += ")";
  }
  return s;
}

OSType BigEndianTag(uint32_t tag) {
  return OSType((tag & 0xFF) << 24 | (tag >> 8 & 0xFF) << 16 | (tag >> 16 & 0xFF) << 8 |
                (tag >> 24 & 0xFF));
}

// A four-character code for a stream whose container names none (MXF).
OSType CommonTag(AVCodecID id) {
  switch (id) {
    case AV_CODEC_ID_H264:
      return 0x61766331;  // 'avc1'
    case AV_CODEC_ID_HEVC:
      return 0x68766331;  // 'hvc1'
    case AV_CODEC_ID_PRORES:
      return 0x6170636E;  // 'apcn'
    case AV_CODEC_ID_DNXHD:
      return 0x41566468;  // 'AVdh'
    case AV_CODEC_ID_MJPEG:
      return 0x6A706567;  // 'jpeg'
    case AV_CODEC_ID_PNG:
      return 0x706E6720;  // 'png '
    case AV_CODEC_ID_QTRLE:
      return 0x726C6520;  // 'rle '
    case AV_CODEC_ID_V210:
      return 0x76323130;  // 'v210'
    case AV_CODEC_ID_DVVIDEO:
      return 0x64766320;  // 'dvc '
    case AV_CODEC_ID_RAWVIDEO:
      return 0x72617720;  // 'raw '
    default:
      return 0x3F3F3F3F;  // '????'
  }
}

}  // namespace

struct LibavMovie::State {
  MovieByteReader read;
  SInt64 size = 0, position = 0;
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVIOContext* io = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;  // the last frame decoded
  SwsContext* scaler = nullptr;
  uint8_t* scratch = nullptr;  // converted rows, before they are copied out
  int stream = -1;
  AVRational timeBase{1, 1};
  SInt64 frameIndex = -1;  // of `frame` among the frames; -1: none held
  bool draining = false;   // the file is read to its end; the decoder gives what it holds
  bool drained = false;    // and it has given it
  int decodeError = 0;     // the last frame that failed to decode since the one held
  SInt64 decodeErrorAt = -1;

  ~State() {
    av_free(scratch);
    sws_freeContext(scaler);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
    if (io != nullptr) av_freep(&io->buffer);
    avio_context_free(&io);
  }

  static int Read(void* opaque, uint8_t* buffer, int count) {
    State& s = *static_cast<State*>(opaque);
    const SInt64 left = s.size - s.position;
    if (left <= 0) return AVERROR_EOF;
    const int n = int(std::min<SInt64>(count, left));
    if (!s.read(s.position, buffer, size_t(n))) return AVERROR(EIO);
    s.position += n;
    return n;
  }
  static int64_t Seek(void* opaque, int64_t offset, int whence) {
    State& s = *static_cast<State*>(opaque);
    SInt64 to = 0;
    switch (whence & ~AVSEEK_FORCE) {
      case AVSEEK_SIZE:
        return s.size;
      case SEEK_SET:
        to = offset;
        break;
      case SEEK_CUR:
        to = s.position + offset;
        break;
      case SEEK_END:
        to = s.size + offset;
        break;
      default:
        return AVERROR(EINVAL);
    }
    if (to < 0 || to > s.size) return AVERROR(EINVAL);
    s.position = to;
    return to;
  }
};

LibavMovie::LibavMovie() : mState(std::make_unique<State>()) {}
LibavMovie::~LibavMovie() = default;

std::unique_ptr<LibavMovie> LibavMovie::Open(SInt64 fileSize, MovieByteReader read, ErrorText& why,
                                             bool* otherContainer) {
  static const bool logging = [] {
    av_log_set_callback(LogToLastLine);
    return true;
  }();
  (void)logging;
  gLastLogLine[0] = 0;
  std::unique_ptr<LibavMovie> movie(new LibavMovie);
  bool opened = false;
  const bool started = movie->Start(fileSize, std::move(read), why, opened);
  if (otherContainer != nullptr) *otherContainer = opened;
  return started ? std::move(movie) : nullptr;
}

bool LibavMovie::Start(SInt64 fileSize, MovieByteReader read, ErrorText& why, bool& container) {
  State& s = *mState;
  s.read = std::move(read);
  s.size = fileSize;
  auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferBytes));
  s.io = buffer
             ? avio_alloc_context(buffer, kIoBufferBytes, 0, &s, State::Read, nullptr, State::Seek)
             : nullptr;
  s.format = avformat_alloc_context();
  if (s.io == nullptr || s.format == nullptr) {
    if (s.io == nullptr) av_free(buffer);
    why = ErrorText("FFmpeg: out of memory opening the file");
    return false;
  }
  s.format->pb = s.io;
  s.format->format_whitelist = av_strdup(kFormats);
  s.format->codec_whitelist = av_strdup(kDecoders);
  int err = avformat_open_input(&s.format, nullptr, nullptr, nullptr);
  if (err < 0) {  // the context is freed on failure
    why = ErrorText("FFmpeg cannot open it as a QuickTime, MPEG-4, AVI or MXF movie: {}",
                    AvErrorText(err));
    return false;
  }
  container = std::strstr(s.format->iformat->name, "mov") == nullptr;
  err = avformat_find_stream_info(s.format, nullptr);
  if (err < 0) {
    why = ErrorText("FFmpeg cannot read its streams: {}", AvErrorText(err));
    return false;
  }
  s.stream = av_find_best_stream(s.format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (s.stream < 0) {
    why = ErrorText("FFmpeg finds no video stream in it");
    return false;
  }
  for (unsigned i = 0; i < s.format->nb_streams; ++i)
    if (int(i) != s.stream) s.format->streams[i]->discard = AVDISCARD_ALL;
  AVStream* st = s.format->streams[s.stream];
  const AVCodecParameters* par = st->codecpar;
  const AVCodec* decoder = avcodec_find_decoder(par->codec_id);
  if (decoder == nullptr || !av_match_list(decoder->name, kDecoders, ',')) {
    why = ErrorText("FFmpeg: video codec {} ({}) not available", avcodec_get_name(par->codec_id),
                    TagText(par->codec_tag ? BigEndianTag(par->codec_tag) : 0x3F3F3F3F));
    return false;
  }
  if (par->width < 1 || par->height < 1 || par->width > kMaxSide || par->height > kMaxSide ||
      SInt64(par->width) * par->height > kMaxFramePixels) {
    why = ErrorText(
        "FFmpeg: picture of {} x {} pixels, 1 to {} a side and at most {} pixels "
        "allowed",
        par->width, par->height, kMaxSide, kMaxFramePixels);
    return false;
  }
  mWidth = par->width;
  mHeight = par->height;
  s.codec = avcodec_alloc_context3(decoder);
  if (s.codec == nullptr || avcodec_parameters_to_context(s.codec, par) < 0) {
    why = ErrorText("FFmpeg: out of memory for the {} decoder", decoder->name);
    return false;
  }
  s.codec->thread_count = 1;
  s.codec->max_pixels = kMaxFramePixels;
  err = avcodec_open2(s.codec, decoder, nullptr);
  if (err < 0) {
    why = ErrorText("FFmpeg: the {} decoder does not start: {}", decoder->name, AvErrorText(err));
    return false;
  }
  s.packet = av_packet_alloc();
  s.frame = av_frame_alloc();
  if (s.packet == nullptr || s.frame == nullptr) {
    why = ErrorText("FFmpeg: out of memory for the {} decoder", decoder->name);
    return false;
  }
  const AVPixFmtDescriptor* pixels = av_pix_fmt_desc_get(AVPixelFormat(par->format));
  mHasAlpha = pixels != nullptr && (pixels->flags & AV_PIX_FMT_FLAG_ALPHA) != 0;
  mCodecType = par->codec_tag != 0 ? BigEndianTag(par->codec_tag) : CommonTag(par->codec_id);
  const AVCodecDescriptor* described = avcodec_descriptor_get(par->codec_id);
  const char* profile = avcodec_profile_name(par->codec_id, par->profile);
  std::snprintf(mCodecName, sizeof mCodecName, "%s%s%s",
                described != nullptr ? described->long_name : decoder->name,
                profile != nullptr ? " " : "", profile != nullptr ? profile : "");
  s.timeBase = st->time_base;
  if (s.timeBase.num < 1 || s.timeBase.den < 1 || s.timeBase.num > 0xFFFF) {
    why = ErrorText("FFmpeg: video time base {} / {}, both above 0 allowed", s.timeBase.num,
                    s.timeBase.den);
    return false;
  }
  mTimeScale = s.timeBase.den;
  return Scan(why);
}

// Every packet of the stream once, for the frames' count, times and durations; then back to the
// start.
bool LibavMovie::Scan(ErrorText& why) {
  State& s = *mState;
  SInt64 lastDuration = 0, packets = 0;
  for (;;) {
    gLastLogLine[0] = 0;
    const int err = av_read_frame(s.format, s.packet);
    if (err == AVERROR_EOF) break;
    if (err < 0) {
      why = ErrorText("FFmpeg: reading the video stream fails after {} frames: {}", mPts.size(),
                      AvErrorText(err));
      return false;
    }
    const AVPacket& p = *s.packet;
    if (p.stream_index == s.stream && !(p.flags & AV_PKT_FLAG_DISCARD)) {
      ++packets;
      if (p.flags & AV_PKT_FLAG_CORRUPT) {
        av_packet_unref(s.packet);
        // The file ends inside this frame: the movie is the frames before it, if it has any.
        if (mPts.empty()) {
          why = ErrorText("FFmpeg: video frame {} is cut short: the file ends inside it", packets);
          return false;
        }
        mCutShortAfter = SInt32(mPts.size());
        break;
      }
      if (mPts.size() >= kMaxFrames) {
        why = ErrorText("FFmpeg: more than {} video frames", kMaxFrames);
        av_packet_unref(s.packet);
        return false;
      }
      // A packet without times follows the one before.
      SInt64 t = p.pts != AV_NOPTS_VALUE ? p.pts : p.dts;
      if (t == AV_NOPTS_VALUE)
        t = mPts.empty() ? 0 : mPts.back() + std::max<SInt64>(lastDuration, 1);
      mPts.push_back(t);
      if (p.duration > 0) lastDuration = p.duration;
    }
    av_packet_unref(s.packet);
  }
  if (mPts.empty()) {
    why = ErrorText("FFmpeg: the video stream holds no frames");
    return false;
  }
  std::sort(mPts.begin(), mPts.end());
  mDurations.resize(mPts.size());
  const SInt64 num = s.timeBase.num;
  // The last frame's duration is its packet's, which an edit list in a coarser movie time scale
  // rounds (999 in place of 1,000): in a movie of one frame duration, a last one within 1% of it
  // (either way) is taken as that duration, so the rate stays exact.
  bool constant = mPts.size() > 1;
  for (size_t i = 1; i + 1 < mPts.size() && constant; ++i)
    constant = mPts[i + 1] - mPts[i] == mPts[1] - mPts[0];
  if (constant) {
    const SInt64 each = mPts[1] - mPts[0];
    if (lastDuration <= 0 || std::abs(lastDuration - each) * 100 <= each) lastDuration = each;
  }
  for (size_t i = 0; i < mPts.size(); ++i) {
    SInt64 d = i + 1 < mPts.size() ? mPts[i + 1] - mPts[i] : lastDuration;
    if (d < 1 && i > 0) d = mDurations[i - 1] / num;
    if (d < 1) d = 1;
    if (d * num > 0x7FFFFFFF) {
      why = ErrorText("FFmpeg: video frame {} lasts {} in {} / {}, too long", i + 1, d,
                      s.timeBase.num, s.timeBase.den);
      return false;
    }
    mDurations[i] = UInt32(d * num);
  }
  return Seek(0, why);
}

bool LibavMovie::Seek(size_t index, ErrorText& why) {
  State& s = *mState;
  gLastLogLine[0] = 0;
  const int err = av_seek_frame(s.format, s.stream, mPts[index], AVSEEK_FLAG_BACKWARD);
  if (err < 0 && avformat_seek_file(s.format, s.stream, INT64_MIN, mPts[0], mPts[0], 0) < 0) {
    why = ErrorText("FFmpeg: seeking to video frame {} fails: {}", index + 1, AvErrorText(err));
    return false;
  }
  avcodec_flush_buffers(s.codec);
  av_frame_unref(s.frame);
  s.frameIndex = -1;
  s.draining = s.drained = false;
  s.decodeError = 0;
  return true;
}

// Decodes the next frame into the state's frame: 1, 0 at the end of the stream, -1 on failure
// (why set).
int LibavMovie::NextFrame(ErrorText& why) {
  State& s = *mState;
  for (;;) {
    int err = avcodec_receive_frame(s.codec, s.frame);
    if (err == 0) {
      SInt64 t = s.frame->best_effort_timestamp;
      if (t == AV_NOPTS_VALUE) t = s.frame->pts;
      if (t == AV_NOPTS_VALUE)
        s.frameIndex = s.frameIndex + 1;
      else
        s.frameIndex = SInt64(std::lower_bound(mPts.begin(), mPts.end(), t) - mPts.begin());
      if (s.frameIndex >= SInt64(mPts.size())) s.frameIndex = SInt64(mPts.size()) - 1;
      return 1;
    }
    if (err == AVERROR_EOF) {
      s.drained = true;
      return 0;
    }
    if (err != AVERROR(EAGAIN)) {
      why = ErrorText("FFmpeg: the {} decoder fails: {}", s.codec->codec->name, AvErrorText(err));
      return -1;
    }
    if (s.draining) {  // a decoder that asks for more after the end has nothing left
      s.drained = true;
      return 0;
    }
    gLastLogLine[0] = 0;
    err = av_read_frame(s.format, s.packet);
    if (err == AVERROR_EOF) {
      s.draining = true;
      avcodec_send_packet(s.codec, nullptr);
      continue;
    }
    if (err < 0) {
      why = ErrorText("FFmpeg: reading the video stream fails: {}", AvErrorText(err));
      return -1;
    }
    if (s.packet->stream_index == s.stream && !(s.packet->flags & AV_PKT_FLAG_CORRUPT)) {
      gLastLogLine[0] = 0;
      err = avcodec_send_packet(s.codec, s.packet);
      if (err < 0 && err != AVERROR(EAGAIN)) {
        // A frame that does not decode is remembered: it fails only when it is the one asked for.
        s.decodeError = err;
        SInt64 t = s.packet->pts != AV_NOPTS_VALUE ? s.packet->pts : s.packet->dts;
        s.decodeErrorAt =
            t == AV_NOPTS_VALUE
                ? -1
                : SInt64(std::lower_bound(mPts.begin(), mPts.end(), t) - mPts.begin());
        why = ErrorText("the {} decoder fails: {}", s.codec->codec->name, AvErrorText(err));
      }
    }
    av_packet_unref(s.packet);
  }
}

bool LibavMovie::Decode(size_t index, const CodecFrame& frame, ErrorText& why, PixelOrder order) {
  State& s = *mState;
  if (index >= mPts.size() || frame.width != mWidth || frame.height != mHeight ||
      frame.depth != 32 || frame.rowBytes < size_t(mWidth) * 4) {
    why = ErrorText("FFmpeg: frame {} of {} asked for at {} x {}", index + 1, mPts.size(),
                    frame.width, frame.height);
    return false;
  }
  const SInt64 want = SInt64(index);
  const bool ahead = s.frameIndex >= 0 && s.frameIndex <= want &&
                     want - s.frameIndex <= SInt64(kMaxStepsAhead) && !s.drained;
  if (!ahead && s.frameIndex != want) {
    // From the key frame before the one wanted; when that still shows a later frame first (a
    // key frame whose pictures before it need the group before), from further back.
    for (size_t back = 0;; back = back == 0 ? 8 : back * 4) {
      const size_t from = back >= index ? 0 : index - back;
      if (!Seek(from, why)) return false;
      const int got = NextFrame(why);
      if (got < 0) return false;
      if (got == 0 || s.frameIndex <= want || from == 0) break;
    }
  }
  ErrorText decodeWhy;
  while (s.frameIndex < want && !s.drained) {
    const int got = NextFrame(decodeWhy);
    if (got < 0) {
      why = decodeWhy;
      return false;
    }
  }
  if (s.frameIndex != want && s.decodeError != 0 &&
      (s.decodeErrorAt < 0 || s.decodeErrorAt == want)) {
    why = ErrorText("FFmpeg: video frame {} does not decode: {}", index + 1,
                    AvErrorText(s.decodeError));
    return false;
  }
  if (s.frameIndex < 0 || s.frame->data[0] == nullptr) {
    why = ErrorText("FFmpeg: video frame {} gives no picture", index + 1);
    return false;
  }
  return Convert(frame, order, why);
}

bool LibavMovie::Convert(const CodecFrame& frame, PixelOrder order, ErrorText& why) {
  State& s = *mState;
  const AVFrame& f = *s.frame;
  if (f.width != mWidth || f.height != mHeight) {
    why = ErrorText("FFmpeg: a frame of {} x {} in a movie of {} x {}", f.width, f.height, mWidth,
                    mHeight);
    return false;
  }
  // Both conversions below write alpha 255 for a picture without it.
  const AVPixFmtDescriptor* described = av_pix_fmt_desc_get(AVPixelFormat(f.format));
  mLastOpaque = described != nullptr && !(described->flags & AV_PIX_FMT_FLAG_ALPHA);
  const int stored = StoredValue(f.colorspace);
  const int space = stored == AVCOL_SPC_UNSPECIFIED ? SWS_CS_DEFAULT : stored;
  const bool fullRange =
      StoredValue(f.color_range) == AVCOL_RANGE_JPEG || IsJpegRangeFormat(f.format);
  if (YuvToArgb(f, space, fullRange, frame.pixels, frame.rowBytes, order)) return true;
  // Other formats bicubic with the frame's own matrix and range, as FFmpeg's own programs convert.
  s.scaler = sws_getCachedContext(s.scaler, f.width, f.height, AVPixelFormat(f.format), mWidth,
                                  mHeight, AV_PIX_FMT_ARGB, SWS_BICUBIC, nullptr, nullptr, nullptr);
  if (s.scaler == nullptr) {
    why = ErrorText("FFmpeg: no conversion from {} pixels to ARGB",
                    av_get_pix_fmt_name(AVPixelFormat(f.format)));
    return false;
  }
  int* inTable = nullptr;
  int* outTable = nullptr;
  int inFull = 0, outFull = 0, brightness = 0, contrast = 0, saturation = 0;
  if (sws_getColorspaceDetails(s.scaler, &inTable, &inFull, &outTable, &outFull, &brightness,
                               &contrast, &saturation) >= 0) {
    sws_setColorspaceDetails(s.scaler, sws_getCoefficients(space),
                             StoredValue(f.color_range) == AVCOL_RANGE_JPEG ? 1 : inFull, outTable,
                             outFull, brightness, contrast, saturation);
  }
  // swscale's packed converters write whole blocks of pixels, past a row's end (the last row's
  // too, at any width, in the Windows builds' FFmpeg): into rows of its own alignment with one to
  // spare, then copied, in the caller's order. Always to ARGB: swscale's vector converters serve
  // some orders and not others, whose bytes differ.
  const int stride = (mWidth * 4 + 63) & ~63;
  if (s.scratch == nullptr)
    s.scratch = static_cast<uint8_t*>(av_malloc(size_t(stride) * (mHeight + 1)));
  if (s.scratch == nullptr) {
    why = ErrorText("FFmpeg: out of memory converting a frame of {} x {}", mWidth, mHeight);
    return false;
  }
  uint8_t* dst[4] = {s.scratch, nullptr, nullptr, nullptr};
  const int dstStride[4] = {stride, 0, 0, 0};
  const int rows = sws_scale(s.scaler, f.data, f.linesize, 0, f.height, dst, dstStride);
  if (rows != mHeight) {
    why = ErrorText("FFmpeg: {} of {} rows converted", rows, mHeight);
    return false;
  }
  for (SInt32 y = 0; y < mHeight; ++y) {
    const uint8_t* in = s.scratch + size_t(y) * size_t(stride);
    UInt8* out = frame.pixels + size_t(y) * frame.rowBytes;
    if (order == PixelOrder::kARGB) {
      std::memcpy(out, in, size_t(mWidth) * 4);
      continue;
    }
    for (SInt32 x = 0; x < mWidth; ++x, in += 4, out += 4) {
      out[0] = in[3];
      out[1] = in[2];
      out[2] = in[1];
      out[3] = in[0];
    }
  }
  return true;
}
