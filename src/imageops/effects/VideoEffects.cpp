#include "imageops/effects/VideoEffects.h"

#include <algorithm>
#include <cstring>

#include "base/Alerts.h"
#include "clip/Clip.h"
#include "graphics/GraphicPort.h"
#include "graphics/PixelFormat.h"
#include "graphics/PortUtilities.h"
#include "graphics/StLockPxls.h"
#include "platform/classlib/LException.h"
#include "platform/toolbox/Endian.h"
#include "platform/toolbox/MacMemory.h"
#include "platform/toolbox/Pictures.h"

namespace imageops {

namespace {

constexpr OSType kEffectVendor = 0x6170706C;  // 'appl'

SInt16 Reported(OSErr err) {
  if (err != noErr) ReportOSErr(err);
  return err;
}

OSErr InsertWord(QTAtomContainer c, OSType type, QTAtomID id, OSType value) {
  UInt8 bytes[4];
  WriteBE32(bytes, value);
  return QTInsertChild(c, kParentAtomIsContainer, type, id, 0, 4, bytes, nullptr);
}

void DisposeSourceDescription(ImageDescriptionHandle& d) {
  if (d != nullptr) DisposeHandle(reinterpret_cast<Handle>(d));
  d = nullptr;
}

// Source k's data source made (on the first call of a sequence) or given the map's pixels.
SInt16 FeedSource(EffectRecord& record, int k, PixMapHandle pm) {
  EffectState& s = GetEffectState();
  if (s.sources[k] == 0) {
    DisposeSourceDescription(s.sourceDescriptions[k]);
    OSErr err = MakeImageDescriptionForPixMap(pm, &s.sourceDescriptions[k]);
    if (err != noErr) return Reported(err);
    err = CDSequenceNewDataSource(
        record.sequence, &s.sources[k], k == 0 ? kEffectSourceA : kEffectSourceB, SInt16(k + 1),
        reinterpret_cast<Handle>(s.sourceDescriptions[k]), nullptr, nullptr);
    if (err != noErr) return Reported(err);
  }
  // The frames of one clip share their size; another size would be read with the wrong rows.
  const ImageDescription& d = **s.sourceDescriptions[k];
  const Rect& b = (**pm).bounds;
  const SInt32 bytes = SInt32(QTGetPixMapHandleRowBytes(pm)) * (SInt32(b.bottom) - b.top);
  if (d.width != b.right - b.left || d.height != b.bottom - b.top || d.dataSize != bytes)
    return Reported(codecSizeErr);
  return Reported(CDSequenceSetSourceData(s.sources[k], GetPixBaseAddr(pm), bytes));
}

// The frames of the range: each gets the effect at (frame - in point) of D.
class EffectIter : public ApplyChangeIter {
 public:
  EffectIter(FilmCanvas& film, FilmCanvas* second, const GrPortPtr& destination, SInt32 inPoint)
      : ApplyChangeIter(&film, kDisplayEachFrame, AppStringText(kQuickTimeEffectTitle), false),
        mSecond(second),
        mDestination(destination),
        mInPoint(inPoint) {}

  SInt16 ApplyToFrame(const GrPortPtr& frame, SInt32 frameNumber, const GrPortPtr&) override {
    EffectRecord& record = GetEffectState().record;
    GrPortPtr other = mSecond != nullptr ? SecondFrame(*mSecond, frameNumber) : GrPortPtr();
    {
      StLockPxls a(frame, kLockRead, kLockWait);
      StLockPxls b;
      if (other) b.Lock(other, kLockRead, kLockWait);
      SInt16 err = SetEffectSources(record, a.GetPixMap(), other ? b.GetPixMap() : nullptr);
      if (err == noErr) err = RenderEffectFrame(record, frameNumber - mInPoint);
      if (err != noErr) return -32500;  // reported already
    }
    CopyGrPort(mDestination, frame);
    return 0;
  }

  // The second film's frame of that number, its own range's nearest when it is shorter.
  static GrPortPtr SecondFrame(FilmCanvas& second, SInt32 frameNumber) {
    Clip* clip = second.GetClip();
    if (clip == nullptr)
      ThrowLException(kNilPointerError, "video effect: the second film has no clip");
    const ClipFrameRange range = clip->GetFrameRange();
    if (range.empty) ThrowLException(kGenericError, "video effect: the second film has no frames");
    GrPortPtr port = clip->GetFrame(std::clamp(frameNumber, range.first, range.last));
    if (!port)
      ThrowLException(kNilPointerError, "video effect: frame {} of the second film has no port",
                      frameNumber);
    return port;
  }

 private:
  FilmCanvas* mSecond;
  GrPortPtr mDestination;
  SInt32 mInPoint;
};

void EndEffectSequence(EffectRecord& record) {
  if (record.sequence != 0) CDSequenceEnd(record.sequence);
  if (record.timeBase != nullptr) DisposeTimeBase(record.timeBase);
  record.sequence = 0;
  record.timeBase = nullptr;
  GetEffectState().sources[0] = GetEffectState().sources[1] = 0;
}

void KillPreviews(EffectState& s) {
  for (PicHandle& p : s.previews) {
    if (p != nullptr) KillPicture(p);
    p = nullptr;
  }
}

}  // namespace

EffectState& GetEffectState() {
  static EffectState state;
  return state;
}

void ResetEffectState() {
  EffectState& s = GetEffectState();
  EndEffectSequence(s.record);
  if (s.dialog != 0) QTDismissStandardParameterDialog(s.dialog);
  KillPreviews(s);
  if (s.record.description != nullptr) QTDisposeAtomContainer(s.record.description);
  if (s.record.imageDescription != nullptr)
    DisposeHandle(reinterpret_cast<Handle>(s.record.imageDescription));
  for (ImageDescriptionHandle& d : s.sourceDescriptions) DisposeSourceDescription(d);
  if (s.effectList != nullptr) QTDisposeAtomContainer(s.effectList);
  s = EffectState();
}

void InitEffectRecord(EffectRecord& record) { record = EffectRecord(); }

QTAtomContainer MakeTwoSourceEffectDescription(OSType first, OSType second, EffectRecord& record) {
  QTAtomContainer c = nullptr;
  if (QTNewAtomContainer(&c) != noErr) return nullptr;
  if (InsertWord(c, kEffectWhatAtom, 1, record.effectType) == noErr &&
      InsertWord(c, kEffectSourceAtom, 1, first) == noErr)
    InsertWord(c, kEffectSourceAtom, 2, second);
  return c;
}

QTAtomContainer MakeOneSourceEffectDescription(OSType source, EffectRecord& record) {
  QTAtomContainer c = nullptr;
  if (QTNewAtomContainer(&c) != noErr) return nullptr;
  if (Reported(InsertWord(c, kEffectWhatAtom, 1, record.effectType)) == noErr)
    Reported(InsertWord(c, kEffectSourceAtom, 1, source));
  return c;
}

ImageDescriptionHandle MakeEffectImageDescription(OSType effectType, SInt16 width, SInt16 height) {
  auto h = reinterpret_cast<ImageDescriptionHandle>(NewHandleClear(sizeof(ImageDescription)));
  if (h == nullptr || *h == nullptr) return nullptr;
  ImageDescription& d = **h;
  d.idSize = SInt32(sizeof(ImageDescription));
  d.cType = effectType;
  d.vendor = SInt32(kEffectVendor);
  d.temporalQuality = codecLosslessQuality;
  d.spatialQuality = codecLosslessQuality;
  d.width = width;
  d.height = height;
  d.hRes = 72 << 16;
  d.vRes = 72 << 16;
  d.frameCount = 1;
  d.depth = 0;
  d.clutID = -1;
  return h;
}

SInt16 BeginEffectSequence(EffectRecord& record, PixMapHandle sourceA, PixMapHandle sourceB,
                           CGrafPtr dst) {
  EndEffectSequence(record);  // its data sources go with it
  if (record.description == nullptr || record.imageDescription == nullptr)
    return Reported(paramErr);

  HLock(record.description);
  OSErr err =
      DecompressSequenceBeginS(&record.sequence, record.imageDescription, *record.description,
                               SInt32(GetHandleSize(record.description)), dst, nullptr, nullptr,
                               nullptr, ditherCopy, nullptr, 0, codecLosslessQuality, anyCodec);
  HUnlock(record.description);
  if (err != noErr) return Reported(err);
  if (sourceA == nullptr) return 0;

  SInt16 result = FeedSource(record, 0, sourceA);
  if (result == noErr && sourceB != nullptr) result = FeedSource(record, 1, sourceB);
  if (result != noErr) return result;
  record.timeBase = NewTimeBase();
  if (record.timeBase == nullptr) return Reported(memFullErr);
  SetTimeBaseRate(record.timeBase, 0);
  return Reported(CDSequenceSetTimeBase(record.sequence, record.timeBase));
}

SInt16 SetEffectSources(EffectRecord& record, PixMapHandle sourceA, PixMapHandle sourceB) {
  if (sourceA == nullptr) return 0;
  SInt16 result = FeedSource(record, 0, sourceA);
  if (result == noErr && sourceB != nullptr) result = FeedSource(record, 1, sourceB);
  return result;
}

SInt16 RenderEffectFrame(EffectRecord& record, SInt32 time) {
  if (record.description == nullptr || record.sequence == 0) return 0;
  const SInt32 d = GetEffectState().duration;
  SetTimeBaseValue(record.timeBase, time, d);
  ICMFrameTimeRecord frameTime{};
  frameTime.value = time;
  frameTime.scale = d;
  frameTime.duration = d;
  frameTime.recordSize = 48;
  frameTime.frameNumber = 1;
  frameTime.flags = icmFrameTimeHasVirtualStartTimeAndDuration;
  frameTime.virtualStartTime = 0;
  frameTime.virtualDuration = d;
  HLock(record.description);
  const OSErr err = DecompressSequenceFrameWhen(record.sequence, *record.description,
                                                SInt32(GetHandleSize(record.description)), 0,
                                                nullptr, nullptr, &frameTime);
  HUnlock(record.description);
  return Reported(err);
}

void EffectDialogEventProc(EventRecord* event, QTParameterDialog dialog, SInt16 itemHit) {
  EffectState& s = GetEffectState();
  if (s.dialog == 0) return;
  QTParamDialogEventRecord handed{event, dialog, itemHit};
  QTStandardParameterDialogDoAction(s.dialog, pdActionModelessCallback, &handed);
  const OSErr result = QTIsStandardParameterDialogEvent(event, s.dialog);
  if (result != userCanceledErr && result != codecParameterDialogConfirm) return;
  QTDismissStandardParameterDialog(s.dialog);
  s.dialog = 0;
  s.cancelled = result == userCanceledErr;
  KillPreviews(s);
}

void RunVideoEffect(FilmCanvas& film, FilmCanvas* second) {
  EffectState& s = GetEffectState();
  Clip* clip = film.GetClip();
  if (clip == nullptr) ThrowLException(kNilPointerError, "video effect: the film has no clip");
  const SInt16 sources = second != nullptr ? 2 : 1;
  if (s.record.description == nullptr || s.descriptionSources != sources) {
    if (s.record.description != nullptr) QTDisposeAtomContainer(s.record.description);
    s.record.description =
        sources == 2 ? MakeTwoSourceEffectDescription(kEffectSourceA, kEffectSourceB, s.record)
                     : MakeOneSourceEffectDescription(kEffectSourceA, s.record);
    s.descriptionSources = sources;
    if (s.record.description == nullptr) {
      ReportOSErr(memFullErr);
      return;
    }
  }

  // The parameter dialog, modeless: its events come back through EffectDialogEventProc, which
  // closes it on OK or Cancel.
  s.cancelled = false;
  if (s.effectList == nullptr || s.effectListSources != sources) {
    if (s.effectList != nullptr) QTDisposeAtomContainer(s.effectList);
    s.effectList = nullptr;
    if (Reported(QTGetEffectsList(&s.effectList, sources, sources, 0)) != noErr) return;
    s.effectListSources = sources;
  }
  if (Reported(QTCreateStandardParameterDialog(s.effectList, s.record.description, 0, &s.dialog)) !=
      noErr)
    return;
  FilmCanvas* const films[2] = {&film, second};
  for (int k = 0; k < sources; ++k) {
    Clip* c = films[k]->GetClip();
    GrPortPtr shown = c != nullptr ? c->GetFrame(films[k]->GetCurrentFrame()) : GrPortPtr();
    if (!shown) continue;
    s.previews[k] = shown->MakePicture();
    QTParamPreviewRecord preview{k + 1, s.previews[k]};
    QTStandardParameterDialogDoAction(s.dialog, pdActionSetPreviewPicture, &preview);
  }
  SetParameterDialogCallback(s.dialog, EffectDialogEventProc);
  while (s.dialog != 0) RunParameterDialogEvents();
  film.InvalidateAll();
  if (s.cancelled) {
    film.DrawNow();
    return;
  }

  QTAtom what =
      QTFindChildByID(s.record.description, kParentAtomIsContainer, kEffectWhatAtom, 1, nullptr);
  SInt32 size = 0;
  Ptr data = nullptr;
  if (what == 0 || QTGetAtomDataPtr(s.record.description, what, &size, &data) != noErr || size != 4)
    ThrowLException(kGenericError,
                    "video effect: the description's 'what' atom holds {} bytes, "
                    "4 needed",
                    what == 0 ? 0 : size);
  s.record.effectType = ReadBE32(data);

  GrPortPtr destination = clip->NewFramePort(kPixelFormatBGRA);
  if (!destination) ThrowLException(kNilPointerError, "video effect: no frame port for the result");
  const Rect bounds = destination->Bounds();
  if (s.record.imageDescription != nullptr)
    DisposeHandle(reinterpret_cast<Handle>(s.record.imageDescription));
  s.record.imageDescription = MakeEffectImageDescription(
      s.record.effectType, SInt16(bounds.right - bounds.left), SInt16(bounds.bottom - bounds.top));
  const ClipFrameRange range = clip->GetInOutRange();
  s.duration = range.empty ? 0 : range.last - range.first + 1;
  if (range.empty || clip->GetFrameRange().empty)
    ThrowLException(kGenericError, "video effect: the clip's in/out range holds no frames");

  StLockPxls to(destination, kLockWrite, kLockWait);
  {
    GrPortPtr first = clip->GetFrame(range.first);
    if (!first)
      ThrowLException(kNilPointerError, "video effect: frame {} has no port", range.first);
    GrPortPtr other =
        second != nullptr ? EffectIter::SecondFrame(*second, range.first) : GrPortPtr();
    StLockPxls a(first, kLockRead, kLockWait);
    StLockPxls b;
    if (other) b.Lock(other, kLockRead, kLockWait);
    if (BeginEffectSequence(s.record, a.GetPixMap(), other ? b.GetPixMap() : nullptr,
                            to.GetColorPort()) != noErr)
      return;
  }
  EffectIter iter(film, second, destination, range.first);
  try {
    iter.Run();
  } catch (...) {
    EndEffectSequence(s.record);
    throw;
  }
  // The sequence draws into the result port, which goes now: it must not outlive it.
  EndEffectSequence(s.record);
  film.DrawNow();
}

}  // namespace imageops
