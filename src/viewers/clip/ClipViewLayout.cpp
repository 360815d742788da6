#include "viewers/clip/ClipViewLayout.h"

#include <cmath>

#include "base/streams/MemoryReader.h"
#include "base/streams/MemoryWriter.h"
#include "base/streams/StreamReader.h"
#include "base/streams/StreamWriter.h"
#include "graphics/PixelFormat.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LStream.h"
#include "platform/classlib/LWindow.h"
#include "platform/toolbox/MacMemory.h"
#include "viewers/clip/ClipView.h"
#include "viewers/clip/ClipViewGeometry.h"
#include "viewers/clip/ClipWindow.h"

namespace {

constexpr SInt32 kBigEndianBlock = 1;
constexpr SInt32 kLastDisplayChannel = 6;
constexpr SInt32 kLastFieldMode = 2;
constexpr UInt8 kLastLayerLink = 2;

bool ReadFlag(LStream& stream, const char* field) {
  const UInt8 value = stream.ReadUInt8();
  if (value > 1)
    ThrowLException(kGenericError, "clip view layout: {} {}, 0 or 1 allowed", field, value);
  return value != 0;
}

SInt32 ReadInRange(LStream& stream, const char* field, SInt32 last) {
  const SInt32 value = stream.ReadInt32();
  if (value < 0 || value > last)
    ThrowLException(kGenericError, "clip view layout: {} {}, 0 to {} allowed", field, value, last);
  return value;
}

}  // namespace

ClipViewLayout::ClipViewLayout(const ClipView& view, const LWindow& window) {
  const ClipWindowFrameHooks& frame = ClipWindowPlatformOf(window).frame;
  if (frame.get == nullptr || !frame.get(window, bounds))
    bounds = Rect{0, 0, window.GetHeight(), window.GetWidth()};
  const ClipViewGeometry& g = view.GetGeometry();
  scrollV = SInt16(g.GetScrollV());
  scrollH = SInt16(g.GetScrollH());
  originH = g.GetOriginH();
  originV = g.GetOriginV();
  canvasShown = g.IsCanvasShown();
  zoom = g.GetZoom();
  if (XRegion* region = view.GetViewerRegion()) {
    viewerRegion = std::make_unique<XRegion>();
    viewerRegion->Assign(*region);
  }
  displayChannel = view.GetDisplayChannel();
  fieldMode = view.GetFieldMode();
  canvasColor = view.GetCanvasColor();
  if (const auto* canvas = dynamic_cast<const FilmClass*>(&view)) {
    ObjectID graph, layer;
    if (canvas->GetChosenLayerLink(graph, layer)) {
      const bool none = !graph.IsValid() || !layer.IsValid();
      layerLink = none ? LayerLink::kNone : LayerLink::kLayer;
      if (!none) {
        linkGraph = graph;
        linkLayer = layer;
      }
    }
  }
}

void ClipViewLayout::ApplyTo(ClipView& view, LWindow& window) const {
  view.SetZoom(zoom, true, false, false, true);
  if (view.IsCanvasShown() != canvasShown) view.ToggleCanvas();
  // The buttons that choose single channels and fields are greyed for other depths.
  const bool deep = PixelFormatDepth(view.GetClip().GetPixelFormat()) == 32;
  view.SetDisplayChannel(deep ? displayChannel : 0, false);
  view.SetFieldMode(deep ? fieldMode : 0, false);
  view.SetCanvasColor(canvasColor);
  if (viewerRegion != nullptr) {
    auto region = std::make_unique<XRegion>();
    region->Assign(*viewerRegion);
    view.SetViewerRegion(std::move(region));
  } else {
    view.DeleteViewerRegion();
  }
  const ClipWindowFrameHooks& frame = ClipWindowPlatformOf(window).frame;
  if (frame.set == nullptr || !frame.set(window, bounds))
    window.ResizeWindowTo(SInt16(bounds.right - bounds.left), SInt16(bounds.bottom - bounds.top));
  view.ScrollTo(scrollH, scrollV);
  view.LayOut();
  view.UpdateViewModeButton();
  view.UpdateChannelIndicator();
  if (layerLink != LayerLink::kFollows)
    if (auto* canvas = dynamic_cast<FilmClass*>(&view))
      canvas->RestoreLayerLink(layerLink == LayerLink::kLayer ? linkGraph : ObjectID(),
                               layerLink == LayerLink::kLayer ? linkLayer : ObjectID());
}

void ClipViewLayout::Write(LStream& stream, StreamWriter& writer) const {
  stream.WriteUInt32(kStreamVersion);
  WriteData(stream, writer);
}

void ClipViewLayout::WriteData(LStream& stream, StreamWriter& writer) const {
  WriteDataAs(stream, writer, kStreamVersion);
}

void ClipViewLayout::WriteDataAs(LStream& stream, StreamWriter& writer, UInt32 version) const {
  stream.WriteInt16(bounds.top);
  stream.WriteInt16(bounds.left);
  stream.WriteInt16(bounds.bottom);
  stream.WriteInt16(bounds.right);
  stream.WriteInt16(scrollV);
  stream.WriteInt16(scrollH);
  stream.WriteInt32(originH);
  stream.WriteInt32(originV);
  stream.WriteUInt8(canvasShown ? 1 : 0);
  stream.WriteFloat32(zoom);
  stream.WriteUInt8(viewerRegion != nullptr ? 1 : 0);
  if (viewerRegion != nullptr) writer.WriteObject(*viewerRegion);
  stream.WriteInt32(displayChannel);
  stream.WriteInt32(fieldMode);
  stream.WriteUInt16(canvasColor.red);
  stream.WriteUInt16(canvasColor.green);
  stream.WriteUInt16(canvasColor.blue);
  if (version < 3) return;
  stream.WriteUInt8(UInt8(layerLink));
  if (layerLink == LayerLink::kLayer) {
    linkGraph.Write(&stream);
    linkLayer.Write(&stream);
  }
}

void ClipViewLayout::ReadData(LStream& stream, UInt32 version, StreamReader& reader) {
  Rect r;
  r.top = stream.ReadInt16();
  r.left = stream.ReadInt16();
  r.bottom = stream.ReadInt16();
  r.right = stream.ReadInt16();
  if (r.right <= r.left || r.bottom <= r.top)
    ThrowLException(kGenericError,
                    "clip view layout: window bounds top {} left {} bottom {} right {}, an empty "
                    "rectangle",
                    r.top, r.left, r.bottom, r.right);
  const SInt16 v = stream.ReadInt16();
  const SInt16 h = stream.ReadInt16();
  const SInt32 oh = stream.ReadInt32();
  const SInt32 ov = stream.ReadInt32();
  const bool shown = ReadFlag(stream, "canvas shown");
  const float z = stream.ReadFloat32();
  // Written as read, so a NaN or a value past the limits would reach the layout's divisions.
  if (!(z >= kMinZoom && z <= kMaxZoom))
    ThrowLException(kGenericError, "clip view layout: zoom {}, {} to {} allowed", z, kMinZoom,
                    kMaxZoom);
  std::unique_ptr<XRegion> region;
  if (ReadFlag(stream, "viewer region")) {
    region = std::make_unique<XRegion>();
    reader.ReadObject(*region);
  }
  const SInt32 channel = ReadInRange(stream, "display channel", kLastDisplayChannel);
  const SInt32 field = ReadInRange(stream, "field mode", kLastFieldMode);
  RGBColor colour;
  colour.red = stream.ReadUInt16();
  colour.green = stream.ReadUInt16();
  colour.blue = stream.ReadUInt16();
  LayerLink link = LayerLink::kFollows;
  ObjectID graph, layer;
  if (version >= 3) {
    const UInt8 kind = stream.ReadUInt8();
    if (kind > kLastLayerLink)
      ThrowLException(kGenericError, "clip view layout: layer link {}, 0 to {} allowed",
                      UInt32(kind), UInt32(kLastLayerLink));
    link = LayerLink(kind);
    if (link == LayerLink::kLayer) {
      graph.Read(&stream);
      layer.Read(&stream);
      if (!graph.IsValid() || !layer.IsValid())
        ThrowLException(kGenericError,
                        "clip view layout: linked layer graph {} {} layer {} {}, an invalid id",
                        HexText(graph.stamp, 8), HexText(graph.serial, 8), HexText(layer.stamp, 8),
                        HexText(layer.serial, 8));
    }
  }
  // Nothing changes until the whole record has been read.
  bounds = r;
  scrollV = v;
  scrollH = h;
  originH = oh;
  originV = ov;
  canvasShown = shown;
  zoom = z;
  viewerRegion = std::move(region);
  displayChannel = channel;
  fieldMode = field;
  canvasColor = colour;
  layerLink = link;
  linkGraph = graph;
  linkLayer = layer;
}

Handle WriteClipViewLayoutBlock(const ClipView& view, const LWindow& window) {
  const ClipViewLayout layout(view, window);
  Handle block = NewHandle(0);
  ThrowIfNil(block);
  MemoryWriter writer(block, kBigEndianBlock);
  writer.WriteObject(layout);
  return writer.DetachDataHandle();
}

void ReadClipViewLayoutBlock(Handle block, ClipViewLayout& out) {
  ThrowIfNil(block);
  Handle copy = block;
  if (HandToHand(&copy) != noErr || copy == nullptr)
    ThrowLException(kNilPointerError, "clip view layout: no memory for a copy of the {} bytes",
                    GetHandleSize(block));
  // The reader owns the copy, also when its tables are damaged and it throws.
  std::unique_ptr<MemoryReader> reader;
  try {
    reader = std::make_unique<MemoryReader>(copy, kBigEndianBlock);
  } catch (...) {
    DisposeHandle(copy);
    throw;
  }
  reader->ReadObject(out);
}
