#include "app/core/AppServices.h"

#include <string>
#include <vector>

#include "app/binwindow/BinTable.h"
#include "app/binwindow/BinWindow.h"
#include "app/brushes/BrushViews.h"
#include "app/brushes/FXBrushOptionsDialog.h"
#include "app/brushes/SuperClonePalette.h"
#include "app/clipcommands/ClipCommands.h"
#include "app/clipui/ClipDialogs.h"
#include "app/clipui/ClipPanels.h"
#include "app/clipui/CompDialogs.h"
#include "app/clipui/PanelSupport.h"
#include "app/composition/CompositionCommands.h"
#include "app/composition/CompositionWindows.h"
#include "app/composition/RenderComposite.h"
#include "app/core/AppPlatform.h"
#include "app/core/CZoetropeApp.h"
#include "app/core/ClassPalettes.h"
#include "app/core/CompositionFamily.h"
#include "app/core/RotosplineFamily.h"
#include "app/core/StartupServices.h"
#include "app/filmimage/FilmImageFamily.h"
#include "app/prefs/CineonDialogs.h"
#include "app/prefs/CompressionSettingsDialog.h"
#include "app/project/BinItems.h"
#include "app/project/ClipFileCommands.h"
#include "app/project/ClipSaveJobs.h"
#include "app/project/Project.h"
#include "app/project/ProjectBin.h"
#include "app/project/ProjectDoc.h"
#include "app/rotosplines/RotosplinePalette.h"
#include "app/rotosplines/RotosplineTool.h"
#include "app/shell/AppKeys.h"
#include "app/shell/AppState.h"
#include "app/shell/FloatingWindowCommander.h"
#include "app/shell/Hints.h"
#include "app/shell/KeyState.h"
#include "app/shell/OperationProgress.h"
#include "app/shell/PrefsSettings.h"
#include "app/shell/SmallDialogs.h"
#include "app/shell/VistrelPrefs.h"
#include "app/shell/WindowServices.h"
#include "app/tools/PaintTools.h"
#include "app/tools/RecordedStrokes.h"
#include "app/tools/SelectionTools.h"
#include "app/tools/SuperCloneSources.h"
#include "app/tools/ToolOptions.h"
#include "app/tools/ToolRegistry.h"
#include "app/tracking/MotionTrackPalette.h"
#include "base/Exceptions.h"
#include "base/PStrings.h"
#include "base/undo/UndoCommander.h"
#include "clip/Clip.h"
#include "comp/RenderStop.h"
#include "effects/PlugInScan.h"
#include "media/CineonIO.h"
#include "media/FileTypes.h"
#include "media/FormatPlugIns.h"
#include "media/SaveJob.h"
#include "platform/classlib/LControl.h"
#include "platform/classlib/ServiceSet.h"
#include "player/PlayerPane.h"
#include "ui/UIControls.h"
#include "ui/color/ColorPaletteViews.h"
#include "viewers/clip/CanvasTools.h"
#include "viewers/clip/ClipView.h"
#include "viewers/clip/ClipWindow.h"
#include "viewers/clip/FilmDoc.h"
#include "viewers/clip/InfoView.h"

namespace {

// The viewer answers of the clip windows. A clip's save question and window go through its item
// in the project's bin; its window is a clip window.
class ClipWindowViewers : public BinClipViewers {
 public:
  bool FrontmostViewShows(const Clip& clip) override { return ::FrontmostViewShows(clip); }
  bool HasOpenWindow(const Clip& clip) override { return FindClipDoc(clip) != nullptr; }
  void* FindOpenDocument(const Clip& clip) override { return FindClipDoc(clip); }
  Handle CaptureWindowState(const Clip& clip) override {
    ClipDoc* doc = FindClipDoc(clip);
    return doc != nullptr ? doc->CaptureWindowState() : nullptr;
  }
  void StopPlayback() override {
    if (PlayerPane* player = PlayerPane::GetPlayer()) player->SetStopped();
  }
  void UpdatePlayerClipInfo() override {
    if (PlayerPane* player = PlayerPane::GetPlayer()) player->UpdateClipInfo();
  }
  void BeginLoadProgress(const std::string& title, SInt32 first, SInt32 last, bool show) override {
    if (OperationProgress* progress = GetOperationProgress())
      progress->Begin(show, title, first, last);
  }
  void BeginPictureProgress(const std::string& title, SInt32 first, SInt32 last, bool show,
                            SInt32 animation) override {
    if (OperationProgress* progress = GetOperationProgress())
      progress->BeginWithPicture(show, title, first, last, animation);
  }
  bool StepLoadProgress(SInt32 increment) override {
    OperationProgress* progress = GetOperationProgress();
    return progress != nullptr && progress->Advance(increment);
  }
  void EndLoadProgress() override {
    if (OperationProgress* progress = GetOperationProgress()) progress->End();
  }
};

}  // namespace

void InstallAppServices() {
  // Composition undo steps and clip drops find their objects in the open project.
  InstallCompositionServices(ProgramCompositionContext());
  InstallCompositionWindows(ProgramCompositionContext());
  SetPaintColorSource([] {
    PaintColors colors;
    if (GetZoetropeApp() != nullptr && GetZoetropeApp()->GetColorSettings() != nullptr) {
      colors.first = GetZoetropeApp()->GetColorSettings()->GetForeColor();
      colors.second = GetZoetropeApp()->GetColorSettings()->GetBackColor();
    }
    return colors;
  });
  SetPaintColorSink([](const RGBColor& colour, bool second) {
    ColorSettings* colors =
        GetZoetropeApp() != nullptr ? GetZoetropeApp()->GetColorSettings() : nullptr;
    if (colors == nullptr) return;
    SetEyedropperColor(*colors, colour, second);
  });
  SetShiftKeySource(IsShiftKeyDown);
  SetPreserveTransparencySource([] {
    const LControl* box =
        GetZoetropeApp() != nullptr ? GetZoetropeApp()->PreserveTransparencyBox() : nullptr;
    return box != nullptr && box->GetValue() != 0;
  });
  // The file-type table takes its plug-in rows from the scan's format table when it is built.
  SetFormatPlugInSource([] {
    std::vector<FormatPlugInRow> rows;
    for (const FormatPlugInRecord& r : GetFormatPlugInTable().records)
      rows.push_back({r.fileType, r.family, r.name, r.extension, r.canRead != 0, r.canWrite != 0,
                      PStrToStdString(r.spec.name), r.entryPoint});
    return rows;
  });
  SetFormatPlugInWindowQuery([] { return ClipView::GetFrontmost() != nullptr; });
  // The keys, commands and resume that act on the front clip or composition window find it here.
  SetFrontDocumentViewQuery(&FrontmostClipDocumentView);
  // The FX brush dialog's changed patterns are saved as a new preset in the palette's list.
  SetFXBrushesListSource(
      [] { return GetZoetropeApp() ? GetZoetropeApp()->FindBrushesView() : nullptr; });
  SetRecordedStrokesListener([] {
    if (GetZoetropeApp() != nullptr) GetZoetropeApp()->StrokeListChanged();
  });
  InstallStandardCompressionDialog();
  SetCineonOutputDialog([](CineonSettings& s) { return RunCineonOutputDialog(s); });
  SetCineonSetupDialog([](const FSSpec& footage, CineonSettings& s, LCommander* over) {
    return RunCineonSetupDialog(footage, s, over);
  });
}

// What a composition render started in the program stops by: a long one shows a window whose
// Stop stops it as Escape does, and a stopped one stops the player with it.
class AppRenderStop : public RenderStop {
 public:
  bool IsStopAsked(UInt32 ran) override {
    OperationProgress* progress = GetOperationProgress();
    return progress != nullptr && progress->RenderStopAsked(ran);
  }
  void RequestEnded() override {
    if (OperationProgress* progress = GetOperationProgress()) progress->RenderEnded();
  }
  void Stopped() override { StopPlayerPalette(); }
};

// Undo steps posted where the target chain has no undo commander (a palette, the application) go
// to the open project's document.
class ProjectUndoFallback : public UndoFallback {
 public:
  CUndoCommander* GetUndoCommander() override { return ProjectDocument(); }
};

struct AppServices::Owned {
  AppRenderStop renderStop;
  ProjectUndoFallback undoFallback;
  ClipDocServices clipDoc;
  ClipWindowViewers clipViewers;
  ToolRegistryServices tools;
  ToolOptions toolOptions;
  FilmDocServices film;
  CanvasServices canvas;
  OnionSkinSource onionSkin;
  HideScreenCanvas hideScreen;
  InfoPaletteLink infoPalette;
  FilmClass::CanvasHooks canvasHooks;
  FilmClass::BrushOutlineServices brushOutline;
  FilmClass::LayerLinkServices layerLinks;
  std::shared_ptr<TimelineClipDrops> timelineClips;
  BinTableServices binTable;
  BinWindowServices binWindow;
  FilmKeyRoutes filmKeys;
  FilmImageCommands filmImage;
  ProjectDocHooks projectDoc;
  PreferredClipCompression newClips;
  std::shared_ptr<EffectNodeMaker> effects = MakeProgramEffectNodeMaker();
  RotosplineContext rotosplines;
  std::shared_ptr<CompViewDocServices> compView;
  std::shared_ptr<LayerDialogs> layerDialogs;
  PlayerDialogs playerDialogs;
  SplineKeyFinder splineKeys;
  FrontDocumentSwitch frontDocument;
  std::unique_ptr<PaletteColors> paletteColors = NewAppPaletteColors();
  ColorPaletteServices colorPalette = AppColorPaletteServices(*paletteColors);
  CompressionSettingsDialog compressionSettings{
      [](ExportCompression& c) { return RunCompressionSettingsDialog(c); }};
  std::shared_ptr<NewClipServices> newClip;
  std::unique_ptr<ClipSaveServices> clipSaves;
  DecorativePictures pictures;
  SInt32 untitledProjects = 0;
  LoadClipSections loadClipSections;
  CompSettingsMemory compSettingsMemory;
  RenderOptionsSection renderOptions;
  ServiceSet lent;
};

AppServices::AppServices(AppPlatform& platform, const CommandTable& commands, ColorSettings& colors,
                         LHintMouseTracker& hints)
    : mOwned(std::make_unique<Owned>()) {
  // The paint colours the palettes' views follow, and the hints their panes get.
  mOwned->lent.Lend(&colors);
  mOwned->lent.Lend(&hints);
  // A clip window opens where the clip's bin item says it last was.
  mOwned->clipDoc = ClipDocServices{
      IsAltKeyDown,
      [](ConstStr255Param title, ConstStr255Param label, SInt32& value) {
        return RunSingleValueDialog(title, label, value);
      },
      PlaceIconWindow,
      [](const Clip& clip) -> Handle {
        Project* project = CurrentProject();
        ClipBinItem* item =
            project != nullptr ? project->GetRootBin().FindClipItem(clip.GetObjectID()) : nullptr;
        return item != nullptr ? item->GetWindowState() : nullptr;
      }};
  // Film windows read the modifier keys as the keyboard has them and save through the bin.
  FilmDocServices& films = mOwned->film;
  films = FilmDocServices{
      IsShiftKeyDown,
      IsControlKeyDown,
      IsAltKeyDown,
      [](const Clip& clip, CommandT command) { RunClipFileCommand(clip, command); },
      [](const LCommander& from, UInt8 digit) {
        // Under the rotospline tool the digits are its mode buttons (the palette
        // took the ones it has); the motion tool's pick its list's mode and go on
        // as unused.
        const ToolId tool = ToolRegistry::Get().GetCurrentTool();
        if (tool == kToolCurve && !IsAltKeyDown()) return true;
        if (tool == kToolMotionTrack) {
          MotionTrackListView* list = MotionTrackListView::Get();
          if (list == nullptr)
            ThrowLException(kNilPointerError, "motion tracker palette: no tracker list");
          list->SelectListMode(digit - '0');
          return false;
        }
        if (auto* options = from.FindService<ToolOptions>())
          options->SetToolOpacity(digit == '0' ? 100 : (digit - '0') * 10);
        return true;
      },
      [](FilmClass& canvas) {
        if (!canvas.HasClip()) return false;
        SetSuperCloneTarget(&canvas.GetClip());
        const SuperCloneSettings* s = GetTargetSuperCloneSettings();
        const bool shown = s != nullptr && !s->overlayShown;
        SetSuperCloneOverlayShown(shown);
        return shown;
      },
      [] {
        if (GetZoetropeApp() != nullptr) GetZoetropeApp()->ListenToMessage(msg_SavePaths, nullptr);
      },
      [](SInt32 dx, SInt32 dy) {
        if (ToolRegistry::Get().GetCurrentTool() != kToolSuperClone) return false;
        // As under the Shift+Alt drag, the offset goes against the key so that
        // the source overlay moves with it.
        float h = 0, v = 0;
        if (GetSuperCloneOffset(h, v)) SetSuperCloneOffset(h - float(dx), v - float(dy));
        return true;
      }};
  // A film's window layout goes to its clip's bin item, for the next opening.
  films.keepWindowState = [](const Clip& clip, Handle block) {
    Project* project = CurrentProject();
    ClipBinItem* item =
        project != nullptr ? project->GetRootBin().FindClipItem(clip.GetObjectID()) : nullptr;
    if (item != nullptr)
      item->SetWindowState(block);
    else
      DisposeHandle(block);
  };
  // The canvas's lifts and cuts leave the second paint colour.
  mOwned->canvas = CanvasServices{[]() -> RGBColor {
    const ColorSettings* colors = GetZoetropeApp() ? GetZoetropeApp()->GetColorSettings() : nullptr;
    return colors != nullptr ? colors->GetBackColor() : RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
  }};
  // The keys, pen and tool buttons the canvases' tools read, and the selection tools' clicks.
  ToolRegistryServices& tools = mOwned->tools;
  tools = ToolRegistryServices{IsControlKeyDown, IsAltKeyDown, PressToolButton};
  tools.shiftKeyDown = IsShiftKeyDown;
  tools.spaceKeyDown = IsSpaceKeyDown;
  tools.capsLockOn = IsCapsLockOn;
  tools.penState = CanvasPenState;
  tools.brushOutlineCursor = [] { return LiveDisplaySettings().cursorMatchesBrush; };
  tools.defineBrushByDrag = DefineBrushByDrag;
  tools.selectionClick = RunSelectionTool;
  mOwned->lent.Lend(&mOwned->tools);
  // The tools' option panes read the values the preferences carry; recorded strokes find their
  // palette brush again by its index.
  ToolOptions& options = mOwned->toolOptions;
  options.SetReader([](const char* pane, SInt32& value) {
    const size_t slot = FindToolOptionSlot(pane);
    if (slot >= kToolOptionSlotCount) return false;
    value = LiveToolOptionBlock().fields.slots[slot];
    return true;
  });
  options.SetPaletteSource(PaletteBrushSource{
      [] {
        const BrushesView* brushes =
            GetZoetropeApp() ? GetZoetropeApp()->FindBrushesView() : nullptr;
        return brushes != nullptr && brushes->IsFilled() ? brushes->GetSelectedIndex() : 0;
      },
      [](SInt32 index) {
        BrushesView* brushes = GetZoetropeApp() ? GetZoetropeApp()->FindBrushesView() : nullptr;
        if (brushes == nullptr || index >= SInt32(brushes->Palette().Presets().size()))
          return GrPortPtr();
        return brushes->Palette().Presets()[size_t(index)].tip;
      }});
  mOwned->lent.Lend(&options);
  mOwned->lent.Lend<RenderStop>(&mOwned->renderStop);
  // The operations over a frame range show their progress in the application's windows.
  if (OperationProgress* progress = GetOperationProgress())
    mOwned->lent.Lend<FrameRangeProgress>(progress);
  mOwned->lent.Lend(&mOwned->clipDoc);
  mOwned->lent.Lend(&mOwned->film);
  mOwned->lent.Lend(&mOwned->canvas);
  mOwned->lent.Lend<UndoFallback>(&mOwned->undoFallback);
  // The views' onion skin is the display preferences' as they stand.
  mOwned->onionSkin.settings = [] {
    const DisplaySettings& d = LiveDisplaySettings();
    return OnionSkinSettings{d.onionSkinWeight, d.onionSkinBefore, d.onionSkinAfter};
  };
  mOwned->lent.Lend(&mOwned->onionSkin);
  mOwned->lent.Lend(&mOwned->hideScreen);
  // Every canvas's presses, cursor and tool test go to the tool registry; the super clone's
  // source, the trackers and the curves are drawn over it, and take their keys there.
  InstallCanvasToolDispatch(mOwned->canvasHooks);
  InstallSuperCloneHooks(mOwned->canvasHooks);
  InstallMotionTrackingHooks(mOwned->canvasHooks);
  InstallRotosplineHooks(mOwned->canvasHooks);
  mOwned->lent.Lend(&mOwned->canvasHooks);
  // The Info palette links its view in when the application builds it.
  mOwned->lent.Lend(&mOwned->infoPalette);
  // "Cursor matches brush": the paint tools' brush outline follows the pointer over the canvas.
  mOwned->brushOutline = FilmClass::BrushOutlineServices{
      [](const FilmClass& canvas) {
        const ToolRegistry& tools = ToolRegistry::Get();
        const ToolId tool = tools.GetCurrentTool();
        return LiveDisplaySettings().cursorMatchesBrush && tools.IsPaintTool() &&
               tool != kToolFXBrush &&
               !(tool == kToolWireRemoval && ToolOptionsOf(canvas).GetWireRemovalOptions().seam);
      },
      [](const FilmClass& canvas) { return ToolOptionsOf(canvas).GetBrushSize(); }};
  mOwned->lent.Lend(&mOwned->brushOutline);
  // A canvas reaches its composition layer through the rotospline tool's links.
  mOwned->layerLinks = CanvasLayerLinks();
  mOwned->lent.Lend(&mOwned->layerLinks);
  // Clips dropped on a timeline's rows become layers over the open project's sources.
  mOwned->timelineClips = TimelineClipFinder();
  mOwned->lent.Lend(mOwned->timelineClips.get());
  // Files dropped on the bin import as File > Import Footage does; closing the bin window makes a
  // new project.
  mOwned->binTable = BinTableServices{NewFootageClipOrSay, IsProjectFileSpec};
  mOwned->binWindow.closeCommand = cmd_NewProject;
  mOwned->lent.Lend(&mOwned->binTable);
  mOwned->lent.Lend(&mOwned->binWindow);
  // Composition windows: their keys, kept states, dropped clips and effect controls.
  mOwned->compView = CompositionViewServices(ProgramCompositionContext());
  mOwned->lent.Lend(mOwned->compView.get());
  // The layer and key commands' dialogs.
  mOwned->layerDialogs = CompositionLayerDialogs(ProgramCompositionContext());
  mOwned->lent.Lend(mOwned->layerDialogs.get());
  // New Clip's remembered settings, size and names, as the preferences keep them.
  mOwned->newClip = MakeNewClipServices();
  mOwned->lent.Lend(mOwned->newClip.get());
  // The dialogs' decorative pictures, as the display preferences say.
  mOwned->pictures.shown = [] { return LiveDisplaySettings().showMascot; };
  mOwned->lent.Lend(&mOwned->pictures);
  // Load Clip's sections stay as the user left them for the rest of the run.
  mOwned->lent.Lend(&mOwned->loadClipSections);
  mOwned->lent.Lend(&mOwned->compSettingsMemory);
  mOwned->lent.Lend(&mOwned->renderOptions);
  // A film's keys go on to the palettes that are there, its image commands to the command table.
  mOwned->filmKeys = FilmKeyRoutes{PlayerPane::TakeInOutKey, PlayerPane::TakePlaybackKey,
                                   TakeRotosplineFunctionKey, PressCloneSourceKey};
  mOwned->filmImage = CanvasCommandRoute(commands);
  mOwned->lent.Lend(&mOwned->filmKeys);
  mOwned->lent.Lend(&mOwned->filmImage);
  // The project document's keys, its clips' and compositions' windows, and its compositions'
  // timelines. Clip windows open under the project document, which closes them with itself.
  mOwned->projectDoc.keys = TakeProjectKey;
  ProjectWindows& windows = mOwned->projectDoc.windows;
  windows.openClip = [](const ClipRef& clip) {
    LCommander* super = ProjectDocument();
    OpenClipWindow(clip, super != nullptr ? super : GetZoetropeApp());
  };
  windows.closeClip = [](const ClipRef& clip) { return CloseClipWindow(*clip.GetClip()); };
  // The load dialog before a clip's window opens: its settings and the frames to load.
  windows.askClipLoad = [](const ClipRef& clip) {
    LCommander* super = ProjectDocument();
    if (!RunClipSettingsDialog(clip, super != nullptr ? super : GetZoetropeApp())) return false;
    clip.GetClip()->LoadFrames(clip.GetClip()->GetLoadRange());
    return true;
  };
  LendCompositionProjectHooks(mOwned->projectDoc);
  // The effect controls palette's state goes with a save while the palette has its window.
  mOwned->projectDoc.paletteState = [](PluginPaletteState& out) {
    EffectControlsPalette* palette =
        GetZoetropeApp() != nullptr ? GetZoetropeApp()->GetEffectControls() : nullptr;
    return palette != nullptr && palette->CaptureState(out);
  };
  // A clip's Save, Save As and Save A Copy As run as save jobs; its Revert asks with its dialog.
  // Made before the application lends this set, so the save dialog's "Settings..." is handed here.
  SaveDialogQuestions clipSaveQuestions = ProgramSaveQuestions();
  clipSaveQuestions.compressionSettings = mOwned->compressionSettings;
  mOwned->clipSaves = MakeClipSaveJobs(clipSaveQuestions, [](ConstStr255Param name, SInt16& scope) {
    return RunRevertClipDialog(name, scope);
  });
  mOwned->projectDoc.clipSaves = mOwned->clipSaves.get();
  // The project's clips ask the clip windows; what asks with no clip at hand (the composition
  // windows' play, a render's progress) finds them lent.
  mOwned->projectDoc.clipViewers = &mOwned->clipViewers;
  mOwned->lent.Lend<ClipViewerServices>(&mOwned->clipViewers);
  mOwned->projectDoc.untitledProjects = &mOwned->untitledProjects;
  mOwned->lent.Lend(&mOwned->projectDoc);
  // "Save new clips using default settings": the composition windows' output clips and the clips
  // read into a project (of forms that hold no compression) start on the preferences' compression.
  mOwned->lent.Lend<NewClipCompression>(&mOwned->newClips);
  // The projects' compositions make their effects, read, pasted or applied, with the program's.
  mOwned->lent.Lend(mOwned->effects.get());
  // The player palette's captions and FPS menu ask with the small dialogs; its Shift+J and
  // Shift+K step to the rotospline tool's keys.
  mOwned->playerDialogs =
      PlayerDialogs{[](ConstStr255Param title, ConstStr255Param label, SInt32& value) {
                      return RunSingleValueDialog(title, label, value);
                    },
                    [](ConstStr255Param title, ConstStr255Param label, double& value) {
                      return RunSingleFloatDialog(title, label, value);
                    },
                    [](ConstStr255Param title, SInt32& first, SInt32& last) {
                      return RunInOutFrameDialog(title, first, last);
                    }};
  mOwned->splineKeys.find = FindCanvasSplineKey;
  mOwned->lent.Lend(&mOwned->playerDialogs);
  mOwned->lent.Lend(&mOwned->splineKeys);
  // Return in a palette's field hands the keys to the document window the user works in (the
  // top of the chain, the application, has no undo stack for the strokes that follow).
  mOwned->frontDocument.toFront = [](LCommander& from) {
    LCommander* target = FloatingWindowCommander::FindTarget();
    if (target == nullptr) {
      target = &from;
      while (target->GetSuperCommander() != nullptr) target = target->GetSuperCommander();
    }
    LCommander::SwitchTarget(target);
  };
  mOwned->lent.Lend(&mOwned->frontDocument);
  mOwned->lent.Lend(&mOwned->colorPalette);
  // The save dialog's "Settings..." and the render preferences' compression buttons.
  mOwned->lent.Lend(&mOwned->compressionSettings);
  // The rotospline palette's Stroke, Fill, Render and Apply Tracker run over the program's.
  mOwned->rotosplines = ProgramRotosplineContext();
  mOwned->lent.Lend(&mOwned->rotosplines);
  platform.LendServices(mOwned->lent);
}

AppServices::~AppServices() = default;

const ServiceSet& AppServices::Lent() const { return mOwned->lent; }

void UninstallAppServices() {
  SetRecordedStrokesListener(nullptr);
  SetFXBrushesListSource(nullptr);
  SetFrontDocumentViewQuery(nullptr);
}

EffectControlsPalette::Links EffectControlsLinks() {
  EffectControlsPalette::Links links;
  links.changed = [] {
    if (CorvaxCompGraph* composition = CurrentComposition()) ShowCompositionChange(*composition);
  };
  // The palette follows the layers selected in the timeline's rows and in the composition window.
  links.layerSelection = [] {
    std::vector<const CompLayer*> selected;
    CorvaxCompGraph* composition = CurrentComposition();
    if (composition == nullptr) return selected;
    for (CompLayer* layer : SelectedLayersOf(*composition)) selected.push_back(layer);
    return selected;
  };
  return links;
}
