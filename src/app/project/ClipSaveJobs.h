// The clip items' saves as save jobs (media/SaveJob.h): Save writes the changed frames back over
// the clip's footage, Save As and Save A Copy As ask for the file and format in the save dialog
// unless a file is given. The Save Changes question is the documents' own; Revert asks the
// question given, starting on the scope last chosen.
#pragma once

#include <memory>

#include "platform/toolbox/MacTypes.h"

class ClipSaveServices;
struct SaveDialogQuestions;

// The Revert question for the clip's name: `scope` (kRevert...) is the choice to start on and,
// on Revert, the one chosen; false on Cancel.
using RevertClipQuestion = bool (*)(ConstStr255Param name, SInt16& scope);

// The save jobs as the clip items' save services, asking with the program's questions; null
// `revert`: every revert is cancelled. The project document's maker hands them to its projects.
std::unique_ptr<ClipSaveServices> MakeClipSaveJobs(SaveDialogQuestions questions,
                                                   RevertClipQuestion revert);
