// The program side of an FX-brush stroke: input points drive the engine's stroke, and every
// rectangle the engine reports changed is composited into the target frame over the frame as it
// was before the stroke, limited to the paint channel, one video field and the selection. The
// frame's 32 x 32 undo tiles are saved just before they first change.
//
//   ToolFXBrush click -> SyncFXBrushFromOptions, SyncFXBrushColors -> LiveInput +
//   FilmFXBrushBuffer -> RenderFXBrushStroke -> (engine steps) -> CompositeFXStrokeRect ->
//   NotifyCanvasRectChanged
#pragma once

#include <functional>
#include <vector>

#include "app/tools/StrokeInputs.h"
#include "graphics/GraphicPort.h"
#include "paint/brush/StrokePoints.h"
#include "paint/fxbrush/FXBrushBuffer.h"
#include "paint/fxbrush/FXStrokeDrive.h"
#include "platform/toolbox/MacTypes.h"

class Clip;
class FilmClass;
class NewUndoPaintAction;
class ToolOptions;
class TrackerSignature;
struct StrokeRecord;

// The engine's tables and brush, made by the first call (14 when memory ran out).
void EnsureFXEngineStarted();

// A frame of the paint canvas as a stroke's target. The base is the undo action's saved pixels.
class FilmFXBrushBuffer : public FXBrushBuffer {
 public:
  // canvas must not be null ('nilP'); undo may be.
  FilmFXBrushBuffer(FilmClass* canvas, NewUndoPaintAction* undo);
  void GetBasePort(GrPortPtr* out) override;
  NewUndoPaintAction* GetUndoAction() override { return mUndo; }
  void PreviewPatch(const Rect* area, GrPortPtr* source, SInt32 channel) override;
  // Needs the undo action (else 678): the area goes back to the saved pixels, then the source.
  void ApplyPatch(const Rect* area, GrPortPtr* source, SInt32 channel) override;

 private:
  FilmClass* mCanvas;
  NewUndoPaintAction* mUndo;
};

struct FXStrokeTarget {
  FilmClass* canvas = nullptr;  // null: a target without a canvas (the scratch pad)
  FXBrushBuffer* buffer = nullptr;
  GrPortPtr destination;                // 32-bit BGRA
  GrPortPtr selectionMask;              // 8-bit, 255 keeps a pixel; empty: no selection
  SInt32 paintTargetKind = 0;           // 0..2
  SInt32 paintChannel = 0;              // 0..6
  BrushPointArray* recorder = nullptr;  // StrokePoint items, or null
  SInt32 brushMode = 1;                 // "Brushes" menu item
  bool alphaFlag = false;               // the clip carries alpha
  bool preserveTransparency = false;
  std::function<void()> redraw;  // after each rectangle; may be empty
};

// One stroke from the input into the target. A bad paint channel or target kind (-1), a missing
// base port ('nilP'), a mask or base smaller than the destination, or a failed canvas sizing
// throws before any pixel changes; a failure during the stroke sounds the alert and leaves the
// stroke as far as it got.
void RenderFXBrushStroke(const FXStrokeTarget& target, InputEmulator& input);

// Saves the undo tiles under area when the buffer has a base and an undo action, composites it
// and resets the engine's update rectangle.
void CompositeFXStrokeRect(const FXRect& area, FXPixelMap* destination, FXPixelMap* base,
                           FXBrushBuffer& buffer, const GrPortPtr& destinationPort,
                           const FXPixelMap* mask, SInt32 fields, SInt32 blendMode,
                           const FXChannelSettings& channels, bool alphaFlag,
                           bool preserveTransparency);

// The clip announces the changed rectangle of the canvas's frame and the canvas redraws now.
void NotifyCanvasRectChanged(FilmClass* canvas, const Rect& rect);

// The tool options' size, feather, spacing and (withOpacity) opacity into the engine's brush:
// the option sets the larger end, the other keeps its proportion; a constant parameter sets end
// A only.
void SyncFXBrushFromOptions(const ToolOptions& options, bool withOpacity);
void SyncFXBrushSpacingFromOptions(const ToolOptions& options);
// End A takes the first paint colour, end B the second.
void SyncFXBrushColors();

// A recorded FX-brush stroke's first count points (0 = all) painted again onto destination (the
// canvas's frame) with its own paint channel, field and mode. Unless skipPreset, a stroke of the
// FX brush first loads its preset and settings into the engine; so a StSaveFXBrushState must be
// alive (else -1). A preset that cannot be loaded warns once per outermost scope and ends with
// -1; count outside 0..points: -1.
void ReplayFXBrushStroke(FilmClass* canvas, const GrPortPtr& destination,
                         const GrPortPtr& selectionMask, const StrokeRecord& stroke, SInt32 count,
                         const TrackerSignature* placement, bool skipPreset,
                         NewUndoPaintAction* undo, bool alphaFlag, bool preserveTransparency);

// The current FX brush, shaped by the tool options and the chosen preset, along a path in the
// frame's pixels onto destination (a frame of the canvas's clip), with the canvas's paint channel,
// field and brush mode. Without an undo action the caller's step covers the frame: the stroke
// composites over a copy of the frame as it was.
void StrokeFXBrushAlongPath(FilmClass& canvas, const GrPortPtr& destination,
                            const GrPortPtr& selectionMask,
                            std::vector<StrokeInput::PathPoint> path, bool closed,
                            NewUndoPaintAction* undo);
