// The clip view's display channel and field view, and how it moves between frames and fields:
// the rules without the view, so that each can be checked on its own.
#pragma once

#include "platform/toolbox/MacTypes.h"

// Display channels, as the view stores them.
enum : SInt32 {
  kDisplayRGB = 0,
  kDisplayMatte = 1,
  kDisplayRed = 2,
  kDisplayGreen = 3,
  kDisplayBlue = 4,
  kDisplayMatteOverlay = 5,
  kDisplayBackdrop = 6,
  kDisplayChannelCount = 7,
};

// Field display modes: whole frames, or one of the frame's two fields.
enum : SInt32 { kFieldFrames = 0, kFieldFirst = 1, kFieldSecond = 2 };

// The clip's field dominance (none, upper field first, lower field first).
enum : SInt32 { kDominanceNone = 1, kDominanceUpper = 2, kDominanceLower = 3 };

// The commands that select a channel, and the channel of each; -1 for any other command.
SInt32 DisplayChannelForCommand(SInt32 command);
// The view-mode button 'VewB' shows channel c as mode ViewModeForChannel(c) and back; -1 outside
// 0 to 6.
SInt32 ViewModeForChannel(SInt32 channel);
SInt32 ChannelForViewMode(SInt32 mode);
// The alpha paint channel follows the display it is used under: 2 while the view shows RGB or
// RGBA, 6 while it shows one channel; any other paint channel stays.
SInt32 AlphaPaintChannelForDisplay(SInt32 paintChannel, SInt32 displayChannel);
// The paint-channel button 'PntB' lists the paint channels in its own order (RGB, red, green,
// blue, alpha, RGBA, the second alpha); -1 outside 0 to 6.
SInt32 PaintButtonModeForChannel(SInt32 paintChannel);
SInt32 PaintChannelForButtonMode(SInt32 mode);
// The field button 'Vido': 0 for whole frames; the field's position in time otherwise.
SInt32 FieldIndicatorValue(SInt32 fieldMode, SInt32 dominance);
// The field mode of the field button's value (the inverse of FieldIndicatorValue).
SInt32 FieldModeForIndicator(SInt32 value, SInt32 dominance);
// Which rows a stroke may paint: 0 all; 1 the odd rows, 2 the even ones, the field shown.
SInt32 PaintTargetKind(SInt32 fieldMode, SInt32 dominance);
// The channel index (A, R, G, B order) that channel operations take for a display channel.
SInt32 ChannelIndexForDisplay(SInt32 channel);
// Whether field mode shows the frame's even rows line-doubled (true) or copies the field into its
// own rows (false).
bool FieldModeDoublesRows(SInt32 fieldMode, SInt32 dominance);

// ShowFrame's wrap into the loaded range first ... last: a frame above wraps round into it; one
// below keeps the remainder's sign and stays below (the in/out clamp then takes it).
SInt32 WrapIntoLoadedRange(SInt32 frame, SInt32 first, SInt32 last);

// What one step does: the next field of the same frame, or another frame (wrapping inside the
// in/out range), with the field mode it ends in.
struct FrameStep {
  bool sameFrame = false;
  SInt32 frame = 0;
  SInt32 fieldMode = 0;
};
FrameStep NextFrameStep(SInt32 current, SInt32 fieldMode, bool backward, SInt32 inPoint,
                        SInt32 outPoint);

// The frame pane shows four digits at most: the frame modulo 10000 above 9999.
SInt32 FramePaneValue(SInt32 frame);
