// The Composite dialog's "To Disk…": a save job whose frames are the composite of the source
// clip's frames, written to a new file chosen in the save dialog; no clip changes.
#pragma once

#include <string>

#include "imageops/composite/CompositeBlend.h"
#include "media/SaveJob.h"

class CompositeSaveJob : public SaveClass {
 public:
  // The record and the chosen clips are copied; the clips must outlive the job.
  CompositeSaveJob(const ClipRef& source, const imageops::CompositeRecord& record,
                   const imageops::CompositeSources& sources);
  // The source's frame, scaled to the port, composited in place (CompositeFrameInPlace).
  SInt16 GetFrame(const GrPortPtr& port, SInt32 frame) override;
  // The in/out range is offered; the loaded range is the range allowed.
  void SetRange() override;

 private:
  imageops::CompositeRecord mRecord;
  imageops::CompositeSources mSources;
};

// The name the save dialog suggests: "Composite" before the name's extension (the part from the
// last "." after the last "\"), or after a name without one.
std::string SuggestedCompositeFileName(const std::string& clipName);
