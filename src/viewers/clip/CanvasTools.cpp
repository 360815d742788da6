#include "viewers/clip/CanvasTools.h"

#include "platform/classlib/LPane.h"
#include "ui/buttons/PictureButtons.h"

namespace {

CanvasTool gTool = CanvasTool::kNone;
CanvasServices gServices;

class ToolButtonListener : public LListener {
 public:
  void ListenToMessage(MessageT message, void* ioParam) override {
    if (message != msg_GroupButtonSelected || ioParam == nullptr) return;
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

void SetCanvasServices(const CanvasServices& services) { gServices = services; }

RGBColor GetCanvasSecondColor() {
  return gServices.secondColor != nullptr ? gServices.secondColor()
                                          : RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
}
