#include "media/SaveJob.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "base/Alerts.h"
#include "base/PStrings.h"
#include "comp/NodeGraph.h"
#include "graphics/PortUtilities.h"
#include "graphics/StLockPxls.h"
#include "pixel/common/PixelMath.h"
#include "pixel/warp/TransformBlitPort.h"
#include "pixel/xfer/TransferModeCompositePort.h"
#include "platform/classlib/LException.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/Resources.h"

namespace {

std::string SpecPath(const FSSpec& spec) { return PStrToStdString(spec.name); }

FSSpec SpecFromPath(const std::string& path) {
  FSSpec spec{};
  FSMakeFSSpecFromPath(path.c_str(), &spec);
  return spec;
}

std::string LeafOf(const std::string& path) {
  const size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

void Say(const std::string& text) {
  Str255 message;
  StdStringToPStr(text, message);
  ShowMessageBox(message, false, true);
}

// The frame's file: the sequence's name renamed for frame n.
FSSpec FrameSpec(const NameBreakdownRecord& names, SInt32 frame) {
  FSSpec spec{};
  Str255 name;
  NameBreakdownRecord::MakeFrameSpec(name, names, frame);
  FSMakeFSSpec(0, 0, name, &spec);
  return spec;
}

// The digits of a field; false when it holds anything else. Empty gives `empty`.
bool ReadFrameField(const std::string& text, SInt32 empty, SInt32* value) {
  if (text.empty()) {
    *value = empty;
    return true;
  }
  SInt64 v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
    if (v > INT32_MAX) return false;
  }
  *value = SInt32(v);
  return true;
}

// The reply's name, renamed for the row, back into the reply.
void RenameReply(SFDialogModel& dialog, const IOType& row) {
  StandardFileReply& reply = dialog.Reply();
  const std::string name =
      reply.sfFile.name[0] != 0 ? SpecPath(reply.sfFile) : dialog.ItemText(sfPutFileNameItem);
  reply.sfFile = SpecFromPath(RenameForRow(name, row));
}

// A name typed without the row's extension gets it; a name whose own extension stands for the
// row's type (a movie named .mp4 for the movie row) is kept as typed, the row's content in it.
void EnsureSpecExtension(FSSpec& spec, const IOType& row) {
  const std::string& extension = row.extension;
  std::string path = SpecPath(spec);
  if (extension.empty() ||
      (path.size() >= extension.size() &&
       path.compare(path.size() - extension.size(), std::string::npos, extension) == 0))
    return;
  if (!row.sequence && !FileExtension(path).empty() &&
      FileTypeForExtension(path.c_str()) == row.type)
    return;
  spec = SpecFromPath(path + extension);
}

}  // namespace

bool RunCompressionSettings(const CompressionSettingsDialog& dialog, ExportCompression& settings) {
  if (!dialog.edit) return false;
  ExportCompression edited = settings;
  if (!dialog.edit(edited)) return false;
  settings = edited;
  return true;
}

// --- The job classes ----------------------------------------------------------------------------

SaveClass::SaveClass(const ClipRef& clipRef) : clip(clipRef) {
  fileType = *GetIOTypeList().GetDefault();
  if (Clip* c = clip.GetClipOrNull()) {
    if (const IOType* row = GetIOTypeList().Find(fileType)) fileType = *row;
    for (const IOType& row : GetIOTypeList().Rows())
      if (row.type == c->GetFootageType() && row.writable && c->HasFootage()) {
        fileType = row;
        break;
      }
    bounds = c->GetFullFrameRect();
    compression = ExportCompressionOf(c->GetCompressionSettings());
    compression.framesPerSecond = ClipFramesPerSecond(*c);
    // Movie footage is written again with its own codec, so that a Save over it keeps one codec
    // in the track; Photo - JPEG holds no alpha and writes 24 bits.
    const OSType codec = c->GetCodecType();
    if (codec == kRawCodecType || codec == kAnimationCodecType || codec == kPhotoJpegCodecType) {
      compression.codecType = codec;
      compression.depth = codec == kPhotoJpegCodecType ? 24 : 32;
    }
  }
}

SInt16 SaveClass::GetFrame(const GrPortPtr&, SInt32) { return 0; }

void SaveClass::SetRange() {
  Clip* c = clip.GetClip();
  const ClipFrameRange& range = c->GetLoadRange();
  if (range.empty) ThrowLException(kGenericError, "save: clip \"{}\" has no frames", c->GetName());
  firstFrame = rangeLow = range.first;
  lastFrame = rangeHigh = range.last;
}

SaveFilm::SaveFilm(const ClipRef& clipRef, SInt32 kind, const FSSpec* dest, const IOType& type)
    : SaveClass(clipRef) {
  saveKind = kind;
  if (dest != nullptr) destination = *dest;
  fileType = type;
  animationKind = kSaveAnimation;
}

void SaveFilm::SetRange() {
  if (saveKind == kSaveKindCopy) return SaveClass::SetRange();
  Clip* c = clip.GetClip();
  const ClipFrameRange& range = c->GetFrameRange();
  if (range.empty) ThrowLException(kGenericError, "save: clip \"{}\" has no frames", c->GetName());
  firstFrame = rangeLow = range.first;
  lastFrame = rangeHigh = range.last;
}

SInt16 SaveFilm::GetFrame(const GrPortPtr& port, SInt32 frame) {
  Clip* c = clip.GetClip();
  GrPortPtr source = c->GetFrame(frame);
  ClipParams params;
  c->GetSettings(params);
  // A clip cut from larger footage frames goes back into its footage frame, so that what lies
  // around the cut is written as it was rather than lost to the stretched cut.
  if (mergeWithOriginal && c->IsProxyActive() && c->GetProxyMode() == kProxyCrop) {
    // The footage comes in the clip's alpha convention; what lies around the cut goes back in
    // the file's, as the cut itself does.
    GrPortPtr footage;
    GraphicPort::NewOffscreen(footage, port->Bounds(), port->GetPixelFormat(), 0, 1);
    if (!footage) return memFullErr;
    if (const SInt16 err = c->ReadFootageFrame(frame, footage, true)) return err;
    if (params.invertAlpha)
      TransferModeComposite(footage, GrPortPtr(), port, 1.0f, port->Bounds(), CompositeWeights{}, 0,
                            0, nullptr, 217);
    else
      CopyGrPort(footage, port);
    GrPortPtr area = source;
    if (params.invertAlpha) {
      GraphicPort::NewOffscreen(area, source->Bounds(), source->GetPixelFormat(), 0, 1);
      if (!area) return memFullErr;
      TransferModeComposite(source, GrPortPtr(), area, 1.0f, area->Bounds(), CompositeWeights{}, 0,
                            0, nullptr, 217);
    }
    area->CopyTo(port, area->Bounds(), params.proxyCropRect, kCopyModeCopy, nullptr,
                 TransformBlitEngine);
    return 0;
  }
  if (params.invertAlpha)
    TransferModeComposite(source, GrPortPtr(), port, 1.0f, port->Bounds(), CompositeWeights{}, 0, 0,
                          nullptr, 217);
  else
    CopyGrPort(source, port);
  return 0;
}

SaveComposite::SaveComposite(const ClipRef& outputClip, NodeGraph& graph, SInt32 first, SInt32 last,
                             SInt32 frameDuration, SInt32 timeScale, CompositeJobView* jobView)
    : SaveClass(outputClip),
      view(jobView),
      savedFrame(jobView != nullptr ? jobView->ShownFrame() : 0),
      mGraph(graph),
      mFirst(first),
      mLast(last),
      mFrameDuration(frameDuration),
      mTimeScale(timeScale) {
  saveKind = kSaveKindCopy;
  animationKind = kRenderAnimation;
  const CompRect r = graph.GetScaledCompRect();
  auto clamp = [](SInt32 v) { return SInt16(v < -32768 ? -32768 : (v > 32767 ? 32767 : v)); };
  bounds = Rect{clamp(r.top), clamp(r.left), clamp(r.bottom), clamp(r.right)};
  if (timeScale > 0 && frameDuration > 0) {
    compression.framesPerSecond = Fixed(SInt64(timeScale) * 65536 / frameDuration);
    // The output clip is written at the composition's rate from now on.
    if (Clip* c = clip.GetClipOrNull()) {
      QTSettings settings = c->GetCompressionSettings();
      settings.mFramesPerSecond = compression.framesPerSecond;
      c->SetCompressionSettings(settings);
    }
  }
}

SaveComposite::~SaveComposite() {
  if (view == nullptr) return;
  try {
    view->ShowFrame(savedFrame, false);
  } catch (...) {
    // The window keeps the render's last frame; the file is written whatever it shows.
  }
}

void SaveComposite::SetRange() {
  if (mFirst > mLast)
    ThrowLException(kGenericError, "render: frames {} to {}, an empty span", mFirst, mLast);
  firstFrame = rangeLow = mFirst;
  lastFrame = rangeHigh = mLast;
}

SInt16 SaveComposite::GetFrame(const GrPortPtr& port, SInt32 frame) {
  const Time t(SInt64(frame - 1) * mFrameDuration, mFrameDuration, mTimeScale);
  const CompFramePtr rendered = mGraph.GetFrame(t, nullptr, renderStop);
  if (!rendered) return userCanceledErr;
  // The window follows the render: the composition's frame at the written frame's time.
  if (view != nullptr) view->ShowFrame(mGraph.TimeToFrame(t), true);
  // The rendered frame is 'BGRA' rows packed over the scaled frame rectangle, as the port is.
  StLockPxls lock(port, kLockWrite, kLockWait);
  const ChannelOffsets* o = port->GetChannelOffsets();
  const SInt32 w = std::min(rendered->Width(), port->GetWidth());
  const SInt32 h = std::min(rendered->Height(), port->GetHeight());
  UInt8* base = reinterpret_cast<UInt8*>(lock.GetBaseAddr());
  for (SInt32 y = 0; y < h; ++y) {
    UInt8* row = base + ptrdiff_t(y) * port->GetRowBytes();
    for (SInt32 x = 0; x < w; ++x) {
      const UInt8* s = rendered->Pixel(x, y);
      UInt8* d = row + ptrdiff_t(x) * 4;
      const UInt32 a = s[3];
      UInt32 b = s[0], g = s[1], r = s[2];
      if (straightAlpha) {
        b = pixel::Unpremultiply(b, a);
        g = pixel::Unpremultiply(g, a);
        r = pixel::Unpremultiply(r, a);
      } else if (a != 255) {
        // Premultiplied over the matte: c + matte x (1 - a).
        b = pixel::Min255(b + pixel::Div255(UInt32(matte.blue >> 8) * (255 - a)));
        g = pixel::Min255(g + pixel::Div255(UInt32(matte.green >> 8) * (255 - a)));
        r = pixel::Min255(r + pixel::Div255(UInt32(matte.red >> 8) * (255 - a)));
      }
      d[o->blue] = UInt8(b);
      d[o->green] = UInt8(g);
      d[o->red] = UInt8(r);
      d[o->alpha] = UInt8(a);
    }
  }
  return 0;
}

SavePreview::SavePreview(const FSSpec& dest, NodeGraph& graph, const Rect& size,
                         const ClipFrameRange& frames, SInt32 frameDuration, SInt32 timeScale)
    : SaveClass(ClipRef()),
      mGraph(graph),
      mFrames(frames),
      mFrameDuration(frameDuration),
      mTimeScale(timeScale) {
  showDialog = false;
  saveKind = kSaveKindCopy;
  animationKind = kSaveAnimation;
  bounds = size;
  destination = dest;
  // A preview is always a movie: the movie row is the list's default.
  if (const IOType* movie = GetIOTypeList().GetDefault()) fileType = *movie;
}

void SavePreview::SetRange() {
  if (mFrames.empty || mFrames.first > mFrames.last)
    ThrowLException(kGenericError, "preview: frames {} to {}, an empty span", mFrames.first,
                    mFrames.last);
  firstFrame = mFrames.first;
  lastFrame = mFrames.last;
}

SInt16 SavePreview::GetFrame(const GrPortPtr& port, SInt32 frame) {
  if (mFrameDuration < 1 || mTimeScale < 1) return paramErr;
  const Time t(SInt64(frame - 1) * mFrameDuration, mFrameDuration, mTimeScale);
  const CompFramePtr rendered = mGraph.GetFrame(t, nullptr, renderStop);
  if (!rendered) return userCanceledErr;
  if (rendered->Width() < 1 || rendered->Height() < 1) return paramErr;
  const Rect whole{0, 0, SInt16(rendered->Height()), SInt16(rendered->Width())};
  GrPortPtr source;
  GraphicPort::NewOffscreen(source, whole, kPixelFormatBGRA, 0, 1);
  {
    StLockPxls lock(source, kLockWrite, kLockWait);
    const ChannelOffsets* o = source->GetChannelOffsets();
    UInt8* base = reinterpret_cast<UInt8*>(lock.GetBaseAddr());
    for (SInt32 y = 0; y < rendered->Height(); ++y) {
      UInt8* row = base + ptrdiff_t(y) * source->GetRowBytes();
      for (SInt32 x = 0; x < rendered->Width(); ++x) {
        const UInt8* s = rendered->Pixel(x, y);
        UInt8* d = row + ptrdiff_t(x) * 4;
        d[o->blue] = s[0];
        d[o->green] = s[1];
        d[o->red] = s[2];
        d[o->alpha] = s[3];
      }
    }
  }
  CopyGrPortRect(source, port, whole, port->Bounds());
  return 0;
}

// --- The dialog ---------------------------------------------------------------------------------

std::string RenameForRow(const std::string& name, const IOType& row) {
  Str255 in;
  StdStringToPStr(name, in);
  NameBreakdownRecord parts;
  NameBreakdownRecord::Parse(in, parts,
                             row.sequence ? UInt8(NameBreakdownRecord::kDefaultWidth)
                                          : UInt8(NameBreakdownRecord::kDefaultWidth |
                                                  NameBreakdownRecord::kAppendNumber));
  parts.extension = row.extension;
  Str255 out;
  NameBreakdownRecord::MakeFrameSpec(out, parts, row.sequence ? parts.number : -1);
  return PStrToStdString(out);
}

SInt16 SaveClass::RunDialog(const char* defaultName) {
  // A composite's job has no clip: nothing to merge, no footage to offer.
  Clip* c = clip.GetClipOrNull();
  IOTypeList& list = GetIOTypeList();
  SaveDialogData data;
  data.fileType = list.Find(fileType);
  if (data.fileType == nullptr) data.fileType = list.GetDefault();
  data.merge = c != nullptr && c->IsProxyActive() && c->GetProxyMode() == kProxyCrop;
  data.startFrame = firstFrame;
  data.endFrame = lastFrame;
  data.rangeLow = rangeLow;
  data.rangeHigh = rangeHigh;
  data.isCopy = saveKind == kSaveKindCopy;
  data.clipHasFootage = c != nullptr && c->HasFootage();
  if (data.clipHasFootage) data.footageSpec = c->GetFootageSpec();
  data.channelMode = channelMode;
  data.compression = compression;
  data.channelsFixed = channelsFixed;
  data.mergeFixed = mergeFixed;
  data.questions = questions;

  Str255 prompt, name;
  GetIndString(prompt, kSavePromptStringList, kSavePromptStringIndex);
  StdStringToPStr(RenameForRow(defaultName != nullptr ? defaultName : "Untitled", *data.fileType),
                  name);
  StandardFileReply reply;
  CustomPutFile(prompt, name, &reply, GetDialogID(), [&data](SInt16 item, SFDialogModel& dialog) {
    return SaveDialogHook(item, dialog, data);
  });
  reply.sfGood = data.accepted && reply.sfFile.name[0] != 0;

  mergeWithOriginal = data.merge;
  firstFrame = data.startFrame;
  lastFrame = data.endFrame;
  if (c != nullptr && c->IsProxyActive() && c->GetProxyMode() == kProxyCrop && !data.merge) {
    Rect r = c->GetFrameBounds();
    bounds = Rect{0, 0, SInt16(r.bottom - r.top), SInt16(r.right - r.left)};
  }
  if (!reply.sfGood) return userCanceledErr;
  channelMode = data.channelMode;
  destination = reply.sfFile;
  fileType = *data.fileType;
  compression = data.compression;
  EnsureSpecExtension(destination, fileType);
  return 0;
}

SInt16 SaveDialogHook(SInt16 item, SFDialogModel& dialog, SaveDialogData& data) {
  if (dialog.RefCon() != sfMainDialogRefCon) return item;
  IOTypeList& list = GetIOTypeList();
  auto showRow = [&] {
    dialog.SetItemEnabled(kSaveItemSettings, data.fileType->hasSettings);
    RenameReply(dialog, *data.fileType);
    return SInt16(sfHookChangeSelection);
  };
  switch (item) {
    case sfHookFirstCall: {
      const bool merge = data.merge && !data.mergeFixed;
      dialog.SetItemValue(kSaveItemMerge, merge ? 1 : 0);
      if (!merge) dialog.SetItemEnabled(kSaveItemMerge, false);
      dialog.SetItemValue(kSaveItemChannels, SInt16(data.channelMode + 1));
      if (data.channelsFixed) dialog.SetItemEnabled(kSaveItemChannels, false);
      const bool movie = data.fileType->type == 'MooV';
      dialog.SetItemValue(kSaveItemLayers, movie ? 1 : 0);
      dialog.SetItemEnabled(kSaveItemLayers, movie);
      dialog.SetItemText(kSaveItemSettings, "Settings...");
      dialog.SetItemText(kSaveItemStart, std::to_string(data.startFrame));
      dialog.SetItemText(kSaveItemEnd, std::to_string(data.endFrame));
      list.AppendToMenu(
          [&](const std::string& text) { dialog.AppendMenuItem(kSaveItemFileType, text); },
          kIOWrite);
      dialog.SetItemValue(kSaveItemFileType, list.MenuIndexOf(data.fileType, kIOWrite));
      return showRow();
    }
    case kSaveItemFileType: {
      const IOType* row = list.AtMenuIndex(dialog.ItemValue(kSaveItemFileType), kIOWrite);
      if (row != nullptr) data.fileType = row;
      return showRow();
    }
    case kSaveItemMerge:
      data.merge = !data.merge;
      dialog.SetItemValue(kSaveItemMerge, data.merge ? 1 : 0);
      return sfHookNullEvent;
    case kSaveItemChannels:
      data.channelMode = dialog.ItemValue(kSaveItemChannels) - 1;
      return sfHookNullEvent;
    case kSaveItemLayers:
      dialog.SetItemValue(kSaveItemLayers, dialog.ItemValue(kSaveItemLayers) ? 0 : 1);
      return sfHookNullEvent;
    case kSaveItemStart:
    case kSaveItemEnd: {
      const bool start = item == kSaveItemStart;
      const SInt32 fallback = start ? data.rangeLow : data.rangeHigh;
      SInt32 value = 0;
      if (!ReadFrameField(dialog.ItemText(item), fallback, &value) || value > data.rangeHigh) {
        dialog.SetItemText(item, std::to_string(fallback));
        value = fallback;
      }
      (start ? data.startFrame : data.endFrame) = value;
      return sfHookNullEvent;
    }
    case kSaveItemSettings:
      if (data.questions.compressionSettings.edit && data.fileType->hasSettings)
        data.questions.compressionSettings.edit(data.compression);
      return item;
    case sfItemCancelButton:
      data.accepted = false;
      return item;
    case sfItemOpenButton: {
      SInt32 start = 0, end = 0;
      const bool read = ReadFrameField(dialog.ItemText(kSaveItemStart), data.rangeLow, &start) &&
                        ReadFrameField(dialog.ItemText(kSaveItemEnd), data.rangeHigh, &end);
      if (!read || start > end || start < data.rangeLow || end > data.rangeHigh) {
        dialog.SetItemText(kSaveItemEnd, std::to_string(data.rangeHigh));
        dialog.SetItemText(kSaveItemStart, std::to_string(data.rangeLow));
        data.startFrame = data.rangeLow;
        data.endFrame = data.rangeHigh;
        const std::string message =
            "Invalid Entry. Please make sure your in and out points are within the clip's frame "
            "range.";
        if (data.questions.invalidEntry)
          data.questions.invalidEntry(message);
        else
          Say(message);
        return sfHookNullEvent;
      }
      data.startFrame = start;
      data.endFrame = end;
      data.accepted = true;
      StandardFileReply& reply = dialog.Reply();
      // The checks are of the files that will be written: a name typed without the row's
      // extension gets it first, so an existing file under the full name is not replaced unasked.
      const std::string typed = SpecPath(reply.sfFile);
      EnsureSpecExtension(reply.sfFile, *data.fileType);
      const bool extended = SpecPath(reply.sfFile) != typed;
      if (data.fileType->sequence) {
        const SInt16 check =
            CheckSequenceTargets(reply.sfFile, true, true, start, end, data.questions);
        if (check == fLckdErr || check == -48) {
          data.accepted = false;
          return sfHookNullEvent;
        }
        return sfItemCancelButton;  // closes without the platform's own replace question
      }
      const std::string leaf = LeafOf(SpecPath(reply.sfFile));
      if (SaveFileIsReadOnly(reply.sfFile)) {
        Say("The file " + leaf +
            " is locked and cannot be overwritten. Please unlock this file and retry.");
        data.accepted = false;
        return sfHookNullEvent;
      }
      if (data.isCopy && data.clipHasFootage &&
          SpecPath(reply.sfFile) == SpecPath(data.footageSpec)) {
        Say("The file " + leaf +
            " is in use and cannot be overwritten. Please save using a different name.");
        data.accepted = false;
        return sfHookNullEvent;
      }
      if (extended && SaveFileExists(reply.sfFile) &&
          AskReplaceExistingFiles(data.questions) != 0) {
        data.accepted = false;
        return sfHookNullEvent;
      }
      return sfItemOpenButton;
    }
    default:
      return item;
  }
}

SInt16 CheckSequenceTargets(const FSSpec& sequence, bool checkLocked, bool checkExisting,
                            SInt32 first, SInt32 last, const SaveDialogQuestions& questions) {
  NameBreakdownRecord names;
  NameBreakdownRecord::Parse(sequence.name, names, NameBreakdownRecord::kDefaultWidth);
  const std::string typed = SpecPath(sequence);
  bool anyLocked = false, anyExists = false;
  for (SInt32 n = first; n <= last; ++n) {
    const FSSpec frame = FrameSpec(names, n);
    if (checkExisting && SaveFileExists(frame)) anyExists = true;
    if (checkLocked && SaveFileIsReadOnly(frame)) anyLocked = true;
    if (n == INT32_MAX) break;
  }
  if (anyLocked) {
    Say("The file " + LeafOf(typed) +
        " is locked and cannot be overwritten. Please unlock this file and retry.");
    return fLckdErr;
  }
  // Existing frames are asked about whatever the typed name, which may be one of them.
  if (anyExists) return AskReplaceExistingFiles(questions);
  return 0;
}

SInt16 AskReplaceExistingFiles(const SaveDialogQuestions& questions) {
  if (questions.replaceFiles) return questions.replaceFiles() ? SInt16(0) : SInt16(-48);
  Str255 text;
  StdStringToPStr("Replace existing files?", text);
  return AskOKCancel(text) ? SInt16(0) : SInt16(-48);
}

// --- The driver ---------------------------------------------------------------------------------

namespace {

struct RenamePair {
  FSSpec temporary;
  FSSpec final;
};

// What the driver holds for a run, released whatever happens.
struct SaveRun {
  GrPortPtr port;
  FSSpec reserved{};
  bool haveReserved = false;
  std::vector<RenamePair> renames;
  // Where the progress shows once begun.
  ClipViewerServices* progress = nullptr;

  ~SaveRun() {
    if (progress) progress->EndLoadProgress();
    if (haveReserved) FSpDelete(&reserved);
  }
};

// A clip's frames show their progress where the clip's windows are; a render's (no clip) in the
// application's windows.
ClipViewerServices& ProgressOf(const SaveClass& job) {
  const Clip* clip = job.clip.GetClipOrNull();
  return clip != nullptr ? clip->GetViewers() : ClipViewersOf(nullptr);
}

bool ChangedFramesOnly(const SaveClass& job) {
  if (job.saveKind != kSaveKindInPlace || job.forceNewFiles) return false;
  const IOType& row = job.exporter->GetIOType();
  return row.sequence || row == *GetIOTypeList().GetDefault();
}

void AskToFlatten(SaveClass& job, Clip& clip, const GrPortPtr& port) {
  StLockPxls lock(port, kLockRead, kLockWait);
  SInt32 max = 0;
  GWorldPtr world = nullptr;
  const Rect b{0, 0, SInt16(port->GetHeight()), SInt16(port->GetWidth())};
  if (NewGWorldFromPtr(&world, k32BGRAPixelFormat, &b, nullptr, nullptr, 0, lock.GetBaseAddr(),
                       port->GetRowBytes()) != noErr)
    return;
  const OSErr err = GetMaxCompressionSize(GetGWorldPixMap(world), &b, job.compression.depth,
                                          job.compression.spatialQuality, job.compression.codecType,
                                          anyCodec, &max);
  DisposeGWorld(world);
  if (err != noErr) return;
  const ClipFrameRange& loaded = clip.GetLoadRange();
  const SInt64 frames = loaded.empty ? 0 : SInt64(loaded.last) - loaded.first + 1;
  const SInt64 estimate = SInt64(max) * frames * 2;
  const FSSpec& footage = clip.GetFootageSpec();
  std::error_code ec;
  const SInt64 size = SInt64(std::filesystem::file_size(SpecPath(footage), ec));
  if (ec) return;
  if (size <= estimate) return;
  Str255 text;
  StdStringToPStr(LeafOf(SpecPath(footage)) +
                      " has become twice the size of the original file. Flattening this movie "
                      "will greatly reduce its size. Would you like to flatten this movie?",
                  text);
  if (AskOKCancel(text)) job.saveKind = kSaveKindNewFootage;
}

// The frame loop; the error that ended it, -128 for a stop.
SInt16 WriteFrames(SaveClass& job, SaveRun& run, bool changedOnly) {
  Clip* clip = job.clip.GetClipOrNull();
  try {
    for (SInt32 n = job.firstFrame; n <= job.lastFrame; ++n) {
      if (changedOnly && (clip == nullptr || !clip->IsFrameModified(n))) continue;
      FSSpec temporary{};
      const bool sequence = job.exporter->GetIOType().sequence;
      if (sequence) {
        temporary = SpecFromPath(SpecPath(run.reserved) + "." + std::to_string(n));
        run.renames.push_back({temporary, FrameSpec(job.frameNames, n)});
      }
      // A frame that cannot be had (a render interrupted) ends the loop rather than writing the
      // port's old pixels as that frame.
      if (const SInt16 err = job.GetFrame(run.port, n)) return err;
      ExportFrame(*job.exporter, run.port, n, sequence ? &temporary : nullptr);
      if (run.progress && run.progress->StepLoadProgress(1)) return userCanceledErr;
      if (n == INT32_MAX) break;
    }
  } catch (...) {
    return FrameLoopErrorCode(std::current_exception());
  }
  return 0;
}

SInt16 RunSaveJobGuarded(SaveClass& job, const char* defaultName, SaveRun& run) {
  job.SetRange();
  Clip* clip = job.clip.GetClipOrNull();
  if (job.saveKind == kSaveKindInPlace) {
    if (clip == nullptr || !clip->HasUnsavedFrames()) return 0;
  } else if (job.showDialog) {
    if (const SInt16 err = job.RunDialog(defaultName)) return err;
  }
  GraphicPort::NewOffscreen(run.port, job.bounds, kPixelFormatBGRA, 0, 1);
  if (job.saveKind == kSaveKindInPlace && clip != nullptr && clip->HasFootage() &&
      job.fileType.type == 'MooV')
    AskToFlatten(job, *clip, run.port);
  job.exporter = MakeExporter(job.fileType, job.saveKind, job.destination, job.channelMode,
                              job.clip, job.bounds, job.compression, job.questions.aviCompressor);
  if (!job.exporter) return memFullErr;
  const bool sequence = job.exporter->GetIOType().sequence;
  if (sequence) {
    if (const OSErr err = MakeSaveTempFile(&run.reserved)) return err;
    run.haveReserved = true;
    NameBreakdownRecord::Parse(job.destination.name, job.frameNames,
                               NameBreakdownRecord::kDefaultWidth);
  }
  if (const SInt16 err = job.GetFrame(run.port, job.firstFrame)) return err;
  if (const SInt16 err = job.exporter->Begin(run.port)) return err;

  const bool changedOnly = ChangedFramesOnly(job);
  SInt32 count = 0;
  for (SInt32 n = job.firstFrame; n <= job.lastFrame; ++n) {
    if (!changedOnly || (clip != nullptr && clip->IsFrameModified(n))) ++count;
    if (n == INT32_MAX) break;
  }
  if (count > 2) {
    ClipViewerServices& progress = ProgressOf(job);
    progress.BeginPictureProgress(LeafOf(SpecPath(job.destination)), 1, count, true,
                                  job.animationKind);
    run.progress = &progress;
  }

  SInt16 result = WriteFrames(job, run, changedOnly);
  if (result == 0) {
    result = job.exporter->Finish();
    if (result == 0) {
      for (const RenamePair& pair : run.renames) {
        result = MoveFileOver(pair.temporary, pair.final);
        if (result != 0) {
          ReportOSErr(result);
          return result;
        }
      }
      run.renames.clear();
    }
  }
  if (result != 0) {
    if (result != userCanceledErr) ReportOSErr(result);
    if (sequence) {
      for (const RenamePair& pair : run.renames) FSpDelete(&pair.temporary);
      run.renames.clear();
    } else {
      job.exporter->Close();
    }
    return result;
  }

  if (clip != nullptr && job.saveKind != kSaveKindCopy) {
    clip->MarkAllFramesClean();
    clip->SetUnsavedFrames(false);
  }
  if (clip != nullptr && job.saveKind == kSaveKindInPlace) {
    try {
      clip->OpenFootage(true);
    } catch (...) {
    }
  } else if (clip != nullptr && job.saveKind == kSaveKindNewFootage) {
    FSSpec footage = job.exporter->GetTarget();
    if (sequence) footage = FrameSpec(job.frameNames, job.firstFrame);
    // The new file holds just the cut: the clip stops cutting it from the old footage's frame.
    if (clip->IsProxyActive() && clip->GetProxyMode() == kProxyCrop && !job.mergeWithOriginal) {
      ClipParams params;
      clip->GetSettings(params);
      params.proxyActive = false;
      params.proxyCropRect = clip->GetFrameBounds();
      clip->ApplySettings(params);
    }
    if (clip->GetAlphaMode() == kAlphaSetTo || clip->GetAlphaMode() == kAlphaPremultiply)
      clip->SetAlphaMode(kAlphaStraight);
    clip->ReplaceFootage(footage, job.fileType.type);
  }
  return 0;
}

}  // namespace

SInt16 RunSaveJob(SaveClass& job, const char* defaultName) {
  SInt16 result = 0;
  {
    SaveRun run;
    try {
      result = RunSaveJobGuarded(job, defaultName, run);
    } catch (...) {
      result = memFullErr;
    }
  }
  job.exporter.reset();
  return result;
}
