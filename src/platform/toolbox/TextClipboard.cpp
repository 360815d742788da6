#include "platform/toolbox/TextClipboard.h"

namespace {
std::string gHeld;
}

void PutClipboardText(const std::string& text) { gHeld = text; }
const std::string& HeldClipboardText() { return gHeld; }
