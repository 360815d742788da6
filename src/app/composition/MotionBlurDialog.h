// The Motion Blur Settings dialog of the rotospline palette: edits a layer's motion-blur record in
// place (OK copies the fields in; Load and Save change it at once, so Cancel keeps what they put
// there) and loads and saves it as a ".mbs" file. No undo step: the record takes effect at the
// layer's next render.
#pragma once

#include "platform/toolbox/MacTypes.h"
#include "roto/RotosplineMotionBlurSettings.h"

class LCommander;

enum : SInt16 { kRotoMotionBlurDialogID = 6020 };
constexpr SInt32 kMsgSaveMotionBlurPrompt = 413;  // "Save Motion Blur:"

// `superCommander` null: none. A missing pane or one of another class throws -1.
void RunRotosplineMotionBlurDialog(RotosplineMotionBlurSettings& settings,
                                   LCommander* superCommander = nullptr);

// The file asked for and read into the record (a newer version leaves it as it was). Cancel: no
// change, false. A file that cannot be read or is damaged throws LException with its words.
bool LoadRotosplineMotionBlur(RotosplineMotionBlurSettings& settings);
// The record written to a file asked for; false when cancelled. Failures throw LException.
bool SaveRotosplineMotionBlur(const RotosplineMotionBlurSettings& settings);
