// The geometry of the composition window's overlays, apart from any window: where a layer lies on
// screen, which of its handles a mouse position grabs, what a handle drag does to the scale, the
// safe-area rectangles of the composition frame, and where a dropped clip lands.
//
//   layer pixel q --(about the anchor: scale, then rotate; plus the position)--> composition
//   pixel c = P + R(theta) S (q - a) --(view zoom and origin)--> view pixel v = origin + c zoom
//
// which is the inverse of the geometry node's matrix, so the outline follows the rendered image.
#pragma once

#include "platform/toolbox/MacTypes.h"

// A rectangle of the overlays in view pixels; all zero is a point, not the empty rectangle.
struct OverlayRect {
  float left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const OverlayRect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
};

struct DPoint {
  double x = 0, y = 0;
};

// Composition pixels to view pixels: origin + c x zoom.
struct CompViewMapping {
  double zoom = 1;
  double originX = 0, originY = 0;
  DPoint CompToView(DPoint c) const { return {originX + c.x * zoom, originY + c.y * zoom}; }
  DPoint ViewToComp(DPoint v) const { return {(v.x - originX) / zoom, (v.y - originY) / zoom}; }
};

// One layer at one time: its frame (layer pixels, 0, 0 to its size), anchor (layer pixels),
// position (composition pixels), scale factors and rotation in degrees.
struct LayerPlacement {
  SInt32 left = 0, top = 0, right = 0, bottom = 0;
  DPoint anchor;
  DPoint position;
  double scaleX = 1, scaleY = 1;
  double rotation = 0;

  DPoint LayerToComp(DPoint q) const;
  // Null scale factors have no inverse: the point comes back as the anchor on that axis.
  DPoint CompToLayer(DPoint c) const;
};

// Handle codes: corners and sides scale, 8 the anchor, 9 the rotation ring, 10 the body.
enum LayerHandle : SInt32 {
  kHandleTopLeft = 0,
  kHandleLeft = 1,
  kHandleBottomLeft = 2,
  kHandleTop = 3,
  kHandleBottom = 4,
  kHandleTopRight = 5,
  kHandleRight = 6,
  kHandleBottomRight = 7,
  kHandleAnchor = 8,
  kHandleRotate = 9,
  kHandleNone = 10,
};

// The handle's point in layer pixels (integer frame centre, truncated); the anchor for 8 to 10.
DPoint LayerHandlePoint(const LayerPlacement& layer, SInt32 code);
// The handle under a view pixel: within 6 of the anchor 8, within 12 the ring 9, then the first
// handle (in code order) whose centre is less than 8 away on both axes, else 10.
SInt32 HitTestLayerHandles(const LayerPlacement& layer, const CompViewMapping& view, DPoint mouse);
// Whether a view pixel lies on the layer: a handle of a selected layer, or strictly inside its
// frame.
bool LayerContains(const LayerPlacement& layer, const CompViewMapping& view, DPoint mouse,
                   bool selected);
// The scale after dragging handle `code` (0 to 7) by a composition delta: the grabbed edge
// follows the mouse, measured from the anchor in the layer's own axes; locked keeps sy / sx.
void ScaleByHandle(const LayerPlacement& layer, SInt32 code, double dx, double dy, bool locked,
                   double* scaleX, double* scaleY);

// The action-safe (0.1) and title-safe (0.2) rectangles of a frame shifted by the view's origin:
// the frame inset by half the fraction of its size on each side. An inverted frame gives no
// inset; yUp moves the vertical insets the other way.
void SafeAreaRects(const OverlayRect& frame, float originX, float originY, bool yUp,
                   OverlayRect* actionSafe, OverlayRect* titleSafe);

// Where a dragged clip would land, in view coordinates: the clip's frame size times the zoom
// (truncated), its half width and half height (truncated) taken from and added to the point.
Rect DropFeedbackRect(Point viewPoint, SInt32 clipWidth, SInt32 clipHeight, double zoom);

// The image pixel a clip dropped at a view point lands on: (point - origin) / zoom.
DPoint DropPointToImage(DPoint viewPoint, double originX, double originY, double zoom);
