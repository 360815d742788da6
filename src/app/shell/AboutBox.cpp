#include "app/shell/AboutBox.h"

#include <cstdio>

#include "app/shell/SmallDialogs.h"
#include "app/shell/WindowServices.h"
#include "base/AppStrings.h"
#include "base/PStrings.h"
#include "graphics/ImageMemoryBudget.h"
#include "platform/classlib/LCommander.h"
#include "platform/classlib/LControl.h"
#include "platform/classlib/LDialogBox.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/StDialogHandler.h"
#include "platform/classlib/UReanimator.h"

namespace {

bool gDisplayPathGDI = false;
LCaption* gLoadingCaption = nullptr;

LCaption& FindCaption(LView& view, PaneIDT id) {
  auto* caption = dynamic_cast<LCaption*>(view.FindPaneByID(id));
  if (caption == nullptr) ThrowLException(-1, "about box: caption {} missing", id);
  return *caption;
}

// The keyboard target while the About box is up: Return, Enter and Escape end it as a click does.
class AboutBoxKeys : public LCommander {
 public:
  bool HandleKeyPress(const EventRecord& event) override {
    const UInt8 character = UInt8(event.message & 0xFF);
    if (character == 13 || character == 3 || character == 0x1B) {
      mPressed = true;
      return true;
    }
    return LCommander::HandleKeyPress(event);
  }
  bool Pressed() const { return mPressed; }

 private:
  bool mPressed = false;
};

}  // namespace

void SetDisplayPathGDI(bool gdi) { gDisplayPathGDI = gdi; }
bool IsDisplayPathGDI() { return gDisplayPathGDI; }

void MakeAboutVersionText(bool gdi, Str255 outText) {
  PStrFromCStr(outText, "3.0");
  PStrAppendCStr(outText, gdi ? "    GDI" : "    DirectDraw");
}

void MakeAboutMemoryText(UInt32 remainingBytes, Str255 outText) {
  PStrCopy(outText, GetAppString(397));
  char number[16];
  // Signed as the budget's callers read it; a budget past 2 GB would show negative otherwise.
  std::snprintf(number, sizeof number, "%ld", long(SInt32(remainingBytes) / 1024));
  PStrAppendCStr(outText, number);
  PStrConcat(outText, GetAppString(398));
}

void RunAboutBox(bool (*mouseDown)()) {
  StKeepTarget keep(SwitchTargetToFrontDocument);
  StDialogHandler handler(kAboutWindowID, nullptr);
  LDialogBox& dialog = *handler.GetDialog();
  LCaption& version = FindCaption(dialog, 'Vers');
  LCaption& memory = FindCaption(dialog, 'Memy');
  FindCaption(dialog, 'PcCp');
  FindCaption(dialog, 'Proc');
  Str255 text;
  MakeAboutVersionText(gDisplayPathGDI, text);
  version.SetDescriptor(text);
  MakeAboutMemoryText(GetGWorldBudgetRemaining(), text);
  memory.SetDescriptor(text);
  dialog.Show();
  AboutBoxKeys keys;
  LCommander::SwitchTarget(&keys);
  for (;;) {
    const MessageT message = handler.DoDialog();
    if (message == msg_OK || message == msg_Cancel || message == kAboutClickMessage ||
        keys.Pressed())
      return;
    if (mouseDown != nullptr && mouseDown()) return;
  }
}

SplashWindow::SplashWindow(LCommander* superCommander, bool gdi) {
  LWindow* window = UReanimator::ReadWindow(kAboutWindowID, superCommander);
  mWindow = dynamic_cast<LDialogBox*>(window);
  if (mWindow == nullptr) {
    delete window;
    ThrowLException(kNilPointerError);
  }
  try {
    // The memory line and the processor caption belong to the About box only.
    FindCaption(*mWindow, 'Memy').Hide();
    FindCaption(*mWindow, 'PcCp').Hide();
    Str255 text;
    MakeAboutVersionText(gdi, text);
    FindCaption(*mWindow, 'Vers').SetDescriptor(text);
    mLoading = &FindCaption(*mWindow, 'LdPi');
  } catch (...) {
    delete mWindow;
    throw;
  }
  SetDisplayPathGDI(gdi);
  mWindow->Show();
  mWindow->Draw(nullptr);
  gLoadingCaption = mLoading;
}

SplashWindow::~SplashWindow() {
  gLoadingCaption = nullptr;
  delete mWindow;
}

void SplashWindow::SetLoadingText(ConstStr255Param text) {
  mLoading->SetDescriptor(text);
  mWindow->Draw(nullptr);
}

LCaption* GetSplashLoadingCaption() { return gLoadingCaption; }
