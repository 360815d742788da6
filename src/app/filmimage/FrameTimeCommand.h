// The film window's frame-time adjustment (command 13219, no menu item): dialog 22017 edits a
// curve that maps each output frame of a new clip to a source frame of the film's frame range
// (keys of output frame, source frame), and OK makes the new clip, its length the last key's
// frame, each frame the source frame the curve gives (blended between the two neighbouring source
// frames with Blend, else the whole source frame below). The source film is not changed.
#pragma once

#include <functional>
#include <vector>

#include "anim/HermiteKeys.h"
#include "app/filmimage/FilmImageContext.h"
#include "graphics/GraphicPort.h"
#include "platform/classlib/LCommander.h"

class FilmClass;
class LListener;

enum : CommandT { cmd_FrameTimeAdjust = 13219 };

// Plays a frame order once: offsets (from 0) of source frames of the film's frame range.
using FrameListPreview = std::function<void(const std::vector<SInt32>& offsets)>;

// Dialog 22017 over the keys (frame = output frame, value = source frame) and the Blend flag;
// frameCount is the span the graph shows. OK writes the edited keys and the flag back and answers
// true; Cancel leaves both. Preview ('AniS') hands the edited curve's frame order to `preview`
// and the dialog stays; without one the button is disabled. `previewListener` (the film's
// document, which stops playback) hears the button's 'AniS' too, before the preview plays. The
// dialog has no super commander without one.
// LException -1 naming a pane missing from the view.
bool RunFrameTimeDialog(SInt32 frameCount, HermiteKeyList& keys, bool& blend,
                        LCommander* superCommander = nullptr, const FrameListPreview& preview = {},
                        LListener* previewListener = nullptr);

// The order Preview plays: for each output frame 1 to the last key's frame, the offset from the
// first source frame of the whole source frame below the curve (what the new clip shows without
// Blend).
std::vector<SInt32> FrameTimePreviewOffsets(const HermiteKeyList& keys, SInt32 sourceCount);

// The keys the command opens with: output frame 1 shows source frame 1 and output frame
// `frameCount` source frame `frameCount` (the film unchanged).
HermiteKeyList IdentityFrameTimeKeys(SInt32 frameCount);

// The source frame (1-based, within 1 to sourceCount) of each output frame 1 to the last key's
// frame, at index = output frame; index 0 unused. Empty when the last key's frame is below 1.
std::vector<float> RetimedSourceFrames(const HermiteKeyList& keys, SInt32 sourceCount);

// One output frame from the source frames (1-based): a copy of the whole source frame below
// `source`, with blend the next one laid over it by the fraction (65535 parts).
using RetimeFrameAccess = std::function<GrPortPtr(SInt32 frame)>;
void RetimeOneFrame(float source, SInt32 sourceCount, bool blend, const RetimeFrameAccess& sources,
                    const GrPortPtr& destination);

// The command: the dialog, then on OK the new clip in its own window. False when the clip could
// not be made.
bool ObeyFrameTimeCommand(FilmClass& canvas, const FilmImageContext& context);
