// Stabilize and Match Move of a composition layer: the motion of a tracked point, and the turn and
// length of the line to a second tracker, written as keyframes of the layer's anchor point,
// position, scale and rotation over every frame of the layer's span, as one undo step.
#pragma once

#include <memory>

#include "anim/KeyframedParameter.h"
#include "base/undo/UndoAction.h"
#include "comp/CompLayer.h"
#include "track/AppliedTracker.h"
#include "track/TrackerIntegrators.h"

enum ApplyTrackerMode : UInt32 { kApplyStabilize = 1, kApplyMatchMove = 2 };

// Degrees by the fixed factor 57.296083, a little off 180 / pi: the rotation keys written hang on
// it, so it is not the library's constant.
double RadiansToDegrees(double radians);
// Degrees folded once toward 0 (a value past 180 either way turns a whole turn back, so values
// between -540 and 540 end between -180 and 180), truncated toward zero to 16.16.
Fixed FoldedRotation(double degrees);

// Writes the settings' tracks into the layer at every frame of its span: stabilizing moves the
// anchor point against the track (the position held at the span's first frame) and scales by
// 1/s and turns by the rotation; match moving sets the position to the tracked point, scales by
// s and turns the other way. Rotation and scale count only with a second tracker. The tracker is
// read at index f - d for composition frame f, d the layer's first frame less the composition's,
// relative to the tracker clip's current frame. A pixel becomes percent of the tracker clip's
// frame. The returned action (already done) holds the four parameters' keys as they were; 'nilP'
// without a position tracker or its clip, or for a layer outside a composition.
std::unique_ptr<UndoAction> ApplyTrackerToLayer(CompLayer& layer, UInt32 mode,
                                                const AppliedTrackerSettings& settings);

// "Apply Tracker Data..." on one parameter: by its control kind the tracker integrator asks how
// (a number: the axis page, a locked pair: the scale page, an angle, a point) and its values are
// written at their times with keyframing on, each coordinate clamped to the attributes' range of
// its dimension (angles unclamped); a point broadcasts its change after the last. The returned
// action holds the keys as they were, whether or not anything was written.
std::unique_ptr<UndoAction> ApplyTrackerToParameter(KeyframedParameter& parameter,
                                                    const TrackerIntegratorDialogs& dialogs);
// Whether "Apply Tracker Data..." has a way for the parameter: a number, a locked pair, an angle
// or a point (the rows a tracker dragged from the palette drops on).
bool TakesTrackerData(const KeyframedParameter& parameter);
