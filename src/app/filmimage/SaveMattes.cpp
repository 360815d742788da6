/*
 * Feeds a save job with mattes rendered from rotosplines in place of footage. The constructor
 * fixes the job's channel and merge settings, the job asks GetFrame for each frame, and the alpha
 * it writes is the matte. SaveRotosplineMattes wraps this: it checks for usable curves, suggests a
 * name, runs the job and keeps the chosen name for the next time.
 */
#include "app/filmimage/SaveMattes.h"

#include <vector>

#include "app/shell/SmallDialogs.h"
#include "base/PStrings.h"
#include "graphics/StLockPxls.h"
#include "platform/classlib/LException.h"
#include "roto/MultiCurves.h"

namespace {

constexpr size_t kMostMatteFileName = 63;
constexpr size_t kMostFileName = 255;

}  // namespace

SaveMattes::SaveMattes(MultiCurves& set, const ClipRef& clipRef, const RotoRenderOptions& options)
    : SaveClass(clipRef), mSet(set), mOptions(options) {
  saveKind = kSaveKindCopy;
  // Every exporter writes the matte as grey frames; there is no footage to merge into.
  channelMode = kChannelsAlpha;
  channelsFixed = true;
  mergeFixed = true;
  if (Clip* c = clip.GetClipOrNull()) {
    const Rect& w = c->GetFrameBounds();
    // Rect runs top, left, bottom, right, so this is the frame's size moved to the origin: 10, 20,
    // 490, 740 becomes 0, 0, 480, 720.
    bounds = Rect{0, 0, SInt16(w.bottom - w.top), SInt16(w.right - w.left)};
  }
  animationKind = kMatteAnimation;
}

SInt16 SaveMattes::GetFrame(const GrPortPtr& port, SInt32 frame) {
  Clip* c = clip.GetClip();
  const GrPortPtr source = c->GetFrame(frame);
  if (!source) ThrowLException(kNilPointerError, "save mattes: frame {} has no port", frame);
  const size_t pixels = size_t(port->GetWidth()) * size_t(port->GetHeight());
  std::vector<UInt8> matte;
  // With no matte to render, the frame is filled evenly: 0, or 255 when Invert All is on.
  if (!RotosplineFrameMatte(mSet, *c, frame, source, matte, mOptions.motionBlur))
    matte.assign(pixels, gInvertAll ? 255 : 0);
  // The copy below reads one matte byte per port pixel, so a different count would run past the
  // vector or shift the rows.
  if (matte.size() != pixels)
    ThrowLException(kGenericError, "save mattes: frame {} of {} pixels, the file's of {}", frame,
                    matte.size(), pixels);
  StPxlAccess<UInt8> px(port, kLockWrite);
  const ChannelOffsets* o = port->GetChannelOffsets();
  const SInt32 top = port->Bounds().top;
  size_t i = 0;
  for (SInt32 v = 0; v < port->GetHeight(); ++v) {
    UInt8* row = px.Row(top + v);
    // Four bytes per pixel, of which only alpha is written: with an alpha offset of 3, column 2
    // goes to byte 11.
    for (SInt32 u = 0; u < port->GetWidth(); ++u) row[ptrdiff_t(u) * 4 + o->alpha] = matte[i++];
  }
  return 0;
}

std::string SuggestedMatteFileName(const std::string& clipName) {
  const size_t slash = clipName.find_last_of('\\');
  const size_t dot = clipName.find_last_of('.');
  std::string name = clipName;
  // "shot.mov" gives "shotMatte.mov". In "a.b\shot" the dot belongs to the folder, so the word
  // goes at the end.
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
    name.insert(dot, "Matte");
  else
    name += "Matte";
  return name.size() > kMostFileName ? clipName : name;
}

bool SaveRotosplineMattes(MultiCurves& set, const ClipRef& clip, const RotoRenderOptions& options,
                          std::string& ioLastName, SInt16* outResult) {
  // This return comes before outResult and ioLastName are touched.
  if (set.CountCurves(Keyed | ClosedShape) == 0) return false;
  SaveMattes job(set, clip, options);
  job.questions = ProgramSaveQuestions();
  const std::string suggested =
      !ioLastName.empty() ? ioLastName : SuggestedMatteFileName(clip.GetClip()->GetName());
  const SInt16 result = RunSaveJob(job, suggested.c_str());
  if (outResult != nullptr) *outResult = result;
  // The file chosen, without its folder: what the dialog suggests the next time.
  if (job.destination.name[0] != 0) {
    std::string chosen = PStrToStdString(job.destination.name);
    const size_t cut = chosen.find_last_of("\\/");
    if (cut != std::string::npos) chosen.erase(0, cut + 1);
    ioLastName = chosen.substr(0, kMostMatteFileName);
  }
  return true;
}
