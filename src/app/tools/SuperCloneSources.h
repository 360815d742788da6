// The super clone's sources as the tool, the canvas and the Super Clone palette use them: the
// target is the clip painted last (its SuperCloneSettings hold the four sources), the master is
// the source strokes paint from. Every call without a target answers nothing.
#pragma once

#include <vector>

#include "clip/SuperCloneSettings.h"
#include "graphics/GraphicPort.h"

class CompGraph;
class CompLayer;
class FilmClass;

// The clip whose sources apply; null: none. Making a clip the target puts its record in its
// first-use state the first time. Painted in a composition's window (`composition` set), its
// sources are that composition's layers; the composition let go of when it goes.
void SetSuperCloneTarget(Clip* clip, CompGraph* composition = nullptr);
// The canvas's paint clip, in its composition when it is a composition's canvas.
void SetSuperCloneTargetCanvas(FilmClass& canvas);
Clip* GetSuperCloneTarget();
SuperCloneSettings* GetTargetSuperCloneSettings();
// The composition whose layers are the sources; null for a clip target.
CompGraph* GetSuperCloneComposition();
// The target composition's layers, the top one first; none for a clip target.
std::vector<CompLayer*> SuperCloneLayers();
// The row's layer: the one it names while the composition still has it, else (named anew) the
// top layer; null for a clip target or a composition without layers.
CompLayer* SuperCloneSourceLayer(SInt32 row);
// The frame the target shows now: the composition's current frame (1 at time 0) for a
// composition target, else the clip's current frame; 0 without a target.
SInt32 SuperCloneCurrentFrame();
// The frame number the sources take as the target's on that canvas: the composition's frame on a
// composition's canvas, the painted frame on a clip's.
SInt32 SuperCloneFrameOf(const FilmClass& canvas);

// Told (with no arguments) whenever the target or its sources change outside the palette: the
// palette shows them again.
void SetSuperCloneObserver(void (*changed)());
void NoteSuperCloneChanged();

// The master's offset in pixels; false (and h, v unchanged) without a target.
bool GetSuperCloneOffset(float& h, float& v);
void SetSuperCloneOffset(float h, float v);

// The Shift+Alt drag's state (PaintTools.h); a drag drops a pending pick.
void SetSuperCloneOffsetDragging(bool dragging);

// The master's clip (for a composition target its layer's clip), or null.
Clip* GetSuperCloneSourceClip();
// The frame of the master's clip that is painted from while the target shows `current`: the
// settings of the first source naming the same clip, wrapped into that clip's frames. For a
// composition target the frame of its layer's clip that the composition shows at the master's
// frame. 0 without a source (or outside the layer's frames).
SInt32 GetSuperCloneMasterFrame(SInt32 current);

// The master layer's own image (its effects, placement and mattes, without the layers below) at
// the composition's frame `frame` gives, rendered at full resolution: empty when that frame lies
// outside the composition or the layer's clip shows no frame there.
GrPortPtr SuperCloneLayerFrame(SInt32 frame);
// The canvas-image frame resampled (nearest pixel) into a port like `paint`: pixel p takes the
// pixel that paint-image point p + offset shows over on the canvas; transparent black where
// nothing lies. Empty for a source of another format than BGRA or a paint frame of other than 32
// bits.
GrPortPtr SuperCloneInPaintImage(const FilmClass& canvas, const GrPortPtr& source,
                                 const GrPortPtr& paint, Point offset);

// Where the overlay over a canvas pixel takes its source pixel from: the canvas-image pixel that a
// stroke painting the paint frame there copies (SuperCloneInPaintImage's), so that over a scaled
// or turned paint layer the overlay shows what the brush would lay down. Both maps are affine and
// taken once from three points.
class SuperCloneOverlayMap {
 public:
  SuperCloneOverlayMap(const FilmClass& canvas, Point offset);
  // False where the canvas pixel (local coordinates) shows no pixel of the paint frame.
  bool SourcePixel(SInt32 localH, SInt32 localV, SInt32& sourceH, SInt32& sourceV) const;

 private:
  Rect mPaintBounds{0, 0, 0, 0};
  double mLocal[6] = {};  // local to paint image: x = [0] + h [1] + v [2], y = [3] + h [4] + v [5]
  double mPaint[6] = {};  // paint image to canvas image, the same form
  Point mOffset{0, 0};
};
