// What the application object needs of the window layer, as one interface, so that the
// application's start-up, commands and quit run (and are tested) without a screen.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/shell/AppHelp.h"
#include "app/shell/StartupGeometry.h"
#include "platform/toolbox/MacTypes.h"

class LHintMouseTracker;
class ProjectDoc;
class PlugInScanSystem;
class ServiceSet;
class AsyncFileSystem;
struct WindowStateRecord;

// A floating palette as the application's commands see it: it exists once built and can be shown
// and hidden; hiding keeps it.
class PaletteWindow {
 public:
  virtual ~PaletteWindow() = default;
  virtual bool IsVisible() const = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  // The class-library window behind it, when it is one.
  virtual class LWindow* GetClassWindow() const { return nullptr; }
};

class AppPlatform {
 public:
  virtual ~AppPlatform() = default;
  // The palette of view hierarchy `ppob`, hidden; null when it cannot be built.
  virtual std::unique_ptr<PaletteWindow> MakePalette(SInt16 ppob, const char* title) = 0;
  // Where the palettes may lie: the work area, with the bottom of the frame's menu bar as the
  // highest top; false without a screen.
  virtual bool GetPaletteArea(ScreenRect& /*outArea*/, SInt32& /*outTopLimit*/) const {
    return false;
  }
  // The outer rectangles of the palettes a start shows (at a first start every palette placed):
  // the project window made before the run begins keeps its caption clear of them, as later ones
  // do of the palettes shown.
  virtual void SetStartPaletteFrames(std::vector<ScreenRect> /*frames*/) {}
  // The palette's outer rectangle on the screen; false without a screen.
  virtual bool GetPaletteFrame(const PaletteWindow& /*palette*/, ScreenRect& /*outFrame*/) const {
    return false;
  }
  // Moves the palette's outer top-left corner to `topLeft` (v top, h left), then back onto the
  // screen where it is off it; the corner it has then.
  virtual Point MovePalette(PaletteWindow& /*palette*/, Point topLeft) { return topLeft; }
  // Brings the bin window in line with the project document: closes the window of a document
  // that is gone, makes one for a new document (null: none), and keeps its title.
  virtual void SyncBinWindow(ProjectDoc* doc, const std::string& title) = 0;
  // The frame window's place: shown, maximised, and its outer rectangle; unchanged without one.
  virtual void CaptureFrameState(WindowStateRecord& /*record*/) const {}
  // Shows the bin window, when there is one, and brings it to the front.
  virtual void SelectBinWindow() {}
  // The bin window is the front document window (Windows > Project's check mark).
  virtual bool IsBinWindowInFront() const { return false; }
  // Places the frame window (saved state when there is one) and shows it.
  virtual void PlaceAndShowFrame() = 0;
  virtual void ShowAboutBox() = 0;
  // Drawing goes through GDI rather than straight to the screen's pixels (the splash says which).
  virtual bool DrawsThroughGDI() const { return false; }
  // True while a modal dialog, an alert or playback runs: forwarded paths wait then.
  virtual bool IsInModalState() const = 0;
  // The folder that holds the program, ending with its separator; empty when unknown.
  virtual std::string GetProgramFolder() const = 0;
  // The frame window, the owner of help and message boxes; null without a screen.
  virtual void* GetFrameWindow() const = 0;
  // What the plug-in scan reads the "Plug-ins" folder through; null where no library can be read.
  virtual PlugInScanSystem* GetPlugInFiles() { return nullptr; }
  // Lends the platform's own services (its part of the clip windows ...) with the application's;
  // none here: the windows do without.
  virtual void LendServices(ServiceSet& /*services*/) {}
  // The application's hints over what the window layer finds under the mouse and draws them
  // with; here none is ever under it, and they start switched off.
  virtual std::unique_ptr<LHintMouseTracker> MakeHints();
  // The help viewer the Help commands call: the system's.
  virtual HtmlHelpCall GetHelpViewer() const { return SystemHtmlHelp(); }
  // What the disk cache files move through; null: the application makes the platform's own.
  virtual AsyncFileSystem* GetCacheFileSystem() { return nullptr; }
};

// A platform without a screen: palettes that only remember being shown, no bin window.
class HeadlessAppPlatform : public AppPlatform {
 public:
  std::unique_ptr<PaletteWindow> MakePalette(SInt16 ppob, const char* title) override;
  void SyncBinWindow(ProjectDoc* doc, const std::string& title) override {
    binDocument = doc;
    binTitle = title;
  }
  void PlaceAndShowFrame() override { frameShown = true; }
  void ShowAboutBox() override {}
  bool IsInModalState() const override { return modal; }
  std::string GetProgramFolder() const override { return programFolder; }
  void* GetFrameWindow() const override { return nullptr; }
  HtmlHelpCall GetHelpViewer() const override {
    return helpViewer != nullptr ? helpViewer : SystemHtmlHelp();
  }
  AsyncFileSystem* GetCacheFileSystem() override { return cacheFiles; }

  // Null: the system's viewer.
  HtmlHelpCall helpViewer = nullptr;
  // Null: the platform's own.
  AsyncFileSystem* cacheFiles = nullptr;
  ProjectDoc* binDocument = nullptr;
  std::string programFolder;
  std::string binTitle;
  bool frameShown = false;
  bool modal = false;
};
