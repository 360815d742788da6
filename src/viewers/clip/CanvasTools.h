// What the paint canvas needs to know of the tools before the tool registry owns its clicks: which
// of the canvas's own tools the Tools palette has chosen (the rectangle marquee, button 6), and the
// paint colours its selection commands lay on. Kept in this one place so that the registry's
// selection entries can take it over.
#pragma once

#include "platform/classlib/LBroadcaster.h"
#include "platform/classlib/LPane.h"
#include "platform/toolbox/MacTypes.h"

enum class CanvasTool { kNone, kMarquee };

constexpr PaneIDT kMarqueeToolButton = 6;

CanvasTool GetCanvasTool();
void SetCanvasTool(CanvasTool tool);

// Hears the Tools palette's group buttons: the marquee's selection chooses kMarquee, any other
// button's kNone.
LListener& GetCanvasToolButtonListener();

// The second paint colour (what lifting a selection leaves behind and Cut fills with), found up the
// commander chain of the canvas's window. Unset: white.
struct CanvasServices {
  RGBColor (*secondColor)() = nullptr;
};
RGBColor GetCanvasSecondColor(const LPane& canvas);
