/*
 * Holds a clip's frames in mFrames, keyed by clip frame number, and fills them on demand. GetFrame
 * answers the port it has, or maps the number through FootageFrameOf, has the importer read the
 * footage and tags the port so that paging can read it again. Proxy settings decide mFrameBounds,
 * the size of the ports, and whether a read goes through a full-size temporary. Inserting and
 * removing frames shifts the frame map, the ranges and the resident flags together. ApplySettings
 * and ReplaceFootage discard the frames, after asking about unsaved paint, before they change what
 * the frames are read from.
 */
#include "clip/Clip.h"

#include <cmath>
#include <cstring>
#include <fstream>

#include "base/Alerts.h"
#include "base/FilePaths.h"
#include "base/PStrings.h"
#include "base/streams/StreamContext.h"
#include "base/streams/StreamReader.h"
#include "clip/SuperCloneSettings.h"
#include "graphics/ImageMemoryBudget.h"
#include "graphics/PortUtilities.h"
#include "graphics/StLockPxls.h"
#include "pixel/warp/TransformBlitPort.h"
#include "pixel/xfer/TransferModeCompositePort.h"
#include "platform/classlib/LApplication.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LStream.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/MacMemory.h"

namespace {

// Checks nothing: the caller must refuse a range that runs backwards, as ReadShortData does.
ClipFrameRange ReadRange(LStream& stream) {
  ClipFrameRange range;
  range.empty = stream.ReadBoolean();
  range.first = stream.ReadInt32();
  range.last = stream.ReadInt32();
  return range;
}

// The map is made on the first call, so importers can register during static initialisation,
// whatever the order of the source files.
std::map<OSType, ImporterFactory>& Importers() {
  static std::map<OSType, ImporterFactory> importers;
  return importers;
}

// The leaf of a footage name follows its last backslash (and, for host paths, its last slash).
constexpr const char* kFootageSeparators = "\\/";

// The sides are 16-bit, but a rect from -20000 to 20000 is 40000 wide, so the result is 32-bit.
SInt32 RectWidth(const Rect& r) { return SInt32(r.right) - r.left; }

// The first byte of the name is its length. An empty name answers false without asking the file
// system.
bool SpecFileExists(const FSSpec& fileSpec) {
  if (fileSpec.name[0] == 0) return false;
  FInfo info;
  return FSpGetFInfo(&fileSpec, &info) == noErr;
}

// Compares the length byte and the characters after it. The rest of the spec is ignored, so equal
// names in different folders count as the same.
bool SameSpecName(const FSSpec& a, const FSSpec& b) {
  return std::memcmp(a.name, b.name, size_t(a.name[0]) + 1) == 0;
}

// Answers as a program without windows would: nothing shows the clip and no document is open, so
// DiscardFrames has no window to close.
class NoClipViewers : public ClipViewerServices {
 public:
  bool FrontmostViewShows(const Clip&) override { return false; }
  void StopPlayback() override {}
  bool HasOpenWindow(const Clip&) override { return false; }
  void* FindOpenDocument(const Clip&) override { return nullptr; }
};

SInt32 RectHeight(const Rect& r) { return SInt32(r.bottom) - r.top; }

// Fills a rectangle of a locked port with one colour, through the format's channel offsets.
void FillPortRect(const GrPortPtr& port, const Rect& r, const RGBColor& color, UInt16 alpha) {
  StLockPxls lock(port, kLockWrite, kLockWait);
  const ChannelOffsets* offsets = port->GetChannelOffsets();
  UInt8* base = reinterpret_cast<UInt8*>(lock.GetBaseAddr());
  const Rect& b = port->Bounds();
  const SInt32 rowBytes = port->GetRowBytes();
  const SInt32 depth = port->GetPixelDepth();
  // The rectangle is cut to the port's bounds, so one that reaches outside writes nothing there.
  // Coordinates are those of the bounds, which need not start at 0; hence the subtraction of b.top
  // and b.left.
  for (SInt32 v = std::max<SInt32>(r.top, b.top); v < std::min<SInt32>(r.bottom, b.bottom); ++v) {
    UInt8* row = base + ptrdiff_t(v - b.top) * rowBytes;
    for (SInt32 h = std::max<SInt32>(r.left, b.left); h < std::min<SInt32>(r.right, b.right); ++h) {
      if (depth == 32 && offsets) {
        UInt8* px = row + ptrdiff_t(h - b.left) * 4;
        // Colour parts are 16-bit and the port holds 8, so the high byte is kept: 0xBFFF becomes
        // 0xBF.
        px[offsets->alpha] = UInt8(alpha >> 8);
        px[offsets->red] = UInt8(color.red >> 8);
        px[offsets->green] = UInt8(color.green >> 8);
        px[offsets->blue] = UInt8(color.blue >> 8);
      } else if (depth == 8) {
        // One byte per pixel with the scale reversed, taken from red alone: black is stored as 255
        // and white as 0.
        row[h - b.left] = UInt8(255 - (color.red >> 8));
      }
    }
  }
}

// Rewrites every alpha byte of a 32-bit port through `alpha`; other depths carry none.
template <class Rule>
void RewriteAlpha(const GrPortPtr& port, Rule alpha) {
  if (port->GetPixelDepth() != 32) return;
  StLockPxls lock(port, kLockWrite, kLockWait);
  const ChannelOffsets* offsets = port->GetChannelOffsets();
  if (offsets == nullptr) return;
  UInt8* base = reinterpret_cast<UInt8*>(lock.GetBaseAddr());
  const SInt32 width = port->GetWidth();
  for (SInt32 v = 0; v < port->GetHeight(); ++v) {
    // Starts on the alpha byte of the row's first pixel and steps 4 bytes, leaving the colour
    // bytes alone. Rows are stepped by GetRowBytes, since a row may be longer than its pixels.
    UInt8* a = base + ptrdiff_t(v) * port->GetRowBytes() + offsets->alpha;
    for (SInt32 h = 0; h < width; ++h, a += 4) *a = alpha(*a);
  }
}

}  // namespace

// Turns the alpha that the importer delivered into what the clip's settings ask for. Footage
// without alpha gets one value throughout, and inversion and premultiplying do not apply to it.
// Otherwise inversion comes first (200 becomes 55), then the mode: set-to overwrites the result,
// premultiply composites with the chosen colour, and straight leaves it.
void ApplyFootageAlpha(const GrPortPtr& port, const Clip& clip) {
  if (!port) ThrowLException(kNilPointerError);
  const SInt16 mode = clip.GetAlphaMode();
  const UInt8 setTo = UInt8(clip.GetSetAlphaValue() >> 8);
  if (!clip.FootageHasAlpha()) {
    const UInt8 value = mode == kAlphaSetTo ? setTo : 255;
    RewriteAlpha(port, [value](UInt8) { return value; });
    return;
  }
  if (clip.GetInvertAlpha()) RewriteAlpha(port, [](UInt8 a) { return UInt8(255 - a); });
  if (mode == kAlphaSetTo)
    RewriteAlpha(port, [setTo](UInt8) { return setTo; });
  else if (mode == kAlphaPremultiply && port->GetPixelDepth() == 32)
    CompositeWithColor(port, clip.GetPremultiplyColor());
}

SInt16 InputClass::GetFrame(SInt32 frame, const GrPortPtr& port, const Clip& clip) {
  if (!port) ThrowLException(kNilPointerError);
  const SInt16 err = ReadFrame(frame, port);
  // Opaque footage without alpha is already what the interpretation makes of it: no pass.
  const bool opaqueAsIs = clip.GetAlphaMode() != kAlphaSetTo || clip.GetSetAlphaValue() >> 8 == 255;
  // Only the high byte of the set value counts: 0xFFFF gives 255 and needs no pass, while 0x8000
  // gives 128 and does. LastFrameOpaque is asked last, after ReadFrame has read this frame.
  if (err == 0 && !clip.FootageHasAlpha() && opaqueAsIs && LastFrameOpaque()) return err;
  ApplyFootageAlpha(port, clip);
  return err;
}

UInt32 ClipRef::sSerialCounter = 0;

namespace {
// It holds nothing, so every clip without services of its own shares it.
ClipViewerServices& DefaultClipViewers() {
  static NoClipViewers none;
  return none;
}
}  // namespace

// A null commander means the application. When neither the commander nor its chain lends the
// services, the shared empty ones are answered, so the result can be used without a null check.
ClipViewerServices& ClipViewersOf(const LCommander* commander) {
  const LCommander* from =
      commander != nullptr ? commander : static_cast<LCommander*>(LApplication::GetApplication());
  ClipViewerServices* lent = from != nullptr ? from->FindService<ClipViewerServices>() : nullptr;
  return lent != nullptr ? *lent : DefaultClipViewers();
}

ClipViewerServices& Clip::GetViewers() const {
  return mViewers != nullptr ? *mViewers : DefaultClipViewers();
}

// The first four bytes of the file are taken as a big-endian type code: 0x41, 0x42, 0x43, 0x44
// give 0x41424344. The code counts only when an importer is registered under it. An empty name, a
// file that does not open and one shorter than four bytes answer 0.
OSType FindFootageTypeForFile(const FSSpec& fileSpec) {
  char path[256];
  if (fileSpec.name[0] == 0) return 0;
  FSSpecToPath(&fileSpec, path, sizeof path);
  std::ifstream in(path, std::ios::binary);
  UInt8 head[4] = {0, 0, 0, 0};
  if (!in.read(reinterpret_cast<char*>(head), 4)) return 0;
  const OSType code =
      OSType(head[0]) << 24 | OSType(head[1]) << 16 | OSType(head[2]) << 8 | head[3];
  return Importers().count(code) ? code : 0;
}

// Registering a type a second time replaces its factory.
void RegisterImporter(OSType footageType, ImporterFactory factory) {
  Importers()[footageType] = factory;
}

// Answers null when no factory is registered for the clip's footage type; OpenFootage turns that
// into kNoImporterError. The reference must hold a clip, as GetClip throws on an empty one.
std::unique_ptr<InputClass> NewImporterForClip(const ClipRef& ref) {
  Clip* clip = ref.GetClip();
  const bool proxyFile = clip->IsProxyActive() && clip->GetProxyMode() == kProxyFile;
  (void)proxyFile;
  auto it = Importers().find(clip->GetFootageType());
  if (it == Importers().end()) return nullptr;
  return it->second(*clip, clip->GetFootageSpec());
}

// The tag of a frame read from footage: paging may drop the pixels and read them again through it.
// It reaches its clip through a ClipRef, so a clip that is gone reads as one without footage.
class Clip::FrameTag : public PortClipTag {
 public:
  // The base receives the address of mSource before mSource is built, so its constructor may keep
  // the pointer but not use it.
  FrameTag(Clip* clip, SInt32 frame) : PortClipTag(&mSource, frame), mSource(clip) {}

 private:
  struct Source : FootageSource {
    explicit Source(Clip* clip) : ref(clip) {}
    bool HasFootage() const override {
      const Clip* c = ref.GetClipOrNull();
      return c != nullptr && c->HasFootage();
    }
    bool IsDurudIvozeEnabled() const override {
      const Clip* c = ref.GetClipOrNull();
      return c != nullptr && c->IsDurudIvoze();
    }
    // The tag holds the footage's frame number, which inserting or deleting clip frames leaves.
    void ReadFootageFrame(SInt32 frame, const GrPortPtr& port, bool raw) override {
      // ReadFootageFrame would be wrong here: it maps clip numbers to footage numbers, and this
      // number is mapped already. An error code becomes an exception because the method returns
      // nothing.
      SInt16 err = ref.GetClip()->ReadFootageFrameNumber(frame, port, raw);
      if (err != 0) ThrowLException(err);
    }
    ClipRef ref;
  } mSource;
};

// --- Construction
// -----------------------------------------------------------------------------------

NewClipCompression::~NewClipCompression() = default;

// Copies the clip's rate into the compression settings as 16.16 fixed point: 29970 over 1000 gives
// 1964113, about 29.97 times 65536. The product needs 64 bits, since 60000 times 65536 is beyond
// 32. A time scale or duration of 0 or less leaves the old rate. Call it whenever either of them
// changes.
void Clip::SyncCompressionRate() {
  if (mTimeScale <= 0 || mFrameDuration <= 0) return;
  const SInt64 rate = SInt64(mTimeScale) * 65536 / mFrameDuration;
  mCompression.mFramesPerSecond =
      SInt32(rate < 1 ? 1
                      : (rate > QTSettings::kMostFramesPerSecond ? QTSettings::kMostFramesPerSecond
                                                                 : rate));
}

// Every constructor calls this first, so that members which a later step leaves alone have a
// value. The result is a clip of one frame, number 1, 320 wide and 240 high; Rect lists top, left,
// bottom, right.
void Clip::InitDefaults(const NewClipCompression* compression) {
  mFrameBounds = Rect{0, 0, 240, 320};
  mFullFrameRect = mFrameBounds;
  mFootagePixelFormat = mPixelFormat = kPixelFormatBGRA;
  mColorTableID = 0;
  mChannelCount = 4;
  mInvertAlpha = false;
  mHasAlpha = true;
  mAlphaMode = kAlphaStraight;
  mPremultiplyColor = RGBColor{0, 0, 0};
  mTransparent = mPreserveTransparency = false;
  mTimeScale = 29970;  // the initial "Default FPS" save preference, 29.97
  mFrameDuration = 1000;
  mName = "Untitled";
  mLoadRange = mInOutRange = mFrameRange = ClipFrameRange{false, 1, 1};
  mCurrentFrame = 1;
  mFileBacked = false;
  mFillColor = RGBColor{0, 0, 0};
  mSetAlphaValue = 0xFFFF;
  mDurudIvoze = false;
  // One flag for the one frame of the range set above.
  mResidentFlags.assign(1, 0);
  mFootageOffline = mProxyActive = mProxyOffline = false;
  mProxyMode = kProxyNone;
  mProxyCropRect = mProxyFootageRect = Rect{0, 0, 0, 0};
  mProxyScale = 1.0f;
  mPixelAspect = 1.0;
  mFieldDominance = 1;
  const QTSettings* chosen = compression != nullptr ? compression->Settings() : nullptr;
  mCompression = chosen != nullptr ? *chosen : QTSettings();
  // Must follow the assignment to mCompression, which brings the frame rate of the chosen settings
  // with it.
  SyncCompressionRate();
}

Clip::Clip() { InitDefaults(); }

Clip::Clip(const std::string& name, const Rect& frameRect, const ClipFrameRange& range,
           PixelFormat format, SInt32 frameDuration, SInt32 timeScale, SInt32 fieldDominance,
           const RGBColor& fillColor, UInt16 setAlphaValue, bool transparent,
           bool preserveTransparency, double pixelAspect, bool durudIvoze,
           const NewClipCompression* compression) {
  InitDefaults(compression);
  SetName(name);
  mFrameBounds = mFullFrameRect = frameRect;
  mFrameRange = range;
  mPixelFormat = mFootagePixelFormat = format;
  mFrameDuration = frameDuration;
  mTimeScale = timeScale;
  mFieldDominance = fieldDominance;
  mFillColor = fillColor;
  mSetAlphaValue = setAlphaValue;
  mTransparent = transparent;
  mPreserveTransparency = preserveTransparency;
  mPixelAspect = pixelAspect;
  mDurudIvoze = durudIvoze;
  // InitDefaults took over its own default rate; the caller's rate is known only now.
  SyncCompressionRate();
  mLoadRange = mInOutRange = range;
  mCurrentFrame = range.first;
  // Frames 5 to 9 give 5 flags. The count is worked out in 64 bits because last minus first can
  // exceed 32.
  mResidentFlags.assign(range.empty ? 0 : size_t(SInt64(range.last) - range.first + 1), 0);
  // Comes after bounds, format, range and mDurudIvoze are set, because the reservation is computed
  // from all of them.
  ReserveCacheSpace(true);
}

Clip::Clip(const FSSpec& footage, OSType footageType, const NewClipCompression* compression) {
  InitDefaults(compression);
  // OpenFootage returns at once for a clip that is not file-backed, so this must be set before the
  // call.
  mFileBacked = true;
  mFootageSpec = mProxySpec = footage;
  mFootageType = mProxyType = footageType;
  mName = PStrToStdString(footage.name);
  const size_t cut = mName.find_last_of(kFootageSeparators);
  if (cut != std::string::npos) mName.erase(0, cut + 1);
  OpenFootage(true);
  if (mFrameRange.empty)
    ThrowLException(kGenericError, "clip: footage \"{}\" has no frames", mName);
  const SInt64 n = SInt64(mFrameRange.last) - mFrameRange.first + 1;
  // The load range starts with as many frames as fit in the memory budget: of 500 frames from 1
  // on, with room for 120, it becomes 1 to 120. The in/out range starts the same, while the
  // resident flags cover all 500.
  const SInt32 fit =
      FramesThatFitInBudget(mFullFrameRect, mFrameBounds, PixelFormatDepth(mPixelFormat));
  const SInt64 count = n >= fit ? fit : n;
  mLoadRange = ClipFrameRange{false, mFrameRange.first, SInt32(mFrameRange.first + count - 1)};
  mInOutRange = mLoadRange;
  mResidentFlags.assign(size_t(n), 0);
  mCurrentFrame = mFrameRange.Clamp(mLoadRange.first);
  // Only the aspect is guessed from the frame size. The null arguments leave the rate as it is.
  GuessPixelAspectAndRate(RectWidth(mFullFrameRect), RectHeight(mFullFrameRect), &mPixelAspect,
                          nullptr, nullptr);
}

Clip::Clip(LStream& stream, StreamReader& reader) {
  // Compression settings and viewer services come from the reader's context. Either may be absent:
  // InitDefaults then takes the default settings, and GetViewers the empty services.
  InitDefaults(FindInContext<NewClipCompression>(reader.GetContext()));
  mViewers = FindInContext<ClipViewerServices>(reader.GetContext());
  mName.clear();
  try {
    Read(stream, reader);
  } catch (...) {
    // A throwing constructor runs no destructor: whoever keyed data to this clip while it was
    // read (its trackers) must still hear that it goes.
    BroadcastMessage(msg_ClipDying, this);
    throw;
  }
}

// Made on the first request, so a clip that never asks for these settings carries none. The clip
// keeps ownership.
SuperCloneSettings& Clip::GetSuperCloneSettings() {
  if (!mSuperClone) mSuperClone = std::make_unique<SuperCloneSettings>();
  return *mSuperClone;
}

// The importer goes first, then the format options, the disk reservation, the frames and the cache
// file. Listeners hear msg_ClipDying after that, so they may use the pointer to recognise the clip
// but should not ask it for frames. Exceptions from giving up the reservation are swallowed, as
// one leaving a destructor would end the program.
Clip::~Clip() {
  mImporter.reset();
  if (mFormatOptions != nullptr) DisposeHandle(mFormatOptions);
  try {
    ReserveCacheSpace(false);
  } catch (...) {
  }
  mFrames.clear();
  mCacheFile = nullptr;
  BroadcastMessage(msg_ClipDying, this);
  mUndoScratch = GrPortPtr();
  mStrokeScratch = GrPortPtr();
}

// Records the file only. The importer is not opened and loaded frames are not dropped; a caller
// that needs either does it separately. An empty name makes the clip one without footage.
void Clip::SetFootage(const FSSpec& fileSpec, OSType fileType) {
  mFootageSpec = fileSpec;
  mFootageType = fileType;
  mFootageFrames.clear();  // the new footage holds the clip's frames under their own numbers
  mFileBacked = fileSpec.name[0] != 0;
}

// --- Ranges and timing
// -------------------------------------------------------------------------------

void Clip::SetFrameRange(const ClipFrameRange& range) {
  // Must run before mFrameRange is assigned, because it reads the old range to find what each
  // frame mapped to.
  FitFrameMap(range);
  mFrameRange = range;
  SetCurrentFrame(mCurrentFrame);
}

void Clip::FitFrameMap(const ClipFrameRange& range) {
  if (mFootageFrames.empty() || range == mFrameRange) return;
  // Frames the range keeps read what they read; frames it gains, their own numbers.
  std::vector<SInt32> map;
  // With frames 1 to 4 mapped to 1, 2, 5, 6, a new range of 2 to 6 gives 2, 5, 6, 5, 6: the last
  // two are gained frames under their own numbers.
  if (!range.empty)
    for (SInt64 f = range.first; f <= range.last; ++f)
      map.push_back(mFrameRange.Contains(SInt32(f)) ? FootageFrameOf(SInt32(f)) : SInt32(f));
  mFootageFrames = std::move(map);
  // DropIdentityFrameMap compares the map with mFrameRange, so the new range is put in place for
  // that call and the old one restored. The caller assigns the new range itself.
  const ClipFrameRange old = mFrameRange;
  mFrameRange = range;
  DropIdentityFrameMap();
  mFrameRange = old;
}

// A range with an end outside the clip's frames is not trimmed but replaced by the in/out range.
// With frames 1 to 10 and in/out 3 to 8, asking for 5 to 20 gives 3 to 8.
void Clip::SetLoadRange(const ClipFrameRange& range) {
  if (range.empty) ThrowLException(kGenericError, "clip: an empty load range");
  mLoadRange = mFrameRange.Contains(range.first) && mFrameRange.Contains(range.last)
                   ? range
                   : mInOutRange.Intersect(mFrameRange);
}

// A range with an end outside the frames is refused quietly: the old in/out range stays, cut to
// the frames.
void Clip::SetInOutRange(const ClipFrameRange& range) {
  if (range.empty) ThrowLException(kGenericError, "clip: an empty in/out range");
  mInOutRange = mFrameRange.Contains(range.first) && mFrameRange.Contains(range.last)
                    ? range
                    : mInOutRange.Intersect(mFrameRange);
}

// Unlike SetFrameRange, this also cuts the load and in/out ranges, either of which may become
// empty, and resets the resident flags. Ports of frames outside the new span stay in mFrames.
void Clip::SetFrameSpan(const ClipFrameRange& range) {
  FitFrameMap(range);
  mFrameRange = range;
  mLoadRange = mLoadRange.Intersect(range);
  mInOutRange = mInOutRange.Intersect(range);
  SetCurrentFrame(mCurrentFrame);
  mResidentFlags.assign(range.empty ? 0 : size_t(SInt64(range.last) - range.first + 1), 0);
}

// Clamps to the frame range. With an empty range there is nothing to clamp to, and the number is
// stored as given.
void Clip::SetCurrentFrame(SInt32 frame) {
  if (!mFrameRange.empty) frame = mFrameRange.Clamp(frame);
  mCurrentFrame = frame;
}

// Stores the rate to a thousandth: 29.97 becomes 29970 over 1000. The caller must keep the rate
// small enough that 1000 times it fits in 32 bits.
void Clip::SetFrameRate(double rate) {
  mFrameDuration = 1000;
  mTimeScale = SInt32(std::lround(rate * 1000.0));
  SyncCompressionRate();
}

PixelFormat Clip::GetPortPixelFormat() const {
  return PixelFormatForDepth(PixelFormatDepth(mPixelFormat), PixelFormatIsColor(mPixelFormat));
}

// --- Frames
// -----------------------------------------------------------------------------------------------

GrPortPtr Clip::NewFramePort(PixelFormat format) {
  GrPortPtr port;
  // A format of 0 means the clip's own. The port has the size of mFrameBounds, which is the
  // proxy's size while a proxy is active.
  GraphicPort::NewOffscreen(port, mFrameBounds, format ? format : mPixelFormat, 0, 1);
  if (!port) ThrowLException(kNilPointerError);
  return port;
}

// While a proxy file is in use, only that file has to be there; the original footage may be
// offline.
bool Clip::ActiveFootageAvailable() const {
  if (mProxyActive && mProxyMode == kProxyFile) return !mProxyOffline;
  return !mFootageOffline;
}

void Clip::AttachDiskFrameTag(const GrPortPtr& port, SInt32 frame) {
  CacheFilePtr file = GetCacheFile();
  if (!file) return;
  if (mFrameRange.empty)
    ThrowLException(kGenericError, "clip: disk frame tag for frame {} of a clip without frames",
                    frame);
  // The slot asked for is the distance from the first frame: frame 12 of a range from 10 asks for
  // slot 2. Subtracting unsigned wraps where signed arithmetic would overflow.
  const SInt32 byNumber = SInt32(UInt32(frame) - UInt32(mFrameRange.first));
  port->SetTag(new CacheFileTag(file, file->FreeSlot(byNumber)));
}

GrPortPtr Clip::MakeTestCard() {
  if (mFrameRange.empty) ThrowLException(kGenericError, "clip: test card of a clip without frames");
  // The card is kept in the first frame's slot, and GetFrame hands the same port to every frame
  // whose footage is missing, so it is drawn once. A port already in that slot is answered as it
  // is.
  GrPortPtr& card = mFrames[mFrameRange.first];
  if (!card) {
    GrPortPtr port = NewFramePort(0);
    const Rect& b = port->Bounds();
    FillPortRect(port, b, RGBColor{0, 0, 0}, 0xFFFF);
    static const RGBColor kBars[7] = {
        {0xBFFF, 0xBFFF, 0xBFFF}, {0xBFFF, 0xBFFF, 0}, {0, 0xBFFF, 0xBFFF}, {0, 0xBFFF, 0},
        {0xBFFF, 0, 0xBFFF},      {0xBFFF, 0, 0},      {0, 0, 0xBFFF}};
    // Seven bars take an eighth each and the rest stays black: at 320 pixels wide, bars fill 0 to
    // 280 and black remains from 280 to 320.
    const SInt32 eighth = RectWidth(b) / 8;
    for (int i = 0; i < 7; ++i) {
      Rect bar{b.top, SInt16(b.left + i * eighth), b.bottom, SInt16(b.left + (i + 1) * eighth)};
      FillPortRect(port, bar, kBars[i], 0xFFFF);
    }
    port->SetCleanMark(port->GetChangeCount());
    card = port;
  }
  return card;
}

// A frame of the fill colour: every frame of a clip made in the program until painted, and a
// frame put into a footage clip.
GrPortPtr Clip::MakeBlankFrame(SInt32 frame) {
  GrPortPtr port = NewFramePort(0);
  FillPortRect(port, port->Bounds(), mFillColor, mSetAlphaValue);
  // Set after the fill, so that filling does not count as paint that needs saving.
  port->SetCleanMark(port->GetChangeCount());
  AttachDiskFrameTag(port, frame);
  mFrames[frame] = port;
  return port;
}

// The number is clamped, so a frame outside the range answers the nearest end. Pass blank as true
// when the whole frame is about to be overwritten: the footage is then not read and the pixels are
// not set here.
GrPortPtr Clip::GetFrame(SInt32 frame, bool blank) {
  frame = mFrameRange.Clamp(frame);
  // Finds the frame's entry or adds one with a null port. The failure paths below erase that entry
  // again, so a frame that could not be read leaves nothing in the map.
  auto it = mFrames.emplace(frame, GrPortPtr()).first;
  if (it->second) return it->second;
  const SInt32 footageFrame = FootageFrameOf(frame);
  // Two cases need no footage: a clip made in the program, and a frame inserted into a footage
  // clip. With blank set, the inserted frame goes on to the unfilled port at the end instead.
  if (!mFileBacked || (footageFrame == kNoFootageFrame && !blank)) return MakeBlankFrame(frame);
  if (!blank) {
    if (!ActiveFootageAvailable()) {
      GrPortPtr card = MakeTestCard();
      mFrames[frame] = card;
      return card;
    }
    GrPortPtr port = NewFramePort(0);
    SInt16 err = 0;
    try {
      err = ReadFootageFrame(frame, port, false);
    } catch (const LException&) {
      mFrames.erase(frame);
      throw;  // with the importer's words: file, frame and cause
    }
    if (err != 0) {
      mFrames.erase(frame);
      ThrowLException(SInt32(err));
    }
    // Reading into the port is not paint, so the mark is set afterwards. The frame tag then takes
    // the footage number, while the disk tag takes the clip's number, from which its slot is
    // derived.
    port->SetCleanMark(port->GetChangeCount());
    port->SetTag(new FrameTag(this, footageFrame));
    AttachDiskFrameTag(port, frame);
    mFrames[frame] = port;
    return port;
  }
  // A frame about to be written: reads as modified but counts as no unsaved paint, and is written
  // to disk only once something was drawn into it (change count above the disk mark).
  GrPortPtr port = NewFramePort(0);
  port->SetChangeCount(0);
  port->SetCleanMark(1);
  AttachDiskFrameTag(port, frame);
  mFrames[frame] = port;
  return port;
}

// Puts a port in the frame's place and answers the previous one, null if there was none, so the
// caller can swap it back. The number is neither clamped nor checked. A null port empties the
// slot, and the next GetFrame fills it afresh.
GrPortPtr Clip::SwapFramePort(SInt32 frame, const GrPortPtr& port) {
  GrPortPtr& slot = mFrames[frame];
  GrPortPtr old = slot;
  slot = port;
  return old;
}

// Looks the frame up without adding an entry. A port whose pixels are paged out answers false
// although the clip still has the frame.
bool Clip::IsFrameInMemory(SInt32 frame) const {
  auto it = mFrames.find(frame);
  return it != mFrames.end() && it->second && it->second->HoldsPixels();
}

bool Clip::IsFrameModified(SInt32 frame) const {
  auto it = mFrames.find(frame);
  return it != mFrames.end() && it->second &&
         it->second->GetCleanMark() != it->second->GetChangeCount();
}

// A change count of 0 is skipped, so a port fresh from GetFrame with blank set, count 0 and mark
// 1, is not unsaved paint, although IsFrameModified answers true for it.
bool Clip::AnyFrameModified() const {
  for (const auto& entry : mFrames) {
    const GrPortPtr& p = entry.second;
    if (p && p->GetChangeCount() != 0 && p->GetChangeCount() != p->GetCleanMark()) return true;
  }
  return false;
}

void Clip::MarkAllFramesClean() {
  for (auto& entry : mFrames)
    if (entry.second) entry.second->SetCleanMark(entry.second->GetChangeCount());
}

const std::vector<UInt8>& Clip::GetResidentFrameFlags(bool* changed) {
  if (changed) *changed = false;
  if (mFrameRange.empty)
    ThrowLException(kGenericError, "clip: resident frames of a clip without frames");
  const size_t count = size_t(SInt64(mFrameRange.last) - mFrameRange.first + 1);
  if (mResidentFlags.size() != count) mResidentFlags.assign(count, 0);
  for (const auto& entry : mFrames) {
    // Frames left outside the range by a shorter span have no flag.
    if (!mFrameRange.Contains(entry.first)) continue;
    UInt8 flag = entry.second && entry.second->HoldsPixels() ? 1 : 0;
    UInt8& slot = mResidentFlags[size_t(SInt64(entry.first) - mFrameRange.first)];
    // Reports a difference from the flags of the previous call. After a change of range the flags
    // restart at 0, so the first frame found in memory counts as a change.
    if (slot != flag && changed) *changed = true;
    slot = flag;
  }
  return mResidentFlags;
}

void Clip::InsertFrames(SInt32 at, const std::vector<GrPortPtr>& ports) {
  // One past the last frame is allowed and appends.
  if (mFrameRange.empty || at < mFrameRange.first || SInt64(at) > SInt64(mFrameRange.last) + 1)
    ThrowLException(kGenericError, "clip: frames inserted at {}, outside {} to {} + 1", at,
                    mFrameRange.first, mFrameRange.last);
  const SInt64 count = SInt64(ports.size());
  if (count == 0) return;
  if (SInt64(mFrameRange.last) - mFrameRange.first + 1 + count > Clip::kMaxFrames)
    ThrowLException(kGenericError, "clip: {} frames inserted, above the {} frames a clip holds",
                    count, Clip::kMaxFrames);
  const SInt32 n = SInt32(count);
  // The ports go into a second map under their new numbers, since a map's keys cannot be changed
  // in place. Entries before the insertion keep their number, the rest move up by n.
  std::map<SInt32, GrPortPtr> moved;
  for (auto& entry : mFrames) {
    if (entry.first < at)
      moved.emplace(entry.first, std::move(entry.second));
    else
      moved.emplace(entry.first + n, std::move(entry.second));
  }
  // A null port adds no entry; GetFrame later makes that frame from the fill colour.
  for (SInt32 i = 0; i < n; ++i)
    if (ports[size_t(i)]) moved[at + i] = ports[size_t(i)];
  mFrames = std::move(moved);
  if (mFileBacked) {
    // An empty map means that each frame reads its own number, so it is written out in full before
    // the insertion. Frames 1 to 3 with two put in at 2 become 1, none, none, 2, 3. This needs the
    // range as it was, before it grows below.
    if (mFootageFrames.empty())
      for (SInt64 f = mFrameRange.first; f <= mFrameRange.last; ++f)
        mFootageFrames.push_back(SInt32(f));
    mFootageFrames.insert(mFootageFrames.begin() + (SInt64(at) - mFrameRange.first), size_t(n),
                          kNoFootageFrame);
  }
  // A range's start moves when after the insertion (one starting there takes the new frames in),
  // its end when at or after it.
  const auto shift = [&](ClipFrameRange& r) {
    if (r.empty) return;
    // Two frames put in at 2 turn a range of 2 to 5 into 2 to 7. Put in at 1 they give 4 to 7, and
    // at 6 they leave 2 to 5.
    if (r.first > at) r.first += n;
    if (r.last >= at) r.last += n;
  };
  mFrameRange.last += n;
  shift(mInOutRange);
  shift(mLoadRange);
  // A current frame exactly at the insertion keeps its number and so shows the first new frame.
  if (mCurrentFrame > at) mCurrentFrame += n;
  mResidentFlags.assign(size_t(SInt64(mFrameRange.last) - mFrameRange.first + 1), 0);
  // A footage clip's new frames are the map's, kept with the project, not unsaved footage.
  if (!mFileBacked) mUnsavedFrames = true;
}

// Takes the frames out and answers their ports in order, with null for those that were not loaded.
// The frames after them move down to close the gap. Bad ranges, and a deletion that would leave no
// frame, throw before anything changes.
std::vector<GrPortPtr> Clip::RemoveFrames(SInt32 first, SInt32 last) {
  if (first > last || !mFrameRange.Contains(first) || !mFrameRange.Contains(last))
    ThrowLException(kGenericError, "clip: frames {} to {} deleted, outside {} to {}", first, last,
                    mFrameRange.first, mFrameRange.last);
  if (first == mFrameRange.first && last == mFrameRange.last)
    ThrowLException(kGenericError, "clip: all {} frames deleted, one at least stays",
                    SInt64(last) - first + 1);
  const SInt32 n = last - first + 1;
  std::vector<GrPortPtr> removed(static_cast<size_t>(n));
  std::map<SInt32, GrPortPtr> kept;
  for (auto& entry : mFrames) {
    if (entry.first < first)
      kept.emplace(entry.first, std::move(entry.second));
    else if (entry.first > last)
      kept.emplace(entry.first - n, std::move(entry.second));
    else
      removed[size_t(entry.first - first)] = std::move(entry.second);
  }
  mFrames = std::move(kept);
  if (mFileBacked) {
    if (mFootageFrames.empty())
      for (SInt64 f = mFrameRange.first; f <= mFrameRange.last; ++f)
        mFootageFrames.push_back(SInt32(f));
    // Taken only after the map has been filled, because adding entries may move its storage.
    const auto from = mFootageFrames.begin() + (SInt64(first) - mFrameRange.first);
    mFootageFrames.erase(from, from + n);
  }
  mFrameRange.last -= n;
  // Ends inside the deleted frames go to the frame after them (a start) or before them (an end);
  // a range wholly deleted keeps the one frame now at its place.
  const auto cut = [&](ClipFrameRange& r) {
    if (r.empty) return;
    const auto move = [&](SInt32 x, SInt32 inside) {
      return x < first ? x : x > last ? x - n : inside;
    };
    // Deleting 4 to 6 turns 2 to 8 into 2 to 5, and 5 to 8 into 4 to 5. A range of 4 to 6 first
    // comes out as 4 to 3, which the next line makes 4 to 4.
    ClipFrameRange c{false, move(r.first, first), move(r.last, first - 1)};
    if (c.last < c.first) c.last = c.first;
    // Needed when the deletion was at the end: with 8 to 10 of 10 frames gone, a range wholly
    // inside them lands on 8 and is brought back to 7. mFrameRange must already have its new end
    // here.
    c.first = mFrameRange.Clamp(c.first);
    c.last = mFrameRange.Clamp(c.last);
    r = c;
  };
  cut(mInOutRange);
  cut(mLoadRange);
  if (mCurrentFrame > last)
    mCurrentFrame -= n;
  else if (mCurrentFrame >= first)
    mCurrentFrame = first;
  // Clamps for the same reason: a current frame of 9 became 8 above and ends as 7.
  SetCurrentFrame(mCurrentFrame);
  mResidentFlags.assign(size_t(SInt64(mFrameRange.last) - mFrameRange.first + 1), 0);
  // Deleting only from the end leaves a map in which each frame reads its own number again, and
  // such a map is not kept.
  DropIdentityFrameMap();
  if (!mFileBacked) mUnsavedFrames = true;
  return removed;
}

// Empties the map when every entry equals its clip frame number, for example 1, 2, 3 in a range
// from 1. Other methods and Write take an empty map as plain numbering, so the two forms should
// not exist side by side.
void Clip::DropIdentityFrameMap() {
  for (size_t i = 0; i < mFootageFrames.size(); ++i)
    if (SInt64(mFootageFrames[i]) != SInt64(mFrameRange.first) + SInt64(i)) return;
  mFootageFrames.clear();
}

// An empty map restores plain numbering. Any other must have one entry for each frame of the
// range, so set the range first, and the clip must have footage. Loaded frames are not read again.
void Clip::SetFootageFrameMap(std::vector<SInt32> map) {
  const SInt64 frames = mFrameRange.empty ? 0 : SInt64(mFrameRange.last) - mFrameRange.first + 1;
  if (!map.empty() && (SInt64(map.size()) != frames || !mFileBacked))
    ThrowLException(kGenericError,
                    "clip: frame map of {} entries for {} frames of a clip {} footage", map.size(),
                    frames, mFileBacked ? "with" : "without");
  mFootageFrames = std::move(map);
  DropIdentityFrameMap();
}

// The map is indexed from the start of the range: frame 7 of a range from 5 reads entry 2. Without
// an entry the frame's own number is answered. The result may be kNoFootageFrame, which callers
// must test before reading.
SInt32 Clip::FootageFrameOf(SInt32 frame) const {
  if (mFootageFrames.empty() || !mFrameRange.Contains(frame)) return frame;
  const size_t at = size_t(SInt64(frame) - mFrameRange.first);
  return at < mFootageFrames.size() ? mFootageFrames[at] : frame;
}

// Asks nothing, so paint that was not saved is lost; DiscardFrames is the form that asks first.
void Clip::DiscardAllFrames() {
  mFrames.clear();
  mCacheFile = nullptr;
}

GrPortPtr Clip::GetFrameAtTime(double position, SInt32 mode) {
  const double low = std::floor(position);
  // Positions beyond 32 bits clamp like frame numbers outside the range; no position is the first.
  const auto toFrame = [this](double v) {
    // Only NaN differs from itself, so it is caught before the comparisons. The limits are tested
    // before the cast because converting a double outside the 32-bit range is undefined.
    const SInt32 n = !(v == v)            ? mFrameRange.first
                     : v <= -2147483648.0 ? SInt32(-2147483647 - 1)
                     : v >= 2147483647.0  ? 2147483647
                                          : SInt32(v);
    return mFrameRange.Clamp(n);
  };
  const SInt32 n0 = toFrame(low);
  // Only mode 1 blends two frames; every other mode answers the frame at or before the position.
  if (mode != 1) return GetFrame(n0, false);
  const SInt32 n1 = toFrame(std::ceil(position));
  // Happens for a whole position, and when both neighbours clamp to the same end of the range. The
  // frame's own port is answered then, not a copy.
  if (n0 == n1) return GetFrame(n0, false);
  GrPortPtr a = GetFrame(n0, false);
  GrPortPtr b = GetFrame(n1, false);
  GrPortPtr c = NewFramePort(0);
  // The later frame is laid down first and the earlier one composited over it at its share:
  // position 4.25 gives frame 4 a weight of 0.75 over frame 5. The new port is not stored in
  // mFrames.
  b->CopyTo(c, b->Bounds(), b->Bounds(), kCopyModeCopy, nullptr, TransformBlitEngine);
  TransferModeComposite(a, GrPortPtr(), c, float(1.0 - (position - low)), c->Bounds(),
                        CompositeWeights{}, 0, 0, nullptr, kCompositeOpNormal);
  return c;
}

// Reads a painted frame's footage again. A frame that is not loaded, or whose count equals its
// mark, is left alone and answers noErr.
SInt16 Clip::RevertFrame(SInt32 frame) {
  auto it = mFrames.find(frame);
  if (it == mFrames.end() || !it->second ||
      it->second->GetCleanMark() == it->second->GetChangeCount())
    return noErr;
  GrPortPtr port = GetFrame(frame, false);
  // Reads into the port already in use, so whoever holds it sees the restored picture.
  const SInt16 result = ReadFootageFrame(frame, port, false);
  // The count goes up because the pixels changed, and the mark then follows it so that the frame
  // counts as unpainted.
  port->SetChangeCount(port->GetChangeCount() + 1);
  port->SetCleanMark(port->GetChangeCount());
  Rect full;
  // Listeners get the area in full-frame coordinates, whatever proxy the port was made for.
  ProxyToFullRect(port->Bounds(), full);
  ClipChangedArea area{full.left, full.top, full.right, full.bottom, frame, frame};
  BroadcastMessage(msg_ClipFramesChanged, &area);
  return result;
}

// Keeps one port for each slot and makes a new one when the frame bounds have changed, as they do
// with the proxy. A port used before still holds its old pixels; callers must not expect it
// cleared.
GrPortPtr Clip::ScratchPort(GrPortPtr& slot) {
  if (slot) {
    const Rect& b = slot->Bounds();
    if (b.top != mFrameBounds.top || b.left != mFrameBounds.left ||
        b.bottom != mFrameBounds.bottom || b.right != mFrameBounds.right)
      slot = GrPortPtr();
  }
  if (!slot) {
    slot = NewFramePort(0);
    StLockPxls touch(slot, kLockWrite, kLockWait);  // the memory is really taken now
  }
  return slot;
}

GrPortPtr Clip::GetUndoScratchPort() { return ScratchPort(mUndoScratch); }
GrPortPtr Clip::GetStrokeScratchPort() { return ScratchPort(mStrokeScratch); }

SInt16 Clip::LoadFrames(const ClipFrameRange& range, bool* stoppedForDisk, bool deferDurudIvoze) {
  if (stoppedForDisk) *stoppedForDisk = false;
  if (range.empty) ThrowLException(kGenericError, "clip: loading an empty frame range");
  ClipViewerServices& ui = GetViewers();
  ui.BeginPictureProgress(
      "  " + mName + (mDurudIvoze ? "  SuperCaching Frames" : "  Loading Frames"), range.first,
      range.last, false, mDurudIvoze ? kSuperCachingAnimation : kLoadingAnimation);
  // Its destructor ends the progress display on every way out: a cancel, a full disk, the early
  // return and an exception.
  struct EndProgress {
    ClipViewerServices& ui;
    ~EndProgress() { ui.EndLoadProgress(); }
  } end{ui};
  // Remembers the last frame reported, so that a step also counts the frames skipped since. From
  // frame 10, with 10 to 12 in memory and 13 read, the first step is 4.
  SInt32 lastReported = range.first - 1;
  // A 64-bit counter, since a 32-bit one would overflow after a range ending at 2147483647.
  for (SInt64 i = range.first; i <= range.last; ++i) {
    const SInt32 frame = SInt32(i);
    // Checked before each frame. A full disk ends the loop but still answers noErr; only
    // stoppedForDisk tells the caller.
    if (CheckCacheDiskSpace() != kDiskStateFine) {
      if (stoppedForDisk) *stoppedForDisk = true;
      break;
    }
    auto it = mFrames.find(frame);
    bool newlyRead = false;
    GrPortPtr port = it != mFrames.end() ? it->second : GrPortPtr();
    if (!port) {
      port = GetFrame(frame, false);
      newlyRead = true;
    }
    if (!port) return memFullErr;
    bool progress;
    if (!mDurudIvoze) {
      // A port that exists but was paged out counts as newly read, because the lock below has to
      // bring its pixels back.
      if (!port->HoldsPixels()) newlyRead = true;
      StLockPxls touch(port, kLockRead, kLockWait);
      progress = newlyRead;
    } else if (!deferDurudIvoze && !port->IsSavedToDisk() &&
               port->GetTag(kPortFileTagKind) != nullptr) {
      // Written to the clip's own file and kept in memory, so a range longer than memory is cached.
      port->PageInAndWait();
      port->SaveToDiskAndWait();
      progress = true;
    } else {
      progress = newlyRead;
    }
    if (progress) {
      // Cancel is noticed only at frames that took work. The frames loaded so far stay, and the
      // result is noErr.
      const bool cancelled = ui.StepLoadProgress(frame - lastReported);
      lastReported = frame;
      if (cancelled) break;
    }
  }
  ui.UpdatePlayerClipInfo();
  return noErr;
}

// --- Footage
// --------------------------------------------------------------------------------------------------

void Clip::OpenFootage(bool open) {
  const bool proxyFile = mProxyActive && mProxyMode == kProxyFile;
  // Which file matters depends on the proxy: with a proxy file active only its offline flag is
  // asked, otherwise the clip must have footage that is online. When the answer is no, the
  // importer and the reservation stay as they are.
  if (proxyFile ? mProxyOffline : (!mFileBacked || mFootageOffline)) return;
  mImporter.reset();
  if (open) {
    mImporter = NewImporterForClip(ClipRef(this));
    // Thrown as a bare SInt32, not an LException; ApplySettings catches exactly this type to fall
    // back from a proxy file.
    if (!mImporter) throw SInt32(kNoImporterError);
  }
  // Comes after opening, since the importer may have changed the frame size and range that the
  // reservation is computed from.
  ReserveCacheSpace(true);
}

// Takes a clip frame number and maps it. Code that already has a footage number must call
// ReadFootageFrameNumber, or the number is mapped twice.
SInt16 Clip::ReadFootageFrame(SInt32 frame, const GrPortPtr& port, bool raw) {
  const SInt32 footageFrame = FootageFrameOf(frame);
  if (footageFrame == kNoFootageFrame) {
    // A frame put into the clip reads as its blank: what Revert gives back.
    FillPortRect(port, port->Bounds(), mFillColor, mSetAlphaValue);
    return 0;
  }
  return ReadFootageFrameNumber(footageFrame, port, raw);
}

SInt16 Clip::ReadFootageFrameNumber(SInt32 frame, const GrPortPtr& port, bool raw) {
  // Offline footage answers 0 and leaves the port as it was; GetFrame checks for this itself and
  // shows the test card.
  if (!ActiveFootageAvailable()) return 0;
  if (!mImporter) {
    port->EraseRect(port->Bounds());
    return -1;
  }
  // With a proxy, the footage is read at its own size into a temporary port and then copied into
  // the smaller one. Raw reads skip this, so their port must have the size the importer delivers.
  if (mProxyActive && !raw && mProxyMode != kProxyNone) {
    // Crop and scale read the original at full size; a proxy file is read at its own size.
    const Rect source = mProxyMode == kProxyFile ? mProxyFootageRect : mFullFrameRect;
    GrPortPtr temp;
    try {
      GraphicPort::NewOffscreen(temp, source, mPixelFormat, 0, 1);
    } catch (const LException&) {
      return -108;
    }
    if (!temp) return -108;
    SInt16 err = mImporter->GetFrame(frame, temp, *this);
    if (err != 0) return err;
    Rect from;
    switch (mProxyMode) {
      // Crop takes a part of the full frame, scale the whole of it; CopyTo fits either to the
      // port.
      case kProxyCrop:
        from = mProxyCropRect;
        break;
      case kProxyScale:
        from = temp->Bounds();
        break;
      case kProxyFile:
        from = mProxyFootageRect;
        break;
      default:
        return -4;
    }
    temp->CopyTo(port, from, port->Bounds(), kCopyModeCopy, nullptr, TransformBlitEngine);
    return 0;
  }
  return mImporter->GetFrame(frame, port, *this);
}

void Clip::SetupFromImporter(const ClipImportInfo& info) {
  if (info.lastFrame < info.firstFrame)
    ThrowLException(kGenericError, "clip import: frames {} to {} run backwards", info.firstFrame,
                    info.lastFrame);
  // A proxy file reports its own size, which must not replace the original's in mFullFrameRect:
  // the proxy mappings need both. The frame bounds are not remapped in this branch; ApplySettings
  // sets them after opening.
  if (mProxyActive && mProxyMode == kProxyFile) {
    mProxyFootageRect = info.frameRect;
  } else {
    mFullFrameRect = info.frameRect;
    RemapProxyGeometry();
  }
  mPixelFormat = kPixelFormatBGRA;
  mFootagePixelFormat = PixelFormatForDepth(info.footageDepth, !info.footageIsGrey);
  mColorTableID = info.colorTableID;
  mChannelCount = info.channelCount;
  mHasAlpha = info.hasAlpha;
  // Preserve Transparency stays the clip's: an importer that opens the footage again knows nothing
  // of it.
  if (!mHasAlpha) {
    // Footage without alpha becomes fully opaque, the case in which InputClass::GetFrame can skip
    // its alpha pass.
    mAlphaMode = kAlphaSetTo;
    mSetAlphaValue = 0xFFFF;
  } else {
    mAlphaMode = kAlphaStraight;
  }
  mTimeScale = info.timeScale;
  mFrameDuration = info.frameDuration;
  mCineonSettings = info.cineonInfo;
  mCodecType = info.codecType;
  SyncCompressionRate();
  // Frames put in or taken out keep the clip's range over footage opened again.
  if (!mFootageFrames.empty()) return;
  mFrameRange = ClipFrameRange{false, info.firstFrame, info.lastFrame};
  mResidentFlags.assign(size_t(SInt64(info.lastFrame) - info.firstFrame + 1), 0);
}

void Clip::FillImportInfo(ClipImportInfo& info) const {
  // The record has only first and last numbers and no way to say empty, so an empty range throws
  // before anything is filled in.
  if (mLoadRange.empty || mFrameRange.empty)
    ThrowLException(kGenericError, "clip import: an empty {} range",
                    mFrameRange.empty ? "frame" : "load");
  info.loadFirst = mLoadRange.first;
  info.loadLast = mLoadRange.last;
  info.firstFrame = mFrameRange.first;
  info.lastFrame = mFrameRange.last;
  info.frameRect = mFullFrameRect;
  info.footageDepth = PixelFormatDepth(mFootagePixelFormat);
  info.clipDepth = PixelFormatDepth(mPixelFormat);
  info.colorTableID = mColorTableID;
  info.footageIsGrey = !PixelFormatIsColor(mFootagePixelFormat);
  info.clipIsGrey = !PixelFormatIsColor(mPixelFormat);
  info.channelCount = mChannelCount;
  info.hasAlpha = mHasAlpha;
  info.preserveTransparency = mPreserveTransparency;
  info.timeScale = mTimeScale;
  info.frameDuration = mFrameDuration;
  info.cineonInfo = mCineonSettings;
  info.codecType = mCodecType;
}

// --- Disk caches
// --------------------------------------------------------------------------------------------

CacheFilePtr Clip::GetCacheFile() {
  // The file is made on the first request, and only while mDurudIvoze is set. Otherwise the answer
  // is null, and AttachDiskFrameTag leaves the port without a disk tag.
  if (mCacheFile || !mDurudIvoze) return mCacheFile;
  // Only the disk-cache page store knows how to move a slot of a cache file: the file must be
  // the one of the store the ports page through.
  CacheFilePageStore* store = FindCacheFilePageStore();
  if (store == nullptr) return CacheFilePtr();
  try {
    // A real port is made only to learn its row bytes, so that the slots of the file match the
    // frames stored in them.
    GrPortPtr probe = NewFramePort(0);
    std::string name = PStrToStdString(mFootageSpec.name);
    const size_t cut = name.find_last_of(kFootageSeparators);
    if (cut != std::string::npos) name.erase(0, cut + 1);
    // Footage gives the file its leaf name; a clip without footage uses its own name. The text is
    // cut at 255 characters, the most a Str255 holds.
    if (name.empty()) name = mName;
    name += " CacheFile";
    Str255 pname;
    PStrFromCStr(pname, name.substr(0, 255).c_str());
    mCacheFile =
        new CacheFile(*store, pname, mFrameBounds, probe->GetRowBytes(), kCacheFileDurudIvoze);
  } catch (...) {
    // A file that cannot be made is no error: the clip works on without it, and the next call
    // tries again.
    mCacheFile = nullptr;
  }
  return mCacheFile;
}

void Clip::ReserveCacheSpace(bool reserve) {
  // Gives back the previous reservation with the size and kind recorded when it was made, since
  // the clip's size, range or mDurudIvoze may differ by now. Calling this again therefore replaces
  // the reservation instead of adding to it.
  if (mSpaceReserved) {
    CacheFile::UnreserveSpace(mReservedBytes, mReservedOnDurudIvoze);
    mSpaceReserved = mReservedOnDurudIvoze = false;
    mReservedBytes = 0;
  }
  if (!reserve) return;
  const SInt32 depth = PixelFormatDepth(GetPortPixelFormat());
  // Rows are rounded up to whole groups of 4 bytes: 101 pixels at 8 bits are 808 bits and take 104
  // bytes.
  const SInt64 rowBytes = (SInt64(RectWidth(mFrameBounds)) * depth + 31) / 32 * 4;
  if (rowBytes <= 0 || rowBytes > 0x7FFFFFFF)
    ThrowLException(kGenericError,
                    "clip: frames {} pixels wide at {} bits give {} row bytes, 1 to {} allowed",
                    RectWidth(mFrameBounds), depth, rowBytes, 0x7FFFFFFF);
  WarnIfOverBudget(mFrameBounds, SInt32(rowBytes));
  const SInt32 frames =
      mFrameRange.empty
          ? 0
          : SInt32(std::min<SInt64>(SInt64(mFrameRange.last) - mFrameRange.first + 1, 0x7FFFFFFF));
  mReservedBytes = CacheFile::ReserveSpace(frames, mFrameBounds, SInt32(rowBytes), mDurudIvoze);
  mReservedOnDurudIvoze = mDurudIvoze;
  // Set only after ReserveSpace has returned, so when it throws there is nothing recorded to give
  // back.
  mSpaceReserved = true;
}

// --- Proxy
// --------------------------------------------------------------------------------------------------

void Clip::SetProxy(bool active, UInt32 mode, const Rect& cropRect, float scale) {
  // Stores the settings and recomputes the frame bounds. Loaded frames are not dropped and no
  // proxy file is opened; ApplySettings is the way that does both.
  mProxyActive = active;
  mProxyMode = mode;
  mProxyCropRect = cropRect;
  mProxyScale = scale;
  RemapProxyGeometry();
}

void Clip::SetProxyFootage(const FSSpec& fileSpec, OSType type, const Rect& footageRect) {
  mProxySpec = fileSpec;
  mProxyType = type;
  mProxyFootageRect = footageRect;
  RemapProxyGeometry();
}

void Clip::SetFullRect(const Rect& rect) {
  mFullFrameRect = rect;
  RemapProxyGeometry();
}

void Clip::RemapProxyGeometry() {
  if (!mProxyActive) {
    mFrameBounds = mFullFrameRect;
    return;
  }
  switch (mProxyMode) {
    case kProxyCrop:
      // The cropped frame starts at 0, 0: a crop from top 10, left 20 to bottom 110, right 220
      // gives bounds 100 high and 200 wide. MapToFull adds the corner back.
      mFrameBounds = Rect{0, 0, SInt16(mProxyCropRect.bottom - mProxyCropRect.top),
                          SInt16(mProxyCropRect.right - mProxyCropRect.left)};
      break;
    case kProxyScale: {
      const Rect& f = mFullFrameRect;
      mFrameBounds.top = f.top;
      mFrameBounds.left = f.left;
      // Rounds to the nearest pixel: 243 lines at a scale of 0.5 are 121.5 and become 122. The
      // origin is not scaled.
      mFrameBounds.bottom = SInt16(f.top + SInt32(double(RectHeight(f)) * mProxyScale + 0.5));
      mFrameBounds.right = SInt16(f.left + SInt32(double(RectWidth(f)) * mProxyScale + 0.5));
      break;
    }
    case kProxyFile:
      mFrameBounds = mProxyFootageRect;
      break;
    default:
      mFrameBounds = mFullFrameRect;
      break;
  }
}

// Turns one coordinate of the proxy into one of the full frame. A crop with left 20 turns 5 into
// 25, a scale of 0.5 turns 100 into 200, and a proxy file 320 wide for a frame of 640 does the
// same. It does not test whether a proxy is active; callers ask ProxyMaps first.
double Clip::MapToFull(double v, bool horizontal) const {
  switch (mProxyMode) {
    case kProxyCrop:
      return v + (horizontal ? mProxyCropRect.left : mProxyCropRect.top);
    case kProxyScale:
      return v / double(mProxyScale);
    case kProxyFile: {
      const double ratio =
          horizontal ? double(RectWidth(mProxyFootageRect)) / double(RectWidth(mFullFrameRect))
                     : double(RectHeight(mProxyFootageRect)) / double(RectHeight(mFullFrameRect));
      return v / ratio;
    }
    default:
      return v;
  }
}

// The inverse of MapToFull, and the two must stay in step: each case here undoes the one there.
double Clip::MapToProxy(double v, bool horizontal) const {
  switch (mProxyMode) {
    case kProxyCrop:
      return v - (horizontal ? mProxyCropRect.left : mProxyCropRect.top);
    case kProxyScale:
      return v * double(mProxyScale);
    case kProxyFile: {
      const double ratio =
          horizontal ? double(RectWidth(mProxyFootageRect)) / double(RectWidth(mFullFrameRect))
                     : double(RectHeight(mProxyFootageRect)) / double(RectHeight(mFullFrameRect));
      return v * ratio;
    }
    default:
      return v;
  }
}

namespace {
// 16-bit forms truncate toward zero; crop mode stays in 16-bit arithmetic.
SInt16 To16(double v) { return SInt16(SInt32(std::trunc(v))); }
}  // namespace

void Clip::ProxyToFullPoint(Point& pt) const {
  if (!ProxyMaps()) return;
  pt.h = To16(MapToFull(pt.h, true));
  pt.v = To16(MapToFull(pt.v, false));
}

// Whole-number results lose their fraction, so going there and back need not return the same
// point: at a scale of 0.5, 101 becomes 50 and comes back as 100.
void Clip::FullToProxyPoint(Point& pt) const {
  if (!ProxyMaps()) return;
  pt.h = To16(MapToProxy(pt.h, true));
  pt.v = To16(MapToProxy(pt.v, false));
}

// Copies first, so that without a mapping the result equals the source. Each side is computed from
// the same side of the source, so both arguments may be the same rect.
void Clip::ProxyToFullRect(const Rect& src, Rect& dst) const {
  dst = src;
  if (!ProxyMaps()) return;
  dst.left = To16(MapToFull(src.left, true));
  dst.right = To16(MapToFull(src.right, true));
  dst.top = To16(MapToFull(src.top, false));
  dst.bottom = To16(MapToFull(src.bottom, false));
}

void Clip::FullToProxyRect(const Rect& src, Rect& dst) const {
  dst = src;
  if (!ProxyMaps()) return;
  dst.left = To16(MapToProxy(src.left, true));
  dst.right = To16(MapToProxy(src.right, true));
  dst.top = To16(MapToProxy(src.top, false));
  dst.bottom = To16(MapToProxy(src.bottom, false));
}

// Keeps the fraction, unlike the Point form, so it suits positions finer than a pixel.
void Clip::ProxyToFullFloatPoint(float& x, float& y) const {
  if (!ProxyMaps()) return;
  x = float(MapToFull(x, true));
  y = float(MapToFull(y, false));
}

void Clip::FullToProxyFloatPoint(float& x, float& y) const {
  if (!ProxyMaps()) return;
  x = float(MapToProxy(x, true));
  y = float(MapToProxy(y, false));
}

void Clip::ProxyToFullFloatRect(const float (&src)[4], float (&dst)[4]) const {
  for (int i = 0; i < 4; ++i) dst[i] = src[i];
  if (!ProxyMaps()) return;
  // The order is left, top, right, bottom, so the even entries are horizontal.
  for (int i = 0; i < 4; ++i) dst[i] = float(MapToFull(src[i], i % 2 == 0));
}

void Clip::FullToProxyFloatRect(const float (&src)[4], float (&dst)[4]) const {
  for (int i = 0; i < 4; ++i) dst[i] = src[i];
  if (!ProxyMaps()) return;
  for (int i = 0; i < 4; ++i) dst[i] = float(MapToProxy(src[i], i % 2 == 0));
}

// --- Settings
// ---------------------------------------------------------------------------------------------

bool ClipSettingsEqual(const ClipParams& a, const ClipParams& b) {
  const auto sameRect = [](const Rect& x, const Rect& y) {
    return x.top == y.top && x.left == y.left && x.bottom == y.bottom && x.right == y.right;
  };
  return a.alphaMode == b.alphaMode && a.transparent == b.transparent && a.spare == b.spare &&
         a.pixelAspect == b.pixelAspect && a.timeScale == b.timeScale &&
         a.frameDuration == b.frameDuration && a.invertAlpha == b.invertAlpha &&
         a.premultiplyColor.red == b.premultiplyColor.red &&
         a.premultiplyColor.green == b.premultiplyColor.green &&
         a.premultiplyColor.blue == b.premultiplyColor.blue && a.proxyActive == b.proxyActive &&
         a.proxyMode == b.proxyMode && sameRect(a.proxyCropRect, b.proxyCropRect) &&
         a.proxyScale == b.proxyScale && SameSpecName(a.proxyFootageSpec, b.proxyFootageSpec) &&
         a.proxyFootageType == b.proxyFootageType &&
         sameRect(a.proxyFootageRect, b.proxyFootageRect) && a.fieldDominance == b.fieldDominance &&
         a.durudIvoze == b.durudIvoze && CineonSettingsEqual(a.cineonInfo, b.cineonInfo);
}

void Clip::GetSettings(ClipParams& out) const {
  out.alphaMode = UInt32(mAlphaMode);
  out.transparent = mTransparent;
  out.pixelAspect = mPixelAspect;
  out.timeScale = mTimeScale;
  out.frameDuration = mFrameDuration;
  out.invertAlpha = mInvertAlpha;
  out.premultiplyColor = mPremultiplyColor;
  out.proxyActive = mProxyActive;
  out.proxyMode = mProxyMode;
  out.proxyCropRect = mProxyCropRect;
  out.proxyScale = mProxyScale;
  out.proxyFootageSpec = mProxySpec;
  out.proxyFootageType = mProxyType;
  out.durudIvoze = mDurudIvoze;
  out.setAlphaValue = mSetAlphaValue;
  out.fieldDominance = mFieldDominance;
  out.cineonInfo = mCineonSettings;
}

void* Clip::FindView() const {
  ClipViewerServices& ui = GetViewers();
  return ui.HasDocument(*this) ? ui.FindOpenDocument(*this) : nullptr;
}

// Drops every loaded frame, but first stops playback that shows them and asks about unsaved paint.
// A cancel answers userCanceledErr with the frames kept, and callers must then stop too. Through
// windowClosed the caller learns whether to call ReopenWindow later.
SInt16 Clip::DiscardFrames(bool* windowClosed) {
  bool closed = false;
  ClipViewerServices& ui = GetViewers();
  const bool hasDocument = ui.HasDocument(*this);
  if (ui.FrontmostViewShows(*this)) ui.StopPlayback();
  if (hasDocument && HasUnsavedFrames()) {
    SInt16 answer = ui.AskSaveChanges(*this);
    // Saving that fails counts as cancel, so the paint is not thrown away.
    if (answer == kAnswerSave && !ui.SaveChanges(*this)) answer = kAnswerCancel;
    if (answer == kAnswerCancel) {
      if (windowClosed) *windowClosed = false;
      return userCanceledErr;
    }
  }
  // The window goes before the frames it shows are cleared.
  if (hasDocument && ui.HasOpenWindow(*this)) {
    closed = true;
    ui.CloseWindow(*this);
  }
  if (windowClosed) *windowClosed = closed;
  mFrames.clear();
  mCacheFile = nullptr;
  return noErr;
}

void Clip::ReopenWindow(bool windowClosed) {
  if (windowClosed) GetViewers().ReopenWindow(*this);
}

SInt16 Clip::ApplySettings(const ClipParams& p) {
  const SInt32 current = mCurrentFrame;
  ClipParams old;
  // Takes the settings as they were, to decide below whether the loaded frames still match the new
  // ones.
  GetSettings(old);
  mPixelAspect = p.pixelAspect;
  mTimeScale = p.timeScale;
  mFrameDuration = p.frameDuration;
  SyncCompressionRate();

  const bool oldProxyFile = old.proxyActive && old.proxyMode == kProxyFile;
  // True while the pixels in memory would come out the same under the new settings. Aspect and
  // rate are left out, since they do not change pixels.
  bool valid = old.alphaMode == p.alphaMode && old.invertAlpha == p.invertAlpha &&
               old.proxyActive == p.proxyActive && old.durudIvoze == p.durudIvoze &&
               CineonSettingsEqual(old.cineonInfo, p.cineonInfo);
  // The set value matters only in this mode: changing it in straight mode keeps the frames.
  if (valid && p.alphaMode == UInt32(kAlphaSetTo))
    valid = old.setAlphaValue == p.setAlphaValue && (!old.transparent || p.transparent);
  if (valid && p.alphaMode == UInt32(kAlphaPremultiply))
    valid = old.premultiplyColor.red == p.premultiplyColor.red &&
            old.premultiplyColor.green == p.premultiplyColor.green &&
            old.premultiplyColor.blue == p.premultiplyColor.blue;
  // Proxy details are compared only while a proxy is active, and then only those its mode uses; a
  // different scale in crop mode costs no reading.
  if (valid && p.proxyActive) {
    valid = old.proxyMode == p.proxyMode;
    if (valid && p.proxyMode == kProxyCrop)
      valid = old.proxyCropRect.top == p.proxyCropRect.top &&
              old.proxyCropRect.left == p.proxyCropRect.left &&
              old.proxyCropRect.bottom == p.proxyCropRect.bottom &&
              old.proxyCropRect.right == p.proxyCropRect.right;
    if (valid && p.proxyMode == kProxyScale) valid = old.proxyScale == p.proxyScale;
    if (valid && p.proxyMode == kProxyFile)
      valid = SameSpecName(old.proxyFootageSpec, p.proxyFootageSpec) &&
              old.proxyFootageType == p.proxyFootageType;
  }
  const auto storeProxy = [&] {
    mProxyActive = p.proxyActive;
    mProxyMode = p.proxyMode;
    mProxyCropRect = p.proxyCropRect;
    mProxyScale = p.proxyScale;
    mProxySpec = p.proxyFootageSpec;
    mProxyType = p.proxyFootageType;
    mDurudIvoze = p.durudIvoze;
    mFieldDominance = p.fieldDominance;
  };
  SInt16 result = noErr;
  if (valid) {
    // The frames stay: a proxy file of the same name elsewhere is the same proxy, not reopened.
    mInvertAlpha = p.invertAlpha;
    mAlphaMode = SInt16(p.alphaMode);
    mPremultiplyColor = p.premultiplyColor;
    mTransparent = p.transparent;
    storeProxy();
    mSetAlphaValue = p.setAlphaValue;
  } else {
    bool windowClosed = false;
    // The frames go before any setting that shapes them is stored. On a cancel these settings keep
    // their old values.
    const SInt16 discarded = DiscardFrames(&windowClosed);
    if (discarded != noErr) return discarded;
    mInvertAlpha = p.invertAlpha;
    mSetAlphaValue = p.setAlphaValue;
    if (mAlphaMode != SInt16(p.alphaMode)) mAlphaMode = SInt16(p.alphaMode);
    mPremultiplyColor = p.premultiplyColor;
    if (mTransparent != p.transparent) mTransparent = p.transparent;
    // The frames just discarded are read again with it.
    mCineonSettings = p.cineonInfo;
    // Must come before OpenFootage and RemapProxyGeometry, which both read the proxy members.
    storeProxy();
    if (!mProxyActive || mProxyMode != kProxyFile) {
      // Only after a proxy file does the importer belong to another file; in the other modes it
      // already reads the original.
      if (oldProxyFile) OpenFootage(true);
      RemapProxyGeometry();
    } else {
      mProxyOffline = !SpecFileExists(mProxySpec);
      bool opened = false;
      if (!mProxyOffline) {
        try {
          OpenFootage(true);
          opened = mImporter != nullptr;
        } catch (SInt32) {
          opened = false;
        }
      }
      // Without a usable proxy file the clip goes back to its original footage at full size, tells
      // the user and answers fnfErr. The remaining new settings stay in force.
      if (!opened) {
        result = fnfErr;
        mProxyActive = false;
        std::string text = "Error, could not open " + PStrToStdString(mProxySpec.name) + ".";
        Str255 message;
        PStrFromCStr(message, text.substr(0, 255).c_str());
        ShowAlertOnce(message);
        OpenFootage(true);
        RemapProxyGeometry();
      } else {
        mFrameBounds = mProxyFootageRect;
      }
    }
    ReopenWindow(windowClosed);
  }
  BroadcastMessage(msg_ClipSettingsApplied, this);
  // Opening footage may have changed the range, so the frame remembered at the start is clamped to
  // the new one.
  if (!mFrameRange.empty) mCurrentFrame = mFrameRange.Clamp(current);
  return result;
}

SInt16 Clip::ReplaceFootage(const FSSpec& fileSpec, OSType fileType) {
  mFootageOffline = false;
  // A type of 0 asks for detection from the file's first bytes. If that finds nothing, the clip
  // keeps its footage and fnfErr is answered.
  if (fileType == 0) fileType = FindFootageTypeForFile(fileSpec);
  if (fileType == 0 || fileType == 'cpr ') return fnfErr;
  const SInt32 current = mCurrentFrame;
  // Kept because opening the new footage may change the ranges; they are cut to the new frames
  // below.
  const ClipFrameRange load = mLoadRange, inOut = mInOutRange;
  bool windowClosed = false;
  if (!mFileBacked) {
    mFileBacked = true;
  } else {
    const SInt16 discarded = DiscardFrames(&windowClosed);
    if (discarded != noErr) return discarded;
  }
  mFootageSpec = fileSpec;
  mFootageType = fileType;
  mFootageFrames.clear();  // the new footage holds the clip's frames under their own numbers
  mName = PStrToStdString(fileSpec.name);
  const size_t cut = mName.find_last_of(kFootageSeparators);
  if (cut != std::string::npos) mName.erase(0, cut + 1);
  BroadcastMessage(msg_ClipNameChanged, &mName);
  // A file that is not there is offline footage (the test card), not an importer failure.
  mFootageOffline = !SpecFileExists(fileSpec);
  OpenFootage(true);
  GuessPixelAspectAndRate(RectWidth(mFullFrameRect), RectHeight(mFullFrameRect), &mPixelAspect,
                          nullptr, nullptr);
  RemapProxyGeometry();
  if (!mFrameRange.empty) {
    // A range the clip never had (a clip made empty) takes the whole new frame range.
    mLoadRange = load.empty ? mFrameRange : load.Intersect(mFrameRange);
    mInOutRange = inOut.empty ? mFrameRange : inOut.Intersect(mFrameRange);
    if (mLoadRange.empty || mInOutRange.empty)
      ThrowLException(kGenericError, "clip: new footage leaves the {} range empty",
                      mLoadRange.empty ? "load" : "in/out");
    mCurrentFrame = mFrameRange.Clamp(current);
    mResidentFlags.assign(size_t(SInt64(mFrameRange.last) - mFrameRange.first + 1), 0);
  }
  ReopenWindow(windowClosed);
  BroadcastMessage(msg_ClipFootageReplaced, this);
  return noErr;
}

void Clip::Resolve(StreamableObject*, bool renewIDs) {
  if (renewIDs) mID = ObjectID();
}

// --- Stream
// ------------------------------------------------------------------------------------------------

void Clip::Write(LStream& stream, StreamWriter& writer) const {
  // The frame map is asked first, so a clip with both a map and format options gets
  // kFrameMapStreamVersion. The plain version is written only when it has neither.
  stream.WriteUInt32(!mFootageFrames.empty()     ? kFrameMapStreamVersion
                     : mFormatOptions != nullptr ? kFormatOptionsStreamVersion
                                                 : kStreamVersion);
  WriteData(stream, writer);
}

void Clip::ReadData(LStream& stream, UInt32 version, StreamReader& reader) {
  if (version == kShortStreamVersion) {
    ReadShortData(stream);
    SyncCompressionRate();
  } else {
    ReadFullData(stream, version, reader);
  }
}

// The short form of the first project files: id, name, file-backed flag, footage path and type,
// frame size, the frame, in/out and load ranges, current frame, frame rate, alpha mode. Whatever
// it reads must save again in the full form and read back, so it checks what the full form checks.
void Clip::ReadShortData(LStream& stream) {
  // The order of the reads is the layout of the form and must not change.
  mID.Read(&stream);
  Str255 text;
  stream.ReadPString(text);
  mName = PStrToStdString(text);
  mFileBacked = stream.ReadBoolean();
  // The form stores only the name, so the rest of the spec is zeroed rather than left from before.
  std::memset(&mFootageSpec, 0, sizeof mFootageSpec);
  stream.ReadPString(mFootageSpec.name);
  // An empty path is allowed and means no footage file; any other must pass the check on stored
  // paths.
  if (mFootageSpec.name[0] != 0 &&
      !IsSafeStoredPath(reinterpret_cast<const char*>(mFootageSpec.name + 1),
                        mFootageSpec.name[0])) {
    ThrowLException(kGenericError, "clip stream: footage path \"{}\" is not a safe stored path",
                    PStrToStdString(mFootageSpec.name));
  }
  mFootageType = stream.ReadOSType();
  // One frame size: the form has no proxy, so the footage size is the size in memory.
  mFullFrameRect = stream.ReadRect();
  if (mFullFrameRect.bottom < mFullFrameRect.top || mFullFrameRect.right < mFullFrameRect.left)
    ThrowLException(kGenericError, "clip stream: frame rect {}, {}, {}, {} is inside out",
                    mFullFrameRect.top, mFullFrameRect.left, mFullFrameRect.bottom,
                    mFullFrameRect.right);
  mFrameBounds = mFullFrameRect;
  mFrameRange = ReadRange(stream);
  mInOutRange = ReadRange(stream);
  mLoadRange = ReadRange(stream);
  for (const ClipFrameRange* r : {&mFrameRange, &mInOutRange, &mLoadRange})
    if (!r->empty && r->first > r->last)
      ThrowLException(kGenericError, "clip stream: frame range {} to {} runs backwards", r->first,
                      r->last);
  // Limits the clip to 16777216 frames before the resident flags, a byte for each frame, are
  // allocated from that count.
  if (!mFrameRange.empty && SInt64(mFrameRange.last) - mFrameRange.first + 1 > (SInt64(1) << 24))
    ThrowLException(kGenericError, "clip stream: {} frames, at most {} allowed",
                    SInt64(mFrameRange.last) - mFrameRange.first + 1, SInt64(1) << 24);
  mCurrentFrame = stream.ReadInt32();
  const double rate = stream.ReadFloat64();
  // The full form keeps the rate as a time scale over 1000: it must come out at least 1.
  if (!(rate >= 0.0005 && rate < 2147483.0))
    ThrowLException(kGenericError, "clip stream: frame rate {}, 0.0005 up to 2,147,483 allowed",
                    rate);
  SetFrameRate(rate);
  mAlphaMode = stream.ReadInt16();
  if (mAlphaMode < kAlphaStraight || mAlphaMode > kAlphaPremultiply)
    ThrowLException(kGenericError, "clip stream: alpha mode {}, {} to {} allowed", mAlphaMode,
                    int(kAlphaStraight), int(kAlphaPremultiply));
  // An empty range has no frame to test against, so any current frame passes then.
  if (!mFrameRange.empty && !mFrameRange.Contains(mCurrentFrame))
    ThrowLException(kGenericError, "clip stream: current frame {} outside frames {} to {}",
                    mCurrentFrame, mFrameRange.first, mFrameRange.last);
  mResidentFlags.assign(
      mFrameRange.empty ? 0 : size_t(SInt64(mFrameRange.last) - mFrameRange.first + 1), 0);
}

// --- ClipRef
// ------------------------------------------------------------------------------------------------

ClipRef& ClipRef::operator=(const ClipRef& other) {
  // Assigning a reference to itself registers it with the same clip again.
  Clip* clip = other.mClip;
  // Leaves the clip first, because SetClip does nothing when the clip is the same. The pointer was
  // copied above, since in a self-assignment this call clears the other reference as well.
  SetClip(nullptr);
  SetClip(clip);
  return *this;
}

// Being registered as a listener is how the reference learns that its clip goes, so each change
// signs off from the old clip and on to the new one. Null is allowed and leaves the reference
// empty.
void ClipRef::SetClip(Clip* clip) {
  if (clip == mClip) return;
  if (mClip != nullptr) mClip->RemoveListener(this);
  mClip = clip;
  if (mClip != nullptr) mClip->AddListener(this);
}

// Throws when the reference is empty, also after its clip has died. Code that must cope with that
// uses GetClipOrNull.
Clip* ClipRef::GetClip() const {
  ThrowIfNil(mClip);
  return mClip;
}

// The sender may pass its address as a Clip or as the LBroadcaster inside it, and the two can
// differ, so both are compared. Messages about other clips change nothing. The reference does not
// sign off, as the clip is already going.
void ClipRef::ListenToMessage(MessageT message, void* ioParam) {
  if ((message == msg_ClipDying || message == msg_BroadcasterDied) &&
      (ioParam == static_cast<void*>(mClip) || ioParam == static_cast<LBroadcaster*>(mClip)))
    mClip = nullptr;
}

// --- Frame-size defaults
// --------------------------------------------------------------------------------

void GuessPixelAspectAndRate(SInt32 width, SInt32 height, double* aspect, SInt64* frameDuration,
                             SInt64* timeScale) {
  struct Row {
    SInt32 width, height;
    double aspect;
    SInt64 timeScale;
  };
  static const Row kRows[] = {
      {360, 240, 0.9, 29970},  {360, 288, 1.06667, 25000}, {640, 480, 1.0, 29970},
      {648, 486, 1.0, 29970},  {720, 480, 0.9, 29970},     {720, 486, 0.9, 29970},
      {720, 540, 1.0, 29970},  {720, 576, 1.06667, 25000}, {768, 576, 1.0, 25000},
      {1280, 720, 1.0, 60000},
  };
  double a = 1.0;
  SInt64 scale = 30000;
  // Width and height must both match a row exactly: 720 by 576 gives 1.06667 and 25000 over 1000,
  // which is 25 frames a second. Any other size, even one line off, gets square pixels and 30.
  for (const Row& r : kRows) {
    if (r.width == width && r.height == height) {
      a = r.aspect;
      scale = r.timeScale;
      break;
    }
  }
  // Each output may be null, so a caller can ask for the aspect alone.
  if (aspect) *aspect = a;
  if (frameDuration) *frameDuration = 1000;
  if (timeScale) *timeScale = scale;
}
