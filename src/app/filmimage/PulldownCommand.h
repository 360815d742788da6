// The film window's 3:2 Pulldown command ('FToV'): its dialog (view 22011) chooses the direction,
// the phase of the five-frame cycle (one of five picture buttons) and the leading field, and the
// conversion makes a new clip in a new window from the source's whole frame range; the source is
// not changed. The new canvas remembers what made it, so that the next run offers the way back.
#pragma once

#include <functional>

#include "app/filmimage/FilmImageContext.h"
#include "platform/classlib/LCommander.h"

class FilmClass;

enum : CommandT { cmd_Pulldown = 0x46546F56 };  // 'FToV'

// The dialog's values: direction 1 Video to Film (removal), 0 Film to Video (insertion); format
// 1-5, the phase + 1; field 0 lower, 1 upper.
struct PulldownChoice {
  SInt32 direction = 1;
  SInt32 format = 1;
  SInt32 field = 0;
};

// What the dialog opens on for a canvas that remembers (mode, phase, field): a clip made by
// removal is offered insertion, any other removal, at the remembered phase and field.
PulldownChoice ProposePulldown(SInt32 mode, SInt32 phase, SInt32 field);

// Finds the phase and field of the clip shown; false when it cannot.
using PulldownAnalyzer = std::function<bool(SInt32& phase, SInt32& field)>;

// Runs dialog 22011; true on OK with the choice updated, false on Cancel with it unchanged.
// "Analyze" asks the analyzer (a failure shows message 590 and proposes phase 0, lower field);
// it is enabled only while Video to Film is chosen. LException -1 for a missing pane.
bool RunPulldownDialog(const PulldownAnalyzer& analyze, PulldownChoice& choice,
                       const FilmImageContext& context);
bool RunPulldownDialog(FilmClass& canvas, PulldownChoice& choice, const FilmImageContext& context);

// Film to Video (A) and Video to Film (B) over the canvas's frame range into a new clip of
// InsertedFrameCount / RemovedFrameCount frames, opened in its own window, which then remembers
// mode 1 or 2 with the phase and field. The new canvas, or null when the clip could not be made.
FilmClass* ApplyPulldownFromA(FilmClass& canvas, SInt32 phase, SInt32 field,
                              const FilmImageContext& context);
FilmClass* ApplyPulldownFromB(FilmClass& canvas, SInt32 phase, SInt32 field,
                              const FilmImageContext& context);

// The command: the dialog from the canvas's remembered state, then the chosen conversion.
void ObeyPulldownCommand(FilmClass& canvas, const FilmImageContext& context);
