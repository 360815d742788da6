/*
 * Writes rendered frames out as movies or still images and picks the exporter that suits a format
 * row. The caller runs Begin, then WriteFrame for each frame through ExportFrame, then Finish and
 * Close. A movie is built in a temporary file in the scratch folder and moved over the target only
 * in Finish, so a failed save leaves the old target in place. The helpers at the end create that
 * temporary file, replace a target even across volumes, test the target, and turn exceptions into
 * error codes.
 */
#include "media/Exporters.h"

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

#include "base/Alerts.h"
#include "base/Exceptions.h"
#include "base/PStrings.h"
#include "clip/cache/CacheFile.h"
#include "graphics/StLockPxls.h"
#include "media/AviFile.h"
#include "media/CineonIO.h"
#include "media/FormatPlugIns.h"
#include "pixel/xfer/TransferModeCompositePort.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LFile.h"
#include "platform/movie/Components.h"
#include "platform/movie/GraphicsImport.h"
#include "platform/toolbox/Clock.h"
#include "platform/toolbox/MacMemory.h"
#include "platform/toolbox/QuickDraw.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace fs = std::filesystem;

namespace {

std::string PathOf(const FSSpec& spec) {
  char path[256];
  FSSpecToPath(&spec, path, sizeof path);
  return path;
}

// Holds the maker set by SetExporterMakerForTesting; it is empty until then, and MakeExporter asks
// it before anything else.
ExporterMaker& TestMaker() {
  static ExporterMaker maker;
  return maker;
}

// A Toolbox world over a locked 'BGRA' port's pixels, for the movie layer's calls.
class PortWorld {
 public:
  explicit PortWorld(const GrPortPtr& port) : mLock(port, kLockRead, kLockWait) {
    const Rect bounds{0, 0, SInt16(port->GetHeight()), SInt16(port->GetWidth())};
    // World() and PixMap() stay null for another pixel format or a failed call, so each user has
    // to test them. The world borrows the port's pixels and copies nothing.
    if (port->GetPixelFormat() != kPixelFormatBGRA ||
        NewGWorldFromPtr(&mWorld, k32BGRAPixelFormat, &bounds, nullptr, nullptr, 0,
                         mLock.GetBaseAddr(), port->GetRowBytes()) != noErr)
      mWorld = nullptr;
  }
  ~PortWorld() {
    if (mWorld != nullptr) DisposeGWorld(mWorld);
  }
  PortWorld(const PortWorld&) = delete;
  PortWorld& operator=(const PortWorld&) = delete;
  GWorldPtr World() const { return mWorld; }
  PixMapHandle PixMap() const { return mWorld ? GetGWorldPixMap(mWorld) : nullptr; }

 private:
  // The destructor body disposes of the world before this member unlocks the pixels, so the world
  // never outlives the memory it points into.
  StLockPxls mLock;
  GWorldPtr mWorld = nullptr;
};

bool SameVolume(const std::string& a, const std::string& b) {
#ifdef _WIN32
  // Drive names are compared without regard to case, so "C:" and "c:" count as one volume.
  std::string ra = fs::path(a).root_name().string(), rb = fs::path(b).root_name().string();
  if (ra.size() != rb.size()) return false;
  for (size_t i = 0; i < ra.size(); ++i)
    if (std::tolower(UInt8(ra[i])) != std::tolower(UInt8(rb[i]))) return false;
  return true;
#else
  struct stat sa {
  }, sb{};
  // The folder of b is examined rather than b itself, because b is the target and may not exist
  // yet. A bare file name has an empty parent, which stands for the current folder.
  const std::string folderB = fs::path(b).parent_path().string();
  if (stat(a.c_str(), &sa) != 0 || stat(folderB.empty() ? "." : folderB.c_str(), &sb) != 0)
    return true;  // nothing to learn: the plain move's own error stands
  return sa.st_dev == sb.st_dev;
#endif
}

// A new empty file at base + suffix + counter, created exclusively; the counter walks on when a
// name is taken.
OSErr CreateUniqueFile(const std::string& base, FSSpec* out) {
  // Shared by all calls in the process and started at a random value from 0 to 65535, so names
  // seldom collide with files left by another run.
  static UInt32 counter = std::random_device()() & 0xFFFFu;
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const std::string path = base + "-" + std::to_string(counter++);
    if (path.size() > 255) return bdNamErr;
    FSSpec spec{};
    FSMakeFSSpecFromPath(path.c_str(), &spec);
    const OSErr err = FSpCreate(&spec, 'ZTRP', 'TEXT', 0);
    // Only a taken name is worth another try; any other error would come back for the next name
    // too, so it ends the search. After 1000 taken names the caller gets dupFNErr.
    if (err == dupFNErr) continue;
    if (err != noErr) return err;
    *out = spec;
    return noErr;
  }
  return dupFNErr;
}

// Copies the bytes of one file over another through the file layer, so the copy's writes are the
// file layer's like any other (and fail the same way).
OSErr CopyFileBytes(const FSSpec& from, const FSSpec& to) {
  SInt16 in = 0, out = 0;
  OSErr err = FSpOpenDF(&from, fsRdPerm, &in);
  if (err != noErr) return err;
  err = FSpOpenDF(&to, fsRdWrPerm, &out);
  // Emptied first, or a longer old file would keep its tail behind the copied bytes.
  if (err == noErr) err = SetEOF(out, 0);
  std::vector<char> buffer(1 << 16);
  while (err == noErr) {
    SInt32 count = SInt32(buffer.size());
    const OSErr readErr = FSRead(in, &count, buffer.data());
    // The last read can report eofErr and still deliver bytes, so eofErr is no failure here. Those
    // bytes are written below before the loop ends: a 70000-byte file is one block of 65536 and
    // one of 4464.
    if (readErr != noErr && readErr != eofErr) {
      err = readErr;
      break;
    }
    if (count > 0) {
      SInt32 written = count;
      err = FSWrite(out, &written, buffer.data());
      if (err == noErr && written != count) err = ioErr;
    }
    if (readErr == eofErr) break;
  }
  FSClose(in);
  if (out != 0) {
    const OSErr closeErr = FSClose(out);
    // A failed close can mean the data did not reach the disk, so it fails the copy, but it does
    // not hide an earlier error.
    if (err == noErr) err = closeErr;
  }
  return err;
}

// --- Movies ------------------------------------------------------------------------------------

class QuickTimeIO : public IOClass {
 public:
  QuickTimeIO(const IOType& row, SInt32 saveKind, const FSSpec& target, SInt32 channelMode,
              const ClipRef& clip, const Rect& outputRect, const ExportCompression& settings)
      : IOClass(row, saveKind, target, channelMode, clip, outputRect), mSettings(settings) {}
  ~QuickTimeIO() override { Release(); }

  // Failures are reported to the user here, except code 1, which is passed back without a report.
  // Members opened before a failure stay set, and Close releases them.
  SInt16 Begin(const GrPortPtr& first) override {
    if (mSaveKind != kSaveKindInPlace && mSaveKind != kSaveKindNewFootage &&
        mSaveKind != kSaveKindCopy)
      ThrowLException(kGenericError, "movie export: save kind {}, 105, 106 or 118 allowed",
                      mSaveKind);
    const SInt16 err = BeginMovie(first);
    if (err != noErr && err != 1) ReportOSErr(err);
    return err;
  }

  SInt16 WriteFrame(const GrPortPtr& port, SInt32 frame, const FSSpec*) override {
    GrPortPtr prepared = PrepareFrame(port);
    if (!prepared) return paramErr;
    TimeValue duration = 0;
    if (mNewMovie) {
      // Works out at 100 media units a frame: at 29.97 the media time scale is 2997, the rate
      // 29.97, and 2997 / 29.97 is 100. The added 0.005 keeps a quotient just under 100 from being
      // cut to 99.
      const float rate = float(MovieTimeScaleForRate(mSettings.framesPerSecond)) * 0.01f;
      duration = TimeValue(double(GetMediaTimeScale(mMedia)) / double(rate) + 0.005);
    } else {
      // The replacement lasts exactly as long as the sample it replaces.
      TimeValue at = 0, movieDuration = 0;
      if (!FindFrameTime(frame, &at, &movieDuration)) return invalidTime;
      // Converts from the movie's time scale to the media's, in 64 bits so the product cannot
      // overflow: 20 units at 600 a second become 100 at 3000. A result cut to 0 is raised to 1.
      duration =
          TimeValue(SInt64(movieDuration) * GetMediaTimeScale(mMedia) / GetMovieTimeScale(mMovie));
      if (duration < 1) duration = 1;
    }
    PortWorld world(prepared);
    if (world.PixMap() == nullptr) return paramErr;
    const Rect bounds = (**world.PixMap()).bounds;
    SInt32 size = 0;
    UInt8 similarity = 0;
    // The data goes into the one buffer made in BeginMovie, so *mData relies on the handle staying
    // locked. AddMediaSample then takes only the first size bytes of it.
    OSErr err = CompressSequenceFrame(mSequence, world.PixMap(), &bounds, codecFlagUpdatePrevious,
                                      *mData, &size, &similarity, nullptr);
    if (err != noErr) return err;
    TimeValue sampleTime = 0;
    // A similarity of 0 means the codec made a key frame; any other value marks the sample as
    // depending on earlier ones. The sample only enters the media here, and the track shows it
    // once Finish inserts it.
    err = AddMediaSample(mMedia, mData, 0, UInt32(size), duration,
                         reinterpret_cast<SampleDescriptionHandle>(mDescription), 1,
                         similarity != 0 ? SInt16(mediaSampleNotSync) : SInt16(0), &sampleTime);
    if (err == noErr) mWritten.push_back({frame, sampleTime, duration});
    return err;
  }

  // The sequence, media edits, movie and file are closed in that order even after an error, and
  // the first error is the one returned. The file has to be closed before it can be moved over the
  // target.
  SInt16 Finish() override {
    OSErr err = CDSequenceEnd(mSequence);
    mSequence = 0;
    const OSErr endErr = EndMediaEdits(mMedia);
    if (err == noErr) err = endErr;
    if (err == noErr) err = mNewMovie ? FinishNewMovie() : FinishReplace();
    DisposeMovie(mMovie);
    mMovie = nullptr;
    mMedia = nullptr;
    mTrack = nullptr;
    const OSErr closeErr = CloseMovieFile(mFileRef);
    mFileRef = 0;
    if (err == noErr) err = closeErr;
    if (err != noErr) return err;
    // The clip may be reading the very file that is replaced: it lets go for the move.
    Clip* clip = mClip.GetClipOrNull();
    const bool reading = clip != nullptr && clip->HasImporter() &&
                         FileSpecPathsEqual(clip->GetFootageSpec(), mTarget);
    // An open file may refuse to be replaced on some platforms. The clip's footage is reopened
    // whether or not the move worked, and a failure to reopen does not change the result of the
    // save.
    if (reading) clip->OpenFootage(false);
    err = MoveFileOver(mTemp, mTarget);
    if (reading) {
      try {
        clip->OpenFootage(true);
      } catch (...) {
      }
    }
    // From here the temporary name no longer belongs to this object. Left set after a failure, the
    // flag makes Release delete the file.
    if (err == noErr) mHaveTemp = false;
    return err;
  }

  // Can follow a Begin that failed halfway, a cancelled render or a finished one: each member is
  // tested, and those Finish has cleared are skipped. The result is true only if closing succeeded
  // and no temporary file is left behind.
  bool Close() override {
    OSErr err = noErr;
    if (mSequence != 0) CDSequenceEnd(mSequence);
    mSequence = 0;
    if (mMedia != nullptr) err = EndMediaEdits(mMedia);
    if (mMovie != nullptr) DisposeMovie(mMovie);
    mMovie = nullptr;
    mMedia = nullptr;
    if (mFileRef != 0) {
      const OSErr closeErr = CloseMovieFile(mFileRef);
      if (err == noErr) err = closeErr;
    }
    mFileRef = 0;
    Release();
    return err == noErr && !mHaveTemp;
  }

 private:
  // A sample already in the media, waiting for FinishReplace to put it in the track. Both times
  // count in the media's time scale, not the movie's.
  struct Written {
    SInt32 frame;
    TimeValue mediaTime;
    TimeValue duration;
  };

  static bool FileSpecPathsEqual(const FSSpec& a, const FSSpec& b) {
    return PStrToStdString(a.name) == PStrToStdString(b.name);
  }

  SInt16 BeginMovie(const GrPortPtr& first) {
    if (SaveFileIsReadOnly(mTarget)) return fLckdErr;
    OSErr err = MakeSaveTempFile(&mTemp);
    if (err != noErr) return err;
    mHaveTemp = true;
    // Frames are replaced only when saving in place over a file that exists. An in-place save
    // without a file builds a new movie, like the other two kinds.
    mNewMovie = !(mSaveKind == kSaveKindInPlace && SaveFileExists(mTarget));
    if (!mNewMovie) {
      // The edits are made on a copy, so the footage stays whole until the copy replaces it.
      err = CopyFileBytes(mTarget, mTemp);
      if (err != noErr) return err;
      err = OpenMovieFile(&mTemp, &mFileRef, fsRdWrPerm);
      if (err != noErr) return err;
      err = NewMovieFromFile(&mMovie, mFileRef, nullptr, nullptr, newMovieActive, nullptr);
      if (err != noErr) return err;
      // Takes the first video track; the loop stops once mMedia is set, and other tracks such as
      // sound stay in the copied movie untouched.
      for (SInt32 i = 1; i <= GetMovieTrackCount(mMovie) && mMedia == nullptr; ++i) {
        Track t = GetMovieIndTrack(mMovie, i);
        OSType type = 0;
        GetMediaHandlerDescription(GetTrackMedia(t), &type, nullptr, nullptr);
        if (type == VideoMediaType) {
          mTrack = t;
          mMedia = GetTrackMedia(t);
        }
      }
      if (mMedia == nullptr) return invalidTrack;
    } else {
      err = CreateMovieFile(&mTemp, 'ZTRP', 0,
                            createMovieFileDontCreateResFile | createMovieFileDeleteCurFile,
                            &mFileRef, &mMovie);
      if (err != noErr) return err;
      // Track sizes are 16.16 fixed-point numbers, hence the shift: a width of 640 is passed as
      // 640 << 16.
      mTrack =
          NewMovieTrack(mMovie, Fixed(first->GetWidth()) << 16, Fixed(first->GetHeight()) << 16, 0);
      if (mTrack == nullptr)
        return GetMoviesError() != noErr ? GetMoviesError() : OSErr(invalidTrack);
      mMedia = NewTrackMedia(mTrack, VideoMediaType,
                             MovieTimeScaleForRate(mSettings.framesPerSecond), nullptr, 0);
      if (mMedia == nullptr)
        return GetMoviesError() != noErr ? GetMoviesError() : OSErr(invalidMedia);
    }
    // Samples can be added only between this call and EndMediaEdits, which Finish or Close makes.
    err = BeginMediaEdits(mMedia);
    if (err != noErr) return err;
    PortWorld world(first);
    if (world.PixMap() == nullptr) return paramErr;
    const Rect bounds = (**world.PixMap()).bounds;
    SInt32 max = 0;
    // The largest size is asked once, for the first frame, and every later frame is compressed
    // into that buffer. Frames must therefore keep the first one's dimensions.
    err = GetMaxCompressionSize(world.PixMap(), &bounds, mSettings.depth, mSettings.spatialQuality,
                                mSettings.codecType, anyCodec, &max);
    if (err != noErr) return err == paramErr ? SInt16(-200) : err;
    mData = NewHandle(max);
    if (mData == nullptr) return memFullErr;
    HLock(mData);
    // Four bytes are only a start; CompressSequenceBegin resizes the handle to hold the full image
    // description.
    mDescription = reinterpret_cast<ImageDescriptionHandle>(NewHandle(4));
    if (mDescription == nullptr) return memFullErr;
    return CompressSequenceBegin(
        &mSequence, world.PixMap(), nullptr, &bounds, nullptr, mSettings.depth, mSettings.codecType,
        anyCodec, mSettings.spatialQuality, mSettings.temporalQuality,
        SInt32(mSettings.framesPerSecond >> 16), nullptr, codecFlagUpdatePrevious, mDescription);
  }

  OSErr FinishNewMovie() {
    // Puts all the media added so far into the track at time 0 and at normal speed, 0x10000 being
    // 1.0 in fixed point. Without it the movie would hold samples that no track plays.
    OSErr err = InsertMediaIntoTrack(mTrack, 0, 0, GetMediaDuration(mMedia), 0x10000);
    if (err == eofErr) return dskFulErr;
    if (err != noErr) return err;
    SInt16 resId = movieInDataForkResID;
    return AddMovieResource(mMovie, mFileRef, &resId, mTarget.name);
  }

  OSErr FinishReplace() {
    const SInt64 mediaScale = GetMediaTimeScale(mMedia), movieScale = GetMovieTimeScale(mMovie);
    if (mediaScale <= 0 || movieScale <= 0) return invalidMedia;
    for (const Written& w : mWritten) {
      TimeValue at = 0, old = 0;
      if (!FindFrameTime(w.frame, &at, &old)) return invalidTime;
      // Inserting pushes the old sample back by d, and the deletion then removes it from at + d.
      // With a media scale of 3000, a movie scale of 600 and a duration of 100, d is 20. As much
      // is deleted as was inserted, so later frames keep their times and FindFrameTime still finds
      // them on the next pass.
      OSErr err = InsertMediaIntoTrack(mTrack, at, w.mediaTime, w.duration, 0x10000);
      if (err != noErr) return err;
      const TimeValue d = TimeValue(movieScale * w.duration / mediaScale);
      err = DeleteTrackSegment(mTrack, at + d, d);
      if (err != noErr) return err;
    }
    return UpdateMovieResource(mMovie, mFileRef, movieInDataForkResID, nullptr);
  }

  // Where video sample `frame` (1-based) starts, stepping as the movie importer reads frames.
  bool FindFrameTime(SInt32 frame, TimeValue* at, TimeValue* duration) const {
    TimeValue t = 0, d = 0;
    const OSType vide = VideoMediaType;
    // Each step goes to the next sample start, so frame 3 takes three calls. The first call also
    // accepts a sample that starts exactly at time 0, which would otherwise be passed over. A
    // negative time means there are no more samples and ends the walk.
    for (SInt32 i = 0; i < frame && t >= 0; ++i)
      GetMovieNextInterestingTime(
          mMovie,
          i == 0 ? SInt16(nextTimeMediaSample | nextTimeEdgeOK) : SInt16(nextTimeMediaSample), 1,
          &vide, t, 0, &t, &d);
    if (frame < 1 || t < 0 || d <= 0) return false;
    *at = t;
    *duration = d;
    return true;
  }

  // Called from both Close and the destructor, so it clears what it frees and can run twice. The
  // flag stays set when the deletion fails, which makes Close return false and lets the destructor
  // try again.
  void Release() {
    if (mData != nullptr) {
      HUnlock(mData);
      DisposeHandle(mData);
    }
    mData = nullptr;
    if (mDescription != nullptr) DisposeHandle(reinterpret_cast<Handle>(mDescription));
    mDescription = nullptr;
    if (mHaveTemp && FSpDelete(&mTemp) == noErr) mHaveTemp = false;
  }

  ExportCompression mSettings;
  Movie mMovie = nullptr;
  SInt16 mFileRef = 0;
  Track mTrack = nullptr;
  Media mMedia = nullptr;
  Handle mData = nullptr;
  ImageDescriptionHandle mDescription = nullptr;
  ImageSequence mSequence = 0;
  std::vector<Written> mWritten;
  bool mNewMovie = true;
  FSSpec mTemp{};
  bool mHaveTemp = false;
};

// --- Still images, one file a frame ------------------------------------------------------------

class ExportQTImage : public IOClass {
 public:
  using IOClass::IOClass;

  SInt16 WriteFrame(const GrPortPtr& port, SInt32, const FSSpec* frameSpec) override {
    GrPortPtr prepared = PrepareFrame(port);
    // There is no fallback to mTarget: each image needs its own file, and ExportFrame passes one
    // only for rows marked as sequences.
    if (!prepared || frameSpec == nullptr) return paramErr;
    GraphicsExportComponent ge = nullptr;
    OSErr err = OpenADefaultComponent(GraphicsExporterComponentType, mIOType.type, &ge);
    if (err != noErr || ge == nullptr) return err != noErr ? err : SInt16(noDefaultComponentErr);
    // Closes the component on every return below, including the early one for a port that
    // PortWorld cannot wrap.
    struct Closer {
      GraphicsExportComponent ge;
      ~Closer() { CloseComponent(ge); }
    } closer{ge};
    PortWorld world(prepared);
    if (world.World() == nullptr) return paramErr;
    err = GraphicsExportSetInputGWorld(ge, world.World());
    if (err == noErr) err = GraphicsExportSetOutputFile(ge, frameSpec);
    if (err == noErr) err = GraphicsExportDoExport(ge, nullptr);
    return err;
  }
};

}  // namespace

ExportCompression ExportCompressionOf(const QTSettings& s) {
  ExportCompression c;
  c.codecType = s.mCodecType;
  c.depth = s.mDepth;
  c.spatialQuality = CodecQ(s.mSpatialQuality);
  c.temporalQuality = CodecQ(s.mTemporalQuality);
  c.framesPerSecond = s.mFramesPerSecond;
  c.keyFrameInterval = s.mKeyFrameInterval;
  return c;
}

QTSettings QTSettingsOf(const ExportCompression& c) {
  // The second argument is a constant 0 and is not taken from c, so settings converted to
  // ExportCompression and back do not keep it.
  return QTSettings(c.codecType, 0, c.depth, SInt32(c.spatialQuality), SInt32(c.temporalQuality),
                    c.framesPerSecond, c.keyFrameInterval);
}

Fixed ClipFramesPerSecond(const Clip& clip) {
  // Without a usable duration or time scale the rate is 30, which also avoids dividing by zero.
  if (clip.GetFrameDuration() <= 0 || clip.GetTimeScale() <= 0) return 30 << 16;
  // Widened to 64 bits, since a time scale of 32768 or more times 65536 overflows 32. A scale of
  // 2997 with a frame duration of 100 gives 1964113, which is 29.97 in 16.16.
  return Fixed(SInt64(clip.GetTimeScale()) * 65536 / clip.GetFrameDuration());
}

TimeScale MovieTimeScaleForRate(Fixed fps) {
  // Hundredths of a frame per second, rounded to the nearest: 30 gives 3000. A rate that fixed
  // point cut to 29.96999 gives 2997.499 and so 2997, where plain truncation would give 2996.
  return TimeScale((double(fps) / 65536.0 + 0.005) * 100.0);
}

IOClass::IOClass(const IOType& row, SInt32 saveKind, const FSSpec& target, SInt32 channelMode,
                 const ClipRef& clip, const Rect& outputRect)
    : mOutputRect(outputRect),
      mIOType(row),
      mClip(clip),
      mSaveKind(saveKind),
      mTarget(target),
      mChannelMode(channelMode) {}

GrPortPtr IOClass::PrepareFrame(const GrPortPtr& port) const {
  static constexpr CompositeOp kOps[] = {0, 216, 210, 212, 213, 214};
  // Returns the caller's own port, not a copy, so exporters must treat a prepared frame as
  // read-only.
  if (mChannelMode == kChannelsRGBA) return port;
  // Keeps the index inside kOps. The null port returned here is what makes the WriteFrame methods
  // answer paramErr.
  if (mChannelMode < 0 || mChannelMode > kChannelsBlue) return GrPortPtr();
  GrPortPtr out;
  GraphicPort::NewOffscreen(out, port->Bounds(), port->GetPixelFormat(), 0, 1);
  TransferModeComposite(port, GrPortPtr(), out, 1.0f, port->Bounds(), CompositeWeights{}, 0, 0,
                        nullptr, kOps[mChannelMode]);
  return out;
}

std::unique_ptr<IOClass> MakeExporter(const IOType& row, SInt32 saveKind, const FSSpec& target,
                                      SInt32 channelMode, const ClipRef& clip,
                                      const Rect& outputRect, const ExportCompression& compression,
                                      const AviCompressorQuestion& avi) {
  // The order of the tests matters. A test maker overrides every row, the movie row must be taken
  // before the general QuickTime case would make it a still image, and the AVI and Cineon types
  // are matched whatever their kind. A row that nothing accepts gives null, which the caller has
  // to test.
  if (TestMaker())
    return TestMaker()(row, saveKind, target, channelMode, clip, outputRect, compression);
  if (row.kind == kIOKindQuickTime && row.type == 'MooV')
    return std::make_unique<QuickTimeIO>(row, saveKind, target, channelMode, clip, outputRect,
                                         compression);
  if (row.type == kAviFileType)
    return MakeAviExporter(row, saveKind, target, channelMode, clip, outputRect, avi);
  if (row.type == kCineonFileType)
    return MakeCineonExporter(row, saveKind, target, channelMode, clip, outputRect);
  if ((row.kind == kIOKindPhotoshop || row.kind == kIOKindAfterEffects) && row.writable)
    return MakePlugInExporter(PlatformFormatPlugInSystem(), row, saveKind, target, channelMode,
                              clip, outputRect);
  if (row.kind == kIOKindQuickTime && row.writable)
    return std::make_unique<ExportQTImage>(row, saveKind, target, channelMode, clip, outputRect);
  return nullptr;
}

void SetExporterMakerForTesting(ExporterMaker maker) { TestMaker() = std::move(maker); }

void ExportFrame(IOClass& exporter, const GrPortPtr& port, SInt32 frame, const FSSpec* frameSpec) {
  const bool sequence = exporter.GetIOType().sequence;
  if (sequence && frameSpec == nullptr)
    ThrowLException(kNilPointerError, "export: frame {} of a sequence without its file", frame);
  // Rows that are not sequences get null even if the caller passed a file, so their exporter
  // writes to its own target. Any nonzero code becomes an exception, which FrameLoopErrorCode can
  // turn back into a number.
  const SInt16 err = exporter.WriteFrame(port, frame, sequence ? frameSpec : nullptr);
  if (err != 0) ThrowLException(err);
}

OSErr MakeSaveTempFile(FSSpec* out) {
  std::string folder = GetScratchDiskRoot();
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\')
    folder += char(fs::path::preferred_separator);
  folder += "VistrelCache";
  std::error_code ec;
  fs::create_directories(folder, ec);
  UInt32 seconds = 0;
  GetDateTime(&seconds);
  const SInt32 signedSeconds = SInt32(seconds);
  // Reads the clock as signed and uses its size without the sign: 4000000000 seconds becomes
  // -294967296 and puts 294967296 in the name. Negating as unsigned stays defined even for the
  // lowest signed value.
  const UInt32 magnitude =
      signedSeconds < 0 ? UInt32(0) - UInt32(signedSeconds) : UInt32(signedSeconds);
  return CreateUniqueFile(
      folder + char(fs::path::preferred_separator) + "VistrelTemp" + std::to_string(magnitude),
      out);
}

OSErr MoveFileOver(const FSSpec& source, const FSSpec& target) {
  const OSErr err = ReplaceFileWith(target, source);
  // The copy is tried only when the volumes differ; on one volume the failure has another cause,
  // and the first error is returned.
  if (err == noErr || SameVolume(PathOf(source), PathOf(target))) return err;
  // Another volume: a copy beside the target first, so that the replacing step is still one move.
  FSSpec beside{};
  OSErr besideErr = CreateUniqueFile(PathOf(target) + ".VistrelTemp", &beside);
  if (besideErr != noErr) return besideErr;
  besideErr = CopyFileBytes(source, beside);
  if (besideErr == noErr) besideErr = ReplaceFileWith(target, beside);
  if (besideErr != noErr) {
    // The target has not been replaced at this point, so only the partial copy is removed. The
    // source stays for the caller to delete or try again.
    FSpDelete(&beside);
    return besideErr;
  }
  FSpDelete(&source);
  return noErr;
}

bool SaveFileExists(const FSSpec& spec) {
  std::error_code ec;
  // The error code overload does not throw: a missing path, a folder or an unreadable path all
  // answer false.
  return fs::is_regular_file(PathOf(spec), ec);
}

bool SaveFileIsReadOnly(const FSSpec& spec) {
  std::error_code ec;
  const fs::file_status status = fs::status(PathOf(spec), ec);
  // A missing target is not read-only, so saving to a new name can go ahead.
  if (ec || !fs::is_regular_file(status)) return false;
  return (status.permissions() & fs::perms::owner_write) == fs::perms::none;
}

// Needs a non-null exception pointer, as rethrowing an empty one is undefined. A nearly full disk
// is reported as a cancel, and an exception of any other unlisted type becomes ioErr.
SInt16 FrameLoopErrorCode(std::exception_ptr thrown) {
  try {
    std::rethrow_exception(thrown);
  } catch (const LException& e) {
    return SInt16(e.GetErrorCode());
  } catch (const DiskNearlyFullFailure&) {
    return userCanceledErr;
  } catch (...) {
    return ioErr;
  }
}
