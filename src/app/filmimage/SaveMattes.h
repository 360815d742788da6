// Saving a film's rotosplines as mattes: a save job whose frames are the matte of the curves at
// each frame of the clip's loaded range, written as grey frames (the Alpha channels, fixed) at the
// clip's working frame size, in any writable format the save dialog offers.
#pragma once

#include <string>

#include "imageops/mattes/RotosplineMattes.h"
#include "media/SaveJob.h"

class MultiCurves;

class SaveMattes : public SaveClass {
 public:
  // The set is kept, not owned; the options are copied (their motion blur is handed to the
  // matte renderer).
  SaveMattes(MultiCurves& set, const ClipRef& clip, const RotoRenderOptions& options);
  // The matte into the port's alpha: Merge with Alpha starts it from the frame's alpha, Invert
  // All turns it over; a frame where no curve qualifies gets the matte of none. The port's
  // colours stay as they are.
  SInt16 GetFrame(const GrPortPtr& port, SInt32 frame) override;

 private:
  MultiCurves& mSet;
  RotoRenderOptions mOptions;
};

// The name the save dialog suggests for a clip's mattes: "Matte" before the name's extension (the
// part from the last "." after the last "\"), or after a name without one; the name unchanged
// when the result would be longer than 255 characters.
std::string SuggestedMatteFileName(const std::string& clipName);

// The film's "Save to Disk...": the matte of the set's active, keyed, closed curves saved frame by
// frame. False, nothing asked, when no curve qualifies; otherwise the job ran (whatever it
// answered) and ioLastName is the file it chose, cut to 63 characters. An empty ioLastName
// suggests SuggestedMatteFileName of the clip's name. outResult: RunSaveJob's answer.
bool SaveRotosplineMattes(MultiCurves& set, const ClipRef& clip, const RotoRenderOptions& options,
                          std::string& ioLastName, SInt16* outResult = nullptr);
