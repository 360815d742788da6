// Composite > Render Composite... (7060): the render dialog (frames, frame rate, resolution),
// then the save dialog for the file, then every chosen frame rendered through the composition's
// engine into the exporter with progress. Nothing it does is undoable: the composition's
// resolution is put back when the render ends.
#pragma once

#include "media/FileTypes.h"
#include "platform/classlib/LCommander.h"
#include "platform/movie/StandardFile.h"

class CorvaxCompGraph;
struct ExportCompression;

enum : CommandT { cmd_RenderComposite = 7060 };

// What the render dialog chose. Frames are 1-based; the rate is value / scale frames a second.
struct RenderCompChoice {
  bool allFrames = false;
  SInt32 in = 1, out = 1;
  SInt32 rateScale = 1000, rateValue = 30000;
  SInt32 resolutionItem = 1;  // 1 to 4: full, half, quarter, eighth
};

// The last frame any layer shows (its clip's frames after its start); 1 without layers.
SInt32 CompositionLastFrame(const CorvaxCompGraph& composition);
// The dialog's first values: the range 1 to the last frame, the composition's rate and
// resolution.
RenderCompChoice LoadRenderChoice(const CorvaxCompGraph& composition);
// The composition's frame size divided by the resolution item's factor (1, 2, 4, 8).
void RenderSizeForItem(const CorvaxCompGraph& composition, SInt32 item, SInt32* width,
                       SInt32* height);
// Renders the chosen frames to `destination` as `type` without a dialog when both are given,
// else through the save dialog. 0 when written; -128 cancelled; -50 for a choice out of range
// (In above Out, a frame below 1, a rate of 0, a resolution item outside 1 to 4). `compression`,
// when given, stands for what the save dialog's Settings... would have chosen.
SInt16 RenderComposition(CorvaxCompGraph& composition, const RenderCompChoice& choice,
                         const FSSpec* destination, const IOType* type,
                         const ExportCompression* compression = nullptr);
// The command: the render dialog, then RenderComposition; false when cancelled or failed.
bool RunRenderCompositeCommand();
bool CanRenderComposite();
