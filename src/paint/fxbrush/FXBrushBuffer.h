// The target of an FX-brush stroke: a canvas frame or the scratch pad. The stroke renderer
// composites over the base port (the target's pixels before the stroke) and saves undo tiles
// through the undo action; the patch operations put a source's pixels at an area of the target.
#pragma once

#include "graphics/GraphicPort.h"
#include "platform/toolbox/MacTypes.h"

class NewUndoPaintAction;

class FXBrushBuffer {
 public:
  virtual ~FXBrushBuffer() = default;

  // The base leaves the handle empty: no unpainted copy to composite over.
  virtual void GetBasePort(GrPortPtr* out) { *out = EmptyGrPortPtr(); }
  // Null when the target keeps no undo.
  virtual NewUndoPaintAction* GetUndoAction() { return nullptr; }
  // The source's pixels at area: all channels, or the one channel named (-1 = all). Preview
  // shows them for one redraw only, Apply keeps them.
  virtual void PreviewPatch(const Rect* area, GrPortPtr* source, SInt32 channel) = 0;
  virtual void ApplyPatch(const Rect* area, GrPortPtr* source, SInt32 channel) = 0;
};
