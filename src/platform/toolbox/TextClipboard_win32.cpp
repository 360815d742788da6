#include <windows.h>

#include <cstring>

#include "platform/toolbox/SystemClipboard_win32.h"
#include "platform/toolbox/TextClipboard.h"

namespace {
std::string gHeld;
}

void PutClipboardText(const std::string& text) {
  gHeld = text;
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  if (memory == nullptr) return;
  char* out = static_cast<char*>(GlobalLock(memory));
  std::memcpy(out, text.c_str(), text.size() + 1);
  GlobalUnlock(memory);
  if (!OpenClipboardToReplace()) {
    GlobalFree(memory);
    return;
  }
  EmptyClipboard();
  // The clipboard owns the block once it took it.
  if (SetClipboardData(CF_TEXT, memory) == nullptr) GlobalFree(memory);
  CloseClipboard();
}

const std::string& HeldClipboardText() { return gHeld; }
