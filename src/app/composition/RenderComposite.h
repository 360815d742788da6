// Composite > Render Composite... (7060): the render dialog (frames, frame rate, resolution, and
// in its Render Options section field rendering, motion blur, channels and alpha), then the save
// dialog for the file, then every chosen frame rendered through the composition's engine into the
// exporter with progress. Nothing it does is undoable: the composition's resolution, motion blur
// switch and field rendering are put back when the render ends (the dialog has made the field
// rendering chosen the composition's). With field rendering each frame written holds two
// renders, at the frame's time and half a frame of the render's rate later, on alternate rows.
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
  SInt32 fieldRendering = 1;  // 1 whole frames, 2 upper field first, 3 lower
  bool motionBlur = false;    // off: no layer blurs in the render
  SInt32 channelMode = 0;     // 0 RGBA, 1 RGB, 2 alpha, 3 red, 4 green, 5 blue
  bool premultiplied = true;  // else straight colour
  RGBColor matte{0, 0, 0};    // what premultiplied colour lies over
};

// The last frame any layer shows (its clip's frames after its start); 1 without layers.
SInt32 CompositionLastFrame(const CorvaxCompGraph& composition);
// The dialog's first values: the range 1 to the last frame, the composition's rate, resolution
// and field rendering; motion blur when a layer blurs; RGBA premultiplied over the background
// (black when it is transparent).
RenderCompChoice LoadRenderChoice(const CorvaxCompGraph& composition);
// The composition's frame size divided by the resolution item's factor (1, 2, 4, 8).
void RenderSizeForItem(const CorvaxCompGraph& composition, SInt32 item, SInt32* width,
                       SInt32* height);
// Renders the chosen frames to `destination` as `type` without a dialog when both are given,
// else through the save dialog. 0 when written; -128 cancelled; -50 for a choice out of range
// (In above Out, a frame below 1, a rate of 0, a resolution item outside 1 to 4, a channel mode
// outside 0 to 5). `compression`,
// when given, stands for what the save dialog's Settings... would have chosen.
SInt16 RenderComposition(CorvaxCompGraph& composition, const RenderCompChoice& choice,
                         const FSSpec* destination, const IOType* type,
                         const ExportCompression* compression = nullptr);
// The command on the composition given (else the current one): the render dialog, then
// RenderComposition; false when cancelled or failed. The dialog opens under `superCommander`
// (none when null).
bool RunRenderCompositeCommand(CorvaxCompGraph* composition = nullptr,
                               LCommander* superCommander = nullptr);
// The Render Options section stays folded or open as it was left, for the run (folded at first):
// the application lends this, and the dialog finds it up its super commander's chain.
struct RenderOptionsSection {
  bool folded = true;
};
constexpr SInt16 kRenderOptionsFold = 90;
constexpr SInt16 kRenderPictureID = 23212;
bool CanRenderComposite();
