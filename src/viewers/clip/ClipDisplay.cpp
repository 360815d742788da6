/*
 * Turns a frame into the image to display, in two independent steps that the caller may chain.
 * BuildOnionSkinPort blends neighbouring frames around the current one, and BuildDisplayPort then
 * picks a field and a channel and may lay the result over a backdrop. Both return the frame's own
 * port when there is nothing to do, so a caller must not draw into the result.
 */
#include "viewers/clip/ClipDisplay.h"

#include <algorithm>

#include "pixel/warp/TransformBlitPort.h"
#include "pixel/xfer/TransferModeCompositePort.h"
#include "viewers/clip/ClipViewModes.h"
#include "viewers/clip/Pulldown.h"

namespace {

GrPortPtr NewPortOfFrame(const GrPortPtr& frame) {
  GrPortPtr port;
  GraphicPort::NewOffscreen(port, frame->Bounds(), frame->GetPixelFormat(), 0, 1);
  return port;
}

void Composite(const GrPortPtr& source, const GrPortPtr& destination, CompositeOp op,
               float opacity = 1.0f, CompositeWeights weights = CompositeWeights{}) {
  TransferModeComposite(source, EmptyGrPortPtr(), destination, opacity, destination->Bounds(),
                        weights, 0, 0, nullptr, op);
}

GrPortPtr CopyOfFrame(const GrPortPtr& frame) {
  GrPortPtr port = NewPortOfFrame(frame);
  frame->CopyTo(port, frame->Bounds(), frame->Bounds(), kCopyModeCopy, nullptr,
                TransformBlitEngine);
  return port;
}

}  // namespace

CompositeWeights OverlayColorWeights(const RGBColor& color, PixelFormat format) {
  CompositeWeights w;
  // The high byte of each 16-bit component is kept: 65535 becomes 255 and 0x8000 becomes 0x80. The
  // byte left unset in either layout is the alpha's.
  const UInt8 r = UInt8(color.red >> 8), g = UInt8(color.green >> 8), b = UInt8(color.blue >> 8);
  if (format == kPixelFormatBGRA) {
    w.mBytes[0] = b;
    w.mBytes[1] = g;
    w.mBytes[2] = r;
  } else {
    w.mBytes[1] = r;
    w.mBytes[2] = g;
    w.mBytes[3] = b;
  }
  return w;
}

GrPortPtr BuildDisplayPort(const GrPortPtr& frame, const GrPortPtr& backdrop,
                           const ClipDisplaySettings& settings) {
  // This shares the frame's port and copies nothing; the branches below replace the handle by a
  // new port before anything is written.
  GrPortPtr shown = frame;
  if (settings.fieldMode == kFieldFirst || settings.fieldMode == kFieldSecond) {
    GrPortPtr field = NewPortOfFrame(frame);
    // Field modes 1 and 2 become row parities 0 and 1.
    const SInt32 parity = settings.fieldMode - 1;
    if (FieldModeDoublesRows(settings.fieldMode, settings.dominance))
      DoubleFieldRows(field, frame, parity);
    else
      CopyFieldRows(field, frame, parity);
    shown = field;
  }

  const SInt32 channel = settings.channel;
  const float overlayOpacity = float(settings.overlayOpacity) / 100.0f;
  const CompositeWeights overlay =
      OverlayColorWeights(settings.overlayColor, frame->GetPixelFormat());
  if (settings.transparent && channel != kDisplayMatte && !backdrop.IsEmpty()) {
    GrPortPtr over = NewPortOfFrame(shown);
    // The backdrop has to go in first, because the operations below combine the frame with what
    // the new port already holds. For kDisplayBackdrop this is the whole result.
    Composite(backdrop, over, 201);
    switch (channel) {
      case kDisplayRed:
        Composite(shown, over, 206);
        break;
      case kDisplayGreen:
        Composite(shown, over, 207);
        break;
      case kDisplayBlue:
        Composite(shown, over, 208);
        break;
      case kDisplayMatteOverlay:
        Composite(shown, over, 205, overlayOpacity, overlay);
        break;
      case kDisplayBackdrop:
        break;
      default:
        Composite(shown, over, 204);
        break;
    }
    return over;
  }
  CompositeOp op = 0;
  switch (channel) {
    case kDisplayMatte:
      op = 210;
      break;
    case kDisplayRed:
      op = 212;
      break;
    case kDisplayGreen:
      op = 213;
      break;
    case kDisplayBlue:
      op = 214;
      break;
    case kDisplayMatteOverlay:
      op = 209;
      break;
    default:
      return shown;
  }
  GrPortPtr converted = NewPortOfFrame(shown);
  // The opacity applies to the matte overlay alone; the other conversions run at full strength.
  Composite(shown, converted, op, op == 209 ? overlayOpacity : 1.0f, overlay);
  return converted;
}

GrPortPtr BuildOnionSkinPort(const FrameSource& frameAt, SInt32 current, SInt32 first, SInt32 last,
                             const OnionSkinSettings& settings) {
  GrPortPtr frame = frameAt(current);
  auto inRange = [&](SInt32 f) { return std::clamp(f, first, last); };
  // The first frame blended into a side's farthest one takes a larger share than the rest; above
  // 1 for a high weight: all of it then.
  const float firstShare = std::min(1.0f, float(settings.weight) / 75.0f);
  // A weight of 60 gives 0.6 here and 60 / 75 = 0.8 for the first blend. A weight of 90 would give
  // 1.2 there and is held at 1.
  const float share = std::min(1.0f, float(settings.weight) / 100.0f);
  GrPortPtr earlier, later;
  if (settings.before > 0) {
    // With current 10, before 3 and a range starting at 8, this gives 8 to 9: frame 8 is copied
    // and frame 9 blended over it. When current is the range's first frame, from equals current
    // and the side stays empty.
    const SInt32 from = inRange(current - settings.before), to = inRange(current - 1);
    if (from < current) {
      earlier = CopyOfFrame(frameAt(from));
      for (SInt32 f = from + 1; f <= to; ++f)
        Composite(frameAt(f), earlier, 215, f == from + 1 ? firstShare : share);
    }
  }
  if (settings.after > 0) {
    const SInt32 from = inRange(current + 1), to = inRange(current + settings.after);
    if (to > current) {
      later = CopyOfFrame(frameAt(to));
      // Runs backwards so that the frame nearest the current one is blended last, as on the
      // earlier side.
      for (SInt32 f = to - 1; f >= from; --f)
        Composite(frameAt(f), later, 215, f == to - 1 ? firstShare : share);
    }
  }
  GrPortPtr shown = earlier.IsEmpty() ? later : earlier;
  if (!earlier.IsEmpty() && !later.IsEmpty()) {
    // The later side receives the blend, which is allowed because it is a private copy.
    Composite(earlier, later, 215, 0.5f);
    shown = later;
  }
  if (shown.IsEmpty()) return frame;
  Composite(frame, shown, 215, share);
  return shown;
}
