// AVI files whose video no reader of ours decodes (compressed on Linux, no installed codec on
// Windows) read through the movie layer, which hands them to FFmpeg.
#include <cstring>

#include "media/AviFile.h"
#include "platform/classlib/LException.h"
#include "platform/movie/ImageCompression.h"
#include "platform/movie/Movies.h"
#include "platform/toolbox/MacMemory.h"
#include "platform/toolbox/QuickDraw.h"

namespace {

// The constructor opens the movie and records the start time of each frame; ReadFrame then seeks
// to one of those times, has the movie drawn into mWorld and copies the pixels out. A constructor
// that throws gets no destructor call, so it releases what it holds before throwing.
class MovieAviSource : public AviFrameSource {
 public:
  MovieAviSource(const std::string& path, const std::string& name) : mName(name) {
    FSSpec spec;
    if (FSMakeFSSpecFromPath(path.c_str(), &spec) != noErr ||
        OpenMovieFile(&spec, &mRef, fsRdPerm) != noErr) {
      mRef = 0;
      ThrowLException(fnfErr, "AVI \"{}\": the file cannot be opened", mName);
    }
    if (NewMovieFromFile(&mMovie, mRef, nullptr, nullptr, newMovieActive, nullptr) != noErr ||
        mMovie == nullptr) {
      // The error and its text are fetched before Release, whose own toolbox calls could replace
      // them.
      const OSErr err = GetMoviesError();
      const std::string why = GetMoviesErrorText();
      Release();
      ThrowLException(err != noErr ? err : SInt16(paramErr), "AVI \"{}\": {}", mName, why);
    }
    Media media = GetTrackMedia(GetMovieIndTrack(mMovie, 1));
    Rect box{};
    GetMovieBox(mMovie, &box);
    mSummary.width = box.right - box.left;
    mSummary.height = box.bottom - box.top;
    const SInt32 count = GetMediaSampleCount(media);
    // Counted in units of the media's time scale: 300 samples lasting 300300 units at a time scale
    // of 30000 give 30000 / 1001 frames a second.
    const TimeValue duration = GetMediaDuration(media);
    // A duration of at least one unit a sample keeps duration / count, the scale below, from being
    // 0.
    if (media == nullptr || count < 1 || duration < count || mSummary.width < 1 ||
        mSummary.height < 1) {
      Release();
      ThrowLException(paramErr, "AVI \"{}\": no video frames", mName);
    }
    Handle h = NewHandle(4);
    GetMediaSampleDescription(media, 1, h);
    // A description too short to hold a depth counts as 24 bits, hence without alpha.
    const SInt16 depth = GetHandleSize(h) >= Size(sizeof(ImageDescription))
                             ? reinterpret_cast<ImageDescription*>(*h)->depth
                             : SInt16(24);
    DisposeHandle(h);
    mSummary.bitCount = depth;
    mSummary.hasAlpha = depth == 32;
    // Frames of one duration each (what AVI holds): rate / scale = time scale / duration.
    mSummary.timeBase = AviTimeBase{UInt32(GetMediaTimeScale(media)), UInt32(duration / count)};
    mSummary.frameCount = UInt32(count);
    const OSType vide = VideoMediaType;
    TimeValue t = 0;
    for (SInt32 i = 0; i < count; ++i) {
      // The edge flag lets the first search return a sample that starts exactly at time 0; later
      // searches leave it out so that they move on from t instead of finding the same sample
      // again.
      GetMovieNextInterestingTime(
          mMovie,
          i == 0 ? SInt16(nextTimeMediaSample | nextTimeEdgeOK) : SInt16(nextTimeMediaSample), 1,
          &vide, t, 0, &t, nullptr);
      if (t < 0) break;
      mTimes.push_back(t);
    }
    // The times found replace the media's own count, so every frame number below frameCount has an
    // entry in mTimes.
    mSummary.frameCount = UInt32(mTimes.size());
    if (GetMovieCutShortAfter(mMovie) > 0) mSummary.cutShortAfter = mSummary.frameCount;
    // Rect takes top, left, bottom, right, so height comes before width. The world's pixel format
    // already has the byte order ReadFrame returns.
    const Rect bounds{0, 0, SInt16(mSummary.height), SInt16(mSummary.width)};
    if (mTimes.empty() ||
        QTNewGWorld(&mWorld, k32BGRAPixelFormat, &bounds, nullptr, nullptr, 0) != noErr) {
      Release();
      ThrowLException(memFullErr, "AVI \"{}\": no frames to show", mName);
    }
    SetMovieGWorld(mMovie, mWorld, nullptr);
  }
  ~MovieAviSource() override { Release(); }

  AviStreamSummary Summary() const override { return mSummary; }
  // Our own reader found the file cut short: the frames here are all it holds.
  void MarkCutShort() { mSummary.cutShortAfter = mSummary.frameCount; }

  void ReadFrame(UInt32 n, std::vector<UInt8>& bgra) override {
    // The constructor refuses an empty mTimes, so the subtraction cannot wrap.
    if (n >= mTimes.size()) n = UInt32(mTimes.size() - 1);
    SetMovieTimeValue(mMovie, mTimes[n]);
    MoviesTask(mMovie, 0);
    if (GetMoviesError() != noErr)
      ThrowLException(GetMoviesError(), "AVI \"{}\", frame {}: {}", mName, n, GetMoviesErrorText());
    PixMapHandle pm = GetGWorldPixMap(mWorld);
    const size_t row = size_t(mSummary.width) * 4;
    const UInt8* base = reinterpret_cast<const UInt8*>(GetPixBaseAddr(pm));
    bgra.resize(row * size_t(mSummary.height));
    // Rows are copied singly because the world's rows may be padded, while those in bgra are
    // exactly width * 4 bytes apart.
    for (SInt32 y = 0; y < mSummary.height; ++y)
      std::memcpy(bgra.data() + row * size_t(y), base + size_t(y) * QTGetPixMapHandleRowBytes(pm),
                  row);
  }

 private:
  // The movie is detached from the world before either is disposed of, and the cleared fields make
  // a second call do nothing.
  void Release() {
    if (mMovie != nullptr) {
      SetMovieGWorld(mMovie, nullptr, nullptr);
      DisposeMovie(mMovie);
    }
    if (mRef != 0) CloseMovieFile(mRef);
    if (mWorld != nullptr) DisposeGWorld(mWorld);
    mMovie = nullptr;
    mRef = 0;
    mWorld = nullptr;
  }

  std::string mName;
  SInt16 mRef = 0;
  Movie mMovie = nullptr;
  GWorldPtr mWorld = nullptr;
  AviStreamSummary mSummary;
  std::vector<TimeValue> mTimes;
};

}  // namespace

std::unique_ptr<AviFrameSource> OpenAviThroughMovies(const std::string& path,
                                                     const std::string& name, bool cutShort) {
  auto source = std::make_unique<MovieAviSource>(path, name);
  if (cutShort) source->MarkCutShort();
  return source;
}
