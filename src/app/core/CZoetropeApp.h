// The application object: the top of the commander chain, the owner of the floating palettes and
// of the one project document, and the idle task that opens what a second start of the program
// handed over.
//
// The constructor builds, in order: the help connection, the application-wide state, the colour
// settings, the class registry, the monitor table, the floating-window commander, the paint tools,
// the effect scan and the Effects menu, the tool-options palette, the movie services and the
// pixel tables, then the preferences (before the other palettes, which are placed from them), the
// frame's placement, the tablet, the other palettes (tools, info, player, the four brush-stroke
// toggles of the tool options, rotospline, motion tracker, colour, then the hint tracker, then
// super clone; the palettes get their tool-tip hints as they are built), the tools' remaining
// tables, and last an empty untitled project with its bin window. Quitting stops the player and
// asks the project document first; the destructor writes the preferences before any palette goes.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/commands/CommandTable.h"
#include "app/composition/CompositionCommands.h"
#include "app/core/AppPlatform.h"
#include "app/core/ProjectFamily.h"
#include "app/prefs/PreferencesFamily.h"
#include "app/shell/AboutBox.h"
#include "app/shell/AppHelp.h"
#include "app/shell/ColorSettings.h"
#include "app/shell/PrefsSettings.h"
#include "app/shell/ShellFamily.h"
#include "app/shell/SingleInstance.h"
#include "app/shell/StartupPreferences.h"
#include "platform/classlib/LApplication.h"
#include "platform/classlib/LBroadcaster.h"
#include "platform/classlib/LPane.h"
#include "platform/classlib/LPeriodical.h"

class BrushesView;
class Clip;
class CColorIconToggleButton;
class IOType;
class FilmClass;
class LControl;
class LHintMouseTracker;
class LWindow;
class FloatingWindowCommander;
class MonitorLUT;
class OperationProgress;
class ProjectDoc;

// The palettes' commands, which the application answers itself.
enum : CommandT {
  cmd_ToggleInfo = 1357,
  cmd_ToggleRotospline = 1359,
  cmd_ToggleTools = 1790,
  cmd_ToggleToolOptions = 1791,
  cmd_ToggleSuperClone = 1904,
  cmd_ToggleMotionTracker = 1905,
  cmd_TogglePlayer = 5000,
  cmd_ToggleColor = 6001,
};

// The brush-stroke toggles of the tool-options window, left to right.
enum class StrokeToggle { AutopaintWithTracker, StrokeOnly, CycleFrames, Wiggle };
constexpr size_t kStrokeToggleCount = 4;
struct StrokeToggleInfo {
  PaneIDT paneID;
  SInt16 iconID;
  SInt16 left;
  SInt32 hintString;
};
extern const StrokeToggleInfo kStrokeToggles[kStrokeToggleCount];

enum class Palette {
  Tools,
  Player,
  Info,
  Rotospline,
  ToolOptions,
  SuperClone,
  MotionTracker,
  Color
};
constexpr size_t kPaletteCount = 8;

struct PaletteInfo {
  Palette palette;
  SInt16 ppob;
  CommandT command;
  const char* title;
};
extern const PaletteInfo kPalettes[kPaletteCount];

class CZoetropeApp : public LDocApplication,
                     public LBroadcaster,
                     public LListener,
                     public LPeriodical {
 public:
  // `prefsPath` names the preferences file; empty: none is read or made, and the palettes stay
  // hidden where their resources put them.
  CZoetropeApp(AppPlatform& platform, const std::string& prefsPath);
  ~CZoetropeApp() override;

  bool ObeyCommand(CommandT command, void* ioParam) override;
  // The application's own keys (AppKeys.h); whatever one throws is reported and the key counts
  // as not used. Not yet on the program's key path: there it kept later program tests under Wine
  // from getting their keys through, for a reason still to be found.
  bool HandleApplicationKey(const EventRecord& event);
  // Of the application's keys only the tool letters are on the key path so far.
  bool HandleKeyPress(const EventRecord& event) override;
  void FindCommandStatus(CommandT command, Boolean& outEnabled, Boolean& outUsesMark,
                         UInt16& outMark, StringPtr outName) override;
  bool DoQuit(SInt32 saveOption = kSaveOptionAsk) override;
  // Runs a commander operation on the project document alone, where the commander base would run
  // it on every subcommander; with no project document, on nothing.
  void PassToProjectDoc(const std::function<void(LCommander&)>& operation);
  void Run() override;
  // Shows the palettes the window states say were shown at the last quit (or by default), once;
  // Run calls it first. Shown while the application is built, before the frame comes forward,
  // Wine's desktop left them under the frame, whatever the window list said.
  void ShowStartPalettes();
  void ShowAboutBox() override;
  void AdjustCursor(const EventRecord& event) override;
  // Back at the front: the document window the user left, when it is still the front one,
  // becomes active again with its view, and its document takes the keyboard.
  void EventResume(const EventRecord& event) override;
  void EventSuspend(const EventRecord& event) override;

  void* MakeNewDocument() override;
  void ChooseDocument() override;
  void OpenDocument(const FSSpec* fileSpec) override;
  // With a row, footage is read as that row's format whatever its name and type say; a project
  // file opens as the project whatever the row. With
  // openWindow, footage added to the project opens in its window after the load dialog; a
  // cancelled dialog takes the clip out again, leaving no undo step.
  void OpenDocumentAs(const FSSpec* fileSpec, const IOType* asRow, bool openWindow = true);
  // Replaces the open project by the one in the file; see the failure rules in the source. A file
  // that does not open puts back what was open: its saved file, or an untitled project's name.
  void OpenProject(const FSSpec& fileSpec);
  // Opens each path of a command line, in order, up to the first empty one. A path that fails is
  // reported and the rest are still tried.
  void OpenCommandLineFiles(const char* commandLine);
  // A second start's command line: queued, opened at the next idle time outside modal states.
  void QueueForwardedCommandLine(std::string commandLine);
  size_t CountQueuedCommandLines() const { return mPending.Count(); }

  void ListenToMessage(MessageT message, void* ioParam) override;
  // The "Tool Options" palette's window and its brushes, when they are built.
  LWindow* ToolOptionsWindow() const;
  BrushesView* FindBrushesView() const;
  // The recording strip shows the recorded-stroke list as it is now.
  void StrokeListChanged();
  // Stroke recording on or off, and the strip's "Record" box with it.
  void ToggleStrokeRecording();
  // The strip's buttons enabled while a canvas is in front and strokes are recorded; changes
  // only what differs.
  void SyncStrokeStrip();
  // The "Preserve Transparency" box follows the clip in front: enabled on a Transparent clip,
  // showing that clip's setting.
  void SyncPreserveTransparencyBox();
  LControl* PreserveTransparencyBox() const;
  void SpendTime(const EventRecord& event) override;

  // The player palette, as start-up builds it; 'nilP' when it cannot be built.
  void CreatePlayerPalette();
  PaletteWindow* GetPalette(Palette palette) const;
  FloatingWindowCommander* GetFloatingWindowCommander() const { return mFloatingCommander; }
  ColorSettings* GetColorSettings() const { return mColorSettings.get(); }
  LHintMouseTracker& GetHints() const { return *mHints; }
  // The effect controls palette; null before it is made and after the quit.
  class EffectControlsPalette* GetEffectControls() const {
    return mEffectControls.get();
  }
  // The command families' commands, asked before the application routes a command itself.
  const CommandTable& GetCommandTable() const { return mCommands; }
  AppHelp& GetHelp() { return mHelp; }
  bool IsTabletPresent() const { return mTabletPresent; }
  // One of the four toggles in the tool-options window's brush-stroke view; null while the
  // palette is not a class-library window.
  CColorIconToggleButton* GetStrokeToggle(StrokeToggle toggle) const {
    return mStrokeToggles[size_t(toggle)];
  }
  // The project document has gone: ProjectDocument() is null from now on.
  void ForgetProjectDoc();
  // Shows every floating palette again, a hidden one included, and gives the keyboard target back
  // to the front document window's innermost active commander when there is one.
  void ShowFloatingPalettes();
  // Shows the bin window of the project document that now exists and makes it the target.
  void SyncProjectWindows();

 private:
  // The families that carry out the application's own menu commands reach its parts.
  friend void RegisterProjectCommands(CommandTable& table, CZoetropeApp& app);
  friend void RegisterEffectCommands(CommandTable& table, CZoetropeApp& app);
  // File > Show Project Window: the bin window in front, with the keys.
  void ShowProjectWindow();
  void RestoreProjectAfterFailedOpen(bool hadFile, const FSSpec& hadSpec,
                                     const std::string& hadName);
  FilmClass* StrokeTarget() const;
  // An item of the strip's menu 'BsPu': Save..., Load..., Append..., Wiggle Settings...
  void ObeyStrokeMenu(SInt32 item);
  bool StrokeToggleOn(StrokeToggle toggle) const;
  // The open dialog over `types`; the file chosen is opened as any document is (footage in its
  // window with openWindow, else only added to the project).
  void OpenChosenDocument(const OSType* types, SInt16 count, bool openWindow,
                          const std::string& title = std::string());
  void BuildPalette(Palette palette);
  // The palettes' and the frame's places as they are now, for the preferences file.
  void CaptureWindowStates(WindowStateTable& table) const;
  // The paint colours and the brushes palette, as the preferences read and write them now.
  PrefsProgramParts PrefsParts() const;
  // Moves each palette to its window-state record's corner, kept on the screen, and keeps the ones
  // the records say were shown for ShowStartPalettes; `arrange` (a start without saved places)
  // first moves the corners apart where the palettes would overlap.
  void PlacePalettes(bool arrange);
  std::vector<Palette> mStartPalettes;
  void CreateStrokeToggles();
  void MakeEmptyProject();
  void ForgetShownDocument();
  bool TogglePalette(CommandT command);

  AppPlatform& mPlatform;
  // The disk cache files' owner and the file system they move through; declared first to go last
  // of the members, after the documents (closed in the destructor's body) whose frames it holds.
  std::unique_ptr<class AsyncFileSystem> mOwnCacheFileSystem;
  std::unique_ptr<class CacheFilePageStore> mCacheStore;
  std::string mPrefsPath;
  PrefsNotices mPrefsNotices;
  // The panel the preferences dialog was last closed on, where it opens next.
  SInt32 mPreferencesPanel = 1;
  AppHelp mHelp;
  std::unique_ptr<ColorSettings> mColorSettings;
  // The palettes' hints: they go before it, in the destructor's body.
  std::unique_ptr<LHintMouseTracker> mHints;
  std::unique_ptr<OperationProgress> mProgress;
  std::unique_ptr<MonitorLUT> mMonitorLUT;
  CommandTable mCommands;
  // Lent up the chain; routes to mCommands, so goes before it, after every commander under the
  // application (the palettes below go first).
  std::unique_ptr<class AppServices> mServices;
  // Takes the services back from the chain just before mServices goes: the commanders the class
  // library deletes after the members (after a start that fails part way) then find none.
  struct LentServicesGuard {
    LCommander* app;
    ~LentServicesGuard() { app->LendServices(nullptr); }
  } mLentServicesGuard{this};
  bool mTabletPresent = false;
  FloatingWindowCommander* mFloatingCommander = nullptr;  // a subcommander: deleted with the chain
  std::array<std::unique_ptr<PaletteWindow>, kPaletteCount> mPalettes;
  std::unique_ptr<class EffectControlsPalette> mEffectControls;
  // What Effects > Repeat Effect applies again.
  LastAppliedEffect mLastEffect;
  std::array<CColorIconToggleButton*, kStrokeToggleCount> mStrokeToggles{};  // owned by their view
  bool mSettingRecordButton = false;
  const void* mPreserveShownFor = nullptr;  // the front view the box last followed
  bool mPreserveShownTransparent = false;
  // What the strip's buttons show: -1 before the first sync, else live (1) or not (0).
  SInt32 mStripLive = -1;
  std::unique_ptr<SplashWindow> mSplash;  // only while the constructor runs
  PendingCommandLines mPending;
  ProjectDoc* mShownDocument = nullptr;  // compared only, never followed: it may be gone
  std::string mShownTitle;
};

// The one application object, or null outside its lifetime.
CZoetropeApp* GetZoetropeApp();

// The program folder as a file specification (volume 0, parent 0, the folder's path as its name),
// made by the application's constructor; an empty name before.
const FSSpec& GetProgramFolderSpec();

// A new clip on the footage file, the caller's; null once a file that does not import has said so.
Clip* NewFootageClipOrSay(const FSSpec& fileSpec);
// Whether the file is a project: its type, else its ".cpj" extension.
bool IsProjectFileSpec(const FSSpec& fileSpec);
