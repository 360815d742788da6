#include "media/MovieImporter.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "base/Alerts.h"
#include "base/PStrings.h"
#include "graphics/PixelFormat.h"
#include "graphics/StLockPxls.h"
#include "platform/classlib/LException.h"
#include "platform/movie/ImageCompression.h"
#include "platform/movie/Movies.h"
#include "platform/toolbox/ErrorText.h"
#include "platform/toolbox/MacMemory.h"
#include "platform/toolbox/QuickDraw.h"

namespace {

const OSType kVideoMedia = 'vide';

Media FindVideoTrackMedia(Movie movie) {
  const SInt32 count = GetMovieTrackCount(movie);
  for (SInt32 i = 1; i <= count; ++i) {
    Track track = GetMovieIndTrack(movie, i);
    Media media = track != nullptr ? GetTrackMedia(track) : nullptr;
    if (media == nullptr) continue;
    OSType type = 0;
    GetMediaHandlerDescription(media, &type, nullptr, nullptr);
    if (type == kVideoMedia) return media;
  }
  return nullptr;
}

// The start of the n-th video sample (frames 0 and 1 both give time 0); negative past the end.
TimeValue FrameTime(Movie movie, SInt32 n) {
  TimeValue t = 0;
  for (SInt32 i = 0; i < n && t >= 0; ++i)
    GetMovieNextInterestingTime(
        movie, i == 0 ? SInt16(nextTimeMediaSample | nextTimeEdgeOK) : SInt16(nextTimeMediaSample),
        1, &kVideoMedia, t, 0, &t, nullptr);
  return t;
}

SInt32 CountVideoFrames(Movie movie) {
  SInt32 count = 0;
  for (TimeValue t = 0; count < INT32_MAX;) {
    GetMovieNextInterestingTime(
        movie,
        count == 0 ? SInt16(nextTimeMediaSample | nextTimeEdgeOK) : SInt16(nextTimeMediaSample), 1,
        &kVideoMedia, t, 0, &t, nullptr);
    if (t < 0) break;
    ++count;
  }
  return count;
}

class MovieImporter : public InputClass {
 public:
  // The movie reads its samples through the open file, which it owns from here on.
  MovieImporter(Movie movie, SInt16 fileRef, std::string file, SInt16 width, SInt16 height)
      : mMovie(movie), mFileRef(fileRef), mFile(std::move(file)), mWidth(width), mHeight(height) {}
  ~MovieImporter() override {
    SetMovieGWorld(mMovie, nullptr, nullptr);
    DisposeMovie(mMovie);
    CloseMovieFile(mFileRef);
    if (mWorld != nullptr) DisposeGWorld(mWorld);
  }

  SInt16 ReadFrame(SInt32 frame, const GrPortPtr& port) override {
    if (port->GetWidth() != mWidth || port->GetHeight() != mHeight || port->GetPixelDepth() != 32 ||
        port->GetChannelOffsets() == nullptr)
      return paramErr;
    mOpaque = false;
    const TimeValue t = FrameTime(mMovie, frame);
    if (t < 0)
      ThrowLException(eofErr, "movie \"{}\", frame {}: past the last of its video frames", mFile,
                      frame);
    SetMovieTimeValue(mMovie, t);
    const ChannelOffsets* o = port->GetChannelOffsets();
    const bool argb = std::memcmp(o, &kARGBChannelOffsets, sizeof *o) == 0;
    const bool bgra = std::memcmp(o, &kBGRAChannelOffsets, sizeof *o) == 0;
    if (argb || bgra) {
      // Decoded straight into the clip's frame, in its order: no pass of its own.
      StLockPxls lock(port, kLockWrite, kLockWait);
      if (DrawMovieFrameToPixels(mMovie, reinterpret_cast<UInt8*>(lock.GetBaseAddr()),
                                 size_t(port->GetRowBytes()), mWidth, mHeight,
                                 argb ? PixelOrder::kARGB : PixelOrder::kBGRA, &mOpaque)) {
        ThrowOnMoviesError(frame);
        return 0;
      }
    }
    if (mWorld == nullptr) {
      const Rect box{0, 0, mHeight, mWidth};
      if (QTNewGWorld(&mWorld, k32BGRAPixelFormat, &box, nullptr, nullptr, 0) != noErr ||
          mWorld == nullptr)
        return memFullErr;
      SetMovieGWorld(mMovie, mWorld, nullptr);
    }
    MoviesTask(mMovie, 0);
    ThrowOnMoviesError(frame);
    PixMapHandle pm = GetGWorldPixMap(mWorld);
    const UInt32 worldRowBytes = QTGetPixMapHandleRowBytes(pm);
    const UInt8* worldBase = reinterpret_cast<const UInt8*>(GetPixBaseAddr(pm));
    StLockPxls lock(port, kLockWrite, kLockWait);
    UInt8* base = reinterpret_cast<UInt8*>(lock.GetBaseAddr());
    for (SInt32 v = 0; v < mHeight; ++v) {
      const UInt8* src = worldBase + size_t(v) * worldRowBytes;
      UInt8* dst = base + ptrdiff_t(v) * port->GetRowBytes();
      for (SInt32 h = 0; h < mWidth; ++h) {
        const UInt8* s = src + size_t(h) * 4;
        UInt8* d = dst + ptrdiff_t(h) * 4;
        d[o->blue] = s[0];
        d[o->green] = s[1];
        d[o->red] = s[2];
        d[o->alpha] = s[3];
      }
    }
    return 0;
  }
  bool LastFrameOpaque() const override { return mOpaque; }

 private:
  void ThrowOnMoviesError(SInt32 frame) const {
    if (const OSErr err = GetMoviesError(); err != noErr) {
      const char* why = GetMoviesErrorText();
      ThrowLException(err, "movie \"{}\", frame {}: {}", mFile, frame,
                      why != nullptr && *why != 0 ? why : "the frame does not decode");
    }
  }

  Movie mMovie;
  SInt16 mFileRef;
  std::string mFile;
  SInt16 mWidth, mHeight;
  GWorldPtr mWorld = nullptr;
  bool mOpaque = false;  // the last frame read was decoded opaque
};

}  // namespace

MovieDepthInfo MovieDepthFromVideoDepth(SInt32 d) {
  switch (d) {
    case 1:
    case 2:
    case 4:
    case 8:
      return {8, false, false};
    case 16:
      return {16, false, false};
    case 24:
      return {24, false, false};
    case 33:
    case 34:
    case 36:
    case 40:
      return {8, true, false};
    default:
      return {32, false, true};
  }
}

MovieTiming MovieFrameTiming(SInt64 d, SInt64 s, SInt64 n) {
  MovieTiming t;
  if (n <= 0 || d <= 0 || s <= 0) return t;
  SInt64 duration = d / n, scale = s;
  if (duration < 1000) {
    duration *= 1000;
    scale *= 1000;
  }
  if (duration < 1 || duration > INT32_MAX || scale > INT32_MAX) return t;
  t.timeScale = SInt32(scale);
  t.frameDuration = SInt32(duration);
  return t;
}

Fixed MovieVideoFps(SInt64 d, SInt64 s, SInt64 n) {
  if (d <= 0 || s <= 0 || n <= 0 || d > INT32_MAX || s > INT32_MAX || n > INT32_MAX) return 0;
  // (n x 65536) x s / d without the 79-bit product: quotient and remainder of the first division.
  const SInt64 scaled = n * 65536, q = scaled / d, r = scaled % d;
  if (q > INT32_MAX / s) return Fixed(INT32_MAX);
  const SInt64 fps = q * s + r * s / d;
  return fps > INT32_MAX ? Fixed(INT32_MAX) : Fixed(fps);
}

std::unique_ptr<InputClass> MakeMovieImporter(Clip& clip, const FSSpec& fileSpec) {
  const std::string file = PStrToStdString(fileSpec.name);
  auto cannot = [&](OSErr err, const char* why) {
    ThrowLException(err != noErr ? err : SInt16(-1),
                    "movie \"{}\": cannot be opened as a movie: {}", file, why);
  };
  SInt16 ref = 0;
  OSErr err = OpenMovieFile(&fileSpec, &ref, fsRdPerm);
  if (err != noErr) cannot(err, GetMoviesErrorText());
  Movie movie = nullptr;
  err = NewMovieFromFile(&movie, ref, nullptr, nullptr, newMovieActive, nullptr);
  struct Owner {
    Movie m;
    SInt16 ref;
    ~Owner() {
      if (m != nullptr) DisposeMovie(m);
      if (ref != 0) CloseMovieFile(ref);
    }
  } owner{movie, ref};
  if (err != noErr || movie == nullptr) {
    const char* why = GetMoviesErrorText();
    cannot(err, why != nullptr && *why != 0 ? why : "no movie in it");
  }
  Media media = FindVideoTrackMedia(movie);
  if (media == nullptr) cannot(-1, "no video track");
  Rect box{};
  GetMovieBox(movie, &box);
  if (box.bottom <= box.top || box.right <= box.left) cannot(-1, "an empty picture");
  box = Rect{0, 0, SInt16(box.bottom - box.top), SInt16(box.right - box.left)};
  SetMovieBox(movie, &box);
  SetMoviePlayHints(movie, hintsHighQuality, hintsHighQuality);

  SInt32 videoDepth = -1;
  OSType codecType = 0;
  // The clip is written back with the movie's own compressor and qualities (kept within what a
  // settings record holds: another program's file may say anything).
  QTSettings compression = clip.GetCompressionSettings();
  if (Handle h = NewHandle(4); h != nullptr) {
    GetMediaSampleDescription(media, 1, reinterpret_cast<SampleDescriptionHandle>(h));
    if (GetHandleSize(h) >= SInt32(sizeof(ImageDescription))) {
      const ImageDescription& d = *reinterpret_cast<ImageDescription*>(*h);
      videoDepth = d.depth;
      codecType = d.cType;
      auto quality = [](CodecQ q) {
        return SInt32(q > codecLosslessQuality ? codecLosslessQuality : q);
      };
      if (codecType != 0) compression.mCodecType = codecType;
      compression.mSpatialQuality = quality(d.spatialQuality);
      compression.mTemporalQuality = quality(d.temporalQuality);
    }
    DisposeHandle(h);
  }
  const SInt32 frames = CountVideoFrames(movie);
  if (frames < 1) cannot(-1, "no video frames");
  const MovieTiming timing = MovieFrameTiming(GetMediaDuration(media), GetMediaTimeScale(media),
                                              GetMediaSampleCount(media));
  if (timing.timeScale == 0) cannot(-1, "no frame rate");
  const MovieDepthInfo depth = MovieDepthFromVideoDepth(videoDepth);

  ClipImportInfo info;
  info.firstFrame = info.loadFirst = 1;
  info.lastFrame = info.loadLast = frames;
  info.frameRect = box;
  info.footageDepth = depth.depth;
  info.footageIsGrey = depth.grey;
  info.hasAlpha = depth.hasAlpha;
  info.channelCount = depth.hasAlpha ? 4 : 3;
  info.timeScale = timing.timeScale;
  info.frameDuration = timing.frameDuration;
  info.codecType = codecType;
  clip.SetupFromImporter(info);
  // Grey footage is written at QuickTime's grey depths (8 bits: 40).
  compression.mCodec = 0;
  compression.mDepth = SInt16(depth.grey ? depth.depth + 32 : depth.depth);
  compression.mFramesPerSecond = clip.GetCompressionSettings().mFramesPerSecond;
  clip.SetCompressionSettings(compression);
  owner.m = nullptr;
  owner.ref = 0;
  // A file that ends inside a frame is the frames before it, and the user is told so.
  if (const SInt32 held = GetMovieCutShortAfter(movie); held > 0) {
    Str255 text;
    const ErrorText says =
        held == 1 ? ErrorText(
                        "The movie is cut short after frame 1: the frame it holds is "
                        "imported.\r\rmovie \"{}\": the file ends inside frame 2",
                        file)
                  : ErrorText(
                        "The movie is cut short after frame {}: the {} frames it holds "
                        "are imported.\r\rmovie \"{}\": the file ends inside frame {}",
                        held, held, file, held + 1);
    StdStringToPStr(says.c_str(), text);
    ShowWarningBox(text);
  }
  return std::make_unique<MovieImporter>(movie, ref, file, box.right, box.bottom);
}
