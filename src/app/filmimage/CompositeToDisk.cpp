/*
 * Supplies a save job with frames composited on the fly: each source frame is scaled into the save
 * port and composited there, so the source picture is only read. The constructor sets the output
 * size, and SetRange picks the frames offered.
 */
#include "app/filmimage/CompositeToDisk.h"

#include "graphics/PortUtilities.h"
#include "platform/classlib/LException.h"

CompositeSaveJob::CompositeSaveJob(const ClipRef& source, const imageops::CompositeRecord& record,
                                   const imageops::CompositeSources& sources)
    : SaveClass(source), mRecord(record), mSources(sources) {
  saveKind = kSaveKindCopy;
  // The composite is a new picture: there is no footage to merge it into.
  mergeWithOriginal = false;
  mergeFixed = true;
  if (Clip* c = clip.GetClipOrNull()) {
    // Moves the frame to the origin and keeps its size: left 10 and right 650 give 0 and 640.
    const Rect& w = c->GetFrameBounds();
    bounds = Rect{0, 0, SInt16(w.bottom - w.top), SInt16(w.right - w.left)};
  }
}

void CompositeSaveJob::SetRange() {
  // Runs first, because the test below reads rangeLow and rangeHigh.
  SaveClass::SetRange();
  const ClipFrameRange inOut = clip.GetClip()->GetInOutRange();
  // An in/out range that is empty or reaches outside the allowed range leaves the base class's
  // first and last frame in place.
  if (!inOut.empty && inOut.first >= rangeLow && inOut.last <= rangeHigh) {
    firstFrame = inOut.first;
    lastFrame = inOut.last;
  }
}

SInt16 CompositeSaveJob::GetFrame(const GrPortPtr& port, SInt32 frame) {
  const GrPortPtr source = clip.GetClip()->GetFrame(frame);
  if (!source) ThrowLException(kNilPointerError, "composite to disk: frame {} has no port", frame);
  CopyGrPortRect(source, port, source->Bounds(), port->Bounds());
  imageops::CompositeFrameInPlace(mRecord, mSources, port, frame);
  return 0;
}

std::string SuggestedCompositeFileName(const std::string& clipName) {
  const size_t slash = clipName.find_last_of('\\');
  const size_t dot = clipName.find_last_of('.');
  std::string name = clipName;
  // A dot in a folder name does not count: "v1.2\clip" becomes "v1.2\clipComposite", while
  // "v1\clip.mov" becomes "v1\clipComposite.mov".
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
    name.insert(dot, "Composite");
  else
    name += "Composite";
  return name;
}
