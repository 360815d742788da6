// The rotospline tool (the Curve tool of the tools palette) on the paint canvas, and the
// rotosplines drawn over the canvas's frame. The canvas shows and edits the rotosplines of the
// layer of the project's composition that shows its clip (the topmost such layer).
//
// Draw path mode: a click without a curve open for drawing starts a new curve (an undo step for
// the whole set); each further click adds a point at the current frame (an undo step for the
// curve), a drag from it pulls the point's tangent; a click on the first point of a curve of
// three or more points closes it and the tool turns to Move Point mode.
// Move Point mode: a press on a point of a visible, unlocked curve selects that point alone and
// drags it (Shift adds it to the selection and drags every selected point); a press elsewhere
// deselects the points of the current frame.
#pragma once

#include "platform/toolbox/MacTypes.h"

class FilmClass;
class CompLayer;

enum RotosplineToolMode : SInt32 { kRotoMovePoint = 1, kRotoDrawPath = 2 };
SInt32 GetRotosplineToolMode();
void SetRotosplineToolMode(SInt32 mode);

// Null when no composition of the current project has a layer of the canvas's clip.
CompLayer* FindCanvasRotoLayer(const FilmClass& canvas);

// Registers the tool and the canvas overlay.
void InstallRotosplineTool();
