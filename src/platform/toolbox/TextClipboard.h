// Plain text for the system clipboard, replacing what it held (on Windows as CF_TEXT; elsewhere
// kept in memory, where tests read it back).
#pragma once

#include <string>

void PutClipboardText(const std::string& text);
// What the last PutClipboardText gave where there is no system clipboard.
const std::string& HeldClipboardText();
