#include "app/core/CZoetropeApp.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/binwindow/BinTable.h"
#include "app/binwindow/BinWindow.h"
#include "app/brushes/BrushViews.h"
#include "app/brushes/FXBrushOptionsDialog.h"
#include "app/brushes/MasterOptionHView.h"
#include "app/brushes/StrokeFiles.h"
#include "app/brushes/SuperClonePalette.h"
#include "app/clipcommands/ClipCommands.h"
#include "app/clipcommands/ClipFamily.h"
#include "app/clipui/ClipDialogs.h"
#include "app/clipui/ClipPanels.h"
#include "app/composition/CompositionCommands.h"
#include "app/composition/CompositionPreview.h"
#include "app/composition/CompositionWindows.h"
#include "app/core/AppClasses.h"
#include "app/core/AppServices.h"
#include "app/core/AppViewClasses.h"
#include "app/core/ClassPalettes.h"
#include "app/core/CompositionFamily.h"
#include "app/core/EffectControls.h"
#include "app/core/EffectsFamily.h"
#include "app/core/ProgramFilmImage.h"
#include "app/core/ProgramTracking.h"
#include "app/core/StartupServices.h"
#include "app/filmimage/FilmImageFamily.h"
#include "app/prefs/CineonDialogs.h"
#include "app/prefs/CompressionSettingsDialog.h"
#include "app/prefs/PreferencesDialog.h"
#include "app/prefs/PreferencesFamily.h"
#include "app/project/BinItems.h"
#include "app/project/ClipFileCommands.h"
#include "app/project/ClipSaveJobs.h"
#include "app/project/Project.h"
#include "app/project/ProjectActions.h"
#include "app/project/ProjectBin.h"
#include "app/project/ProjectDoc.h"
#include "app/rotosplines/RotosplinePalette.h"
#include "app/rotosplines/RotosplineTool.h"
#include "app/shell/AboutBox.h"
#include "app/shell/AppKeys.h"
#include "app/shell/AppState.h"
#include "app/shell/CommandLine.h"
#include "app/shell/FloatingWindowCommander.h"
#include "app/shell/Hints.h"
#include "app/shell/ImportDialog.h"
#include "app/shell/KeyState.h"
#include "app/shell/OperationProgress.h"
#include "app/shell/PrefsSettings.h"
#include "app/shell/SmallDialogs.h"
#include "app/shell/StSetCursor.h"
#include "app/shell/StartupPreferences.h"
#include "app/shell/VistrelPrefs.h"
#include "app/shell/WindowServices.h"
#include "app/tools/PaintTools.h"
#include "app/tools/RecordedStrokes.h"
#include "app/tools/SuperCloneSources.h"
#include "app/tools/ToolOptions.h"
#include "app/tools/ToolRegistry.h"
#include "app/tracking/MotionTrackPalette.h"
#include "app/tracking/TrackingFamily.h"
#include "base/Alerts.h"
#include "base/AppStrings.h"
#include "base/ErrorPolicy.h"
#include "base/Exceptions.h"
#include "base/FilePaths.h"
#include "base/PStrings.h"
#include "base/ToolboxErrors.h"
#include "clip/MonitorLUT.h"
#include "clip/RawFrameImporter.h"
#include "clip/cache/CacheFile.h"
#include "clip/cache/CacheManager.h"
#include "comp/CompGraph.h"
#include "effects/EffectHost.h"
#include "effects/EffectKinds.h"
#include "effects/EffectsMenu.h"
#include "effects/PlugInScan.h"
#include "graphics/GraphicPort.h"
#include "graphics/ImageMemoryBudget.h"
#include "media/AviCompressor.h"
#include "media/CineonIO.h"
#include "media/FileTypes.h"
#include "media/FormatPlugIns.h"
#include "media/MediaImport.h"
#include "media/SaveJob.h"
#include "paint/fxbrush/FXBrushDirDbase.h"
#include "platform/classlib/LControl.h"
#include "platform/classlib/LException.h"
#include "platform/movie/StandardFile.h"
#include "platform/toolbox/Files.h"
#include "player/PlayerPane.h"
#include "ui/UIControls.h"
#include "ui/buttons/SimpleControls.h"
#include "viewers/clip/CanvasTools.h"
#include "viewers/clip/ClipView.h"
#include "viewers/clip/ClipWindow.h"
#include "viewers/clip/FilmDoc.h"
#include "viewers/clip/VideoMirror.h"

namespace {

CZoetropeApp* gZoetropeApp = nullptr;

FSSpec gProgramFolderSpec{};

void MakeProgramFolderSpec(const std::string& folder) {
  gProgramFolderSpec = FSSpec{};
  StdStringToPStr(folder, gProgramFolderSpec.name);
}

constexpr SInt32 kMsgProjectTooNew = 1040;
constexpr SInt32 kMsgProjectTooOld = 1041;
constexpr OSType kProjectFileTypeCode = 'cpr ';
// Shut-down deletes these in this order; the rest go with the remaining windows.
constexpr Palette kDeleteOrder[] = {Palette::Player, Palette::SuperClone, Palette::MotionTracker,
                                    Palette::Tools,  Palette::Info,       Palette::Rotospline};

const PaletteInfo* PaletteForCommand(CommandT command) {
  for (const PaletteInfo& info : kPalettes)
    if (info.command == command) return &info;
  return nullptr;
}

// A project file: type 'cpr ', or else a name whose extension is exactly ".cpj".
bool IsProjectFile(const FSSpec& fileSpec, OSType fileType) {
  if (fileType == kProjectFileTypeCode) return true;
  char path[256];
  std::memcpy(path, fileSpec.name + 1, fileSpec.name[0]);
  path[fileSpec.name[0]] = '\0';
  char ext[256];
  CStrGetExtension(path, ext);
  return std::strcmp(ext, ".cpj") == 0;
}

void ShowMessageOnce(SInt32 number) { ShowAlertOnce(GetAppString(number)); }

// What the media import says of a file it cannot open, before the file's name.
const std::string kCouldNotOpen = "Error, could not open ";

// The file's name: the last part of the path an FSSpec holds.
std::string FileNameOf(const FSSpec& fileSpec) {
  const std::string path = PStrToStdString(fileSpec.name);
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A new clip on the footage file (read as the row's format when one is given), the caller's; null
// once a file that does not import has said so, by name and cause.
Clip* NewFootageClipAsOrSay(const FSSpec& fileSpec, const IOType* asRow) {
  StSetCursor watch(kCursorWatch);
  try {
    const PreferredClipCompression preferred;
    return NewClipFromMediaFile(fileSpec, asRow, &preferred);
  } catch (const LException& e) {
    // Frames too large for the memory: the budget's own alert has said so, with its numbers.
    if (IsOverBudgetFailure(e.what())) return nullptr;
    // A sentence a user understands first; the file's name and the technical words after it.
    std::string text = ImportFailureSentence(fileSpec, asRow, e.GetErrorCode()) + "\r\r" +
                       kCouldNotOpen + FileNameOf(fileSpec);
    if (e.GetErrorText()[0] != 0) text += "\r\r" + std::string(e.GetErrorText());
    AlertText(text);
    return nullptr;
  }
}

// The options bar shows the tool's pane under its title.
void ShowToolOptions(SInt32 tool) {
  MasterOptionHView* bar = TheOptionBar();
  if (bar == nullptr) return;
  const ToolOptionsPane pane = OptionsPaneForTool(tool);
  Str255 title;
  StdStringToPStr(pane.title, title);
  bar->ShowOptionsForTool(pane.pane, title);
  bar->SetBrushToolSet(tool);
}

// Who takes the keys once the project's bin window is in front: its row table, as the window's
// latent sub-commander does when the window is activated (Delete, the arrows and Return act on
// the selected row; the rest goes up to the document); the document without a bin window. Making
// the document itself the target left the table without its keys while the bin stayed active.
LCommander* ProjectKeyTarget(ProjectDoc& doc) {
  for (LCommander* sub : doc.GetSubCommanders())
    if (auto* bin = dynamic_cast<CB_Window*>(sub))
      if (CB_RootView* root = bin->GetRootView(); root != nullptr && root->GetTable() != nullptr)
        return root->GetTable();
  return &doc;
}

}  // namespace

Clip* NewFootageClipOrSay(const FSSpec& fileSpec) {
  return NewFootageClipAsOrSay(fileSpec, nullptr);
}

bool IsProjectFileSpec(const FSSpec& fileSpec) {
  FInfo info{};
  return IsProjectFile(fileSpec, FSpGetFInfo(&fileSpec, &info) == noErr ? info.fdType : 0);
}

CZoetropeApp* GetZoetropeApp() { return gZoetropeApp; }

const FSSpec& GetProgramFolderSpec() { return gProgramFolderSpec; }

CZoetropeApp::CZoetropeApp(AppPlatform& platform, const std::string& prefsPath) try
    : mPlatform(platform),
      mPrefsPath(prefsPath),
      mHelp(platform.GetProgramFolder(), platform.GetFrameWindow(), platform.GetHelpViewer()) {
  ResetApplicationState();  // the paint colours among the starting values
  ResetLiveSettings();
  MakeProgramFolderSpec(platform.GetProgramFolder());
  mColorSettings = std::make_unique<ColorSettings>();
  mHints = platform.MakeHints();
  gZoetropeApp = this;
  ResetCloneBrushTarget();
  RegisterAppClasses();
  // Raw frame footage ('VRAW') beside the media importers, which do not read it: the program
  // tests' projects are made on it, and their clips open with their frames.
  RegisterRawFrameImporter();
  // Saves, renders and the operations over a frame range show their progress windows.
  mProgress = std::make_unique<OperationProgress>(this);
  InstallOperationProgress(mProgress.get());
  // What the layers below ask of the application, before anything that may ask it.
  mServices = std::make_unique<AppServices>(platform, mCommands, *mColorSettings, *mHints);
  LendServices(&mServices->Lent());
  InstallAppServices();
  RegisterFilmImageCommands(mCommands, ProgramFilmImageContext());
  RegisterTrackingCommands(mCommands, ProgramTrackingContext());
  RegisterCompositionCommands(mCommands, *this);
  RegisterCompositionWindowCommands(mCommands);
  RegisterProjectCommands(mCommands, *this);
  RegisterClipCommands(mCommands, *this, [this] { SyncProjectWindows(); });
  RegisterEffectCommands(mCommands, *this);
  RegisterPreferencesCommands(mCommands, *this, mPreferencesPanel);
  RegisterShellCommands(mCommands, mHelp, [this] { return mMonitorLUT.get(); });
  RegisterAppViewClasses();
  mMonitorLUT = std::make_unique<MonitorLUT>();
  mFloatingCommander = new FloatingWindowCommander(this);
  CreatePaintTools();
  // Every start is on the Arrow until the preferences put the saved tool back.
  ToolRegistry::Get().SetCurrentTool(kToolArrow);
  mSplash = std::make_unique<SplashWindow>(this, mPlatform.DrawsThroughGDI());
  // Presets met by the scan are filed in the catalogue; none may lie outside "Plug-ins".
  GetFXBrushCatalogue().SetProgramFolder(mPlatform.GetProgramFolder());
  if (!mPlatform.GetProgramFolder().empty())
    GetFXBrushCatalogue().SetPlugInsFolder(mPlatform.GetProgramFolder() + "Plug-ins\\");
  EffectHost::SetMainWindow(mPlatform.GetFrameWindow());
  ScanEffectPlugins(mPlatform.GetPlugInFiles(), mPlatform.GetProgramFolder());
  StartFXBrushEngine();
  static const UInt8 kNoText[1] = {0};
  mSplash->SetLoadingText(kNoText);
  BuildPalette(Palette::ToolOptions);
  SetSleepTime(6);
  // No movie layer hands its calls in yet: the ready flag is Gestalt's.
  InitMovieToolbox(MovieCalls{});
  RegisterMediaImporters();
  BuildMultiplyTables();
  BuildBlurWhiteBlackTables();
  SetOverlayOpacity(50);
  // The palettes below are placed from the window states the preferences hold.
  PrefsStart prefs = PrefsStart::Found;
  if (!mPrefsPath.empty()) prefs = LoadPreferences(mPrefsPath, PrefsParts(), mPrefsNotices);
  // Paged-out pixels and DurudIvoze clips' frames go to the cache files on the disks the
  // preferences name; without it a DurudIvoze clip made no disk file and played from memory.
  AsyncFileSystem* cacheFiles = mPlatform.GetCacheFileSystem();
  if (cacheFiles == nullptr) {
    mOwnCacheFileSystem = NewPlatformAsyncFileSystem();
    cacheFiles = mOwnCacheFileSystem.get();
  }
  mCacheStore = std::make_unique<CacheFilePageStore>(*cacheFiles);
  SetPortPageStore(mCacheStore.get());
  const ToolId startTool = ToolRegistry::Get().GetCurrentTool();  // the saved one, else the Arrow
  if (MasterOptionHView* bar = TheOptionBar()) {
    bar->ShowStoredValues();
    bar->FitWindowToSections();
    ShowToolOptions(startTool);
  }
  mPlatform.PlaceAndShowFrame();
  mTabletPresent = OpenTabletContext(FindService<Tablet>());
  BuildPalette(Palette::Tools);
  // The palette's resource has the Arrow's button down; the saved tool's goes down instead (its
  // broadcast is the palette's own choice of a tool: the options follow it).
  if (startTool != kToolArrow) PressToolButton(startTool);
  // Then the last stroke's opacity and mode, over what the tool's pane kept: the stroke came after.
  if (TheOptionBar() != nullptr)
    if (ToolOptions* options = FindService<ToolOptions>())
      options->ShowKeptStrokeSettings(startTool);
  BuildPalette(Palette::Info);
  SetPathListDisplayMode(3);
  CreatePlayerPalette();
  CreateStrokeToggles();
  SetFloatingPalettesShown(true);
  BuildPalette(Palette::Rotospline);
  BuildPalette(Palette::MotionTracker);
  BuildPalette(Palette::Color);
  mHints->StartIdling();
  mHints->StartRepeating();
  BuildPalette(Palette::SuperClone);
  mEffectControls = std::make_unique<EffectControlsPalette>(
      mPlatform.MakePalette(kEffectControlsViewID, "Effects Controls"), EffectControlsLinks());
  mSplash.reset();
  // Without a preferences file the palettes stay hidden where their resources put them.
  if (!mPrefsPath.empty()) PlacePalettes(prefs != PrefsStart::Found);
  ResetSuperCloneState();
  SetStrokeRecording(false);
  InitDodgeBurnTables();
  InitFilmTransitionSettings();
  ResetRotosplineRenderOptions();
  InitTrackerLibrary();
  MakeEmptyProject();
} catch (...) {
  // A start that fails part way leaves no pointer to the application that never was, nor to its
  // progress windows: dialogs asked for them later would use freed memory. The exception goes on
  // to the caller.
  if (gZoetropeApp == this) {
    UninstallAppServices();
    gZoetropeApp = nullptr;
    InstallOperationProgress(nullptr);
  }
}

CZoetropeApp::~CZoetropeApp() {
  VideoMirrorStop();
  InstallOperationProgress(nullptr);
  ShutdownFXBrushEngine();
  mMonitorLUT.reset();
  ShutdownTrackerLibrary();
  StopPlayerPalette();
  if (!mPrefsPath.empty()) {
    SetWindowStateCapture([this](WindowStateTable& table) { CaptureWindowStates(table); });
    SavePreferences(mPrefsPath, PrefsParts());
    SetWindowStateCapture(nullptr);
  }
  SetRecordedStrokesListener(nullptr);
  ForgetPalettePanes(FindService<ToolOptions>());
  for (Palette palette : kDeleteOrder) mPalettes[size_t(palette)].reset();
  MarkEffectsMenuUnbuilt();
  EndPreviewMovie();
  StopIdling();
  // The tracker must not follow the mouse over windows being deleted.
  mHints->StopIdling();
  mHints->StopRepeating();
  mHints->ForgetLastPane();
  mStrokeToggles = {};
  // The remaining palettes before the chain: a palette window is also a subcommander of the
  // floating-window commander, which would delete it a second time.
  for (auto& palette : mPalettes) palette.reset();
  mEffectControls.reset();
  // The project document and the other commanders below go with the chain; the bin window with
  // its document.
  while (!GetSubCommanders().empty()) delete GetSubCommanders().back();
  mPlatform.SyncBinWindow(nullptr, std::string());
  mColorSettings.reset();
  UninstallAppServices();
  if (gZoetropeApp == this) gZoetropeApp = nullptr;
}

void CZoetropeApp::ForgetProjectDoc() { ForgetProjectDocument(); }

PrefsProgramParts CZoetropeApp::PrefsParts() const {
  return PrefsProgramParts{mColorSettings.get(), FindBrushesView(), mHints.get(),
                           FindService<ToolOptions>()};
}

void CZoetropeApp::ForgetShownDocument() {
  // A new document may come to the address of the one it replaces: forget the old one first.
  mShownDocument = nullptr;
  mShownTitle.clear();
  mPlatform.SyncBinWindow(nullptr, std::string());
}

void CZoetropeApp::MakeEmptyProject() {
  ForgetShownDocument();
  new ProjectDoc(this);  // owned by this commander, found through ProjectDocument()
  SyncProjectWindows();
}

void CZoetropeApp::SyncProjectWindows() {
  ProjectDoc* doc = ProjectDocument();
  std::string title;
  if (doc != nullptr) title = doc->GetBinWindowTitle();
  if (doc == mShownDocument && title == mShownTitle) return;
  const bool newDocument = doc != mShownDocument;
  mShownDocument = doc;
  mShownTitle = title;
  mPlatform.SyncBinWindow(doc, title);
  if (newDocument && doc != nullptr) {
    ResetWindowCascadeCounter();
    LCommander::SwitchTarget(ProjectKeyTarget(*doc));
    // The bin is made after a read's composition windows: a composition the file had open comes
    // back in front of it.
    BringReadCompositionForward();
  }
}

void CZoetropeApp::ShowProjectWindow() {
  SyncProjectWindows();
  if (ProjectDocument() != nullptr) {
    mPlatform.SelectBinWindow();
    LCommander::SwitchTarget(ProjectKeyTarget(*ProjectDocument()));
  }
  SetUpdateCommandStatus(true);
}

bool CZoetropeApp::TogglePalette(CommandT command) {
  const PaletteInfo* info = PaletteForCommand(command);
  PaletteWindow* palette = mPalettes[size_t(info->palette)].get();
  if (palette == nullptr) return true;
  if (palette->IsVisible()) {
    palette->Hide();
    if (command == cmd_ToggleTools || command == cmd_TogglePlayer) UpdateMenus();
  } else {
    palette->Show();
  }
  return true;
}

bool CZoetropeApp::ObeyCommand(CommandT command, void* ioParam) {
  if (mCommands.Contains(command)) {
    try {
      mCommands.Obey(command, ioParam);
    } catch (...) {
      if (!ReportCaughtException(FailureHandler::Command)) throw;
    }
    return true;
  }
  if (PaletteForCommand(command) != nullptr) return TogglePalette(command);
  if (GetEffectKinds().IsEffectCommand(command)) {
    try {
      ApplyEffectCommand(command, mLastEffect);
    } catch (...) {
      if (!ReportCaughtException(FailureHandler::EffectCommand)) throw;
    }
    return true;
  }
  if (IsLayerMenuCommand(command)) {
    try {
      ApplyLayerMenuCommand(this, command);
    } catch (...) {
      if (!ReportCaughtException(FailureHandler::Command)) throw;
    }
    return true;
  }
  if (IsTransferModeMenuCommand(command)) {
    try {
      ApplyTransferModeCommand(command);
    } catch (...) {
      if (!ReportCaughtException(FailureHandler::Command)) throw;
    }
    return true;
  }
  const bool handled = LDocApplication::ObeyCommand(command, ioParam);
  if (!IsQuitting()) SyncProjectWindows();
  return handled;
}

bool CZoetropeApp::HandleKeyPress(const EventRecord& event) {
  const AppKeyAction action =
      DecodeAppKey(UInt8(event.message & 0xFF), UInt8((event.message >> 8) & 0xFF), event.modifiers,
                   ToolRegistry::Get().GetCurrentTool());
  // Tab left over by a text field (a palette's or a modal dialog's) is the field's, not the
  // palettes': the user is moving on from what was typed.
  if (action.kind == AppKeyAction::None ||
      (action.kind == AppKeyAction::TogglePalettes &&
       (mPlatform.IsInModalState() || dynamic_cast<LEditText*>(LCommander::GetTarget()))))
    return LDocApplication::HandleKeyPress(event);
  return HandleApplicationKey(event) || LDocApplication::HandleKeyPress(event);
}

bool CZoetropeApp::HandleApplicationKey(const EventRecord& event) {
  const UInt8 character = UInt8(event.message & 0xFF);
  const UInt8 keyCode = UInt8((event.message >> 8) & 0xFF);
  const AppKeyAction action =
      DecodeAppKey(character, keyCode, event.modifiers, ToolRegistry::Get().GetCurrentTool());
  try {
    switch (action.kind) {
      case AppKeyAction::AppCommand:
        ObeyCommand(action.value, nullptr);
        break;
      case AppKeyAction::DocCommand:
        if (ProjectDoc* doc = ProjectDocument()) {
          if (!doc->ObeyCommand(action.value, nullptr) &&
              (action.value == cmd_ShowProjectWindow || action.value == cmd_ShowCompositeWindow ||
               action.value == cmd_ShowTimelineWindow || action.value == cmd_ShowCurveEditor ||
               action.value == cmd_ShowEffectControls))
            ObeyCommand(action.value, nullptr);
        }
        break;
      case AppKeyAction::Tool:
        ToolRegistry::Get().SelectTool(action.value, this);
        break;
      case AppKeyAction::DefaultColors:
        if (mColorSettings)
          mColorSettings->SetColors(RGBColor{0, 0, 0}, RGBColor{65535, 65535, 65535});
        break;
      case AppKeyAction::SwapColors:
        if (mColorSettings) mColorSettings->SwapColors();
        break;
      case AppKeyAction::TogglePalettes: {
        bool anyShown = false;
        for (const auto& palette : mPalettes)
          anyShown = anyShown || (palette && palette->IsVisible());
        if (anyShown) {
          for (auto it = mPalettes.rbegin(); it != mPalettes.rend(); ++it)
            if (*it && (*it)->IsVisible()) (*it)->Hide();
        } else {
          ShowFloatingPalettes();
        }
        break;
      }
      case AppKeyAction::AppMessage:
        ListenToMessage(MessageT(action.value), nullptr);
        break;
      case AppKeyAction::PlayerMessage:
        if (GetFrontDocumentView().view != nullptr)
          BroadcastMessage(MessageT(action.value), nullptr);
        break;
      case AppKeyAction::FXBrushOptions:
        // The options first; then the key goes on as the letter E.
        if (IsFXBrushEngineRunning()) {
          FXBrushSettings settings;
          if (RunFXBrushOptionsDialog(settings)) ApplyFXBrushSettings(settings);
        }
        ToolRegistry::Get().SelectTool(kEraseTool, this);
        break;
      case AppKeyAction::PreviousBrush:
      case AppKeyAction::NextBrush:
        if (StepsBrushes(ToolRegistry::Get().GetCurrentTool()))
          if (BrushesView* brushes = FindBrushesView())
            brushes->StepBrush(action.kind == AppKeyAction::NextBrush);
        break;
      case AppKeyAction::None:
        break;
    }
  } catch (...) {
    if (!ReportCaughtException(FailureHandler::Command)) throw;
    return false;
  }
  return action.used;
}

void CZoetropeApp::FindCommandStatus(CommandT command, Boolean& outEnabled, Boolean& outUsesMark,
                                     UInt16& outMark, StringPtr outName) {
  CommandStatus status{outEnabled, outUsesMark, outMark, outName};
  if (mCommands.FindStatus(command, status)) {
    outEnabled = status.enabled;
    outUsesMark = status.usesMark;
    outMark = status.mark;
    return;
  }
  if (const PaletteInfo* info = PaletteForCommand(command)) {
    const PaletteWindow* palette = mPalettes[size_t(info->palette)].get();
    outEnabled = true;
    outUsesMark = true;
    outMark = palette != nullptr && palette->IsVisible() ? kCheckMarkChar : 0;
    return;
  }
  // An effect goes on the selected layers of the composition window in front.
  if (GetEffectKinds().IsEffectCommand(command)) {
    outEnabled = CanApplyEffectCommand(command);
    return;
  }
  // A mode goes on the selected layers of the composition window or timeline in front.
  bool enabled = false, checked = false;
  if (FindLayerMenuStatus(this, command, enabled, checked)) {
    outEnabled = enabled;
    // The submenu's title carries no mark, nor does Duplicate, whose text follows the
    // selection.
    outUsesMark = command != 8380 && command != 8430;
    outMark = checked ? kCheckMarkChar : 0;
    // The Windows menu keeps the item's mnemonic before the message string.
    if (command == 8430 && enabled)
      StdStringToPStr("&" + PStrToStdString(GetAppString(DuplicateItemString())), outName);
    return;
  }
  if (FindTransferModeMenuStatus(command, enabled, checked)) {
    outEnabled = enabled;
    outUsesMark = true;
    outMark = checked ? kCheckMarkChar : 0;
    return;
  }
  LDocApplication::FindCommandStatus(command, outEnabled, outUsesMark, outMark, outName);
}

bool CZoetropeApp::DoQuit(SInt32 saveOption) {
  StopPlayerPalette();
  if (ProjectDoc* doc = ProjectDocument()) {
    if (!doc->AttemptQuit(saveOption)) {
      SyncProjectWindows();
      return false;
    }
  }
  ForgetShownDocument();
  // The project is forgotten only once the quit goes ahead: another commander may still refuse,
  // and the program would then run on without its project.
  if (!LDocApplication::DoQuit(saveOption)) return false;
  ForgetProjectDocument();
  return true;
}

void CZoetropeApp::PassToProjectDoc(const std::function<void(LCommander&)>& operation) {
  if (ProjectDoc* doc = ProjectDocument()) operation(*doc);
}

void CZoetropeApp::Run() {
  ShowStartPalettes();
  StartIdling();
  LDocApplication::Run();
}

void CZoetropeApp::ShowAboutBox() { mPlatform.ShowAboutBox(); }

void CZoetropeApp::AdjustCursor(const EventRecord& event) {
  // While a long operation shows the watch, nothing else may change the cursor.
  if (IsWaitCursorShown()) return;
  LDocApplication::AdjustCursor(event);
}

void CZoetropeApp::EventResume(const EventRecord& event) {
  LDocApplication::EventResume(event);
  if (mPlatform.IsInModalState()) return;
  const FrontDocumentView front = GetFrontDocumentView();
  if (front.view == nullptr || front.document == nullptr) return;
  LWindow* window = front.view->GetWindow();
  if (window == nullptr ||
      static_cast<LCommander*>(window) != FloatingWindowCommander::FrontRegularWindowCommander())
    return;
  window->ActivateWindow();
  front.view->Activate();
  LCommander::SwitchTarget(front.document);
  LCommander::SetUpdateCommandStatus(true);
  UpdateMenus();
}

void CZoetropeApp::EventSuspend(const EventRecord& event) {
  EndPreviewMovie();
  VideoMirrorStop();
  LDocApplication::EventSuspend(event);
}

void* CZoetropeApp::MakeNewDocument() { return nullptr; }

void CZoetropeApp::ChooseDocument() {
  // Every readable type and the project files: a project replaces the open one, anything else
  // becomes a clip of it.
  SInt16 count = 0;
  const OSType* readable = GetIOTypeList().GetTypeList(kIORead, count);
  std::vector<OSType> types(readable, readable + count);
  if (std::find(types.begin(), types.end(), kProjectFileTypeCode) == types.end())
    types.push_back(kProjectFileTypeCode);
  OpenChosenDocument(types.data(), SInt16(types.size()), true);
}

void CZoetropeApp::OpenChosenDocument(const OSType* types, SInt16 count, bool openWindow,
                                      const std::string& title) {
  std::vector<ImportChoice> chosen;
  if (RunImportDialog(types, count, false, 0, chosen, title)) {
    try {
      OpenDocumentAs(&chosen[0].file, chosen[0].row, openWindow);
    } catch (...) {
      if (!ReportCaughtException(FailureHandler::Command)) throw;
    }
  }
  SyncProjectWindows();
}

void CZoetropeApp::OpenDocument(const FSSpec* fileSpec) { OpenDocumentAs(fileSpec, nullptr); }

void CZoetropeApp::OpenDocumentAs(const FSSpec* fileSpec, const IOType* asRow, bool openWindow) {
  if (fileSpec == nullptr) ThrowLException(kNilPointerError);
  FInfo info;
  const OSErr err = FSpGetFInfo(fileSpec, &info);
  if (err != noErr) ThrowLException(err);
  // A project opens as the project whatever format the dialog's "Open File As :" still holds from
  // the last import: read as footage it would only fail.
  if (IsProjectFile(*fileSpec, info.fdType)) {
    OpenProject(*fileSpec);
    return;
  }
  // Anything else is footage: read by an importer, never run. A file that does not import says
  // so once, by name and cause, and leaves the project as it was.
  std::unique_ptr<Clip> clip(NewFootageClipAsOrSay(*fileSpec, asRow));
  if (clip == nullptr) return;
  if (ProjectDocument() == nullptr) new ProjectDoc(this);
  ProjectDoc& doc = *ProjectDocument();
  // Undo takes the clip out again; footage already in the bin is refused and adds no step.
  const ClipRef added(clip.get());
  const bool wasModified = doc.IsModified();
  if (!doc.GetProject()->AddClip(added)) {
    SyncProjectWindows();
    return;
  }
  // One step: the load dialog's settings go into the clip while it opens, without a step of
  // their own, so that one undo takes the opened clip away.
  UndoStack& stack = doc.GetUndoAttachment()->GetStack();
  doc.PostAction(new AddClipAction(*clip.release()));
  const SInt32 step = stack.GetUndoPosition();
  if (openWindow) {
    SyncProjectWindows();
    StOpeningMedia opening;
    if (doc.GetProject()->GetRootBin().OpenClip(added, true) == userCanceledErr) {
      // Cancelled: the clip goes again, and with it its step; the project is as it was.
      doc.GetProject()->RemoveClip(added);
      if (stack.GetUndoPosition() == step) stack.DeleteFrom(step);
      doc.SetModified(wasModified);
    }
  }
  SyncProjectWindows();
}

void CZoetropeApp::OpenProject(const FSSpec& fileSpec) {
  // What was open, to put back when the new file does not open: the saved file, or an untitled
  // project's name.
  bool hadFile = false;
  FSSpec hadSpec{};
  std::string hadName;
  if (ProjectDoc* doc = ProjectDocument()) {
    hadFile = doc->IsSpecified();
    doc->GetFileSpec(hadSpec);
    hadName = doc->GetBinWindowTitle();
    doc->AttemptClose(false);
    if (ProjectDocument() != nullptr) {
      SyncProjectWindows();
      return;  // the save question was cancelled: the project stays
    }
  }
  ForgetShownDocument();
  bool opened = false;
  {
    StSetCursor watch(kCursorWatch);
    try {
      ProjectDoc::OpenFile(fileSpec, this);
      opened = true;
    } catch (const UserCancelled&) {
    } catch (const ProjectFileTooNew&) {
      ShowMessageOnce(kMsgProjectTooNew);
    } catch (const ProjectFileTooOld&) {
      ShowMessageOnce(kMsgProjectTooOld);
    } catch (const LException& e) {
      // A frame that does not add up: the file is damaged. Say which, and what the reader found.
      if ((UInt32(e.GetErrorCode()) & 0xFFFF) == 0xFFFF) {
        std::string text =
            "The project file \"" + FileNameOf(fileSpec) + "\" is damaged and cannot be opened.";
        if (e.GetErrorText()[0] != 0) text += "\r\r" + std::string(e.GetErrorText());
        AlertText(text);
      } else {
        ReportCaughtException(FailureHandler::ProjectOpener);
      }
    }
  }
  if (!opened) RestoreProjectAfterFailedOpen(hadFile, hadSpec, hadName);
  if (ProjectDocument() == nullptr) new ProjectDoc(this);
  SyncProjectWindows();
}

void CZoetropeApp::RestoreProjectAfterFailedOpen(bool hadFile, const FSSpec& hadSpec,
                                                 const std::string& hadName) {
  // The failed reading left an empty untitled project in the old one's place.
  if (hadFile) {
    delete ProjectDocument();
    try {
      ProjectDoc::OpenFile(hadSpec, this);
      return;
    } catch (...) {
      // The old file is gone or changed meanwhile: an empty project it is, under its name.
    }
  }
  ProjectDoc* doc = ProjectDocument();
  if (doc == nullptr) doc = new ProjectDoc(this);
  if (!hadName.empty()) doc->SetProjectName(hadName);
}

void CZoetropeApp::OpenCommandLineFiles(const char* commandLine) {
  for (const std::string& token : SplitCommandLinePaths(commandLine)) {
    try {
      const std::string path = MakeAbsolutePath(token);
      FSSpec fileSpec;
      OSErr err = FSMakeFSSpecFromPath(path.c_str(), &fileSpec);
      FInfo info;
      if (err == noErr) err = FSpGetFInfo(&fileSpec, &info);
      if (err == fnfErr) {
        // The file-not-found text, and which file: a command line may name several.
        Str255 text;
        GetToolboxErrorText(fnfErr, text);
        Str255 message;
        StdStringToPStr(PStrToStdString(text) + "\r\r" + path, message);
        ShowAlertOnce(message);
        continue;
      }
      if (err != noErr) ThrowLException(err);
      OpenDocument(&fileSpec);
    } catch (...) {
      if (!ReportCaughtException(FailureHandler::Command)) throw;
    }
  }
  SyncProjectWindows();
}

void CZoetropeApp::QueueForwardedCommandLine(std::string commandLine) {
  mPending.Add(std::move(commandLine));
}

void CZoetropeApp::ListenToMessage(MessageT message, void* param) {
  const SInt32 tool = ToolForButtonMessage(message);
  if (tool != -1) {
    ToolRegistry::Get().ToolChanged(tool, FindService<Tablet>());
    ShowToolOptions(tool);
    // The Viewer's button starts over: the front canvas's region goes.
    if (tool == kToolViewerRect)
      if (ClipView* front = ClipView::GetFrontmost()) front->DeleteViewerRegion();
    return;
  }
  try {
    switch (message) {
      case 'Rcpb':
        ToggleStrokeRecording();
        break;
      case msg_SavePaths:
        if (PathListView* paths = PathListView::GetInstance())
          paths->PerformPathMenuItem(kPathMenuSaveAll);
        break;
      case 'Tspb':
        ClearRecordedStrokes();
        break;
      case 'PrvT':
        // The box's state goes with the clip in front, for its next activation and its file.
        if (ClipView* front = ClipView::GetFrontmost()) {
          auto* canvas = dynamic_cast<FilmClass*>(front);
          Clip* clip = canvas != nullptr ? canvas->GetPaintClip() : nullptr;
          if (clip == nullptr)
            ThrowLException(kNilPointerError,
                            "Preserve Transparency: the view in front has no clip");
          const LControl* box = PreserveTransparencyBox();
          clip->SetPreserveTransparency(box != nullptr && box->GetValue() != 0);
        }
        break;
      case 'BsPu':
        if (param != nullptr) ObeyStrokeMenu(*static_cast<const SInt32*>(param));
        break;
      case 'SFpb':
      case 'Plpb':
      case 'PlAb': {
        FilmClass* canvas = StrokeTarget();
        if (canvas == nullptr) break;
        const bool strokeOnly = StrokeToggleOn(StrokeToggle::StrokeOnly);
        const bool wiggle = StrokeToggleOn(StrokeToggle::Wiggle);
        const bool withTracker = StrokeToggleOn(StrokeToggle::AutopaintWithTracker);
        SetWaitCursorShown(true);
        struct Lower {
          ~Lower() { SetWaitCursorShown(false); }
        } lower;
        StSetCursor watch(kCursorWatch);
        try {
          if (message == 'SFpb')
            ApplyBrushToSelection(*canvas, strokeOnly, wiggle);
          else if (message == 'PlAb')
            RunRecordedStrokesProgressively(*canvas, strokeOnly, wiggle, withTracker);
          else
            RunRecordedStrokesOverRange(*canvas, StrokeToggleOn(StrokeToggle::CycleFrames),
                                        strokeOnly, wiggle, withTracker);
        } catch (const LException& e) {
          // A numeric error of the painting is dropped; a missing object is still reported.
          if (e.GetErrorCode() == kNilPointerError) throw;
        }
        break;
      }
      default:
        break;
    }
  } catch (...) {
    if (!ReportCaughtException(FailureHandler::Command)) throw;
  }
}

void CZoetropeApp::SpendTime(const EventRecord&) {
  if (mCacheStore) mCacheStore->DiskWarningIdle();
  if (!mPending.IsEmpty() && !mPlatform.IsInModalState() && !IsMessageBoxBusy() &&
      GetAlertNestingCount() == 0) {
    for (const std::string& commandLine : mPending.TakeAll())
      OpenCommandLineFiles(commandLine.c_str());
  }
  SyncProjectWindows();
  SyncStrokeStrip();
  SyncPreserveTransparencyBox();
  if (mEffectControls && !mPlatform.IsInModalState()) {
    CorvaxCompGraph* composition = CurrentComposition();
    mEffectControls->Sync(composition ? &composition->GetNodeGraph() : nullptr, ProjectDocument());
  }
}

std::unique_ptr<LHintMouseTracker> AppPlatform::MakeHints() {
  return std::make_unique<LHintMouseTracker>(nullptr, nullptr);
}

std::unique_ptr<PaletteWindow> HeadlessAppPlatform::MakePalette(SInt16, const char*) {
  struct Remembered : PaletteWindow {
    bool visible = false;
    bool IsVisible() const override { return visible; }
    void Show() override { visible = true; }
    void Hide() override { visible = false; }
  };
  return std::make_unique<Remembered>();
}
