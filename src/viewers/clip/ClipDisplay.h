// The image a clip view shows for a frame: one video field, one colour channel, the matte, or the
// frame with its matte as a coloured overlay, built from the frame with the transfer-mode
// compositor's display codes. The frame port itself is never written: anything that changes it
// works on a private copy.
#pragma once

#include <functional>

#include "graphics/GraphicPort.h"
#include "pixel/xfer/TransferModeCompositePort.h"
#include "platform/toolbox/MacTypes.h"

struct ClipDisplaySettings {
  SInt32 channel = 0;        // kDisplay... (ClipViewModes.h)
  SInt32 fieldMode = 0;      // kField...
  SInt32 dominance = 1;      // the clip's field dominance
  bool transparent = false;  // the clip's alpha is shown over the backdrop
  RGBColor overlayColor{65535, 0, 0};
  SInt32 overlayOpacity = 50;  // percent
};

// The overlay colour as one pixel in the port's byte order: blue, green, red at bytes 0-2 of a
// 'BGRA' port, red, green, blue at bytes 1-3 of any other (the high bytes of the components).
CompositeWeights OverlayColorWeights(const RGBColor& color, PixelFormat format);

// The port to show: the frame itself when the settings change nothing, else a new port of the
// frame's bounds. backdrop is read only for a transparent clip (channels other than the matte);
// empty there, the frame is shown as if the clip were opaque. The frame must be 32-bit.
GrPortPtr BuildDisplayPort(const GrPortPtr& frame, const GrPortPtr& backdrop,
                           const ClipDisplaySettings& settings);

// Onion skin: how much of the current frame shows (percent) over how many frames before and after
// it, from the display preferences.
struct OnionSkinSettings {
  SInt32 weight = 60;
  SInt32 before = 1;
  SInt32 after = 0;
};
// Where the views find the preferences' onion skin: up the commander chain of their window.
// Unset (or none lent): the defaults above.
struct OnionSkinSource {
  OnionSkinSettings (*settings)() = nullptr;
};

// The current frame over its neighbours inside first .. last (the in/out range): the earlier
// frames blended into a copy of the farthest one, towards the current frame, the first of them at
// weight / 75 and the others at weight / 100, the later ones likewise from the farthest back; the
// two sides joined half and half, and the current frame over them at weight / 100. The current
// frame itself when no neighbour is in the range. frameAt gives a frame's port (32-bit); none of
// them is written.
using FrameSource = std::function<GrPortPtr(SInt32 frame)>;
GrPortPtr BuildOnionSkinPort(const FrameSource& frameAt, SInt32 current, SInt32 first, SInt32 last,
                             const OnionSkinSettings& settings);
