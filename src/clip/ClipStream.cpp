// The clip's full stream form (version 4, the one written; version 3 without the compression
// settings, version 2 also without the Cineon conversion), its footage references, and the New Clip
// settings record ('clps'). The short form of version 1 is read in Clip.cpp.
//
// The nested name-breakdown ('namB') and file-type ('ioty') objects are written in the short forms
// of this module until the media importers bring their own classes: 'namB' version 1 is prefix,
// frame number and suffix; 'ioty' version 1 is the file type and creator codes and the extension.
//
// Compression settings (version 4, after the Cineon conversion): a nested 'qtsc' object.
//
// Format plug-in options (version 5, after the compression settings; written only by a clip that
// holds them, so a clip without them keeps the form earlier builds read): a u32 byte count, then
// the plug-in's bytes as it handed them over. Every earlier version reads as none.
//
// Frame map (version 6, written only by a footage clip whose frames were inserted or deleted;
// every other clip keeps the forms above): the format options as a byte (1: present) and, when
// present, the block of version 5; then a u32 entry count, one per frame of the frame range, and
// that many s32 footage frame numbers (the lowest s32: a blank frame put in). Earlier versions
// read as each frame reading its own number.
//
// Cineon conversion (version 3, after the field dominance): the 48-byte record of a Cineon set-up
// file, then a byte (1: the conversion holds a lookup table) and, with a table, the count of its
// entries up to the last non-zero one and those entries (u32 each; the rest are zero).
//
// Trackers (after the DurudIvoze flag): a u32 count, then each tracker's saved record, written and
// read by what tracking registers (RegisterClipTrackerStreaming); a count of 0 is the form of the
// files from before.
//
// Flags are bytes of 0 or 1 and the footage reference's leading version is 1: anything else is
// refused as damage. The stream carries no padding of its own.
//
// Alias record of a footage reference: one byte (1: relative to the project file's folder, 0:
// absolute), then a length-prefixed path; relative paths use backslashes on every build.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "base/FilePaths.h"
#include "base/PStrings.h"
#include "base/streams/StreamClassRegistry.h"
#include "base/streams/StreamReader.h"
#include "base/streams/StreamWriter.h"
#include "clip/CineonSettings.h"
#include "clip/Clip.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LStream.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/MacMemory.h"

namespace {

// Frames beyond this many in one clip are damage, not footage (a flag per frame is kept).
constexpr SInt64 kMaxClipFrames = Clip::kMaxFrames;
// A format plug-in's options are a settings record; more than this is damage.
constexpr UInt32 kMaxFormatOptionsBytes = 1u << 20;

#ifdef _WIN32
constexpr char kNativeSeparator = '\\';
#else
constexpr char kNativeSeparator = '/';
#endif

// A flag the writer stores as 0 or 1: any other byte is damage, which reading as true would hide.
bool ReadFlag(LStream& s, const char* field) {
  const UInt8 value = s.ReadUInt8();
  if (value > 1)
    ThrowLException(kGenericError, "clip stream: {} flag {}, 0 or 1 allowed", field, value);
  return value == 1;
}

class RangeObject : public StreamableObject {
 public:
  explicit RangeObject(const ClipFrameRange& r = ClipFrameRange{}) : range(r) {}
  OSType GetStreamTag() const override { return 'TimR'; }
  void Write(LStream& s, StreamWriter& w) const override {
    s.WriteUInt32(2);
    WriteData(s, w);
  }
  void WriteData(LStream& s, StreamWriter&) const override {
    s.WriteBoolean(range.empty);
    s.WriteInt32(range.first);
    s.WriteInt32(range.last);
  }
  void ReadData(LStream& s, UInt32, StreamReader&) override {
    range.empty = ReadFlag(s, "frame range empty");
    range.first = s.ReadInt32();
    range.last = s.ReadInt32();
    if (!range.empty && range.first > range.last)
      ThrowLException(kGenericError, "clip stream: frame range {} to {} runs backwards",
                      range.first, range.last);
  }
  ClipFrameRange range;
};

class NameBreakdownObject : public StreamableObject {
 public:
  OSType GetStreamTag() const override { return 'namB'; }
  void Write(LStream& s, StreamWriter& w) const override {
    s.WriteUInt32(1);
    WriteData(s, w);
  }
  void WriteData(LStream& s, StreamWriter&) const override {
    WriteStdString(s, prefix);
    s.WriteInt32(frame);
    WriteStdString(s, suffix);
  }
  void ReadData(LStream& s, UInt32, StreamReader&) override {
    ReadStdString(s, prefix);
    frame = s.ReadInt32();
    ReadStdString(s, suffix);
  }
  std::string prefix, suffix;
  SInt32 frame = 0;
};

class IOTypeObject : public StreamableObject {
 public:
  explicit IOTypeObject(OSType t = 'xxxx') : type(t), creator(t == 'xxxx' ? 'xxxx' : 'ZTRP') {}
  OSType GetStreamTag() const override { return 'ioty'; }
  void Write(LStream& s, StreamWriter& w) const override {
    s.WriteUInt32(1);
    WriteData(s, w);
  }
  void WriteData(LStream& s, StreamWriter&) const override {
    s.WriteOSType(type);
    s.WriteOSType(creator);
    s.WritePString(extension);
  }
  void ReadData(LStream& s, UInt32, StreamReader&) override {
    type = s.ReadOSType();
    creator = s.ReadOSType();
    s.ReadPString(extension);
  }
  OSType type;
  OSType creator;
  Str255 extension = {0};
};

bool FileExists(const FSSpec& fileSpec) {
  if (fileSpec.name[0] == 0) return false;
  FInfo info;
  return FSpGetFInfo(&fileSpec, &info) == noErr;
}

std::string FolderOf(const FSSpec& file) {
  std::string path = PStrToStdString(file.name);
  const size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

std::vector<SInt32> ReadFrameMap(LStream& s, bool fileBacked, const ClipFrameRange& range) {
  const UInt32 count = s.ReadUInt32();
  const SInt64 frames = range.empty ? 0 : SInt64(range.last) - range.first + 1;
  if (!fileBacked)
    ThrowLException(kGenericError, "clip stream: frame map of {} entries on a clip without footage",
                    count);
  const SInt64 left = SInt64(s.GetLength()) - SInt64(s.GetMarker());
  if (SInt64(count) * 4 > left)
    ThrowLException(kGenericError,
                    "clip stream: frame map of {} entries needs {} bytes, {} left in the stream",
                    count, SInt64(count) * 4, std::max<SInt64>(left, 0));
  if (SInt64(count) != frames || count == 0)
    ThrowLException(kGenericError, "clip stream: frame map of {} entries, {} frames in the clip",
                    count, frames);
  std::vector<SInt32> map(count);
  for (SInt32& f : map) f = s.ReadInt32();
  return map;
}

void WriteCineonConversion(LStream& s, const CineonSettings& settings) {
  CineonSettings::Write(s, settings);
  const CineonTable* table = settings.lookupTable.get();
  s.WriteUInt8(table != nullptr ? 1 : 0);
  if (table == nullptr) return;
  UInt32 count = UInt32(table->size());
  while (count > 0 && (*table)[count - 1] == 0) --count;
  s.WriteUInt32(count);
  for (UInt32 i = 0; i < count; ++i) s.WriteUInt32((*table)[i]);
}

CineonSettings ReadCineonConversion(LStream& s) {
  CineonSettings read;
  const SInt32 start = s.GetMarker();
  // The set-up file's reader answers a newer record without saying which; a clip must say.
  if (const UInt32 version = s.ReadUInt32(); version > 1)
    ThrowLException(kGenericError, "clip stream: Cineon set-up version {}, 0 or 1 allowed",
                    version);
  s.SetMarker(start);
  try {
    CineonSettings::Read(s, read);
  } catch (const LException& e) {
    if (e.GetErrorCode() != paramErr) throw;
    ThrowLException(kGenericError, "clip stream: {}", e.what());
  }
  const UInt8 hasTable = s.ReadUInt8();
  if (hasTable > 1)
    ThrowLException(kGenericError, "clip stream: Cineon table flag {}, 0 or 1 allowed", hasTable);
  if (hasTable == 0) return read;
  const UInt32 count = s.ReadUInt32();
  const SInt64 room = (SInt64(s.GetLength()) - s.GetMarker()) / 4;
  auto table = std::make_shared<CineonTable>();
  if (count > table->size() || SInt64(count) > room)
    ThrowLException(kGenericError, "clip stream: Cineon table of {} entries, at most {} allowed",
                    count, std::min<SInt64>(SInt64(table->size()), room));
  table->fill(0);
  for (UInt32 i = 0; i < count; ++i) (*table)[i] = s.ReadUInt32();
  read.lookupTable = std::move(table);
  return read;
}

ClipTrackerWriter gTrackerWriter = nullptr;
ClipTrackerReader gTrackerReader = nullptr;

void CheckRect(const Rect& r, const char* field) {
  if (r.bottom < r.top || r.right < r.left)
    ThrowLException(kGenericError, "clip stream: {} {}, {}, {}, {} is inside out", field, r.top,
                    r.left, r.bottom, r.right);
}

}  // namespace

// --- Footage references
// ------------------------------------------------------------------------------

// The load range matters only to an image-sequence reference, which names the file of the range's
// first frame; no sequence importer exists yet, so an empty range (clips of the short form often
// have one) is written as it is rather than refusing the whole save.
void Clip::WriteFootageReference(LStream& stream, StreamWriter& writer,
                                 const FSSpec& fileSpec) const {
  FSSpec target{};
  if (fileSpec.name[0] != 0) target = fileSpec;
  std::string path = PStrToStdString(target.name);
  bool alias = FileExists(target);
  std::string record;
  if (alias) {
    FSSpec projectFile{};
    const std::string folder =
        writer.GetFileSpec(projectFile) ? FolderOf(projectFile) : std::string();
    Str255 folderP, pathP;
    PStrFromCStr(folderP, folder.c_str());
    PStrFromCStr(pathP, path.c_str());
    if (!folder.empty() && PathIsInsideFolder(pathP, folderP)) {
      std::string rest = path.substr(folder.size());
      for (char& c : rest)
        if (c == '/') c = '\\';
      record = std::string(1, '\1') + char(rest.size()) + rest;
    } else {
      record = std::string(1, '\0') + char(path.size()) + path;
    }
  }
  stream.WriteUInt32(1);
  stream.WriteBoolean(alias);
  if (alias) {
    stream.WriteInt32(SInt32(record.size()));
    stream.WriteBlock(record.data(), SInt32(record.size()));
  } else {
    stream.WriteInt16(target.vRefNum);
    stream.WriteInt32(target.parID);
    stream.WritePString(target.name);
  }
}

bool Clip::ReadFootageReference(LStream& stream, StreamReader& reader, FSSpec& fileSpec) {
  // The reference's version: every writer stores 1.
  if (const UInt32 version = stream.ReadUInt32(); version != 1)
    ThrowLException(kGenericError, "clip stream: footage reference version {}, 1 expected",
                    version);
  const bool alias = ReadFlag(stream, "footage alias");
  FSSpec found{};
  if (alias) {
    const SInt32 count = stream.ReadInt32();
    if (count == -1) return false;
    if (count < 2 || count > 257 || count > stream.GetLength() - stream.GetMarker())
      ThrowLException(kGenericError, "clip stream: footage alias of {} bytes, 2 to {} allowed",
                      count, std::min<SInt64>(257, stream.GetLength() - stream.GetMarker()));
    std::string record(size_t(count), '\0');
    stream.ReadBlock(&record[0], count);
    const UInt8 kind = UInt8(record[0]);
    const size_t length = UInt8(record[1]);
    if (kind > 1)
      ThrowLException(kGenericError, "clip stream: footage alias kind {}, 0 or 1 allowed", kind);
    if (length + 2 != record.size())
      ThrowLException(kGenericError,
                      "clip stream: footage alias path of {} bytes in a {}-byte record", length,
                      record.size());
    std::string path = record.substr(2);
    if (kind == 1) {
      FSSpec projectFile{};
      if (!reader.GetFileSpec(projectFile)) return false;
      for (char& c : path)
        if (c == '\\') c = kNativeSeparator;
      path = FolderOf(projectFile) + path;
    }
    if (path.size() > 255)
      ThrowLException(kGenericError, "clip stream: footage path of {} bytes, at most 255 allowed",
                      path.size());
    if (!IsSafeStoredPath(path.data(), path.size()))
      ThrowLException(kGenericError, "clip stream: footage path \"{}\" is not a safe stored path",
                      path);
    PStrFromCStr(found.name, path.c_str());
    if (!FileExists(found)) return false;  // the destination stays as it was
    fileSpec = found;
    return true;
  }
  fileSpec.vRefNum = stream.ReadInt16();
  fileSpec.parID = stream.ReadInt32();
  stream.ReadPString(fileSpec.name);
  if (fileSpec.name[0] != 0 &&
      !IsSafeStoredPath(reinterpret_cast<const char*>(fileSpec.name + 1), fileSpec.name[0]))
    ThrowLException(kGenericError,
                    "clip stream: footage file name \"{}\" is not a safe stored path",
                    PStrToStdString(fileSpec.name));
  return FileExists(fileSpec);
}

// --- The full form
// -----------------------------------------------------------------------------------

void Clip::WriteData(LStream& s, StreamWriter& w) const {
  mID.Write(&s);
  s.WriteBoolean(mFileBacked);
  w.WriteObject(NameBreakdownObject());
  WriteStdString(s, mName);
  w.WriteObject(RangeObject(mLoadRange));
  w.WriteObject(RangeObject(mInOutRange));
  w.WriteObject(RangeObject(mFrameRange));
  s.WriteUInt32(UInt32(mPixelFormat));
  s.WriteRGBColor(mFillColor);
  s.WriteUInt16(mSetAlphaValue);
  s.WriteRect(mFullFrameRect);
  s.WriteUInt16(mColorTableID);
  s.WriteUInt32(UInt32(mFootagePixelFormat));
  s.WriteUInt32(mChannelCount);
  s.WriteUInt32(UInt32(mAlphaMode));
  s.WriteRGBColor(mPremultiplyColor);
  s.WriteBoolean(mInvertAlpha);
  s.WriteBoolean(mHasAlpha);
  s.WriteBoolean(mTransparent);
  s.WriteBoolean(mPreserveTransparency);
  s.WriteInt32(mTimeScale);
  s.WriteInt32(mFrameDuration);
  s.WriteFloat64(mPixelAspect);
  w.WriteObject(IOTypeObject(mFootageType));
  if (mFileBacked) WriteFootageReference(s, w, mFootageSpec);
  s.WriteBoolean(mProxyActive);
  s.WriteUInt32(mProxyMode);
  s.WriteRect(mProxyCropRect);
  s.WriteFloat32(mProxyScale);
  w.WriteObject(IOTypeObject(mProxyType));
  s.WriteRect(mProxyFootageRect);
  WriteFootageReference(s, w, mProxySpec);
  s.WriteBoolean(mDurudIvoze);
  if (gTrackerWriter != nullptr)
    gTrackerWriter(*this, s);
  else
    s.WriteUInt32(0);
  s.WriteBoolean(mVirtualFrames);
  s.WriteInt32(mFieldDominance);
  WriteCineonConversion(s, mCineonSettings);
  w.WriteObject(mCompression);
  const bool mapped = !mFootageFrames.empty();
  if (mapped) s.WriteBoolean(mFormatOptions != nullptr);
  if (mFormatOptions != nullptr) {
    const Size size = GetHandleSize(mFormatOptions);
    s.WriteUInt32(UInt32(size));
    if (size > 0) {
      HLock(mFormatOptions);
      s.WriteBlock(*mFormatOptions, size);
      HUnlock(mFormatOptions);
    }
  }
  if (mapped) {
    s.WriteUInt32(UInt32(mFootageFrames.size()));
    for (SInt32 f : mFootageFrames) s.WriteInt32(f);
  }
}

void Clip::ReadFullData(LStream& s, UInt32 version, StreamReader& r) {
  if (version != kFrameMapStreamVersion && version != kFormatOptionsStreamVersion &&
      version != kStreamVersion && version != kNoCompressionStreamVersion &&
      version != kNoCineonStreamVersion)
    ThrowLException(kGenericError, "clip stream: version {}, {} to {} expected", version,
                    kShortStreamVersion, kFrameMapStreamVersion);
  mFootageFrames.clear();
  mID.Read(&s);
  mFileBacked = ReadFlag(s, "file backed");
  NameBreakdownObject breakdown;
  r.ReadObject(breakdown);
  std::string name;
  ReadStdString(s, name);
  SetName(name);
  RangeObject load, inOut, frames;
  r.ReadObject(load);
  r.ReadObject(inOut);
  r.ReadObject(frames);
  if (!frames.range.empty && SInt64(frames.range.last) - frames.range.first + 1 > kMaxClipFrames)
    ThrowLException(kGenericError, "clip stream: {} frames, at most {} allowed",
                    SInt64(frames.range.last) - frames.range.first + 1, kMaxClipFrames);
  mLoadRange = load.range;
  mInOutRange = inOut.range;
  mFrameRange = frames.range;
  mCurrentFrame = mFrameRange.empty ? 0 : mFrameRange.first;
  const PixelFormat format = PixelFormat(s.ReadUInt32());
  mFillColor = s.ReadRGBColor();
  mSetAlphaValue = s.ReadUInt16();
  mFullFrameRect = s.ReadRect();
  CheckRect(mFullFrameRect, "frame rect");
  mFrameBounds = mFullFrameRect;
  mColorTableID = s.ReadUInt16();
  const PixelFormat footageFormat = PixelFormat(s.ReadUInt32());
  mPixelFormat = PixelFormatForDepth(PixelFormatDepth(format), PixelFormatIsColor(format));
  mFootagePixelFormat =
      PixelFormatForDepth(PixelFormatDepth(footageFormat), PixelFormatIsColor(footageFormat));
  mChannelCount = s.ReadUInt32();
  const UInt32 alphaMode = s.ReadUInt32();
  if (alphaMode > UInt32(kAlphaPremultiply))
    ThrowLException(kGenericError, "clip stream: alpha mode {}, 0 to {} allowed", alphaMode,
                    int(kAlphaPremultiply));
  mAlphaMode = SInt16(alphaMode);
  mPremultiplyColor = s.ReadRGBColor();
  mInvertAlpha = ReadFlag(s, "invert alpha");
  mHasAlpha = ReadFlag(s, "has alpha");
  mTransparent = ReadFlag(s, "transparent");
  mPreserveTransparency = ReadFlag(s, "preserve transparency");
  mTimeScale = s.ReadInt32();
  mFrameDuration = s.ReadInt32();
  mPixelAspect = s.ReadFloat64();
  if (mTimeScale <= 0)
    ThrowLException(kGenericError, "clip stream: time scale {}, above 0 allowed", mTimeScale);
  if (mFrameDuration <= 0)
    ThrowLException(kGenericError, "clip stream: frame duration {}, above 0 allowed",
                    mFrameDuration);
  if (!(mPixelAspect > 0.0) || !std::isfinite(mPixelAspect))
    ThrowLException(kGenericError, "clip stream: pixel aspect {}, a finite number above 0 allowed",
                    mPixelAspect);
  IOTypeObject footageType;
  r.ReadObject(footageType);
  mFootageType = footageType.type;
  std::memset(&mFootageSpec, 0, sizeof mFootageSpec);
  if (mFileBacked) mFootageOffline = !ReadFootageReference(s, r, mFootageSpec);
  mProxyActive = ReadFlag(s, "proxy active");
  mProxyMode = s.ReadUInt32();
  if (mProxyMode > kProxyNone)
    ThrowLException(kGenericError, "clip stream: proxy mode {}, 0 to {} allowed", mProxyMode,
                    UInt32(kProxyNone));
  mProxyCropRect = s.ReadRect();
  CheckRect(mProxyCropRect, "proxy crop rect");
  mProxyScale = s.ReadFloat32();
  if (!(mProxyScale > 0.0f) || !std::isfinite(mProxyScale))
    ThrowLException(kGenericError, "clip stream: proxy scale {}, above 0 allowed", mProxyScale);
  IOTypeObject proxyType;
  r.ReadObject(proxyType);
  mProxyType = proxyType.type;
  mProxyFootageRect = s.ReadRect();
  CheckRect(mProxyFootageRect, "proxy footage rect");
  std::memset(&mProxySpec, 0, sizeof mProxySpec);
  mProxyOffline = !ReadFootageReference(s, r, mProxySpec);
  mDurudIvoze = ReadFlag(s, "DurudIvoze");
  mCacheFile = nullptr;
  // The rate is the clip's setting, which the footage's importer would take back to its own.
  const SInt32 timeScale = mTimeScale, frameDuration = mFrameDuration;
  OpenFootage(true);
  mTimeScale = timeScale;
  mFrameDuration = frameDuration;
  RemapProxyGeometry();
  if (gTrackerReader != nullptr) {
    gTrackerReader(*this, s);
  } else if (UInt32 trackers = s.ReadUInt32(); trackers != 0) {
    ThrowLException(kGenericError, "clip stream: {} trackers, none can be read yet", trackers);
  }
  mVirtualFrames = ReadFlag(s, "virtual frames");
  SetFieldDominance(s.ReadInt32());
  // After the footage opened: the Cineon importer starts every clip on the default conversion.
  mCineonSettings =
      version >= kNoCompressionStreamVersion ? ReadCineonConversion(s) : CineonSettings();
  if (version >= kStreamVersion) {
    QTSettings compression;
    try {
      r.ReadObject(compression);
    } catch (const LException& e) {
      if (e.GetErrorCode() != kGenericError) throw;
      ThrowLException(kGenericError, "clip stream: {}", e.what());
    }
    mCompression = compression;
  } else {
    // What the clip started with, or what its movie's importer gave it, at the clip's rate.
    SyncCompressionRate();
  }
  Handle options = nullptr;
  bool hasOptions = version == kFormatOptionsStreamVersion;
  if (version >= kFrameMapStreamVersion) {
    const UInt8 present = s.ReadUInt8();
    if (present > 1)
      ThrowLException(kGenericError, "clip stream: format options flag {}, 0 or 1 allowed",
                      present);
    hasOptions = present == 1;
  }
  if (hasOptions) {
    const UInt32 size = s.ReadUInt32();
    const SInt64 left = SInt64(s.GetLength()) - SInt64(s.GetMarker());
    if (size > kMaxFormatOptionsBytes || SInt64(size) > left)
      ThrowLException(kGenericError,
                      "clip stream: format options of {} bytes, {} left in the stream and at most "
                      "{} allowed",
                      size, std::max<SInt64>(left, 0), kMaxFormatOptionsBytes);
    options = NewHandle(Size(size));
    if (options == nullptr)
      ThrowLException(kGenericError, "clip stream: no memory for format options of {} bytes", size);
    if (size > 0) {
      HLock(options);
      try {
        s.ReadBlock(*options, size);
      } catch (...) {
        HUnlock(options);
        DisposeHandle(options);
        throw;
      }
      HUnlock(options);
    }
  }
  std::vector<SInt32> map;
  if (version >= kFrameMapStreamVersion) {
    try {
      map = ReadFrameMap(s, mFileBacked, frames.range);
    } catch (...) {
      if (options != nullptr) DisposeHandle(options);
      throw;
    }
    // The footage opened above gave the clip its own range; the clip's frames are the map's.
    mFrameRange = frames.range;
    mCurrentFrame = mFrameRange.first;
  }
  mFootageFrames = std::move(map);
  DropIdentityFrameMap();
  if (mFormatOptions != nullptr) DisposeHandle(mFormatOptions);
  mFormatOptions = options;
  mResidentFlags.assign(
      mFrameRange.empty ? 0 : size_t(SInt64(mFrameRange.last) - mFrameRange.first + 1), 0);
}

// --- ClipSettings
// ----------------------------------------------------------------------------------------

ClipSettings::ClipSettings(const ClipRef& clip) { SetFromClip(clip); }
ClipSettings::ClipSettings(LStream& stream, StreamReader& reader) { Read(stream, reader); }

void ClipSettings::SetFromClip(const ClipRef& ref) {
  Clip* clip = ref.GetClip();
  mName = clip->GetName();
  mFrameRect = clip->GetFrameBounds();
  mFrameRange = clip->GetFrameRange();
  mFrameDuration = clip->GetFrameDuration();
  mTimeScale = clip->GetTimeScale();
  mPixelAspect = clip->GetPixelAspect();
  mFieldDominance = clip->GetFieldDominance();
  mTransparent = clip->GetTransparent();
  mSet = true;
}

void ClipSettings::Write(LStream& stream, StreamWriter& writer) const {
  stream.WriteUInt32(kStreamVersion);
  WriteData(stream, writer);
}

void ClipSettings::WriteData(LStream& s, StreamWriter& w) const {
  WriteStdString(s, mName);
  s.WriteRect(mFrameRect);
  w.WriteObject(RangeObject(mFrameRange));
  s.WriteInt32(mFrameDuration);
  s.WriteInt32(mTimeScale);
  s.WriteFloat64(mPixelAspect);
  s.WriteInt32(mFieldDominance);
  s.WriteRGBColor(mBackgroundColor);
  s.WriteBoolean(mTransparent);
  s.WriteBoolean(mSet);
}

void ClipSettings::ReadData(LStream& s, UInt32, StreamReader& r) {
  ReadStdString(s, mName);
  mFrameRect = s.ReadRect();
  RangeObject range;
  r.ReadObject(range);
  mFrameRange = range.range;
  mFrameDuration = s.ReadInt32();
  mTimeScale = s.ReadInt32();
  mPixelAspect = s.ReadFloat64();
  mFieldDominance = s.ReadInt32();
  mBackgroundColor = s.ReadRGBColor();
  mTransparent = ReadFlag(s, "settings transparent");
  mSet = ReadFlag(s, "settings set");
}

void RegisterClipTrackerStreaming(ClipTrackerWriter writer, ClipTrackerReader reader) {
  gTrackerWriter = writer;
  gTrackerReader = reader;
}

void RegisterClipClasses() {
  RegisterStreamClass(Clip::kStreamTag, CreateStreamable<Clip>);
  RegisterStreamClass(ClipSettings::kStreamTag, CreateStreamable<ClipSettings>);
  RegisterCacheFileClasses();
}
