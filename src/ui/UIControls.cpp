#include "ui/UIControls.h"

#include <utility>

#include "platform/classlib/LCommander.h"
#include "platform/classlib/LWindow.h"

void ShowPlatformCursor(SInt16 id);  // UIControls_win32.cpp, or nothing on other systems

namespace {

SInt16 gLastCursor = 0;
FrontDocumentSwitch gFrontDocumentSwitch;

}  // namespace

void SetUICursor(SInt16 id) {
  gLastCursor = id;
  ShowPlatformCursor(id);
}

SInt16 GetLastUICursor() { return gLastCursor; }

void SetFrontDocumentSwitch(FrontDocumentSwitch doSwitch) {
  gFrontDocumentSwitch = std::move(doSwitch);
}

void SwitchTargetToFrontDocument(LCommander& from) {
  if (gFrontDocumentSwitch) {
    gFrontDocumentSwitch(from);
    return;
  }
  LCommander* top = &from;
  while (top->GetSuperCommander() != nullptr) top = top->GetSuperCommander();
  LCommander::SwitchTarget(top);
}

void DrawTextInBox(ConstStr255Param text, const Rect& box, SInt16 justification) {
  if (text == nullptr || text[0] == 0) return;
  FontInfo font{};
  GetFontInfo(&font);
  const SInt16 width = TextWidth(text, 1, text[0]);
  SInt16 h = box.left + 1;
  if (justification == 1)
    h = SInt16(box.left + (box.right - box.left - width) / 2);
  else if (justification == -1)
    h = SInt16(box.right - 1 - width);
  const SInt16 lineHeight = SInt16(font.ascent + font.descent);
  const SInt16 v = SInt16(box.top + (box.bottom - box.top - lineHeight) / 2 + font.ascent);
  MoveTo(h, v);
  DrawString(text);
}

StColorPenState::StColorPenState() {
  GetPenState(&mPen);
  GetForeColor(&mFore);
  GetBackColor(&mBack);
}

StColorPenState::~StColorPenState() {
  SetPenState(&mPen);
  RGBForeColor(&mFore);
  RGBBackColor(&mBack);
}

StFocusPane::StFocusPane(const LPane& pane) {
  const LWindow* window = pane.GetWindow();
  CGrafPtr port = window != nullptr && window->GetNativeWindow() != nullptr
                      ? GetNativeWindowPort(window->GetNativeWindow())
                      : nullptr;
  if (port == nullptr) return;
  GetGWorld(&mSavedPort, &mSavedDevice);
  SetGWorld(port, nullptr);
  mChanged = true;
}

StFocusPane::~StFocusPane() {
  if (mChanged) SetGWorld(mSavedPort, mSavedDevice);
}
