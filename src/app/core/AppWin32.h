// The program's Windows side around the application object: the event pump the class library's
// loop runs on, the frame's accelerators, and the window layer's services as the application
// object needs them (palettes, the bin window, the frame's first show).
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/core/AppPlatform.h"
#include "app/shell/Hints.h"
#include "app/shell/PrefsSettings.h"
#include "app/shell/WindowServices.h"
#include "paint/tools/Tablet.h"
#include "platform/classlib/LApplication.h"
#include "player/PlayerPane.h"
#include "ui/color/ColorPaletteViews.h"

struct BinWindowStateSource;
class ContextMenuTracker;
struct ClipWindowPlatform;

// The frame's keyboard accelerators for one message: first as an MDI system key through the MDI
// client, otherwise through the accelerator table for the frame window. True when consumed.
bool TranslateFrameAccelerators(MSG* message);

// Takes and dispatches waiting messages until none waits or 50 ms have passed since the call.
void DrainMessageQueue();

// The player's clock, sleep, drain and immediate paint (PlayerServices_win32.cpp), which the
// platform lends the palettes.
PlayerServices Win32PlayerServices();

class Win32EventPump : public LEventPump {
 public:
  bool TakeEvent(EventRecord& outEvent) override;
  void DispatchTakenEvent(const EventRecord& event) override;
  void Sleep(UInt32 ticks) override;
  bool QuitRequested() const override { return mQuit; }

 private:
  MSG mMessage{};
  bool mQuit = false;
};

// The document questions (save changes, save as, revert) as Windows boxes and dialogs, from
// install true until install false.
void InstallDocumentQuestions(bool install);

class Win32AppPlatform : public AppPlatform {
 public:
  Win32AppPlatform(HINSTANCE instance, std::string programFolder);
  ~Win32AppPlatform() override;

  std::unique_ptr<PaletteWindow> MakePalette(SInt16 ppob, const char* title) override;
  bool GetPaletteArea(ScreenRect& outArea, SInt32& outTopLimit) const override;
  bool GetPaletteFrame(const PaletteWindow& palette, ScreenRect& outFrame) const override;
  Point MovePalette(PaletteWindow& palette, Point topLeft) override;
  void SyncBinWindow(ProjectDoc* doc, const std::string& title) override;
  void SelectBinWindow() override;
  bool IsBinWindowInFront() const override;
  void CaptureFrameState(WindowStateRecord& record) const override;
  void SetStartPaletteFrames(std::vector<ScreenRect> frames) override {
    mStartPaletteFrames = std::move(frames);
  }
  void PlaceAndShowFrame() override;
  void ShowAboutBox() override;
  // Every window is drawn through GDI here.
  bool DrawsThroughGDI() const override { return true; }
  bool IsInModalState() const override;
  std::string GetProgramFolder() const override { return mProgramFolder; }
  void* GetFrameWindow() const override;
  PlugInScanSystem* GetPlugInFiles() override { return mPlugInFiles.get(); }
  void LendServices(ServiceSet& services) override;
  std::unique_ptr<LHintMouseTracker> MakeHints() override;

  HWND GetBinWindow() const;

 private:
  HINSTANCE mInstance;
  std::string mProgramFolder;
  // The class-library window; it goes with its document (a subcommander of it) or here.
  class LWindow* mBinWindow = nullptr;
  ProjectDoc* mShownFor = nullptr;  // compared only
  std::vector<ScreenRect> mStartPaletteFrames;
  std::unique_ptr<PlugInScanSystem> mPlugInFiles;
  std::unique_ptr<ClipWindowPlatform> mClipWindows;
  WindowPlacementHooks mPlacement;
  // The hint window every tool tip of the run shows in.
  std::unique_ptr<HintDisplay> mHintDisplay;
  PlayerServices mPlayer;
  ColorPopupPlacer mColorPopups;
  // The bin window's state, for the project document's save.
  std::unique_ptr<BinWindowStateSource> mBinState;
  // The popups of the views' context menus and popup buttons.
  std::unique_ptr<ContextMenuTracker> mContextMenus;
  // The system's pen tablet, the canvases' and the scratch pad's.
  Tablet mTablet;
};

// Enables the frame, puts the visible floating windows back on top and activates the front
// windows again; a modal phase keeps its own order.
void UpdateWindowLayers();

// Installs the application object as what the window procedures call (second-instance opens,
// menu status, resume and suspend); null removes it.
void InstallAppHooks(class CZoetropeApp* app);
