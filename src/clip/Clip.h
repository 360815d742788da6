// The clip: one piece of moving footage, a numbered range of frames of one size, pixel format,
// rate and pixel aspect, optionally read from a footage file through an importer and optionally
// shown through a proxy (a crop, a scaled copy or a separate proxy file).
//
// Frames live in the frame store, one port per requested frame number. A frame is made on the
// first request: filled with the clip's colour (no footage), the shared test card (footage
// offline) or read through the importer and tagged with its clip and frame (PortClipTag), so that
// paging may drop it and read it again. A DurudIvoze clip's frames also carry a slot of the clip's
// own disk cache file (CacheFileTag), so paging writes them there; the slot goes with the port when
// frames are inserted or deleted.
//
// Proxy convention: while a proxy is active the frame ports have the proxy size (the frame bounds);
// everything stored in the model stays in full-frame coordinates and goes through the eight
// mapping operations.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/streams/ObjectID.h"
#include "base/streams/StreamableObject.h"
#include "clip/CineonSettings.h"
#include "clip/FormatResources.h"
#include "clip/QTSettings.h"
#include "clip/cache/CacheFile.h"
#include "graphics/GraphicPort.h"
#include "platform/classlib/LBroadcaster.h"
#include "platform/toolbox/MacTypes.h"

class Clip;
class ClipRef;
class LCommander;
struct SuperCloneSettings;

// A frame range: a frame lies in it when it is not empty and first <= frame <= last.
struct ClipFrameRange {
  bool empty = true;
  SInt32 first = 0;
  SInt32 last = 0;

  bool Contains(SInt32 frame) const { return !empty && first <= frame && frame <= last; }
  bool operator==(const ClipFrameRange& o) const {
    return empty == o.empty && first == o.first && last == o.last;
  }
  // The later first and the earlier last; empty when they cross (the operands' flags are ignored).
  ClipFrameRange Intersect(const ClipFrameRange& o) const {
    ClipFrameRange r{false, first > o.first ? first : o.first, last < o.last ? last : o.last};
    r.empty = r.first > r.last;
    return r;
  }
  SInt32 Clamp(SInt32 frame) const { return frame < first ? first : (frame > last ? last : frame); }
};

enum : SInt16 {
  kAlphaStraight = 0,
  kAlphaSetTo = 1,
  kAlphaPremultiply = 2,
};

enum : UInt32 { kProxyCrop = 0, kProxyScale = 1, kProxyFile = 2, kProxyNone = 3 };

// Clip messages.
enum : MessageT {
  msg_ClipDying = 9900,
  msg_ClipNameChanged = 9901,
  msg_ClipFootageReplaced = 9908,
  msg_ClipSettingsApplied = 9909,
  msg_ClipFramesChanged = 5023,
  // With a pointer to the clip's current frame (SInt32): the compositions following the clip.
  msg_ClipFollowFrame = 9905,
};

// Left, top, right, bottom in full-frame coordinates, then the first and last frame.
struct ClipChangedArea {
  SInt32 left, top, right, bottom, firstFrame, lastFrame;
};

// The clip settings that the settings dialogs, their panels and the settings undo step read and
// hand back, as one plain record (not the streamable ClipSettings).
struct ClipParams {
  UInt32 alphaMode = 0;
  bool transparent = false;
  bool spare = false;  // compared, never read or written by the clip
  double pixelAspect = 1.0;
  SInt32 timeScale = 30000;
  SInt32 frameDuration = 1000;
  bool invertAlpha = false;
  RGBColor premultiplyColor{0, 0, 0};
  bool proxyActive = false;
  UInt32 proxyMode = 3;
  Rect proxyCropRect{0, 0, 0, 0};
  float proxyScale = 1.0f;
  FSSpec proxyFootageSpec{};
  OSType proxyFootageType = 0;
  Rect proxyFootageRect{0, 0, 0, 0};  // filled by the Load Clip dialog, not by the clip
  bool durudIvoze = false;
  UInt16 setAlphaValue = 0xFFFF;
  SInt32 fieldDominance = 1;
  // The Cineon conversion: a change reconverts the frames (its table shared with the clip's).
  CineonSettings cineonInfo;
};

// Equal settings in the fields the dialogs compare: every field but the set-alpha value; the proxy
// footage files by name only (volume and folder are not compared); doubles and floats exactly.
bool ClipSettingsEqual(const ClipParams& a, const ClipParams& b);

// Answers of the Save Changes question, as its dialog gives them.
enum : SInt16 {
  kAnswerSave = 1,
  kAnswerCancel = 2,
  kAnswerDontSave = 3,
};

// The animated pictures of the progress windows, by the operation that shows them: 1 and 2 are
// still pictures (saves and renders), 5 the tracker's loop.
enum : SInt32 {
  kSaveAnimation = 1,
  kRenderAnimation = 2,
  kSuperCachingAnimation = 3,
  kMatteAnimation = 4,
  kTrackingAnimation = 5,
  kLoadingAnimation = 6,
};

// What the clip needs of the clip windows, the player and the progress dialog, which come with the
// user interface: whether the frontmost clip view shows a clip, stopping playback, whether a clip
// has an open window and its open document, the player's clip display, and the progress of a load.
// The default answers no window, never cancels and does nothing.
//
// A clip asks those of whoever made or read it (GetViewers): the project that holds it lends its
// own, a clip made outside one has the default.
//
// The clip's document is its item in the open project's bin, which lies above the clip: the project
// answers whether the clip has one, the Save Changes question for it (kAnswer...), its save (true
// when saved), and closing and reopening the clip's window. The default answers no item, so nothing
// is asked, saved, closed or reopened.
class ClipViewerServices {
 public:
  virtual ~ClipViewerServices() = default;
  virtual bool FrontmostViewShows(const Clip& clip) = 0;
  virtual void StopPlayback() = 0;
  virtual bool HasOpenWindow(const Clip& clip) = 0;
  virtual void* FindOpenDocument(const Clip& clip) = 0;
  virtual void UpdatePlayerClipInfo() {}
  // A progress dialog over first..last, shown with its first step when `show`; a step answers
  // true when the user cancelled.
  virtual void BeginLoadProgress(const std::string& /*title*/, SInt32 /*first*/, SInt32 /*last*/,
                                 bool /*show*/) {}
  // The same with a small animated picture (`animation` picks it) where the program shows one;
  // the steps and the end are those of the load progress.
  virtual void BeginPictureProgress(const std::string& title, SInt32 first, SInt32 last, bool show,
                                    SInt32 /*animation*/) {
    BeginLoadProgress(title, first, last, show);
  }
  virtual bool StepLoadProgress(SInt32 /*increment*/) { return false; }
  virtual void EndLoadProgress() {}

  virtual bool HasDocument(const Clip& /*clip*/) { return false; }
  // Asked only of a clip with a document.
  virtual SInt16 AskSaveChanges(Clip& /*clip*/) { return kAnswerDontSave; }
  // In place for a clip read from its footage file, else as a new file.
  virtual bool SaveChanges(Clip& /*clip*/) { return false; }
  virtual void CloseWindow(Clip& /*clip*/) {}
  virtual void ReopenWindow(Clip& /*clip*/) {}
  // The open window's layout as a block the caller owns (a project being written keeps it), or
  // null without a window.
  virtual Handle CaptureWindowState(const Clip& /*clip*/) { return nullptr; }
};
// The services lent up `commander`'s chain (the application's when `commander` is null), for what
// asks them without a clip at hand; the default when none is lent.
ClipViewerServices& ClipViewersOf(const LCommander* commander);

// The footage type of a file, from its first bytes, among the registered importers; 0 when none.
OSType FindFootageTypeForFile(const FSSpec& fileSpec);

// What an importer reports of its footage (and the clip hands back to exporters).
struct ClipImportInfo {
  SInt32 loadFirst = 0, loadLast = 0;
  SInt32 firstFrame = 1, lastFrame = 1;
  Rect frameRect{0, 0, 0, 0};
  SInt32 footageDepth = 32;
  SInt32 clipDepth = 32;
  UInt16 colorTableID = 0;
  bool footageIsGrey = false;
  bool clipIsGrey = false;
  UInt32 channelCount = 4;
  bool hasAlpha = true;
  bool preserveTransparency = false;
  SInt32 timeScale = 30000;
  SInt32 frameDuration = 1000;
  // The clip's Cineon conversion (its table shared with the clip's record).
  CineonSettings cineonInfo;
  // The compression type of movie footage's pictures ('rle ', 'jpeg', ...); 0 for other footage.
  OSType codecType = 0;
};

// An importer of one footage file, owned by its clip.
class InputClass {
 public:
  virtual ~InputClass() = default;
  // Reads one footage frame into the port (of the footage's frame size); 0 or an error code.
  virtual SInt16 ReadFrame(SInt32 frame, const GrPortPtr& port) = 0;
  // ReadFrame, then the clip's alpha interpretation (ApplyFootageAlpha) on the port whatever the
  // read answered, so that a frame never reaches the clip in the file's alpha convention; the
  // read's code. 'nilP' for an empty port.
  SInt16 GetFrame(SInt32 frame, const GrPortPtr& port, const Clip& clip);
  // Whether the frame ReadFrame last read has alpha 255 in every pixel (a decoder's picture
  // without alpha, written opaque): footage without alpha then has none to write.
  virtual bool LastFrameOpaque() const { return false; }
};

// Makes the importer of a clip's active footage, which describes the footage to the clip
// (Clip::SetupFromImporter); null when no importer fits the footage type.
using ImporterFactory = std::unique_ptr<InputClass> (*)(Clip& clip, const FSSpec& fileSpec);
void RegisterImporter(OSType footageType, ImporterFactory factory);
std::unique_ptr<InputClass> NewImporterForClip(const ClipRef& clip);
// Where a new clip takes its compression settings from: what makes the clip hands it to the
// clip's constructor, and a project lends it to the clips read into it (the reader's context). No
// source, or one answering null, gives the built-in defaults ('rle ', 32 bits, lossless); the
// program's answers the preferences'.
class NewClipCompression {
 public:
  virtual ~NewClipCompression();
  virtual const QTSettings* Settings() const = 0;
};
// The plain error code OpenFootage throws when no importer fits.
constexpr SInt32 kNoImporterError = -2003;

class Clip : public LBroadcaster, public StreamableObject {
 public:
  static constexpr OSType kStreamTag = 'clip';
  // Version 4, the clip's full stream form (footage references relative to the project file,
  // proxy, DurudIvoze, field dominance, the Cineon conversion and the compression settings), is
  // the one written. Version 3 lacks the compression settings and reads with the defaults at the
  // clip's rate; version 2 also lacks the conversion and reads with the default one. Version 1 is
  // the earlier short form that project files of the first project issue hold. Both are only read.
  static constexpr UInt32 kStreamVersion = 4;
  // Written only by a clip that holds format plug-in options; otherwise the form stays 4.
  static constexpr UInt32 kFormatOptionsStreamVersion = 5;
  // Written only by a footage clip whose frames no longer follow its footage's numbering (frames
  // inserted or deleted): the format options as an optional block, then the frame map.
  static constexpr UInt32 kFrameMapStreamVersion = 6;
  static constexpr UInt32 kNoCompressionStreamVersion = 3;
  static constexpr UInt32 kNoCineonStreamVersion = 2;
  static constexpr UInt32 kShortStreamVersion = 1;
  // The most frames a clip holds.
  static constexpr SInt64 kMaxFrames = SInt64(1) << 24;

  // A clip without footage with every default, 320 x 240. Like every new clip it has no id until
  // it joins a project (Project::AddClip).
  Clip();
  // A clip without footage (new clips, composition output). Reserves disk-cache space; fails with
  // -108 when five frames do not fit in the pixel budget. The compression source is asked here
  // only.
  Clip(const std::string& name, const Rect& frameRect, const ClipFrameRange& range,
       PixelFormat format, SInt32 frameDuration, SInt32 timeScale, SInt32 fieldDominance,
       const RGBColor& fillColor, UInt16 setAlphaValue, bool transparent, bool preserveTransparency,
       double pixelAspect, bool durudIvoze, const NewClipCompression* compression = nullptr);
  // A clip on a footage file: opens the importer (the plain code -2003 when none fits), whose
  // settings win over the source's.
  Clip(const FSSpec& footage, OSType footageType, const NewClipCompression* compression = nullptr);
  // Starts on the compression of the NewClipCompression the reader's context lends, for forms
  // that hold none, and asks the ClipViewerServices it lends (none: the default).
  Clip(LStream& stream, StreamReader& reader);
  ~Clip() override;

  // What the clip asks of the windows, the player and the progress that show it.
  ClipViewerServices& GetViewers() const;
  // Not owned: they must outlive the clip or be taken back; null puts the default back.
  void SetViewers(ClipViewerServices* viewers) { mViewers = viewers; }

  const ObjectID& GetObjectID() const { return mID; }
  void SetObjectID(const ObjectID& id) { mID = id; }
  const std::string& GetName() const { return mName; }
  void SetName(const std::string& name) { mName = name.substr(0, 255); }

  // The footage file (its whole path in the name) and its file type; file-backed once set.
  void SetFootage(const FSSpec& fileSpec, OSType fileType);
  // The active footage: the proxy file while the proxy is active in proxy-file mode, else the main
  // footage.
  const FSSpec& GetFootageSpec() const { return ProxyFileActive() ? mProxySpec : mFootageSpec; }
  OSType GetFootageType() const { return ProxyFileActive() ? mProxyType : mFootageType; }
  // The main footage, whatever the proxy uses.
  const FSSpec& GetMainFootageSpec() const { return mFootageSpec; }
  OSType GetMainFootageType() const { return mFootageType; }
  bool IsFileBacked() const { return mFileBacked; }
  bool HasFootage() const { return mFileBacked; }
  bool IsFootageOffline() const { return mFootageOffline; }
  void SetFootageOffline(bool offline) { mFootageOffline = offline; }

  // --- Geometry
  // -----------------------------------------------------------------------------------
  const Rect& GetFrameBounds() const { return mFrameBounds; }
  void SetFrameBounds(const Rect& bounds) { mFrameBounds = bounds; }
  const Rect& GetFullFrameRect() const { return mFullFrameRect; }
  // Stores the full frame rect and recomputes the frame bounds.
  void SetFullRect(const Rect& rect);
  PixelFormat GetPixelFormat() const { return mPixelFormat; }
  // The compression type of the open footage's pictures, as its importer gave it; 0 when none.
  OSType GetCodecType() const { return mCodecType; }
  PixelFormat GetPortPixelFormat() const;
  PixelFormat GetFootagePixelFormat() const { return mFootagePixelFormat; }
  double GetPixelAspect() const { return mPixelAspect; }
  void SetPixelAspect(double aspect) { mPixelAspect = aspect; }

  // --- Ranges, current frame, timing
  // --------------------------------------------------------------- Sets the live frame range; the
  // current frame is kept inside it.
  void SetFrameRange(const ClipFrameRange& range);
  const ClipFrameRange& GetFrameRange() const { return mFrameRange; }
  ClipFrameRange& GetInOutRange() { return mInOutRange; }
  ClipFrameRange& GetLoadRange() { return mLoadRange; }
  // Empty: -1. Stored when both ends lie in the frame range, else the in/out range within it.
  void SetLoadRange(const ClipFrameRange& range);
  void SetInOutRange(const ClipFrameRange& range);
  // Frame range, with the load and in/out ranges cut to it and the resident flags resized.
  void SetFrameSpan(const ClipFrameRange& range);
  SInt32 GetCurrentFrame() const { return mCurrentFrame; }
  // The super clone's sources for painting this clip (clip/SuperCloneSettings.h), made at first
  // use and never saved.
  SuperCloneSettings& GetSuperCloneSettings();
  void SetCurrentFrame(SInt32 frame);
  double GetFrameRate() const { return mFrameDuration ? double(mTimeScale) / mFrameDuration : 0.0; }
  // Stored as time scale = rate x 1000 over a frame duration of 1000.
  void SetFrameRate(double rate);
  SInt32 GetTimeScale() const { return mTimeScale; }
  SInt32 GetFrameDuration() const { return mFrameDuration; }
  SInt16 GetAlphaMode() const { return mAlphaMode; }
  void SetAlphaMode(SInt16 mode) { mAlphaMode = mode; }
  bool FootageHasAlpha() const { return mHasAlpha; }
  bool GetInvertAlpha() const { return mInvertAlpha; }
  UInt16 GetSetAlphaValue() const { return mSetAlphaValue; }
  const RGBColor& GetPremultiplyColor() const { return mPremultiplyColor; }

  // --- Frames
  // --------------------------------------------------------------------------------------- The
  // frame's port, made on first request (see the header comment); blank: an empty port for a frame
  // about to be written. A footage read error removes the frame's entry and throws.
  GrPortPtr GetFrame(SInt32 frame, bool blank = false);
  GrPortPtr NewFramePort(PixelFormat format = 0);
  GrPortPtr SwapFramePort(SInt32 frame, const GrPortPtr& port);
  // The frame at a fractional position: mode 1 blends floor and ceil (a new port of the caller's),
  // any other mode takes floor.
  GrPortPtr GetFrameAtTime(double position, SInt32 mode);
  // Reads a modified frame again from its footage; 0 without action for an unmodified or unknown
  // one.
  SInt16 RevertFrame(SInt32 frame);
  // Scratch ports of the frame size (paint undo, stroke engine), made and touched once on demand.
  GrPortPtr GetUndoScratchPort();
  GrPortPtr GetStrokeScratchPort();
  bool IsFrameInMemory(SInt32 frame) const;
  bool IsFrameModified(SInt32 frame) const;
  bool AnyFrameModified() const;
  void MarkAllFramesClean();
  size_t CountStoredFrames() const { return mFrames.size(); }
  // One flag per frame of the frame range: 1 when the frame's port holds its pixels.
  const std::vector<UInt8>& GetResidentFrameFlags(bool* changed);
  // Room for ports.size() frames at `at` (first..last + 1): the later frames move up, the frame
  // range grows and a null port stays a blank frame, made on request. A range's start and the
  // current frame move up when after `at` (there they take the new frames in), a range's end when
  // at or after it. A footage clip's frame map follows (the new frames read no footage). A
  // DurudIvoze clip's ports keep their disk slots as they move (AttachDiskFrameTag).
  void InsertFrames(SInt32 at, const std::vector<GrPortPtr>& ports);
  // A footage clip's frame map: the footage frame each clip frame from the first reads, or
  // kNoFootageFrame for a blank frame put in. Empty while each frame reads its own number.
  static constexpr SInt32 kNoFootageFrame = INT32_MIN;
  const std::vector<SInt32>& GetFootageFrameMap() const { return mFootageFrames; }
  // LException when the map is neither empty nor one entry per frame of the range; an identity
  // map is kept as the empty one.
  void SetFootageFrameMap(std::vector<SInt32> map);
  // The footage frame the clip's frame reads (kNoFootageFrame: none).
  SInt32 FootageFrameOf(SInt32 frame) const;
  // Frames first..last taken out, their ports returned (null for a frame never made); the later
  // frames move down. At least one frame stays: LException -1 otherwise, or for a range outside.
  std::vector<GrPortPtr> RemoveFrames(SInt32 first, SInt32 last);
  // Empties the frame store and drops the disk frame store, with no question asked.
  void DiscardAllFrames();
  // Stops playback of the clip, asks whether unsaved paint is saved (-128 when cancelled: nothing
  // discarded), closes the clip's window (windowClosed) and empties the frame store.
  SInt16 DiscardFrames(bool* windowClosed);
  // The clip's open document; null without a document (HasDocument) or window.
  void* FindView() const;

  // --- Footage
  // ----------------------------------------------------------------------------------------
  // Deletes the importer and, with open, makes a new one for the active footage (plain -2003 when
  // none fits); nothing when the active footage is offline.
  void OpenFootage(bool open);
  // 0, -1 (no importer: the port is erased), -108 (no proxy temporary), -4 (bad proxy mode), or the
  // importer's code; 0 and nothing read when the footage is offline.
  SInt16 ReadFootageFrame(SInt32 frame, const GrPortPtr& port, bool raw);
  // The same by the footage's own frame number, not through the frame map.
  SInt16 ReadFootageFrameNumber(SInt32 footageFrame, const GrPortPtr& port, bool raw);
  void SetupFromImporter(const ClipImportInfo& info);
  void FillImportInfo(ClipImportInfo& info) const;
  bool HasImporter() const { return mImporter != nullptr; }
  // How Cineon footage is converted; SetupFromImporter replaces it.
  const CineonSettings& GetCineonSettings() const { return mCineonSettings; }
  // The compressor, depth, qualities and rate the clip is written with as a movie: a new clip's
  // are the defaults (or the preferences' when new clips take them) at the clip's rate; a movie's
  // importer replaces them with the movie's. The rate follows every change of the clip's rate.
  const QTSettings& GetCompressionSettings() const { return mCompression; }
  void SetCompressionSettings(const QTSettings& settings) { mCompression = settings; }
  // The options a format plug-in answered for this clip's saves (a handle the clip owns), or null.
  Handle* GetFormatOptionsSlot() { return &mFormatOptions; }
  // What a format plug-in added through its resource suite at the clip's reads and writes.
  FormatResources& GetFormatResources() { return mFormatResources; }
  // Loads the range into memory (or writes it to the DurudIvoze file) under a progress dialog that
  // steps only for frames that needed work: 0 when done, cancelled or stopped, -108 when a frame
  // cannot be had. stoppedForDisk says whether a nearly-full disk ended it early. deferDurudIvoze,
  // the disk preference "Defer DurudIvoze until playback": frames are read without being written
  // to the DurudIvoze file.
  SInt16 LoadFrames(const ClipFrameRange& range, bool* stoppedForDisk = nullptr,
                    bool deferDurudIvoze = false);

  // --- Disk caches
  // --------------------------------------------------------------------------------------
  bool IsDurudIvoze() const { return mDurudIvoze; }
  // The compositions that use the clip follow its current frame (the player's 'WthC').
  bool FollowsComposition() const { return mFollowsComposition; }
  void SetFollowsComposition(bool on) { mFollowsComposition = on; }
  void SetDurudIvoze(bool on) { mDurudIvoze = on; }
  // The DurudIvoze file, made on demand for a DurudIvoze clip; empty when it cannot be made (tried
  // again next time) or when the disk-cache page store is not installed.
  CacheFilePtr GetCacheFile();
  void ReserveCacheSpace(bool reserve);
  UInt64 GetReservedBytes() const { return mReservedBytes; }

  // --- Proxy
  // ---------------------------------------------------------------------------------------------
  void SetProxy(bool active, UInt32 mode, const Rect& cropRect, float scale);
  void SetProxyFootage(const FSSpec& fileSpec, OSType type, const Rect& footageRect);
  bool IsProxyActive() const { return mProxyActive; }
  UInt32 GetProxyMode() const { return mProxyMode; }
  // Whether the footage frames come from (the proxy file in proxy-file mode, else the main
  // footage) is there to be read.
  bool ActiveFootageAvailable() const;
  void RemapProxyGeometry();
  void ProxyToFullPoint(Point& pt) const;
  void ProxyToFullRect(const Rect& src, Rect& dst) const;
  void ProxyToFullFloatPoint(float& x, float& y) const;
  void ProxyToFullFloatRect(const float (&src)[4],
                            float (&dst)[4]) const;  // left, top, right, bottom
  void FullToProxyPoint(Point& pt) const;
  void FullToProxyRect(const Rect& src, Rect& dst) const;
  void FullToProxyFloatPoint(float& x, float& y) const;
  void FullToProxyFloatRect(const float (&src)[4], float (&dst)[4]) const;

  // Fills every field of the record that has a clip field (not the spare flag nor the proxy
  // footage rect).
  void GetSettings(ClipParams& out) const;
  // 0; -128 when the save question was cancelled (aspect and rate are already stored); -43 when the
  // proxy file cannot be opened (the proxy is then off, the main footage open, an alert shown).
  SInt16 ApplySettings(const ClipParams& settings);
  // Points the clip at other footage (type 0: found from the file). 0; -43 when no usable type is
  // found; -128 when the save question was cancelled. A file that is not there reads as offline.
  SInt16 ReplaceFootage(const FSSpec& fileSpec, OSType fileType);

  bool HasUnsavedFrames() const { return mUnsavedFrames || AnyFrameModified(); }
  void SetUnsavedFrames(bool unsaved) { mUnsavedFrames = unsaved; }

  // With renewIDs the clip drops its id for a fresh one from the project it joins (a pasted or
  // duplicated clip).
  void Resolve(StreamableObject* parent, bool renewIDs) override;
  OSType GetStreamTag() const override { return kStreamTag; }
  void Write(LStream& stream, StreamWriter& writer) const override;
  // The full form (version 2).
  void WriteData(LStream& stream, StreamWriter& writer) const override;
  // Either form. A footage path that could steer a later write elsewhere, a range ending before it
  // starts, more than 2^24 frames, a current frame outside a non-empty frame range (short form),
  // an alpha mode outside 0 to 2, a bad rate, aspect, proxy mode or scale, or trackers without a
  // registered tracker reader fail with LException -1.
  void ReadData(LStream& stream, UInt32 version, StreamReader& reader) override;
  // The full form's footage reference: an alias record (a path relative to the project file, or
  // absolute) when the file exists, else the plain name. Reading answers whether the file was
  // found.
  void WriteFootageReference(LStream& stream, StreamWriter& writer, const FSSpec& fileSpec) const;
  bool ReadFootageReference(LStream& stream, StreamReader& reader, FSSpec& fileSpec);

  void SetFieldDominance(SInt32 field) { mFieldDominance = field == 2 || field == 3 ? field : 1; }
  SInt32 GetFieldDominance() const { return mFieldDominance; }
  void SetFillColor(const RGBColor& color) { mFillColor = color; }
  bool GetVirtualFrames() const { return mVirtualFrames; }
  void SetVirtualFrames(bool on) { mVirtualFrames = on; }
  void SetPreserveTransparency(bool on) { mPreserveTransparency = on; }
  bool GetPreserveTransparency() const { return mPreserveTransparency; }
  bool GetTransparent() const { return mTransparent; }

 private:
  void ReadShortData(LStream& stream);
  void ReadFullData(LStream& stream, UInt32 version, StreamReader& reader);
  class FrameTag;
  void InitDefaults(const NewClipCompression* compression = nullptr);
  // The compression settings' rate from the clip's (16.16, truncated, kept within what a record
  // may hold).
  void SyncCompressionRate();
  // A DurudIvoze frame's slot in the clip's disk file: its number from the first frame, unless a
  // port moved there by renumbered frames holds that one; then the lowest slot free.
  void AttachDiskFrameTag(const GrPortPtr& port, SInt32 frame);
  GrPortPtr MakeTestCard();
  GrPortPtr MakeBlankFrame(SInt32 frame);
  void DropIdentityFrameMap();
  // The frame map made to cover `range` before the frame range becomes it.
  void FitFrameMap(const ClipFrameRange& range);
  GrPortPtr ScratchPort(GrPortPtr& slot);
  void ReopenWindow(bool windowClosed);
  enum MapKind { kMapX, kMapY };
  double MapToFull(double v, bool horizontal) const;
  double MapToProxy(double v, bool horizontal) const;
  bool ProxyFileActive() const { return mProxyActive && mProxyMode == kProxyFile; }
  bool ProxyMaps() const { return mProxyActive && mProxyMode != kProxyNone; }

  ObjectID mID;
  std::unique_ptr<InputClass> mImporter;
  std::unique_ptr<SuperCloneSettings> mSuperClone;
  Rect mFrameBounds{0, 0, 240, 320};
  PixelFormat mFootagePixelFormat = kPixelFormatBGRA;
  UInt16 mColorTableID = 0;
  UInt32 mChannelCount = 4;
  bool mInvertAlpha = false;
  bool mHasAlpha = true;
  SInt16 mAlphaMode = kAlphaStraight;
  RGBColor mPremultiplyColor{0, 0, 0};
  bool mTransparent = false;
  bool mPreserveTransparency = false;
  SInt32 mTimeScale = 29970;
  SInt32 mFrameDuration = 1000;
  std::map<SInt32, GrPortPtr> mFrames;
  std::string mName;
  ClipViewerServices* mViewers = nullptr;
  ClipFrameRange mLoadRange{false, 1, 1};
  ClipFrameRange mInOutRange{false, 1, 1};
  ClipFrameRange mFrameRange{false, 1, 1};
  SInt32 mCurrentFrame = 1;
  bool mFileBacked = false;
  PixelFormat mPixelFormat = kPixelFormatBGRA;
  RGBColor mFillColor{0, 0, 0};
  UInt16 mSetAlphaValue = 0xFFFF;
  bool mDurudIvoze = false;
  bool mFollowsComposition = false;
  CacheFilePtr mCacheFile;
  std::vector<UInt8> mResidentFlags;
  FSSpec mFootageSpec{};
  OSType mFootageType = 0;
  Rect mFullFrameRect{0, 0, 240, 320};
  bool mFootageOffline = false;
  bool mProxyActive = false;
  UInt32 mProxyMode = kProxyNone;
  Rect mProxyCropRect{0, 0, 0, 0};
  float mProxyScale = 1.0f;
  FSSpec mProxySpec{};
  OSType mProxyType = 0;
  Rect mProxyFootageRect{0, 0, 0, 0};
  bool mProxyOffline = false;
  double mPixelAspect = 1.0;
  CineonSettings mCineonSettings;
  OSType mCodecType = 0;
  QTSettings mCompression;
  Handle mFormatOptions = nullptr;
  FormatResources mFormatResources;
  std::vector<SInt32> mFootageFrames;  // see GetFootageFrameMap
  SInt32 mFieldDominance = 1;
  bool mVirtualFrames = false;
  bool mSpaceReserved = false;
  bool mReservedOnDurudIvoze = false;
  UInt64 mReservedBytes = 0;
  bool mUnsavedFrames = false;
  GrPortPtr mUndoScratch;
  GrPortPtr mStrokeScratch;
};

// A reference to a clip that follows it: it listens to the clip and goes empty when the clip is
// deleted. Asking an empty reference for its clip fails with LException 'nilP'. Every reference
// made takes the next serial number of the program.
// How a frame just read from footage takes the clip's alpha settings, on a 32-bit port (other
// depths are left as read):
//   footage with alpha:    inverted first when the clip inverts it; then mode 1 sets every alpha
//                          to the high byte of the set-alpha value, mode 2 takes the colour the
//                          footage was premultiplied with back out (CompositeWithColor), mode 0
//                          keeps it;
//   footage without alpha: mode 1 the set-alpha value, any other mode opaque.
// Saving inverts an inverted alpha back (SaveFilm), so a file's alpha survives a read and a save.
void ApplyFootageAlpha(const GrPortPtr& port, const Clip& clip);

class ClipRef : public LListener {
 public:
  ClipRef() : mSerial(sSerialCounter++) {}
  explicit ClipRef(Clip* clip) : mSerial(sSerialCounter++) { SetClip(clip); }
  ClipRef(const ClipRef& other) : LListener(), mSerial(sSerialCounter++) { SetClip(other.mClip); }
  ClipRef& operator=(const ClipRef& other);
  ~ClipRef() override = default;

  void SetClip(Clip* clip);
  Clip* GetClip() const;
  Clip* GetClipOrNull() const { return mClip; }
  bool HasClip() const { return mClip != nullptr; }
  UInt32 GetSerialNumber() const { return mSerial; }
  static UInt32 GetSerialCounter() { return sSerialCounter; }
  bool operator==(const ClipRef& other) const { return mClip == other.mClip; }
  bool operator!=(const ClipRef& other) const { return mClip != other.mClip; }

  void ListenToMessage(MessageT message, void* ioParam) override;

 private:
  static UInt32 sSerialCounter;
  Clip* mClip = nullptr;
  UInt32 mSerial;
};

// The settings New Clip remembers between uses ('clps', version 1).
class ClipSettings : public StreamableObject {
 public:
  static constexpr OSType kStreamTag = 'clps';
  static constexpr UInt32 kStreamVersion = 1;
  ClipSettings() = default;
  explicit ClipSettings(const ClipRef& clip);
  ClipSettings(LStream& stream, StreamReader& reader);
  ClipSettings(const ClipSettings&) = default;
  ClipSettings& operator=(const ClipSettings&) = default;

  void SetFromClip(const ClipRef& clip);
  OSType GetStreamTag() const override { return kStreamTag; }
  void Write(LStream& stream, StreamWriter& writer) const override;
  void WriteData(LStream& stream, StreamWriter& writer) const override;
  void ReadData(LStream& stream, UInt32 version, StreamReader& reader) override;

  std::string mName = "Untitled-1";
  Rect mFrameRect{0, 0, 240, 320};
  ClipFrameRange mFrameRange{false, 1, 10};
  SInt32 mFrameDuration = 1000;
  SInt32 mTimeScale = 30000;
  double mPixelAspect = 1.0;
  SInt32 mFieldDominance = 1;
  RGBColor mBackgroundColor{0, 0, 0};
  bool mTransparent = true;
  bool mSet = false;
};

void RegisterClipClasses();

// The clip's trackers belong to tracking, which sits above the clip library, so tracking tells the
// clip how to stream them (in the full form, after the DurudIvoze flag). The writer puts a u32
// count and that many tracker records; the reader reads them into the clip being read. Without
// them the clip writes a count of 0 and refuses any other count.
using ClipTrackerWriter = void (*)(const Clip& clip, LStream& stream);
using ClipTrackerReader = void (*)(Clip& clip, LStream& stream);
void RegisterClipTrackerStreaming(ClipTrackerWriter writer, ClipTrackerReader reader);

// The pixel aspect and the rate (time scale over a frame duration of 1000) to assume for footage of
// a given frame size; either rate destination may be null.
void GuessPixelAspectAndRate(SInt32 width, SInt32 height, double* aspect, SInt64* frameDuration,
                             SInt64* timeScale);
