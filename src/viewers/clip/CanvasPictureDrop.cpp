// Pictures dropped on the paint canvas: 'PICT' bytes, or a picture file from outside.
#include <cstring>
#include <string>

#include "graphics/PixelFormat.h"
#include "graphics/PortUtilities.h"
#include "graphics/StLockPxls.h"
#include "paint/select/CanvasSelection.h"
#include "platform/classlib/LDragAndDrop.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/Pictures.h"
#include "platform/toolbox/QuickDraw.h"
#include "viewers/clip/CanvasSelectionAction.h"
#include "viewers/clip/ClipView.h"
#include "viewers/clip/ClipViewModes.h"

namespace {

constexpr FlavorType kFlavorPicture = 'PICT';
constexpr OSType kPictureFileType = 'PICT';
constexpr char kDropUndo[] = "Drop";

// The picture file a dropped item names, when it names one of type 'PICT'.
bool DroppedPictureFile(const SDragItem& item, FSSpec& out) {
  // The item's bytes are taken as a path of at most 255 characters. A zero byte inside it is
  // refused because c_str() would end the path there, and a different, shorter path would be
  // looked up.
  if (item.flavor != kFlavorFiles || item.data.empty() || item.data.size() > 255) return false;
  const std::string path(item.data.begin(), item.data.end());
  if (path.find('\0') != std::string::npos) return false;
  FSSpec spec{};
  FInfo info{};
  if (FSMakeFSSpecFromPath(path.c_str(), &spec) != noErr || FSpGetFInfo(&spec, &info) != noErr ||
      info.fdType != kPictureFileType)
    return false;
  out = spec;
  return true;
}

// The byte of a 32-bit pixel that the display channel shows (alpha, red, green or blue).
int ShownByte(const GrPortPtr& frame, SInt32 shown) {
  // The tables are indexed by the channel number, with a filler at index 0. Index 2 gives byte 2
  // of a BGRA pixel and byte 1 of one that starts with alpha; any format other than BGRA is read
  // as the latter.
  static constexpr int kBgraByte[] = {0, 3, 2, 1, 0}, kArgbByte[] = {0, 0, 1, 2, 3};
  return frame->GetPixelFormat() == kPixelFormatBGRA ? kBgraByte[shown] : kArgbByte[shown];
}

}  // namespace

// Applies the same two tests as ReceiveDragItems, so the two must change together. Picture bytes
// are checked for presence alone: an accepted item can still fail when it is drawn.
bool FilmClass::ItemIsAcceptable(const SDragItem& item) {
  if (!HasClip()) return false;
  FSSpec spec;
  return (item.flavor == kFlavorPicture && !item.data.empty()) || DroppedPictureFile(item, spec);
}

bool FilmClass::ReceiveDragItems(const SDragData& drag) {
  if (!HasClip()) return false;
  GrPortPtr frame = GetClip().GetFrame(GetCurrentFrame());
  if (!frame) return false;
  // The first item that can be read is used and ends the loop; an item that fails moves on to the
  // next with a new copy of the frame.
  for (const SDragItem& item : drag.items) {
    // The picture is made on a copy, so one that cannot be read changes nothing.
    GrPortPtr work = CopyOfPort(frame);
    FSSpec spec;
    if (item.flavor == kFlavorPicture && !item.data.empty()) {
      PicHandle picture = NewPictureFromBytes(item.data.data(), item.data.size());
      if (picture == nullptr) continue;
      const SInt32 shown = GetDisplayChannel();
      const bool channel = shown >= kDisplayMatte && shown <= kDisplayBlue &&
                           PixelFormatDepth(frame->GetPixelFormat()) == 32;
      GrPortPtr drawn;
      if (channel)
        GraphicPort::NewOffscreen(drawn, frame->Bounds(), kPixelFormatGrey, 0, 1);
      else
        drawn = work;
      // A grey port that could not be made becomes an error code here instead of an early exit, so
      // that the path still passes KillPicture below.
      OSErr error = drawn ? OSErr(noErr) : OSErr(memFullErr);
      if (error == noErr) {
        DrawPictureResource(picture, drawn);
        error = QDError();
      }
      KillPicture(picture);
      if (error != noErr) continue;
      if (channel) {
        // The picture's grey into the channel shown, the others kept.
        const int at = ShownByte(frame, shown);
        StLockPxls from(drawn, kLockRead, kLockWait);
        StLockPxls to(work, kLockWrite, kLockWait);
        const auto* grey = reinterpret_cast<const UInt8*>(from.GetBaseAddr());
        auto* pixels = reinterpret_cast<UInt8*>(to.GetBaseAddr());
        // The two ports have their own row strides. With 400 bytes per row in the copy and at = 1,
        // pixel h = 3 of row v = 2 is written at 800 + 12 + 1 = 813, while the grey source has one
        // byte per pixel.
        for (SInt32 v = 0; v < work->GetHeight(); ++v)
          for (SInt32 h = 0; h < work->GetWidth(); ++h)
            pixels[ptrdiff_t(v) * work->GetRowBytes() + ptrdiff_t(h) * 4 + at] =
                grey[ptrdiff_t(v) * drawn->GetRowBytes() + h];
      }
    } else if (DroppedPictureFile(item, spec)) {
      if (ReadPictureFileIntoPort(spec, work) != noErr) continue;
    } else {
      continue;
    }
    // One undo step; the frame is told changed, as every paint change is.
    auto* action = new CanvasSelectionAction(*this, GetCurrentFrame(), kDropUndo);
    // The step was made just above while the frame still held its old pixels. Until it is posted
    // it belongs to this function, so an exception from the locks or the copy has to delete it.
    try {
      StLockPxls from(work, kLockRead, kLockWait);
      StLockPxls to(frame, kLockWrite, kLockWait);
      // Just the pixels of a row are copied, not its padding, since the strides of the two ports
      // may differ: 720 pixels of 32 bits make 2880 bytes.
      const size_t rowBytes = size_t(frame->GetWidth()) * size_t(frame->GetPixelDepth() / 8);
      for (SInt32 v = 0; v < frame->GetHeight(); ++v)
        std::memcpy(
            reinterpret_cast<UInt8*>(to.GetBaseAddr()) + ptrdiff_t(v) * frame->GetRowBytes(),
            reinterpret_cast<const UInt8*>(from.GetBaseAddr()) + ptrdiff_t(v) * work->GetRowBytes(),
            rowBytes);
      action->Finish(*this);
    } catch (...) {
      delete action;
      throw;
    }
    // Ownership passes on here. Without an undo commander the step is deleted inside the call, so
    // it must not be used afterwards.
    PostCanvasSelectionAction(action);
    Rect full;
    // The message carries full-size clip coordinates, and ClipView converts them back to the
    // proxy's when it redraws.
    GetClip().ProxyToFullRect(frame->Bounds(), full);
    ClipChangedArea area{full.left,   full.top,          full.right,
                         full.bottom, GetCurrentFrame(), GetCurrentFrame()};
    GetClip().BroadcastMessage(msg_ClipFramesChanged, &area);
    Refresh();
    return true;
  }
  return false;
}
