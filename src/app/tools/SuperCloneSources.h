// The super clone's sources as the tool, the canvas and the Super Clone palette use them: the
// target is the clip painted last (its SuperCloneSettings hold the four sources), the master is
// the source strokes paint from. Every call without a target answers nothing.
#pragma once

#include "clip/SuperCloneSettings.h"
#include "graphics/GraphicPort.h"

// The clip whose sources apply; null: none. Making a clip the target puts its record in its
// first-use state the first time.
void SetSuperCloneTarget(Clip* clip);
Clip* GetSuperCloneTarget();
SuperCloneSettings* GetTargetSuperCloneSettings();

// Told (with no arguments) whenever the target or its sources change outside the palette: the
// palette shows them again.
void SetSuperCloneObserver(void (*changed)());
void NoteSuperCloneChanged();

// The master's offset in pixels; false (and h, v unchanged) without a target.
bool GetSuperCloneOffset(float& h, float& v);
void SetSuperCloneOffset(float h, float v);

// The Shift+Alt drag's state (PaintTools.h); a drag drops a pending pick.
void SetSuperCloneOffsetDragging(bool dragging);

// The master's clip, or null.
Clip* GetSuperCloneSourceClip();
// The frame of the master's clip that is painted from while the target shows `current`: the
// settings of the first source naming the same clip, wrapped into that clip's frames. 0 without
// a source.
SInt32 GetSuperCloneMasterFrame(SInt32 current);
