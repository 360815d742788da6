// The About box and the splash window: one view hierarchy (5036) in the modal layer. The splash
// shows while the application is built, with a caption the effect scan writes its progress into;
// the About box shows the version with the display path and the image memory still free, and a
// click anywhere on it closes it.
#pragma once

#include "platform/toolbox/MacTypes.h"

class LCaption;
class LCommander;
class LDialogBox;

constexpr ResID kAboutWindowID = 5036;
constexpr SInt32 kAboutClickMessage = 123456;

// Set once by the splash: drawing goes through GDI (the screen has no direct pixel address).
void SetDisplayPathGDI(bool gdi);
bool IsDisplayPathGDI();

// "3.0" and the display path: "    GDI" or "    DirectDraw".
void MakeAboutVersionText(bool gdi, Str255 outText);
// Message 397, the remaining bytes / 1024 in decimal, message 398.
void MakeAboutMemoryText(UInt32 remainingBytes, Str255 outText);

// Runs the About box until OK, Cancel, a click on the window, or (between two rounds) the mouse
// button found down by `mouseDown`, which then also takes that click out of the queue; null: no
// such test.
void RunAboutBox(bool (*mouseDown)() = nullptr);

// The splash window: shown and drawn at once; its loading caption takes progress texts.
class SplashWindow {
 public:
  // `gdi` becomes the display-path flag. Throws -1 when a caption is missing.
  SplashWindow(LCommander* superCommander, bool gdi);
  ~SplashWindow();
  SplashWindow(const SplashWindow&) = delete;
  SplashWindow& operator=(const SplashWindow&) = delete;

  LDialogBox* GetWindow() const { return mWindow; }
  LCaption* GetLoadingCaption() const { return mLoading; }
  void SetLoadingText(ConstStr255Param text);

 private:
  LDialogBox* mWindow = nullptr;
  LCaption* mLoading = nullptr;
};

// The loading caption of the splash while it exists, else null.
LCaption* GetSplashLoadingCaption();
