// Recorded strokes: while recording is on, every stroke of the stroke tools is kept, settings and
// points, in the program's one recorded-stroke list; the replay paints the list again onto the
// current frame or, frame by frame, over the clip's in/out range.
//
//   stroke tool click -> BeginStrokeRecording -> the mouse loop keeps the points ->
//   FinishStrokeRecording 'SFpb', 'RptB'    -> ApplyBrushToSelection -> RenderRecordedStrokes ->
//   ReplayStroke 'Plpb', 'RpBf'    -> RunBrushFilmCommand -> ReplayStrokesForFrame (each frame of
//   the range)
#pragma once

#include <initializer_list>
#include <memory>
#include <vector>

#include "graphics/GraphicPort.h"
#include "imageops/frameops/PortShift.h"
#include "paint/brush/StrokeFile.h"
#include "paint/brush/StrokePoints.h"
#include "paint/tools/StrokeEngine.h"

class FilmClass;
class RecordedStrokeListCopy;
class ToolOptions;

// The list lives for the whole run; "deleting" it empties it.
std::vector<StrokeRecord>& RecordedStrokes();
void ClearRecordedStrokes();
void SetStrokeRecording(bool on);
bool IsStrokeRecordingOn();
// Told after the list changed (the recording strip redraws); null: nobody.
void SetRecordedStrokesListener(void (*changed)());
// What a stroke's paint step keeps while recording (the list from before it: its undo and redo
// take the recorded stroke out and put it back); null while recording is off.
std::unique_ptr<RecordedStrokeListCopy> CopyRecordedStrokesWhileRecording();

// The wiggle's pixel amounts, 2 and 2 at start.
struct WiggleAmounts {
  SInt32 horizontal = 2, vertical = 2;
};
WiggleAmounts& StrokeWiggle();
// Every point moved by trunc(r / (32767 / (amount + 1))) on each axis, r a fresh value of
// random (-32767..32767), so by at most amount + 1 pixels.
void WigglePoints(std::vector<RecordedPoint>& points, const WiggleAmounts& amounts,
                  SInt16 (*random)());
// Every point placed by a tracker's transform: scaled and, with its rotation, turned about the
// centre, then moved by the offset.
void PlacePoints(std::vector<RecordedPoint>& points, const TrackerSignature& placement);

// The canvas's settings for a stroke of the tool: colours, opacity, brush, frame, channel ...
// 'nilP' without a clip.
void CaptureStrokeSettings(FilmClass& canvas, ToolId tool, StrokeRecord& record);
// The wire removal's options as a record keeps them, and the engine's process-wide settings
// (which the next wire stroke reads) from a record.
void CaptureWireRemovalSettings(const ToolOptions& options, StrokeRecord& record);
void UseWireRemovalSettings(const StrokeRecord& record);
// While recording is on: the point array the stroke engine fills (null while off).
struct StrokeRecording {
  StrokeRecord record;
  std::unique_ptr<BrushPointArray> points;
};
void BeginStrokeRecording(FilmClass& canvas, ToolId tool, StrokeRecording& recording);
// Appends the stroke to the list; nothing when it has no points.
void FinishStrokeRecording(StrokeRecording& recording);
// The clone's source offset as the stroke painted with it (sample = frame pixel + offset), in
// either positioning: a replay then samples where the live stroke did.
void NoteCloneOffset(StrokeRecording& recording, Point offset);
// While recording is on, a stroke of image pixels (h, v) that no stroke engine follows: the
// bucket's seed, the line's and the wire removal's two ends.
void RecordPixelStroke(FilmClass& canvas, ToolId tool, std::initializer_list<Point> pixels);

// Replays one stroke onto the port (the canvas's current frame when empty). Results: 0 painted
// (or nothing to paint: a tool the replay does not rebuild), -1 a palette brush that no longer
// exists (message 864 shown). undoStep: the stroke is its own undo step of the current frame;
// a range command that keeps its own undo step passes false. placement: the points placed by a
// tracker's transform for the frame (PlacePoints), or null.
SInt16 ReplayStroke(FilmClass& canvas, const GrPortPtr& destination, const GrPortPtr& mask,
                    const StrokeRecord& stroke, bool useCurrent, SInt32 pointLimit, bool wiggle,
                    bool undoStep, const TrackerSignature* placement = nullptr);
// The whole list; a budget above 0 stops after that many points (PlanStrokeBudget). Stops at the
// first stroke that does not answer 0 and returns that.
SInt16 RenderRecordedStrokes(FilmClass& canvas, const GrPortPtr& destination, const GrPortPtr& mask,
                             const std::vector<StrokeRecord>& strokes, bool useCurrent,
                             SInt32 budget, bool wiggle, bool undoStep,
                             const TrackerSignature* placement = nullptr);
// The strokes recorded on that frame number, each whole; always 0.
SInt16 RenderRecordedStrokesAtFrame(FilmClass& canvas, SInt32 frame, const GrPortPtr& destination,
                                    const GrPortPtr& mask, const std::vector<StrokeRecord>& strokes,
                                    bool useCurrent, bool wiggle, bool undoStep,
                                    const TrackerSignature* placement = nullptr);

// The mask that limits a replay on the canvas: the committed selection's, else empty.
GrPortPtr ReplayMask(FilmClass& canvas);
// The list on the canvas's current frame, each stroke one undo step, then the canvas redraws;
// 0 without doing anything for a clip without frames.
SInt16 ApplyBrushToSelection(FilmClass& canvas, bool useCurrent, bool wiggle);
// One frame of a range replay: all strokes for a negative index, else those recorded at frame
// first + (index mod (last - first + 1)) of the recording (-1 for a clip without frames).
SInt16 ReplayStrokesForFrame(FilmClass& canvas, const GrPortPtr& port, SInt32 index,
                             bool useCurrent, bool wiggle,
                             const TrackerSignature* placement = nullptr);
