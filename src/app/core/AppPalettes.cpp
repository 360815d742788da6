// The application's palettes (built, placed at start-up, their window states kept for the
// preferences) and the recorded-stroke strip of the Tool Options palette.
#include <cstring>
#include <utility>
#include <vector>

#include "app/brushes/BrushViews.h"
#include "app/brushes/StrokeFiles.h"
#include "app/core/CZoetropeApp.h"
#include "app/core/ClassPalettes.h"
#include "app/shell/AppKeys.h"
#include "app/shell/AppState.h"
#include "app/shell/FloatingWindowCommander.h"
#include "app/shell/Hints.h"
#include "app/shell/PrefsSettings.h"
#include "app/shell/SmallDialogs.h"
#include "app/shell/VistrelPrefs.h"
#include "app/shell/WindowServices.h"
#include "app/tools/PaintTools.h"
#include "app/tools/RecordedStrokes.h"
#include "base/AppStrings.h"
#include "base/Exceptions.h"
#include "clip/Clip.h"
#include "platform/classlib/LControl.h"
#include "player/PlayerPane.h"
#include "ui/UIControls.h"
#include "ui/buttons/SimpleControls.h"
#include "viewers/clip/ClipView.h"

const PaletteInfo kPalettes[kPaletteCount] = {
    {Palette::Tools, 5020, cmd_ToggleTools, "Tools"},
    {Palette::Player, 514, cmd_TogglePlayer, "Player"},
    {Palette::Info, 5041, cmd_ToggleInfo, "Info"},
    {Palette::Rotospline, 15072, cmd_ToggleRotospline, "Rotospline"},
    {Palette::ToolOptions, 17002, cmd_ToggleToolOptions, "Tool Options"},
    {Palette::SuperClone, 143, cmd_ToggleSuperClone, "Super Clone"},
    {Palette::MotionTracker, 30065, cmd_ToggleMotionTracker, "Motion Tracker"},
    {Palette::Color, 8020, cmd_ToggleColor, "Color"},
};

const StrokeToggleInfo kStrokeToggles[kStrokeToggleCount] = {
    {'Trak', 25124, 125, 1072},
    {'SrkO', 25121, 144, 1073},
    {'CclB', 25122, 163, 1074},
    {'Wigl', 25123, 182, 1075},
};

namespace {

// Each palette's window-state record, in the order a first start places them: the ones shown
// then first (the tools at the left, the tool options, the colours and the player at the right),
// so that they are the ones kept apart.
constexpr struct {
  Palette palette;
  WindowSlot slot;
} kPaletteSlots[] = {
    {Palette::Tools, WindowSlot::Tools},
    {Palette::ToolOptions, WindowSlot::ToolOptions},
    {Palette::Color, WindowSlot::Color},
    {Palette::Player, WindowSlot::Player},
    {Palette::Rotospline, WindowSlot::Rotospline},
    {Palette::Info, WindowSlot::Info},
    {Palette::MotionTracker, WindowSlot::MotionTracker},
    {Palette::SuperClone, WindowSlot::SuperClone},
};
// Between palettes placed side by side at a first start.
constexpr SInt32 kPaletteGap = 4;

}  // namespace

void CZoetropeApp::BuildPalette(Palette palette) {
  const PaletteInfo& info = kPalettes[size_t(palette)];
  mPalettes[size_t(palette)] = mPlatform.MakePalette(info.ppob, info.title);
  if (!mPalettes[size_t(palette)]) ThrowLException(kNilPointerError);
  if (LWindow* window = mPalettes[size_t(palette)]->GetClassWindow()) {
    InstallWindowHints(*mHints, *window, info.ppob);
    LinkPalettePanes(palette, *window, *this);
  }
}

void CZoetropeApp::CreateStrokeToggles() {
  LWindow* window = mPalettes[size_t(Palette::ToolOptions)]->GetClassWindow();
  if (window == nullptr) return;  // a palette without panes: nothing to put them in
  auto* strokes = dynamic_cast<LView*>(window->FindPaneByID('BRvw'));
  if (strokes == nullptr) ThrowLException(-1, "stroke toggles: no 'BRvw' view in Tool Options");
  for (size_t i = 0; i < kStrokeToggleCount; ++i) {
    const StrokeToggleInfo& toggle = kStrokeToggles[i];
    SPaneInfo pane;
    pane.paneID = toggle.paneID;
    pane.width = 16;
    pane.height = 16;
    pane.left = toggle.left;
    pane.top = 2;
    pane.superView = strokes;
    auto* button =
        new CColorIconToggleButton(pane, MessageT(toggle.paneID), toggle.iconID, toggle.iconID);
    button->AddListener(this);
    AttachHint(*mHints, button, GetAppString(toggle.hintString));
    mStrokeToggles[i] = button;
  }
}

void CZoetropeApp::CreatePlayerPalette() {
  BuildPalette(Palette::Player);
  if (PlayerPane* player = PlayerPane::GetPlayer()) {
    // The hints of the buttons the player explains itself (no string list holds them).
    for (auto [id, hint] : {std::pair{PaneIDT('WthC'), "Match Comp To Clip"},
                            std::pair{PaneIDT('Sync'), "Match Selection to Live"},
                            std::pair{PaneIDT('Live'), "Load Into RAM"}}) {
      Str255 text;
      text[0] = UInt8(std::strlen(hint));
      std::memcpy(text + 1, hint, text[0]);
      AttachHintByID(*mHints, *player, id, text);
    }
    AddListener(player);  // Shift+J and Shift+K come through the application's broadcasts
    const GeneralSettings& general = LiveGeneralSettings();
    player->ApplyPrefs(general.playerLoopMode, general.playerRateItem, general.playerCustomRate);
  }
}

void CZoetropeApp::PlacePalettes(bool arrange) {
  ScreenRect area;
  SInt32 topLimit = 0;
  if (arrange && mPlatform.GetPaletteArea(area, topLimit)) {
    // The default corners were made for the palettes' sizes in another program: the ones of this
    // one would overlap there, so each goes to the nearest free spot.
    std::vector<ScreenRect> wanted;
    std::vector<WindowSlot> slots;
    for (bool shown : {true, false})
      for (const auto& entry : kPaletteSlots) {
        const PaletteWindow* palette = mPalettes[size_t(entry.palette)].get();
        const WindowStateRecord& record = LiveWindowState(entry.slot);
        ScreenRect frame;
        if (palette == nullptr || record.visible != shown ||
            !mPlatform.GetPaletteFrame(*palette, frame))
          continue;
        wanted.push_back(ScreenRect{record.left, record.top, record.left + frame.right - frame.left,
                                    record.top + frame.bottom - frame.top});
        slots.push_back(entry.slot);
      }
    const std::vector<ScreenRect> places =
        ArrangePalettesApart(wanted, area, topLimit, kPaletteGap);
    for (size_t i = 0; i < places.size(); ++i) {
      WindowStateRecord& record = LiveWindowState(slots[i]);
      record.left = SInt16(places[i].left);
      record.top = SInt16(places[i].top);
    }
  }
  std::vector<ScreenRect> placedFrames;
  for (const auto& entry : kPaletteSlots) {
    PaletteWindow* palette = mPalettes[size_t(entry.palette)].get();
    if (palette == nullptr) continue;
    WindowStateRecord& record = LiveWindowState(entry.slot);
    // The corner kept on the screen is the one the record keeps.
    const Point at = mPlatform.MovePalette(*palette, Point{record.top, record.left});
    record.top = at.v;
    record.left = at.h;
    if (record.visible) mStartPalettes.push_back(entry.palette);
    // At a first start the hidden ones too: the program chose their places, where the Windows
    // menu shows them.
    ScreenRect frame;
    if ((arrange || record.visible) && mPlatform.GetPaletteFrame(*palette, frame))
      placedFrames.push_back(frame);
  }
  mPlatform.SetStartPaletteFrames(std::move(placedFrames));
}

void CZoetropeApp::ShowStartPalettes() {
  for (Palette palette : mStartPalettes)
    if (PaletteWindow* window = mPalettes[size_t(palette)].get()) window->Show();
  mStartPalettes.clear();
  mPlatform.SetStartPaletteFrames({});  // later project windows keep clear of those shown
  if (LCommander* target = FloatingWindowCommander::FindTarget()) LCommander::SwitchTarget(target);
}

void CZoetropeApp::CaptureWindowStates(WindowStateTable& table) const {
  for (const auto& entry : kPaletteSlots) {
    const PaletteWindow* palette = mPalettes[size_t(entry.palette)].get();
    if (palette == nullptr) continue;  // never built: its record stays as it was read
    WindowStateRecord& record = table[size_t(entry.slot)];
    record.visible = palette->IsVisible();
    Point at;
    if (LWindow* window = palette->GetClassWindow();
        window != nullptr && GetWindowTopLeft(*window, at)) {
      record.top = at.v;
      record.left = at.h;
    }
  }
  mPlatform.CaptureFrameState(table[size_t(WindowSlot::Main)]);
}

PaletteWindow* CZoetropeApp::GetPalette(Palette palette) const {
  return mPalettes[size_t(palette)].get();
}

void CZoetropeApp::ShowFloatingPalettes() {
  // Closed palettes too; showing one does not activate it, so the document keeps the keyboard.
  for (auto palette = mPalettes.rbegin(); palette != mPalettes.rend(); ++palette)
    if (*palette) (*palette)->Show();
  if (LCommander* target = FloatingWindowCommander::FindTarget()) LCommander::SwitchTarget(target);
}

LWindow* CZoetropeApp::ToolOptionsWindow() const {
  const auto& palette = mPalettes[size_t(Palette::ToolOptions)];
  return palette ? palette->GetClassWindow() : nullptr;
}

BrushesView* CZoetropeApp::FindBrushesView() const {
  LWindow* window = ToolOptionsWindow();
  return window != nullptr ? dynamic_cast<BrushesView*>(window->FindPaneByID(BrushesView::class_ID))
                           : nullptr;
}

bool CZoetropeApp::StrokeToggleOn(StrokeToggle toggle) const {
  const CColorIconToggleButton* button = GetStrokeToggle(toggle);
  return button != nullptr && button->GetValue() != 0;
}

void CZoetropeApp::StrokeListChanged() {
  LWindow* window = ToolOptionsWindow();
  if (window == nullptr) return;
  auto* strip = dynamic_cast<LView*>(window->FindPaneByID('BRvw'));
  if (strip == nullptr) ThrowLException(-1, "stroke recording: no 'BRvw' view in Tool Options");
  SyncStrokeStrip();
  strip->Refresh();
}

void CZoetropeApp::SyncStrokeStrip() {
  LWindow* window = ToolOptionsWindow();
  if (window == nullptr) return;
  const bool live =
      dynamic_cast<FilmClass*>(ClipView::GetFrontmost()) != nullptr && !RecordedStrokes().empty();
  if (SInt32(live) == mStripLive) return;
  for (PaneIDT id : {PaneIDT('Tspb'), PaneIDT('SFpb'), PaneIDT('Plpb'), PaneIDT('PlAb')}) {
    auto* button = dynamic_cast<LControl*>(window->FindPaneByID(id));
    if (button == nullptr) ThrowLException(-1, "stroke recording: a strip button is missing");
    button->SetEnabled(live);
  }
  mStripLive = live;
}

LControl* CZoetropeApp::PreserveTransparencyBox() const {
  LWindow* window = ToolOptionsWindow();
  return window != nullptr ? dynamic_cast<LControl*>(window->FindPaneByID('PrvT')) : nullptr;
}

void CZoetropeApp::SyncPreserveTransparencyBox() {
  LControl* box = PreserveTransparencyBox();
  if (box == nullptr) return;
  ClipView* front = ClipView::GetFrontmost();
  auto* canvas = dynamic_cast<FilmClass*>(front);
  Clip* clip = canvas != nullptr ? canvas->GetPaintClip() : nullptr;
  const bool transparent = clip != nullptr && clip->GetTransparent();
  // The clip's settings can turn Transparent while it stays in front.
  if (front == mPreserveShownFor && transparent == mPreserveShownTransparent) return;
  mPreserveShownFor = front;
  mPreserveShownTransparent = transparent;
  box->SetEnabled(transparent);
  if (clip == nullptr) return;
  StStopBroadcasting quiet(box);
  box->SetValue(clip->GetPreserveTransparency() ? 1 : 0);
}

void CZoetropeApp::ObeyStrokeMenu(SInt32 item) {
  enum : SInt32 { kSave = 1, kLoad, kAppend, kNone, kWiggle };
  if (item == kNone) return;
  LWindow* window = ToolOptionsWindow();
  auto* menu =
      window != nullptr ? dynamic_cast<LPopupButton*>(window->FindPaneByID('BsPu')) : nullptr;
  // Back to no item chosen first: the commands run dialogs, and a choice of the same item again
  // must still reach here.
  if (menu != nullptr) menu->SetValue(kNone);
  switch (item) {
    case kSave:
      if (dynamic_cast<FilmClass*>(ClipView::GetFrontmost()) != nullptr &&
          !RecordedStrokes().empty())
        SaveBrushStrokes(RecordedStrokes(), GetProgramFolderSpec());
      break;
    case kLoad: {
      // A file that cannot be read whole leaves the list as it was.
      std::vector<StrokeRecord> loaded;
      if (LoadBrushStrokes(loaded, GetProgramFolderSpec()) == 0) {
        RecordedStrokes() = std::move(loaded);
        StrokeListChanged();
      }
      break;
    }
    case kAppend:
      // What a damaged file held before the damage stays appended.
      LoadBrushStrokes(RecordedStrokes(), GetProgramFolderSpec());
      StrokeListChanged();
      break;
    case kWiggle: {
      WiggleAmounts& amounts = StrokeWiggle();
      RunWiggleSettingsDialog(amounts.horizontal, amounts.vertical);
      break;
    }
    default:
      break;
  }
}

void CZoetropeApp::ToggleStrokeRecording() {
  if (mSettingRecordButton) return;  // the button's own broadcast as it is set below
  SetStrokeRecording(!IsStrokeRecordingOn());
  LWindow* window = ToolOptionsWindow();
  if (window == nullptr) return;
  auto* button = dynamic_cast<LControl*>(window->FindPaneByID('Rcpb'));
  if (button == nullptr) ThrowLException(-1, "stroke recording: no 'Rcpb' button in Tool Options");
  mSettingRecordButton = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{mSettingRecordButton};
  button->SetValue(IsStrokeRecordingOn() ? 1 : 0);
}

// The canvas the recorded strokes go onto: the front clip or composition view, when there are
// strokes and it can be painted.
FilmClass* CZoetropeApp::StrokeTarget() const {
  auto* canvas = dynamic_cast<FilmClass*>(ClipView::GetFrontmost());
  if (canvas == nullptr || RecordedStrokes().empty() || !CheckPaintTarget(*canvas)) return nullptr;
  return canvas;
}
