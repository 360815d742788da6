// The saved layout of a clip window ('clVW'): where the window was and how its view showed the
// clip, kept by the clip's bin item from the window's close (or the project's save) to its next
// opening.
//
// Stream form (version 3), big-endian: the window's content bounds in the MDI client's
// coordinates (top, left, bottom, right: i16 each); the scroll position (v, h: i16 each, the
// view's 32-bit position cut to 16 bits); the image origin (h, v: i32 each); canvas shown (u8, 0
// or 1); zoom (IEEE float); whether a viewer region follows (u8, 0 or 1), and then the region
// ('xrgn') as one object frame; the display channel (i32, 0 to 6) and field mode (i32, 0 to 2);
// the canvas colour (red, green, blue: u16 each); from version 3 the paint canvas's layer link
// (u8: 0 follows the palette's layer, 1 "None" chosen, 2 a layer chosen, and then the layer's
// composition graph id and the layer's id, stamp and serial u32 each). Version 2 records have no
// link: the canvas follows.
#pragma once

#include <memory>

#include "base/streams/ObjectID.h"
#include "base/streams/StreamableObject.h"
#include "platform/toolbox/MacTypes.h"
#include "roto/XRegion.h"

class ClipView;
class LWindow;

class ClipViewLayout : public StreamableObject {
 public:
  static constexpr OSType kStreamTag = 'clVW';
  static constexpr UInt32 kStreamVersion = 3;

  ClipViewLayout() = default;
  // The view's layout as it is now, in its window.
  ClipViewLayout(const ClipView& view, const LWindow& window);

  // Puts the layout back on the view and its window: zoom, canvas, display channel and fields
  // (single channels and fields only on a 32-bit clip), viewer region, canvas colour, the
  // window's place (kept inside the area where windows are), then the scroll position.
  void ApplyTo(ClipView& view, LWindow& window) const;

  OSType GetStreamTag() const override { return kStreamTag; }
  void Write(LStream& stream, StreamWriter& writer) const override;
  void WriteData(LStream& stream, StreamWriter& writer) const override;
  // The form of an older version (2 has no layer link), for records that embed that form.
  void WriteDataAs(LStream& stream, StreamWriter& writer, UInt32 version) const;
  // Every field is checked: an empty or inverted window rectangle, a zoom outside the view's
  // limits, a flag byte other than 0 or 1, a display channel or field mode out of range throws
  // LException -1 naming the field and the value.
  void ReadData(LStream& stream, UInt32 version, StreamReader& reader) override;

  Rect bounds{0, 0, 0, 0};
  SInt16 scrollV = 0, scrollH = 0;
  SInt32 originH = 0, originV = 0;
  bool canvasShown = false;
  float zoom = 1.0f;
  std::unique_ptr<XRegion> viewerRegion;
  SInt32 displayChannel = 0;
  SInt32 fieldMode = 0;
  RGBColor canvasColor{40000, 40000, 40000};
  enum class LayerLink : UInt8 { kFollows = 0, kNone = 1, kLayer = 2 };
  LayerLink layerLink = LayerLink::kFollows;
  ObjectID linkGraph, linkLayer;  // kLayer only
};

// The saved layout of a window as a block for the clip's bin item: one 'clVW' frame in a
// big-endian memory stream. The caller owns the block.
Handle WriteClipViewLayoutBlock(const ClipView& view, const LWindow& window);
// Reads a block made so (the block stays the caller's) into `out`; throws on damage.
void ReadClipViewLayoutBlock(Handle block, ClipViewLayout& out);

// Where the platform keeps the window: its content rectangle in the area's coordinates, read
// and set (the setter keeps the window inside the area); part of what the platform lends a clip
// window (ClipWindowPlatform). Unset (the host): the bounds are the content size at (0, 0), and
// applying them only sizes the window.
struct ClipWindowFrameHooks {
  bool (*get)(const LWindow& window, Rect& contentBounds) = nullptr;
  bool (*set)(LWindow& window, const Rect& contentBounds) = nullptr;
};
