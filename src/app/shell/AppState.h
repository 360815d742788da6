// Values that views, tools and dialogs all over the program read and that have no better owner.
// They live for the whole run; ResetApplicationState gives them their starting values (the
// application's constructor calls it).
#pragma once

#include "app/tools/RecordedStrokes.h"  // the stroke recording toggle
#include "platform/toolbox/MacTypes.h"

void ResetApplicationState();

void SetWaitCursorShown(bool shown);
bool IsWaitCursorShown();
// Percent; 50 at start.
void SetOverlayOpacity(SInt32 percent);
SInt32 GetOverlayOpacity();
// (40000, 40000, 40000) and black at start.
void SetPaintColor(const RGBColor& color);
void GetPaintColor(RGBColor& outColor);
void SetSecondPaintColor(const RGBColor& color);
void GetSecondPaintColor(RGBColor& outColor);
void SetSplineDrawMode(SInt32 mode);
SInt32 GetSplineDrawMode();
void SetFloatingPalettesShown(bool shown);
bool AreFloatingPalettesShown();

// The next default clip name: item 2 of string list 800 ("Untitled-") and the running number,
// which then counts up. It never goes back, whatever happens to the clips or the project.
void MakeUntitledName(Str255 outName);
SInt32 GetUntitledCounter();

// Cascading of new clip windows: reset when a project document or bin is made, raised by one for
// each clip window the bin opens.
void ResetWindowCascadeCounter();
void AdvanceWindowCascadeCounter();
SInt32 GetWindowCascadeCounter();
// Where a new clip window's top-left corner goes on a usable desktop of that size, for cascade
// step n.
Point CascadePosition(SInt32 desktopWidth, SInt32 desktopHeight, SInt32 n);
