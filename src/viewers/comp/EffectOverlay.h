// An effect's own controls over its layer in the composition window: an effect plug-in that draws
// its interface there and follows the mouse itself. The view knows the overlay only through this
// interface (the plug-in host lies above it) and makes one for each effect of its composition
// through the maker the program installs; the maker declines the effects that have none.
//
// Coordinates: view pixels are the composition view's (its zoom and image origin applied); port
// pixels, the ones the overlay draws in and the mouse is given in, are view pixels less the view's
// scroll position.
#pragma once

#include <memory>

#include "platform/toolbox/MacTypes.h"
#include "viewers/comp/CompOverlays.h"

class CompLayer;
class LayerEffectNode;

// Where the layer lies in the view at the moment of an event.
struct EffectOverlayPlace {
  // Layer pixels to view pixels: x' = m[0][0] x + m[0][1] y + m[0][2], y' likewise with row 1.
  double m[2][3] = {{1, 0, 0}, {0, 1, 0}};
  SInt16 scrollH = 0, scrollV = 0;
  // The part being drawn, in port pixels, and the port's device context, null when it has none
  // (drawing only).
  Rect update{0, 0, 0, 0};
  void* dc = nullptr;

  DPoint LayerToView(DPoint q) const;
  // A layer whose placement has no inverse maps every view point to the layer's origin.
  DPoint ViewToLayer(DPoint v) const;
};

// The place of a layer in a view mapping, from its placement (LayerPlacement::LayerToComp, then
// the view's zoom and origin).
EffectOverlayPlace PlaceOfLayer(const LayerPlacement& layer, const CompViewMapping& view,
                                SInt16 scrollH, SInt16 scrollV);

class CompEffectOverlay {
 public:
  virtual ~CompEffectOverlay();
  // The effect is being destroyed or gone from the view's composition: nothing more is sent to
  // it, its end included.
  virtual void Forget() = 0;
  // Draws into the current port.
  virtual void Draw(const EffectOverlayPlace& place) = 0;
  // A press at a port point with the Toolbox modifier flags: true when the overlay takes the
  // gesture, whose moves (Drag) and release (Release) then come to it and to nothing else.
  virtual bool Press(const EffectOverlayPlace& place, Point where, UInt16 modifiers) = 0;
  // The mouse moved by (dh, dv) port pixels; `live` (Alt held) sets the values as they go.
  // True when some value changed.
  virtual bool Drag(const EffectOverlayPlace& place, SInt16 dh, SInt16 dv, bool live) = 0;
  // The button went up at a port point: the gesture's values are set as one undo step (none when
  // nothing changed). True when some value changed.
  virtual bool Release(const EffectOverlayPlace& place, Point where) = 0;
};

// Makes the overlay of a layer's effect; null for an effect without controls in the composition
// window. The application lends it with the composition windows' services (CompViewDocServices).
using EffectOverlayMaker = std::unique_ptr<CompEffectOverlay> (*)(CompLayer& layer,
                                                                  LayerEffectNode& effect);
