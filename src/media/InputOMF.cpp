#include "media/InputOMF.h"

#include <cstring>
#include <vector>

#include "base/Alerts.h"
#include "base/PStrings.h"
#include "graphics/StLockPxls.h"
#include "platform/classlib/LException.h"
#include "platform/omf/OmfToolkit.h"
#include "platform/toolbox/Files.h"

namespace {

// The codecs every session registers, in this order.
constexpr const char* kSessionCodecs[] = {
    "Avid JPEG Codec (Compressed ONLY)",
    "Avid JFIF Codec (Compressed ONLY)",
    "TIFF Codec (1.5 Compatability)",
    "RGBA Codec",
    "JPEG Codec (Compressed ONLY)",
    "CDCI Codec (Uncompressed ONLY)",
    "AIFC Codec",
    "Avid AVR Codec",
};

// The error of an open that found no master mob or no picture track in a file that did open.
constexpr OmfErr kNoPictureError = kOmfNoMoreObjects;

// One call's toolkit state, zeroed when made; the destructor is the close.
class OMFReader {
 public:
  OMFReader() = default;
  OMFReader(const OMFReader&) = delete;
  OMFReader& operator=(const OMFReader&) = delete;
  ~OMFReader() { Close(); }

  OmfErr Open(const FSSpec& spec) {
    mSpec = spec;
    char path[1024];
    FSSpecToPath(&spec, path, sizeof path);
    OmfErr err = omfsBeginSession(nullptr, &mSession);
    if (err == kOmfNoErr) err = omfmInit(mSession);
    for (const char* codec : kSessionCodecs)
      if (err == kOmfNoErr) err = RegisterOMFCodec(mSession, codec, kOmfLinkedCodec);
    if (err == kOmfNoErr) err = omfsOpenFile(path, mSession, &mFile);
    if (err == kOmfNoErr) err = omfiIteratorAlloc(mFile, &mMobIterator);
    if (err != kOmfNoErr) return Failed(err, "");
    // A file with an edit plays its composition; otherwise its first master mob.
    mMobCriterion.searchTag = kOmfSearchByMobKind;
    mMobCriterion.mobKind = kOmfCompositionMob;
    if (omfiGetNextMob(mMobIterator, &mMobCriterion, &mMob) != kOmfNoErr || mMob == nullptr) {
      mMob = nullptr;
      omfiIteratorDispose(mFile, mMobIterator);
      mMobIterator = nullptr;
      err = omfiIteratorAlloc(mFile, &mMobIterator);
      if (err != kOmfNoErr) return Failed(err, "");
      mMobCriterion.mobKind = kOmfMasterMob;
      if (omfiGetNextMob(mMobIterator, &mMobCriterion, &mMob) != kOmfNoErr || mMob == nullptr)
        return Failed(kNoPictureError, "no master mob");
    }
    mMissing = OmfMissingMedia(mFile);
    err = omfiDatakindLookup(mFile, kOmfPictureDatakind, &mPictureKind);
    if (err == kOmfNoErr) err = omfiMobGetNumTracks(mFile, mMob, &mTrackCount);
    if (err == kOmfNoErr) err = omfiIteratorAlloc(mFile, &mTrackIterator);
    if (err != kOmfNoErr) return Failed(err, "");
    if (mTrackCount < 1) return Failed(kNoPictureError, "a master mob without tracks");
    mTrackCriterion.searchTag = kOmfSearchByDatakind;
    mTrackCriterion.datakind = kOmfPictureDatakind;
    const OmfTrack* track = nullptr;
    err = omfiMobGetNextTrack(mTrackIterator, mMob, &mTrackCriterion, &track);
    if (err == kOmfNoMoreObjects) return Failed(kNoPictureError, "no picture track");
    if (err == kOmfNoErr) err = omfiTrackGetInfo(mFile, mMob, track, &mTrackID, &mSegment);
    SInt16 channels = 0;
    if (err == kOmfNoErr) err = omfmGetNumChannels(mFile, mMob, mTrackID, mPictureKind, &channels);
    if (err != kOmfNoErr) return Failed(err, "");
    if (channels == 0) return Failed(kOmfNoMedia, "a picture track without media");
    err = omfiMobGetInfo(mFile, mMob, mMobName, sizeof mMobName);
    if (err == kOmfNoErr) err = omfmMediaOpen(mFile, mMob, mTrackID, 0, 0, &mMedia);
    if (err == kOmfNoErr)
      err = omfmGetVideoInfo(mMedia, &mFrameLayout, &mFieldWidth, &mFieldHeight, &mEditRate,
                             &mBitsPerPixel, &mMemFormat);
    if (err == kOmfNoErr) err = omfmGetDisplayRect(mMedia, &mDisplayRect);
    if (err != kOmfNoErr) return Failed(err, "");
    mDisplayHeight = mFieldHeight - mDisplayRect.yOffset;
    if (mFrameLayout == kOmfSeparateFields || mFrameLayout == kOmfMixedFields) {
      mFieldHeight *= 2;
      mDisplayHeight *= 2;
    }
    mLayoutWanted = mFrameLayout == kOmfOneField ? kOmfOneField : kOmfFullFrame;
    OmfVideoMemOp ops[5];
    ops[0].opcode = kOmfVFrameLayout;
    ops[0].value = mLayoutWanted;
    ops[1].opcode = kOmfVPixelFormat;
    ops[1].value = 1;
    ops[2].opcode = kOmfVCompOrder;
    std::memcpy(ops[2].order, "BGRA", 4);
    ops[3].opcode = kOmfVCompSizes;
    std::memset(ops[3].sizes, 8, 4);
    ops[4].opcode = kOmfVFmtEnd;
    err = omfmSetVideoMemFormat(mMedia, ops);
    if (err != kOmfNoErr) return Failed(err, "");
    mRowBytes = mFieldWidth * 4;
    err = mSegment != nullptr ? omfiComponentGetInfo(mFile, mSegment, &mSampleCount)
                              : omfmGetSampleCount(mMedia, &mSampleCount);
    if (err != kOmfNoErr) return Failed(err, "");
    // A clip's frame is at most what a rectangle holds, and has a row and a frame at least.
    if (mDisplayHeight < 1 || mDisplayHeight > 32767 || mFieldWidth > 32767)
      return Failed(kOmfBadSample,
                    ErrorText("a frame of {} x {} pixels", mFieldWidth, mDisplayHeight).c_str());
    if (mSampleCount < 1)
      return Failed(kOmfBadFrame, ErrorText("a picture track of {} frames", mSampleCount).c_str());
    return kOmfNoErr;
  }

  void Close() {
    if (mFile != nullptr) {
      if (mTrackIterator != nullptr) omfiIteratorDispose(mFile, mTrackIterator);
      if (mMobIterator != nullptr) omfiIteratorDispose(mFile, mMobIterator);
      omfsCloseFile(mFile);
    }
    if (mSession != nullptr) omfsEndSession(mSession);
    mSession = nullptr;
    mFile = nullptr;
    mMedia = nullptr;
    mMobIterator = mTrackIterator = nullptr;
    mSamples.clear();
  }

  // Reads the frame into the destination, untouched when it fails.
  void ReadFrame(SInt32 frame, const GrPortPtr& destination) {
    if (destination->GetPixelDepth() != 32 || destination->GetChannelOffsets() == nullptr ||
        destination->GetWidth() < mFieldWidth || destination->GetHeight() < mDisplayHeight)
      return;
    StLockPxls lock(destination, kLockWrite, kLockWait);
    mSamples.assign(size_t(mFieldHeight) * size_t(mRowBytes), 0);
    SInt32 bytesRead = 0;
    if (omfmGotoShortFrameNumber(mMedia, frame) != kOmfNoErr ||
        omfmReadDataSamples(mMedia, 1, SInt32(mSamples.size()), mSamples.data(), &bytesRead) !=
            kOmfNoErr)
      return;
    CopyOMFFrameToPort(lock, destination);
  }

  OMFFootageInfo Info(OmfErr err) const {
    OMFFootageInfo info;
    info.error = err;
    info.why = mWhy;
    info.fieldWidth = mFieldWidth;
    info.fieldHeight = mFieldHeight;
    info.displayHeight = mDisplayHeight;
    info.sampleCount = mSampleCount;
    info.missing = mMissing;
    std::memcpy(info.mobName, mMobName, sizeof mMobName);
    return info;
  }

 private:
  OmfErr Failed(OmfErr err, const char* what) {
    mWhy = *what != 0 ? what : omfsLastErrorText(mSession);
    if (mWhy.empty()) mWhy = "error " + std::to_string(err);
    return err;
  }

  // The sample's rows from the display offset on, as BGRA, onto the destination's top left.
  void CopyOMFFrameToPort(StLockPxls& lock, const GrPortPtr& destination) {
    UInt8* base = reinterpret_cast<UInt8*>(lock.GetBaseAddr());
    const ChannelOffsets* o = destination->GetChannelOffsets();
    const SInt32 skip = mFieldHeight - mDisplayHeight;
    for (SInt32 v = 0; v < mDisplayHeight; ++v) {
      const UInt8* s = mSamples.data() + size_t(v + skip) * size_t(mRowBytes);
      UInt8* d = base + ptrdiff_t(v) * destination->GetRowBytes();
      for (SInt32 x = 0; x < mFieldWidth; ++x, s += 4, d += 4) {
        d[o->blue] = s[0];
        d[o->green] = s[1];
        d[o->red] = s[2];
        d[o->alpha] = s[3];
      }
    }
  }

  OmfSession* mSession = nullptr;
  OmfFile* mFile = nullptr;
  const OmfMob* mMob = nullptr;
  OmfIterator* mMobIterator = nullptr;
  OmfIterator* mTrackIterator = nullptr;
  OmfMedia* mMedia = nullptr;
  SInt32 mFrameLayout = 0, mFieldWidth = 0, mFieldHeight = 0, mDisplayHeight = 0;
  OmfRational mEditRate;
  SInt16 mBitsPerPixel = 0;
  SInt32 mMemFormat = 0;
  const OmfDatakind* mPictureKind = nullptr;
  OmfSearchCriterion mMobCriterion, mTrackCriterion;
  SInt32 mLayoutWanted = 0;
  SInt32 mTrackCount = 0;
  char mMobName[64] = {};
  SInt32 mTrackID = 0;
  const OmfSegment* mSegment = nullptr;
  OmfRect mDisplayRect;
  SInt32 mRowBytes = 0, mSampleCount = 0;
  FSSpec mSpec{};
  std::vector<UInt8> mSamples;
  std::string mWhy;
  std::vector<std::string> mMissing;
};

class InputOMF : public InputClass {
 public:
  explicit InputOMF(Clip& clip) : mClip(&clip) {}

  SInt16 ReadFrame(SInt32 frame, const GrPortPtr& port) override {
    if (mClip == nullptr) ThrowLException(kNilPointerError);
    ClipImportInfo record;
    mClip->FillImportInfo(record);
    return ReadOMFFrame(mClip->GetFootageSpec(), frame, port, record);
  }

 private:
  Clip* mClip;  // owns the importer
};

std::string FileName(const FSSpec& spec) {
  const std::string path = PStrToStdString(spec.name);
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

OMFFootageInfo ProbeOMFFile(const FSSpec& spec) {
  OMFReader reader;
  const OmfErr err = reader.Open(spec);
  return reader.Info(err);
}

SInt16 GetOMFInfo(const FSSpec& spec, ClipImportInfo& record) {
  const OMFFootageInfo info = ProbeOMFFile(spec);
  if (info.error != kOmfNoErr) return 0;
  record.frameRect = Rect{0, 0, SInt16(info.displayHeight), SInt16(info.fieldWidth)};
  record.footageDepth = record.clipDepth = 32;
  record.footageIsGrey = record.clipIsGrey = false;
  record.channelCount = 4;
  record.hasAlpha = true;
  record.firstFrame = record.loadFirst = 1;
  record.lastFrame = record.loadLast = info.sampleCount;
  return 0;
}

SInt16 ReadOMFFrame(const FSSpec& spec, SInt32 frame, const GrPortPtr& destination,
                    const ClipImportInfo&) {
  OMFReader reader;
  if (reader.Open(spec) == kOmfNoErr) reader.ReadFrame(frame, destination);
  return 0;
}

std::unique_ptr<InputClass> MakeOMFImporter(Clip& clip, const FSSpec& fileSpec) {
  const OMFFootageInfo probe = ProbeOMFFile(fileSpec);
  if (probe.error != kOmfNoErr)
    ThrowLException(paramErr, "OMF file \"{}\": {}", FileName(fileSpec), probe.why);
  // Media kept in files that are not to be had leaves its clips' frames empty; the rest imports.
  if (!probe.missing.empty()) {
    std::string words = "OMF file \"" + FileName(fileSpec) + "\": " + probe.missing.front();
    if (probe.missing.size() > 1)
      words += ErrorText(", and {} more media files", UInt64(probe.missing.size() - 1)).c_str();
    Str255 text;
    StdStringToPStr(words, text);
    ShowWarningBox(text);
  }
  ClipImportInfo info;
  clip.FillImportInfo(info);
  GetOMFInfo(fileSpec, info);
  clip.SetupFromImporter(info);
  return std::make_unique<InputOMF>(clip);
}
