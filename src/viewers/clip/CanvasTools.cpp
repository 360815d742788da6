/*
 * Holds the canvas's tool choice in one program-wide variable, which the palette listener and
 * SetCanvasTool both write, and finds the second paint colour through the canvas's window.
 */
#include "viewers/clip/CanvasTools.h"

#include "platform/classlib/LPane.h"
#include "platform/classlib/LWindow.h"
#include "ui/buttons/PictureButtons.h"

namespace {

CanvasTool gTool = CanvasTool::kNone;

class ToolButtonListener : public LListener {
 public:
  void ListenToMessage(MessageT message, void* ioParam) override {
    if (message != msg_GroupButtonSelected || ioParam == nullptr) return;
    // The void pointer is first cast to TGroupButton and then converted to its LPane base. A
    // direct cast to LPane would skip the address adjustment that a base class can need.
    const auto* button = static_cast<const LPane*>(static_cast<TGroupButton*>(ioParam));
    gTool = button->GetPaneID() == kMarqueeToolButton ? CanvasTool::kMarquee : CanvasTool::kNone;
  }
};

}  // namespace

CanvasTool GetCanvasTool() { return gTool; }
void SetCanvasTool(CanvasTool tool) { gTool = tool; }

LListener& GetCanvasToolButtonListener() {
  // Never destroyed: the palette's buttons may outlive static destruction, and a listener's
  // destructor reaches back into its broadcasters.
  static auto* listener = new ToolButtonListener;
  return *listener;
}

RGBColor GetCanvasSecondColor(const LPane& canvas) {
  const LWindow* window = canvas.GetWindow();
  // A canvas without a window, a window without the service and a service without the function all
  // end at white.
  const CanvasServices* lent = window != nullptr ? window->FindService<CanvasServices>() : nullptr;
  return lent != nullptr && lent->secondColor != nullptr ? lent->secondColor()
                                                         : RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
}
