/*
 * Runs the preferences dialog and defines four of its five panels, which copy live program
 * settings into their controls and write them back after OK. The dialog makes its panels at the
 * start, links their controls to its own loop and then shows one at a time, with the others moved
 * out of the window. Nothing is written back on Cancel. Helpers map pairs of checkerboard colours
 * to pop-up items and supply the list of drives.
 */
#include "app/prefs/PreferencesDialog.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "anim/curveeditor/CurveEditorColorMgr.h"
#include "app/prefs/CompressionSettingsDialog.h"
#include "app/prefs/RenderSettingsPrefs.h"
#include "app/project/ProjectDoc.h"
#include "app/shell/AppState.h"
#include "app/shell/Hints.h"
#include "app/shell/PrefsSettings.h"
#include "app/shell/SmallDialogs.h"
#include "app/shell/WindowServices.h"
#include "base/PStrings.h"
#include "graphics/draw/ChexPatMgr.h"
#include "platform/classlib/LBroadcaster.h"
#include "platform/classlib/LControl.h"
#include "platform/classlib/LDialogBox.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LMultiPanelView.h"
#include "platform/classlib/StDialogHandler.h"
#include "platform/classlib/UReanimator.h"
#include "platform/classlib/URegistrar.h"
#include "platform/toolbox/QuickDraw.h"
#include "ui/color/ColorSwatch.h"
#include "viewers/comp/OverlayColors.h"

namespace {

// While this is true, gTestDrives replaces the system's list of drives, even when it is empty.
bool gUseTestDrives = false;
std::vector<std::string> gTestDrives;

constexpr MessageT msg_PanelPopup = 'PpoP';
constexpr MessageT msg_NextPanel = 'Next';
constexpr MessageT msg_PrevPanel = 'Prev';
// The sideways shift that takes a panel out of the dialog's window; the same shift negated brings
// it back.
constexpr SInt32 kParkDistance = 8000;
constexpr MessageT kPanelPopupMessage = 'PpoP';

bool SameColor(const RGBColor& a, const RGBColor& b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// The two colours of a checkerboard. Their order matters when a pair is matched against the
// presets.
struct CheckerPreset {
  RGBColor first, second;
};
// Items 1-3 and 5-9 of the popup; 4 and 10 are separators, 11 "Other".
const CheckerPreset kCheckerPresets[] = {
    {{65535, 65535, 65535}, {52428, 52428, 52428}},  // Light
    {{39321, 39321, 39321}, {26214, 26214, 26214}},  // Medium
    {{13107, 13107, 13107}, {26214, 26214, 26214}},  // Dark
    {{65535, 65535, 65535}, {65535, 52428, 52428}},  // Red
    {{65535, 65535, 65535}, {65535, 55512, 48573}},  // Orange
    {{65535, 65535, 65535}, {52428, 58596, 52428}},  // Green
    {{65535, 65535, 65535}, {52428, 57568, 63736}},  // Blue
    {{65535, 65535, 65535}, {56540, 52428, 63736}},  // Purple
};
constexpr SInt32 kOtherPresetItem = 11;

std::string Lower(std::string s) {
  // The cast is needed because std::tolower is undefined for negative values other than EOF, and a
  // plain char above 127 may be negative.
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// --- Disk/Cache ---------------------------------------------------------------------------------

class GeneralPrefs : public PrefsPanel {
 public:
  static constexpr ClassIDT class_ID = 'GnpV';
  using PrefsPanel::PrefsPanel;
  ClassIDT GetClassID() const override { return class_ID; }
  // Both pop-ups list the drives in the order of mDrives, so item n stands for mDrives[n - 1].
  // SaveToProgram relies on this to turn an item back into a drive.
  void FillPanes() override {
    auto& scratch = Find<LPopupButton>(1);
    auto& durudIvoze = Find<LPopupButton>(2);
    mDrives = ListFixedDriveRoots();
    const DiskSettings& disk = LiveDiskSettings();
    // Item 1 stays chosen when the stored disk is not in the list, for example a drive since
    // removed. OK then stores the first drive in its place.
    SInt32 scratchAt = 1, durudIvozeAt = 1;
    for (size_t i = 0; i < mDrives.size(); ++i) {
      Str255 name;
      StdStringToPStr(mDrives[i], name);
      scratch.AppendItem(name);
      durudIvoze.AppendItem(name);
      // Compared without regard to case, so a stored "c:\" finds the drive listed as "C:\".
      if (Lower(mDrives[i]) == Lower(disk.scratchDisk)) scratchAt = SInt32(i + 1);
      if (Lower(mDrives[i]) == Lower(disk.durudIvozeDisk)) durudIvozeAt = SInt32(i + 1);
    }
    scratch.SetMaxValue(SInt32(mDrives.size()));
    durudIvoze.SetMaxValue(SInt32(mDrives.size()));
    scratch.SetValue(scratchAt);
    durudIvoze.SetValue(durudIvozeAt);
    SetBox('CUnM', disk.cacheUnmodified);
    SetBox('Supr', disk.deferDurudIvoze);
    SetBox('SCpv', disk.durudIvozePreviews);
    SetField('UnSt', disk.undoSteps);
    SetField('DskE', disk.diskWarningPercent);
  }
  void SaveToProgram() override {
    LiveGeneralSettings().undoableFilm = false;
    DiskSettings& disk = LiveDiskSettings();
    const SInt32 scratchAt = Find<LPopupButton>(1).GetValue();
    const SInt32 durudIvozeAt = Find<LPopupButton>(2).GetValue();
    // With an empty drive list no item passes this test, and the stored disk stays as it was.
    if (scratchAt >= 1 && size_t(scratchAt) <= mDrives.size())
      disk.scratchDisk = mDrives[size_t(scratchAt - 1)];
    if (durudIvozeAt >= 1 && size_t(durudIvozeAt) <= mDrives.size())
      disk.durudIvozeDisk = mDrives[size_t(durudIvozeAt - 1)];
    disk.cacheUnmodified = BoxOn('CUnM');
    disk.deferDurudIvoze = BoxOn('Supr');
    disk.durudIvozePreviews = BoxOn('SCpv');
    disk.undoSteps = FieldValue('UnSt', 0, 100);
    // An open project takes the new depth at once. The value was limited to 0 to 100 above, so the
    // cast to unsigned cannot wrap.
    if (ProjectDoc* doc = ProjectDocument()) doc->SetUndoDepth(UInt32(disk.undoSteps));
    disk.diskWarningPercent = SInt16(FieldValue('DskE', 0, 100));
    // Comes last, when the whole record has been filled, so that no half-changed settings are
    // published.
    PublishDiskSettings();
  }

 private:
  // The drives as listed when the panel was filled. Listing them again on saving could give
  // another order and a wrong drive for the item.
  std::vector<std::string> mDrives;
};

// --- Display ------------------------------------------------------------------------------------

class DisplayPrefs : public PrefsPanel {
 public:
  static constexpr ClassIDT class_ID = 'DspV';
  using PrefsPanel::PrefsPanel;
  ClassIDT GetClassID() const override { return class_ID; }
  void FillPanes() override {
    const DisplaySettings& d = LiveDisplaySettings();
    // The field shows the complement of the stored weight: a stored 30 appears as 70, and saving
    // 70 stores 30 again.
    SetField(101, 100 - d.onionSkinWeight);
    SetField(102, d.onionSkinBefore);
    SetField(103, d.onionSkinAfter);
    SetBox(3, d.cursorMatchesBrush);
    // The switch of the hints lent up the dialog's chain (off without them).
    const LHintMouseTracker* hints = FindHints(*this);
    SetBox('Hint', hints != nullptr && hints->AreHintsEnabled());
    SetField('PbSz', d.canvasSize);
    // The box says the opposite of the setting, so it is negated here and again in SaveToProgram.
    SetBox('Orvn', !d.showMascot);
    SetField('CvSz', d.rotosplineHandleSize);
    SetBox('CvGL', GetCurveEditorUsesOpenGL());
    SetBox('CopB', GetUseNativeDrawing());
  }
  void SaveToProgram() override {
    DisplaySettings& d = LiveDisplaySettings();
    d.cursorMatchesBrush = BoxOn(3);
    // Without a tracker up the chain there is nothing to switch, and the box is passed over.
    if (LHintMouseTracker* hints = FindHints(*this)) hints->SetToolTipsShown(BoxOn('Hint'));
    d.canvasSize = FieldValue('PbSz', 0, 400);
    d.onionSkinBefore = FieldValue(102, 0, 100);
    d.onionSkinAfter = FieldValue(103, 0, 100);
    d.onionSkinWeight = 100 - FieldValue(101, 0, 100);
    d.showMascot = !BoxOn('Orvn');
    // The lower limit is 1, not 0: a typed 0 is stored as 1, and 20 as 15.
    d.rotosplineHandleSize = FieldValue('CvSz', 1, 15);
    SetCurveEditorUsesOpenGL(BoxOn('CvGL'));
    SetUseNativeDrawing(BoxOn('CopB'));
  }
};

// --- Overlay colours ----------------------------------------------------------------------------

class OverlayColorPrefs : public PrefsPanel {
 public:
  static constexpr ClassIDT class_ID = 'OcpV';
  using PrefsPanel::PrefsPanel;
  ClassIDT GetClassID() const override { return class_ID; }
  void FillPanes() override {
    const DisplaySettings& d = LiveDisplaySettings();
    Find<ColorSwatch>('OVmt').SetColor(d.matteOverlay);
    Find<ColorSwatch>('Parm').SetColor(RGBColor{0, 0, 0});
    const CompViewOverlayColorMgr& overlays = CompViewOverlayColorMgr::GetInstance();
    Find<ColorSwatch>('Efct').SetColor(overlays.GetColor(kEffectsOverlay));
    Find<ColorSwatch>('MPth').SetColor(overlays.GetColor(kMotionPathOverlay));
    Find<ColorSwatch>('Layr').SetColor(overlays.GetColor(kLayerHandlesOverlay));
    Find<ColorSwatch>('Velo').SetColor(CurveEditorColorMgr::GetInstance().GetColor(kCurveVelocity));
    SetField('Mpct', GetOverlayOpacity());
    RGBColor first, second;
    ChexPatMgr::Instance().GetColors(&first, &second);
    Find<ColorSwatch>('Chk1').SetColor(first);
    Find<ColorSwatch>('Chk2').SetColor(second);
    SelectCheckerPreset();
    // Listening begins after the pop-up has been set, so that filling the panel cannot arrive as a
    // choice made by the user.
    Find<LPopupButton>('ChkP').AddListener(this);
  }
  // Keeps the pop-up and the two swatches in step. A changed swatch selects the matching preset or
  // "Other"; a chosen preset puts its colours into the swatches. The pop-up's item arrives as an
  // SInt32 behind ioParam, so a null pointer is ignored.
  void ListenToMessage(MessageT message, void* ioParam) override {
    if (message == 'Chk1' || message == 'Chk2') {
      SelectCheckerPreset();
    } else if (message == 'ChkP' && ioParam != nullptr) {
      RGBColor first, second;
      // "Other" and the separators have no colours of their own, and the swatches then keep
      // theirs.
      if (CheckerPresetColors(*static_cast<SInt32*>(ioParam), first, second)) {
        Find<ColorSwatch>('Chk1').SetColor(first);
        Find<ColorSwatch>('Chk2').SetColor(second);
      }
    }
  }
  void SaveToProgram() override {
    DisplaySettings& d = LiveDisplaySettings();
    d.matteOverlay = Find<ColorSwatch>('OVmt').GetColor();
    CompViewOverlayColorMgr& overlays = CompViewOverlayColorMgr::GetInstance();
    overlays.SetColor(kEffectsOverlay, Find<ColorSwatch>('Efct').GetColor());
    overlays.SetColor(kMotionPathOverlay, Find<ColorSwatch>('MPth').GetColor());
    CurveEditorColorMgr::GetInstance().SetColor(kCurveVelocity,
                                                Find<ColorSwatch>('Velo').GetColor());
    overlays.SetColor(kLayerHandlesOverlay, Find<ColorSwatch>('Layr').GetColor());
    SetOverlayOpacity(FieldValue('Mpct', 0, 100));
    // The colours are read from the swatches and not from the pop-up, so a pair that is no preset
    // is stored as well.
    ChexPatMgr::Instance().SetAllColors(Find<ColorSwatch>('Chk1').GetColor(),
                                        Find<ColorSwatch>('Chk2').GetColor());
  }

 private:
  void SelectCheckerPreset() {
    Find<LPopupButton>('ChkP').SetValue(CheckerPresetItem(Find<ColorSwatch>('Chk1').GetColor(),
                                                          Find<ColorSwatch>('Chk2').GetColor()));
  }
};

// --- Import/Export ------------------------------------------------------------------------------

class SavePrefs : public PrefsPanel {
 public:
  static constexpr ClassIDT class_ID = 'SvpV';
  using PrefsPanel::PrefsPanel;
  ClassIDT GetClassID() const override { return class_ID; }
  void FillPanes() override {
    const SaveSettings& s = LiveSaveSettings();
    // The box is hidden but still filled and read, so it carries the setting through an OK.
    Find<LCheckBox>('FfnX').Hide();
    SetBox('FfnX', s.appendFileExtensions);
    SetBox('QTLl', s.saveNewClipsWithDefaults);
    mCompression = LiveGeneralSettings().compression;
    // The default settings matter only while new clips take them.
    if (!s.saveNewClipsWithDefaults) Find<LPushButton>('DfQT').Disable();
    Find<LCheckBox>('QTLl').AddListener(this);
    Find<LPushButton>('DfQT').AddListener(this);
    // The rate is kept as a fraction: 30000 over 1001 is printed as 29.970 and shown as 29.97. A
    // scale of 0 shows 0 instead of dividing by it.
    const double fps =
        s.defaultRateScale != 0 ? double(s.defaultRateValue) / s.defaultRateScale : 0;
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", fps);
    std::string shown = text;
    while (!shown.empty() && shown.back() == '0') shown.pop_back();
    // Removing zeros stops at the decimal point, so 10.000 becomes "10." and then "10", not "1".
    if (!shown.empty() && shown.back() == '.') shown.pop_back();
    Str255 p;
    StdStringToPStr(shown, p);
    Find<LEditText>('IFps').SetDescriptor(p);
  }
  void SaveToProgram() override {
    SaveSettings& s = LiveSaveSettings();
    SetAppendFileExtensions(BoxOn('FfnX'));
    SetSaveNewClipsWithDefaults(BoxOn('QTLl'));
    LiveGeneralSettings().compression = mCompression;
    Str255 text;
    Find<LEditText>('IFps').GetDescriptor(text);
    const double fps = ParseFieldDecimal(text);
    // A rate of 0 or below is not stored; the earlier one stays.
    if (fps > 0) {
      s.defaultRateScale = 1000;
      // Stored in thousandths, so 29.97 becomes 29970 over 1000. Rates above 1000 are capped
      // first, which also keeps the number well within an SInt32.
      s.defaultRateValue = SInt32(std::lround(std::min(fps, 1000.0) * 1000));
    }
  }
  void ListenToMessage(MessageT message, void*) override {
    if (message == 'DfQT') {
      RunCompressionSettingsDialog(mCompression, 1);  // the working copy: stored on OK
    } else if (message == 'QTLl') {
      // Applies the same rule as FillPanes while the dialog is open, so the button follows the box
      // at once.
      LPushButton& settings = Find<LPushButton>('DfQT');
      if (BoxOn('QTLl'))
        settings.Enable();
      else
        settings.Disable();
    }
  }

 private:
  QTSettings mCompression;
};

}  // namespace

namespace {

// Builds a panel from its view record inside the given superview. Being a template, it gives the
// registrar a separate plain function for each panel class.
template <class Panel>
LPane* MakePanel(const SViewRecord& r, const SViewContext& c) {
  return new Panel(r.PaneInfo(c.superView));
}

LPane* MakeSwatch(const SViewRecord& r, const SViewContext& c) {
  return new ColorSwatch(r, c.superView);
}

// Throws for a missing pane as well as for one of another class, so a returned reference can be
// used without a check.
template <typename Pane>
Pane& FindIn(LView& view, PaneIDT id, ExceptionCode code = kGenericError) {
  auto* pane = dynamic_cast<Pane*>(view.FindPaneByID(id));
  if (pane == nullptr) ThrowLException(code);
  return *pane;
}

// Goes down through nested views, since controls may sit at any depth. The two casts are
// independent: a pane that is both a control and a view is linked and also searched.
void LinkControlsTo(LView& view, LListener& listener) {
  for (LPane* pane : view.GetSubPanes()) {
    if (auto* control = dynamic_cast<LControl*>(pane)) control->AddListener(&listener);
    if (auto* sub = dynamic_cast<LView*>(pane)) LinkControlsTo(*sub, listener);
  }
}

}  // namespace

template <typename Pane>
Pane& PrefsPanel::Find(PaneIDT id) {
  return FindIn<Pane>(*this, id);
}

// A number outside the range is moved to the nearer limit without a message: 250 in a field for 0
// to 100 is stored as 100.
SInt32 PrefsPanel::FieldValue(PaneIDT id, SInt32 min, SInt32 max) {
  Str255 text;
  Find<LEditText>(id).GetDescriptor(text);
  return std::clamp(ParseFieldInteger(text), min, max);
}

void PrefsPanel::SetField(PaneIDT id, SInt32 value) {
  Str255 text;
  StdStringToPStr(std::to_string(value), text);
  Find<LEditText>(id).SetDescriptor(text);
}

// Any value other than 1 counts as off.
bool PrefsPanel::BoxOn(PaneIDT id) { return Find<LCheckBox>(id).GetValue() == 1; }
void PrefsPanel::SetBox(PaneIDT id, bool on) { Find<LCheckBox>(id).SetValue(on ? 1 : 0); }

// Views are made by class ID while the dialog and its panels are read, so this must run before the
// first RunPreferencesDialog.
void RegisterPreferencesViewClasses() {
  URegistrar::RegisterPaneClass(GeneralPrefs::class_ID, MakePanel<GeneralPrefs>);
  URegistrar::RegisterPaneClass(DisplayPrefs::class_ID, MakePanel<DisplayPrefs>);
  URegistrar::RegisterPaneClass(OverlayColorPrefs::class_ID, MakePanel<OverlayColorPrefs>);
  URegistrar::RegisterPaneClass(SavePrefs::class_ID, MakePanel<SavePrefs>);
  RegisterRenderSettingsPrefsClasses();
  URegistrar::RegisterPaneClass(ColorSwatch::class_ID, MakeSwatch);
}

void SetFixedDriveRootsForTesting(std::vector<std::string> roots, bool use) {
  gTestDrives = std::move(roots);
  gUseTestDrives = use;
}

// Presets 0 to 2 are items 1 to 3. From preset 3 on, one more is added to step over the separator
// at item 4, so Red, preset 3, is item 5 and Purple, preset 7, is item 9. Both colours must match
// in order; a swapped pair of a preset's colours gives "Other".
SInt32 CheckerPresetItem(const RGBColor& first, const RGBColor& second) {
  for (size_t i = 0; i < std::size(kCheckerPresets); ++i)
    if (SameColor(kCheckerPresets[i].first, first) && SameColor(kCheckerPresets[i].second, second))
      return SInt32(i + 1) + (i + 1 > 3 ? 1 : 0);
  return kOtherPresetItem;
}

// The reverse of CheckerPresetItem: item 5 gives index 4, then 3, which is Red. When the answer is
// false, both colours are left as they were.
bool CheckerPresetColors(SInt32 item, RGBColor& first, RGBColor& second) {
  SInt32 index = item - 1;
  if (index >= 3) index -= 1;
  // Item 4 needs its own test, because the step above would turn it into index 2, Dark. Items 10
  // and 11 become 8 and 9 and fall past the end of the table.
  if (item == 4 || index < 0 || index >= SInt32(std::size(kCheckerPresets))) return false;
  first = kCheckerPresets[size_t(index)].first;
  second = kCheckerPresets[size_t(index)].second;
  return true;
}

// lastPanel is a 1-based panel number, read on opening and written on leaving.
bool RunPreferencesDialog(LCommander* superCommander, SInt32& lastPanel) {
  StKeepTarget keep(SwitchTargetToFrontDocument);
  StDialogHandler handler(kPreferencesDialogID, DialogSuperCommander(superCommander));
  LDialogBox& dialog = *handler.GetDialog();
  auto& popup = FindIn<LPopupButton>(dialog, 'PpoP');
  auto& panels = FindIn<LMultiPanelView>(dialog, 'Pref');
  // Panels are matched by pane ID and not by position, so the resource may hold them in another
  // order. The array kept uses the order of this list, which is also the order of saving.
  static constexpr PaneIDT kPanelIDs[kPreferencesPanelCount] = {'Gnpf', 'Dspf', 'Ocpf', 'Svpf',
                                                                'Rspf'};
  PrefsPanel* kept[kPreferencesPanelCount] = {};
  // Every panel is made (and so filled) now, so that OK stores all five whichever were seen.
  for (SInt32 i = 1; i <= panels.CountPanels(); ++i) panels.SwitchToPanel(i);
  for (SInt32 i = 1; i <= panels.CountPanels(); ++i) {
    auto* panel = dynamic_cast<PrefsPanel*>(panels.GetPanel(i));
    if (panel == nullptr) continue;
    for (size_t k = 0; k < std::size(kPanelIDs); ++k)
      if (panel->GetPaneID() == kPanelIDs[k]) kept[k] = panel;
  }
  // A panel that is absent or of another class ends the dialog here, before the loop, so OK cannot
  // store just a part of the settings.
  for (PrefsPanel* panel : kept)
    if (panel == nullptr) ThrowLException(kNilPointerError);
  // The popup does not switch the panels itself: it would show the chosen one where it is parked
  // before the loop below brings it in. Its message reaches the loop like Next's and Prev's.
  // Panels made after the dialog was read: their controls speak to the dialog's loop too.
  for (PrefsPanel* panel : kept) LinkControlsTo(*panel, dialog);
  const SInt32 count = panels.CountPanels();
  // Records which panels have been moved out. Parking one twice would put it 16000 away, and a
  // single move back would not bring it into the window.
  std::vector<bool> parked(size_t(count), false);
  auto choose = [&](SInt32 panel) {
    popup.SetValue(panel);
    // The panels not shown are also moved out of the window: the native controls of a hidden
    // panel made while the dialog was being built can stay on the screen and take the clicks
    // meant for the shown one. The chosen panel comes in while still hidden, so that it never
    // shows (and takes a click) at its parked place.
    for (SInt32 i = 1; i <= count; ++i) {
      LView* view = panels.GetPanel(i);
      // Skips a panel that is already where it belongs. Going from panel 1 to 2 moves 1 out and 2
      // in; the others stay parked.
      if (view == nullptr || parked[size_t(i - 1)] == (i != panel)) continue;
      parked[size_t(i - 1)] = i != panel;
      view->MoveBy(i != panel ? kParkDistance : -kParkDistance, 0);
    }
    panels.SwitchToPanel(panel);
  };
  // A remembered number outside the range is brought into it. The check for missing panels above
  // ensures that count is at least five, so the limits are in order.
  choose(std::clamp<SInt32>(lastPanel, 1, count));
  MessageT message;
  for (;;) {
    message = handler.DoDialog();
    if (message == msg_OK || message == msg_Cancel) break;
    // Next and Prev wrap round: with five panels, Next on 5 goes to 1 and Prev on 1 goes to 5. The
    // pop-up's value serves as the current panel number, which choose keeps up to date.
    if (message == msg_NextPanel) choose(popup.GetValue() >= count ? 1 : popup.GetValue() + 1);
    if (message == msg_PrevPanel) choose(popup.GetValue() <= 1 ? count : popup.GetValue() - 1);
    // The panel chosen from the popup.
    if (message == kPanelPopupMessage) choose(popup.GetValue());
  }
  // Stored before the test for OK, so a cancelled dialog also reopens on the panel last shown.
  lastPanel = popup.GetValue();
  if (message != msg_OK) return false;
  for (PrefsPanel* panel : kept) panel->SaveToProgram();
  return true;
}

#ifdef _WIN32
std::vector<std::string> ListFixedDriveRootsFromSystem();
#endif

std::vector<std::string> ListFixedDriveRoots() {
  if (gUseTestDrives) return gTestDrives;
#ifdef _WIN32
  return ListFixedDriveRootsFromSystem();
#else
  // On other platforms the list is this single root, so each drive pop-up has one item.
  return {"C:\\"};
#endif
}
