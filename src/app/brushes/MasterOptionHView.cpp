#include "app/brushes/MasterOptionHView.h"

#include <string>

#include "app/brushes/BrushViews.h"
#include "app/brushes/FXBrushOptionsDialog.h"
#include "app/brushes/FXOptionView.h"
#include "app/shell/PrefsSettings.h"
#include "app/tools/ToolOptions.h"
#include "base/Alerts.h"
#include "base/AppStrings.h"
#include "paint/fxbrush/FXBrushDirDbase.h"
#include "paint/fxbrush/FXBrushSettings.h"
#include "paint/fxbrush/FXBrushState.h"
#include "paint/tools/ToolTable.h"
#include "pixel/dab/DabRecord.h"
#include "platform/classlib/LControl.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LWindow.h"
#include "platform/classlib/UReanimator.h"
#include "platform/classlib/URegistrar.h"
#include "ui/color/ColorConversion.h"
#include "ui/text/EditFields.h"
#include "ui/text/OptionTitleView.h"
#include "ui/text/RubText.h"

namespace {

MasterOptionHView* gTheBar = nullptr;

struct ToolPaneRow {
  SInt32 tool;
  SInt16 pane;
  const char* title;
};
constexpr ToolPaneRow kToolPanes[] = {
    {kToolLasso, 303, "Lasso Options"},
    {kToolPencil, 318, "Pencil Options"},
    {kToolBrush, 317, "Brush Options"},
    {kToolAnchoredLine, 307, "Line Options"},
    {kToolBucket, 316, "Bucket Options"},
    {kToolSelectionRect, 302, "Marquee Options"},
    {kToolEyeDropper, 306, "EyeDropper Options"},
    {kToolClone, 313, "Clone Options"},
    {kToolSuperClone, 319, "Super Clone Options"},
    // Restore Film paints with the clone's positioning.
    {kToolRestoreFilm, 313, "Restore Film Options"},
    {kToolGrab, 314, "Hand Options"},
    {kToolErase, 308, "Eraser Options"},
    {kToolMotionTrack, 314, "Move Options"},
    {kToolWireRemoval, 309, "Wire Removal Options"},
    {kToolMagnify, 314, "Magnify Options"},
    {kToolGradient, 310, "Gradient Options"},
    {kToolMagicWand, 304, "Magic Wand Options"},
    {kToolAirbrush, 301, "Airbrush Options"},
    {kToolSmudge, 312, "Smudge Options"},
    {kToolBlurSharpen, 311, "Blur/Sharpen Options"},
    {kToolDodgeBurn, 305, "Dodge/Burn Options"},
    {kToolFXBrush, 320, "FX Brush Options"},
    {29, 303, "Oval Marquee Options"},
    {kToolViewerRect, 314, "Viewer Options"},
    {kToolCurve, 314, "Spline Options"},
    {kToolArrow, 314, "Direct Selection Options"},
};

// The panes whose tools paint with a brush: they take the palette's opacity and blend mode, and
// each remembers the mode last chosen under it.
constexpr SInt16 kBrushPanes[] = {301, 305, 307, 308, 309, 310, 311, 312,
                                  313, 315, 316, 317, 318, 319, 320};
constexpr PaneIDT kBlendModeMenu = 'Mode';
constexpr PaneIDT kOpacityField = 'OPva';
constexpr MessageT kOpacityCaptionMessage = 'Opac';

bool PaneUsesBrush(SInt16 pane) {
  for (SInt16 p : kBrushPanes)
    if (p == pane) return true;
  return false;
}

// The per-pane entry of an options pane; none for pane 300 and the like, shown before any tool
// is chosen.
SInt32* PaneEntry(std::array<SInt32, kToolViewCount>& entries, SInt16 pane) {
  if (pane < 301 || pane >= 301 + SInt16(kToolViewCount)) return nullptr;
  return &entries[size_t(pane - 301)];
}

// The sections' title strips and contents, top to bottom.
constexpr PaneIDT kSectionTitles[3] = {'Opts', 'Opt2', 'Opt3'};
constexpr PaneIDT kSectionContents[3] = {'OPMV', 'BrCn', 'BrsS'};
// The brushes section's pop-up, on its title strip, and its items; the separator's value shows no
// item chosen.
constexpr PaneIDT kBrushesMenu = 'POP3';
enum : SInt32 {
  kBrushesMenuDefault = 1,
  kBrushesMenuSave,
  kBrushesMenuLoad,
  kBrushesMenuAppend,
  kBrushesMenuNone,
  kBrushesMenuDefine
};
// The FX brush's folder pop-up (in its options pane) and the brush control's button for its
// options dialog.
constexpr PaneIDT kFXFolderMenu = 'FXDr';
constexpr PaneIDT kFXOptionsButton = 'Optn';
// The brush control's fields: size, feather, spacing.
constexpr PaneIDT kBrushFields[3] = {'SZva', 'FTva', 'SPva'};

constexpr SInt32 kRGBLabels = 157, kHSVLabels = 160;  // "R", "G", "B" and "H", "S", "V"

}  // namespace

// The bucket's and the magic wand's tolerances: an RGB/HSV pair of radios, three channel fields
// with drag captions, and a lock that puts one field in their place.
struct MasterOptionHView::ToleranceGroup {
  PaneIDT rgbRadio, hsvRadio;
  PaneIDT fields[3], captions[3];
  PaneIDT lock, threeView, oneView, oneField, oneCaption;
  // The bucket's fields take the model's own ranges and are converted on a change of model; the
  // wand's stay 0-255 and keep their numbers.
  bool convertsModel;
};

namespace {

constexpr MasterOptionHView::ToleranceGroup kToleranceGroups[] = {
    {'B116',
     'B216',
     {'R_16', 'G_16', 'B_16'},
     {'R316', 'G616', 'B916'},
     'BLck',
     'TV16',
     'Lk16',
     'V_16',
     'V616',
     true},
    {'B104',
     'B204',
     {'R_04', 'G_04', 'B_04'},
     {'R304', 'G604', 'B904'},
     'lock',
     'TV04',
     'LckV',
     'V_04',
     'V604',
     false},
};

// The selection panes' values, each stored as it shows.
constexpr PaneIDT kSelectionValues[] = {'Ft02', 'Ft03', 'AA04'};

// The two-radio choices of the stroke tools' panes: the first radio's flag is the stored value
// (1 while it is on).
struct RadioPair {
  PaneIDT first, second;
};
constexpr RadioPair kRadioPairs[] = {
    {'B113', 'B213'},  // clone positioning: Absolute / Relative
    {'PA13', 'CA13'},  // clone in RGBA: Paint Alpha / Clone Alpha
    {'B105', 'B205'},  // Dodge / Burn
    {'PA05', 'DA05'},  // dodge/burn in RGBA: Paint Alpha / Dodge (Burn) Alpha
    {'B111', 'B211'},  // Blur / Sharpen
    {'PA11', 'BA11'},  // blur/sharpen in RGBA: Paint Alpha / Blur (Sharpen) Alpha
    {'B209', 'B109'},  // wire removal: Seam / Restore
    {'B103', 'B203'},  // marquee shape: Rectangle / Oval
    {'B108', 'B208'},  // eraser: To Background / To Saved
    {'PA12', 'SA12'},  // smudge in RGBA: Paint Alpha / Smudge Alpha
    {'PA19', 'CA19'},  // super clone in RGBA: Paint Alpha / Clone Alpha
};
// The wire removal's fields and pop-ups, each stored as it shows, and the controls of each of its
// modes (the other mode's are disabled).
constexpr PaneIDT kWireValues[] = {'Fr09', 'Wd09', 'WRAn', 'WRno', 'SRel', 'Samp'};
constexpr PaneIDT kWireSeamPanes[] = {'Samp', 'SRel', 'NsOn', 'WRAr', 'WR09',
                                      'WRnR', 'WRAn', 'Wd09', 'WRno'};
constexpr PaneIDT kWireRestorePanes[] = {'Fm09', 'WRbn', 'Fr09'};
constexpr PaneIDT kPressureBoxes[] = {'SS13', 'SO13', 'SS05', 'SO05', 'SS11', 'SO11',
                                      'SS01', 'SO01', 'SS17', 'SO17', 'SS18', 'SO18',
                                      'SS08', 'SO08', 'SS12', 'SO12', 'SS19', 'SO19'};
// The other check boxes of the tools' panes, each stored as its flag.
constexpr PaneIDT kOptionBoxes[] = {'SCoa', 'SCar'};
// The eyedropper's sample settings, stored as they show.
constexpr PaneIDT kEyeDropperValues[] = {'SS06', 'SM06'};
// The alpha radios' titles follow the tool's choice.
constexpr SInt32 kBlurAlphaLabel = 739, kSharpenAlphaLabel = 740;
constexpr SInt32 kDodgeAlphaLabel = 1028, kBurnAlphaLabel = 1029;

std::string CodeText(PaneIDT id) {
  const char text[5] = {char(id >> 24), char(id >> 16), char(id >> 8), char(id), 0};
  return text;
}

// The tool-option value that the control `id` shows.
SInt32& Stored(PaneIDT id) {
  const std::string pane = CodeText(id);
  const size_t slot = FindToolOptionSlot(pane.c_str());
  if (slot >= kToolOptionSlotCount) ThrowLException(-1, "tool options: no value for '{}'", pane);
  return LiveToolOptionBlock().fields.slots[slot];
}

void StoreFlag(PaneIDT id, bool on) { Stored(id) = on ? 1 : 0; }

}  // namespace

MasterOptionHView::MasterOptionHView(const SPaneInfo& info) : LView(info) { gTheBar = this; }

MasterOptionHView::~MasterOptionHView() {
  if (gTheBar == this) gTheBar = nullptr;
}

MasterOptionHView* TheOptionBar() { return gTheBar; }

template <typename Pane>
Pane& MasterOptionHView::Find(PaneIDT id) const {
  auto* pane = dynamic_cast<Pane*>(const_cast<MasterOptionHView*>(this)->FindPaneByID(id));
  if (pane == nullptr) ThrowLException(-1, "tool options: no control '{}'", CodeText(id));
  return *pane;
}

LimitLEditField& MasterOptionHView::FindBrushField(PaneIDT id) const {
  // The size field sits above the bar, in the palette itself.
  LWindow* window = GetWindow();
  auto* field = dynamic_cast<LimitLEditField*>(
      window != nullptr ? window->FindPaneByID(id)
                        : const_cast<MasterOptionHView*>(this)->FindPaneByID(id));
  if (field == nullptr) ThrowLException(-1, "tool options: no field '{}'", CodeText(id));
  return *field;
}

template <typename Pane>
Pane& MasterOptionHView::FindInWindow(PaneIDT id) const {
  // The palette's own controls sit above the bar, in the window.
  LWindow* window = GetWindow();
  auto* pane = dynamic_cast<Pane*>(window != nullptr
                                       ? window->FindPaneByID(id)
                                       : const_cast<MasterOptionHView*>(this)->FindPaneByID(id));
  if (pane == nullptr) ThrowLException(-1, "tool options: no control '{}'", CodeText(id));
  return *pane;
}

void MasterOptionHView::LoadOptionPanes() {
  for (PaneIDT id : kSectionTitles) Find<OptionTitleView>(id).AddListener(this);
  FindInWindow<LPopupButton>(kBlendModeMenu).AddListener(this);
  FindInWindow<LimitLEditField>(kOpacityField).AddListener(this);
  // The field's drag caption sets the field without a word from it: the caption tells instead.
  LWindow* window = GetWindow();
  if (auto* caption = dynamic_cast<RubText*>(window != nullptr ? window->FindPaneByID('OPrb')
                                                               : FindPaneByID('OPrb'))) {
    caption->SetDragMessage(kOpacityCaptionMessage);
    caption->AddListener(this);
  }
  for (PaneIDT id : kBrushFields) FindBrushField(id).AddListener(this);
  Find<BrushPreview>('Brsh').AddListener(this);
  auto& brushes = Find<BrushesView>('BRsH');
  brushes.AddListener(this);
  Find<LPopupButton>(kBrushesMenu).AddListener(this);
  Find<LPopupButton>(kBrushesMenu).SetValue(kBrushesMenuNone);
  // A Shift-click stores the control's brush: its record and round tip as they are now.
  brushes.SetControlBrushSource([this] {
    const ToolOptions& options = ToolOptionsOf(*this);
    BrushRecord r;
    r.size = SInt16(options.GetBrushSize());
    r.hardness = SInt16(100 - options.GetBrushFeather());
    r.spacing = SInt16(options.GetBrushSpacing());
    r.reservedA = 0;
    r.tip = options.GetBrushTip();
    return r;
  });
  Find<LimitLEditField>('Wd07').AddListener(this);
  LinkFXControls();
  // The preview starts as the control's brush, which is current until a palette brush is chosen.
  auto& preview = Find<BrushPreview>('Brsh');
  preview.SetBrush(FindBrushField('SZva').GetValue(), FindBrushField('FTva').GetValue());
  preview.SetActive(!ToolOptionsOf(*this).IsPaletteBrushCurrent());
  for (PaneIDT id : {'B110', 'B210'}) Find<LRadioButton>(id).AddListener(this);
  for (PaneIDT id : {'Tr10', 'AA16', 'Toon', 'AA04'}) Find<LCheckBox>(id).AddListener(this);
  for (const ToleranceGroup& group : kToleranceGroups) {
    Find<LRadioButton>(group.rgbRadio).AddListener(this);
    Find<LRadioButton>(group.hsvRadio).AddListener(this);
    Find<LControl>(group.lock).AddListener(this);
    for (PaneIDT id : group.fields) Find<LimitLEditField>(id).AddListener(this);
    Find<LimitLEditField>(group.oneField).AddListener(this);
    Find<LView>(group.oneView).Hide();
  }
  for (PaneIDT id : {'Ft02', 'Ft03', 'Wd02', 'Ht02'}) Find<LimitLEditField>(id).AddListener(this);
  Find<LPopupButton>('St02').AddListener(this);
  for (const RadioPair& pair : kRadioPairs) {
    Find<LRadioButton>(pair.first).AddListener(this);
    Find<LRadioButton>(pair.second).AddListener(this);
  }
  for (PaneIDT id : kPressureBoxes) Find<LCheckBox>(id).AddListener(this);
  for (PaneIDT id : kOptionBoxes) Find<LCheckBox>(id).AddListener(this);
  for (PaneIDT id : kEyeDropperValues) Find<LControl>(id).AddListener(this);
  Find<LPopupButton>('MLut').AddListener(this);
  for (PaneIDT id : kWireValues) Find<LControl>(id).AddListener(this);
  Find<LCheckBox>('NsOn').AddListener(this);
  for (PaneIDT id : {'Md10', 'CRad'}) Find<LimitLEditField>(id).AddListener(this);
  // A drag over a caption changes its field and sends the field's message ('CRub' for the
  // radius, handled as the field).
  struct Link {
    PaneIDT caption, field;
    SInt32 minimum, maximum;
    MessageT message;
  };
  const Link links[] = {{'R316', 'R_16', 0, 255, 'R_16'},      {'G616', 'G_16', 0, 255, 'G_16'},
                        {'B916', 'B_16', 0, 255, 'B_16'},      {'V616', 'V_16', 0, 255, 'V_16'},
                        {'CRub', 'CRad', 1, 10, 'CRub'},       {'WdR7', 'Wd07', 1, 100, 'Wd07'},
                        {'Fm09', 'Fr09', -1000, 1000, 'Fr09'}, {'WR09', 'Wd09', 0, 100, 'Wd09'},
                        {'WRAr', 'WRAn', 0, 180, 'WRAn'},      {'WRnR', 'WRno', 0, 100, 'WRno'},
                        {'Rb02', 'Ft02', 0, 255, 'Ft02'},      {'Rb03', 'Ft03', 0, 255, 'Ft03'},
                        {'R304', 'R_04', 0, 255, 'R_04'},      {'G604', 'G_04', 0, 255, 'G_04'},
                        {'B904', 'B_04', 0, 255, 'B_04'},      {'V604', 'V_04', 0, 255, 'V_04'}};
  for (const Link& l : links) {
    auto& caption = Find<RubText>(l.caption);
    caption.SetLinkedPane(&Find<LimitLEditField>(l.field));
    caption.SetLimits(l.minimum, l.maximum);
    caption.SetDragMessage(l.message);
    caption.AddListener(this);
  }
}

void MasterOptionHView::ShowOptionsForTool(SInt16 paneId, ConstStr255Param title) {
  mCurrentPane = paneId;
  auto& area = Find<LView>('OPMV');
  LPane* shown = nullptr;
  for (LPane* pane : area.GetSubPanes())
    if (pane->GetPaneID() == paneId) shown = pane;
  if (shown == nullptr) shown = &Find<LView>(kNoOptionsPane);
  for (LPane* pane : area.GetSubPanes())
    if (pane != shown) pane->Hide();
  shown->Show();
  shown->Enable();
  auto& strip = Find<OptionTitleView>('Opts');
  auto& name = Find<LCaption>('OpNm');
  name.SetDescriptor(title);
  name.Refresh();
  strip.Refresh();
  // A brush pane brings back the blend mode last chosen under it; a pane without a brush leaves
  // the pop-up as it was and disables the opacity.
  auto& mode = FindInWindow<LPopupButton>(kBlendModeMenu);
  auto& opacity = FindInWindow<LimitLEditField>(kOpacityField);
  if (!PaneUsesBrush(paneId)) {
    opacity.Disable();
    return;
  }
  mode.Enable();
  opacity.Enable();
  ToolOptionFields& fields = LiveToolOptionBlock().fields;
  // 0 is an opacity never set; a percentage outside 1-100 (a damaged file) shows nothing new.
  const SInt32* keptOpacity = PaneEntry(fields.opacity, paneId);
  if (keptOpacity != nullptr && *keptOpacity >= 1 && *keptOpacity <= 100 &&
      *keptOpacity != opacity.GetValue()) {
    opacity.SetValue(*keptOpacity);
    opacity.Refresh();
  }
  const SInt32* kept = PaneEntry(fields.brushMode, paneId);
  // 0 is a mode never chosen; a number no item stands for (a damaged file) shows nothing new.
  if (kept != nullptr && dab::IsBrushBlendMode(*kept)) mode.SetValue(*kept);
  PaneBrush* brush = PaneBrushOf(paneId);
  if (brush == nullptr) return;
  if (mBrushChosenOutsidePanes) {
    mBrushChosenOutsidePanes = false;
    KeepPaneBrush(paneId);
  } else if (!brush->kept) {
    // First shown in this run: the control's size, feather and spacing as they are, and the
    // brush the preferences hold for the pane (a preset's index, -1 the control's brush).
    brush->kept = true;
    for (int i = 0; i < 3; ++i) brush->values[i] = FindBrushField(kBrushFields[i]).GetValue();
    const SInt32* number = PaneEntry(fields.brushNumber, paneId);
    brush->palette = number != nullptr && *number >= 0;
    brush->index = brush->palette ? *number : 0;
    RestorePaneBrush(*brush);
    KeepPaneBrush(paneId);
  } else {
    RestorePaneBrush(*brush);
  }
}

MasterOptionHView::PaneBrush* MasterOptionHView::PaneBrushOf(SInt16 pane) {
  if (!PaneUsesBrush(pane) || pane < 301 || pane >= 320) return nullptr;
  return &mPaneBrushes[size_t(pane - 301)];
}

void MasterOptionHView::KeepPaneBrush(SInt16 pane) {
  PaneBrush* brush = PaneBrushOf(pane);
  if (brush == nullptr) return;
  const BrushPalette& palette = Find<BrushesView>('BRsH').Palette();
  brush->kept = true;
  // A palette brush not yet shown again after the FX set is still the one to come back.
  if (mPendingPaletteBrush >= 0) {
    brush->palette = true;
    brush->index = mPendingPaletteBrush;
  } else {
    brush->palette =
        ToolOptionsOf(*this).IsPaletteBrushCurrent() && palette.ToolSet() != kFXBrushToolSet;
    brush->index = palette.GetSelectedIndex();
  }
  for (int i = 0; i < 3; ++i) brush->values[i] = FindBrushField(kBrushFields[i]).GetValue();
  // The preferences keep the pane's brush number: a preset's index, -1 the control's brush.
  if (SInt32* number = PaneEntry(LiveToolOptionBlock().fields.brushNumber, pane))
    *number = brush->palette ? brush->index : -1;
}

void MasterOptionHView::RestorePaneBrush(const PaneBrush& brush) {
  if (brush.palette) {
    if (Find<BrushesView>('BRsH').Palette().ShowsPresets())
      SelectPalettePaneBrush(brush.index);
    else
      mPendingPaletteBrush = brush.index;
    return;
  }
  mPendingPaletteBrush = -1;
  // The numbers are the pane's own, not a change the user made now.
  StopListening();
  for (int i = 0; i < 3; ++i) FindBrushField(kBrushFields[i]).SetValue(brush.values[i]);
  StartListening();
  UseControlBrushNow();
}

void MasterOptionHView::SelectPalettePaneBrush(SInt32 index) {
  mPendingPaletteBrush = -1;
  auto& brushes = Find<BrushesView>('BRsH');
  BrushPalette& palette = brushes.Palette();
  if (palette.GetBrushCount() == 0) return;
  palette.SelectBrush(index);  // a list loaded since may be shorter: its last brush then
  brushes.Refresh();
  UsePaletteBrushNow();
}

void MasterOptionHView::NoteBrushChosen() {
  // The user's choice replaces a palette brush still waiting to be shown.
  mPendingPaletteBrush = -1;
  if (PaneBrushOf(mCurrentPane) != nullptr)
    KeepPaneBrush(mCurrentPane);
  else if (!PaneUsesBrush(mCurrentPane))
    mBrushChosenOutsidePanes = true;
}

OptionTitleView& MasterOptionHView::Title(size_t section) const {
  return Find<OptionTitleView>(kSectionTitles[section]);
}

LView& MasterOptionHView::Content(size_t section) const {
  return Find<LView>(kSectionContents[section]);
}

void MasterOptionHView::LayOutSections() {
  SInt32 y = GetFrameRect().top;
  for (size_t k = 0; k < 3; ++k) {
    OptionTitleView& title = Title(k);
    title.MoveBy(0, y - title.GetFrameRect().top);
    y += title.GetHeight();
    LView& content = Content(k);
    content.MoveBy(0, y - content.GetFrameRect().top);
    if (title.IsOpen()) {
      content.Show();
      y += content.GetHeight();
    } else {
      content.Hide();
      y -= 1;  // a closed section's title strip overlaps what follows by a pixel
    }
  }
}

SInt32 MasterOptionHView::GetVisibleSectionsHeight() const {
  // From the sections' own flags: the window may not be shown yet (at start-up it is fitted
  // while hidden), and then no pane in it counts as visible.
  SInt32 height = 0;
  for (size_t k = 0; k < 3; ++k)
    height += Title(k).GetHeight() + (Title(k).IsOpen() ? Content(k).GetHeight() : -1);
  return height;
}

void MasterOptionHView::LinkFXControls() {
  // The folder pop-up lists the catalogue's folders; its first is shown until another is chosen.
  auto& folders = Find<LPopupButton>(kFXFolderMenu);
  const FXBrushDirDbase& catalogue = GetFXBrushCatalogue();
  folders.RemoveAllItems();
  for (SInt32 i = 0; i < catalogue.GetFolderCount(); ++i) {
    Str255 name;
    catalogue.GetFolderName(i, name);
    folders.AppendItem(name);
  }
  folders.AddListener(this);
  Find<LControl>(kFXOptionsButton).AddListener(this);
  if (catalogue.GetFolderCount() == 0) {
    folders.Disable();
    return;
  }
  StopListening();
  folders.SetValue(1);
  StartListening();
  Find<BrushesView>('BRsH').SetFXFolder(FolderIndexFromMenuItem(1));
}

void MasterOptionHView::SetBrushToolSet(SInt32 toolId) {
  auto& brushes = Find<BrushesView>('BRsH');
  brushes.SetToolSet(toolId);
  // The FX brushes have their options dialog and no brush sets of the pop-up's.
  auto& options = Find<LControl>(kFXOptionsButton);
  auto& sets = Find<LControl>(kBrushesMenu);
  if (toolId == kToolFXBrush) {
    options.Enable();
    sets.Disable();
  } else {
    options.Disable();
    sets.Enable();
  }
  options.Refresh();
  sets.Refresh();
  if (mPendingPaletteBrush >= 0 && brushes.Palette().ShowsPresets())
    SelectPalettePaneBrush(mPendingPaletteBrush);
}

void MasterOptionHView::UseControlBrushNow() {
  if (ToolOptions* options = FindToolOptions(*this)) options->UseControlBrush();
  Find<BrushesView>('BRsH').SetHighlight(false);
  auto& preview = Find<BrushPreview>('Brsh');
  const ToolOptions& options = ToolOptionsOf(*this);
  preview.SetBrush(options.GetBrushSize(), options.GetBrushFeather());
  preview.SetActive(true);
}

void MasterOptionHView::UsePaletteBrushNow() {
  auto& brushes = Find<BrushesView>('BRsH');
  BrushPalette& palette = brushes.Palette();
  if (palette.GetBrushCount() == 0 || palette.ToolSet() == kFXBrushToolSet) return;
  const BrushRecord& record = palette.PresetAt(palette.GetSelectedIndex());
  if (ToolOptions* options = FindToolOptions(*this)) options->SetPaletteBrush(record);
  brushes.SetHighlight(true);
  // The control shows the palette brush's numbers; they are not a change of the control's own.
  {
    StopListening();
    const SInt32 values[3] = {record.size, 100 - record.hardness, record.spacing};
    for (int i = 0; i < 3; ++i) FindBrushField(kBrushFields[i]).SetValue(values[i]);
    StartListening();
  }
  auto& preview = Find<BrushPreview>('Brsh');
  preview.SetBrush(record.size, 100 - record.hardness);
  preview.SetActive(false);
}

void MasterOptionHView::FitWindowToSections() {
  LWindow* window = GetWindow();
  if (window == nullptr) ThrowLException('nilP', "tool options: the bar has no window");
  const SInt32 top = GetFrameRect().top - window->GetFrameRect().top;
  window->ResizeWindowTo(window->GetWidth(), SInt16(top + GetVisibleSectionsHeight()));
}

void MasterOptionHView::ShowStoredValues() {
  // The controls are set without a word to this listener: the values come from the record.
  struct Quiet {
    explicit Quiet(LListener* l) : listener(l) { listener->StopListening(); }
    ~Quiet() { listener->StartListening(); }
    LListener* listener;
  } quiet(this);
  for (size_t k = 0; k < 3; ++k) Title(k).SetOpen(LiveToolOptionBlock().fields.sectionsOpen[k]);
  LayOutSections();
  Find<LimitLEditField>('Wd07').SetValue(Stored('Wd07'));
  const bool linear = Stored('B110') != 0;
  Find<LRadioButton>(linear ? 'B110' : 'B210').SetValue(1);
  Find<LCheckBox>('Tr10').SetValue(Stored('Tr10') != 0 ? 1 : 0);
  Find<LimitLEditField>('Md10').SetValue(Stored('Md10'));
  Find<LCheckBox>('AA16').SetValue(Stored('AA16') != 0 ? 1 : 0);
  for (const ToleranceGroup& group : kToleranceGroups) {
    const bool rgb = Stored(group.rgbRadio) != 0;
    Find<LRadioButton>(rgb ? group.rgbRadio : group.hsvRadio).SetValue(1);
    for (PaneIDT id : group.fields) Find<LimitLEditField>(id).SetValue(Stored(id));
    ShowToleranceMode(group, rgb);
  }
  for (PaneIDT id : kSelectionValues) Find<LControl>(id).SetValue(Stored(id));
  // A fresh record's style 0 is no item of the pop-up: it shows "Normal", as the marquee takes it.
  const SInt32 style = Stored('St02');
  Find<LPopupButton>('St02').SetValue(style >= 1 && style <= 3 ? style : 1);
  for (PaneIDT id : {'Wd02', 'Ht02'}) Find<LimitLEditField>(id).SetValue(Stored(id));
  const bool cartoon = Stored('Toon') != 0;
  Find<LCheckBox>('Toon').SetValue(cartoon ? 1 : 0);
  Find<LimitLEditField>('CRad').SetValue(Stored('CRad'));
  ShowCartoon(cartoon);
  for (const RadioPair& pair : kRadioPairs)
    Find<LRadioButton>(Stored(pair.first) != 0 ? pair.first : pair.second).SetValue(1);
  for (PaneIDT id : kPressureBoxes) Find<LCheckBox>(id).SetValue(Stored(id) != 0 ? 1 : 0);
  for (PaneIDT id : kOptionBoxes) Find<LCheckBox>(id).SetValue(Stored(id) != 0 ? 1 : 0);
  for (PaneIDT id : kEyeDropperValues) Find<LControl>(id).SetValue(Stored(id));
  for (PaneIDT id : kWireValues) Find<LControl>(id).SetValue(Stored(id));
  Find<LCheckBox>('NsOn').SetValue(Stored('NsOn') != 0 ? 1 : 0);
  ShowToolChoices();
}

void MasterOptionHView::ShowToolChoices() {
  const bool dodge = Stored('B105') != 0;
  Find<LPopupButton>('MLut').SetValue(Stored(dodge ? 'MLt1' : 'MLt2'));
  auto& dodgeAlpha = Find<LRadioButton>('DA05');
  dodgeAlpha.SetDescriptor(GetAppString(dodge ? kDodgeAlphaLabel : kBurnAlphaLabel));
  dodgeAlpha.Refresh();
  auto& blurAlpha = Find<LRadioButton>('BA11');
  blurAlpha.SetDescriptor(GetAppString(Stored('B111') != 0 ? kBlurAlphaLabel : kSharpenAlphaLabel));
  blurAlpha.Refresh();
  // The marquee's width and height mean something only to the ratio and the fixed size.
  const SInt32 style = Stored('St02');
  for (PaneIDT id : {'Wd02', 'Ht02'}) {
    auto& field = Find<LPane>(id);
    style == 2 || style == 3 ? field.Enable() : field.Disable();
    field.Refresh();
  }
  const bool seam = Stored('B209') != 0;
  for (PaneIDT id : kWireSeamPanes) {
    auto& pane = Find<LPane>(id);
    seam ? pane.Enable() : pane.Disable();
    pane.Refresh();
  }
  for (PaneIDT id : kWireRestorePanes) {
    auto& pane = Find<LPane>(id);
    seam ? pane.Disable() : pane.Enable();
    pane.Refresh();
  }
}

// Captions, field limits and the lock for a colour model; the fields' values are the caller's.
void MasterOptionHView::ShowToleranceMode(const ToleranceGroup& group, bool rgb) {
  for (int i = 0; i < 3; ++i) {
    auto& caption = Find<RubText>(group.captions[i]);
    caption.SetDescriptor(GetAppString((rgb ? kRGBLabels : kHSVLabels) + i));
    caption.Refresh();
    if (!group.convertsModel) continue;
    // Hue runs to 360 degrees, saturation and value to 100 percent.
    const SInt32 maximum = rgb ? 255 : i == 0 ? 360 : 100;
    Find<LimitLEditField>(group.fields[i]).SetLimits(0, maximum);
    caption.SetLimits(0, maximum);
  }
  auto& lock = Find<LControl>(group.lock);
  if (rgb) {
    lock.Show();
    ShowLocked(group, lock.GetValue() != 0);
  } else {
    lock.Hide();
    ShowLocked(group, false);
  }
}

void MasterOptionHView::ShowLocked(const ToleranceGroup& group, bool locked) {
  auto& three = Find<LView>(group.threeView);
  auto& one = Find<LView>(group.oneView);
  if (locked) {
    three.Hide();
    one.Show();
  } else {
    one.Hide();
    three.Show();
  }
}

void MasterOptionHView::ChooseToleranceModel(const ToleranceGroup& group, MessageT message) {
  // Both radios speak when the choice changes; the one turned on acts, and only on a change of
  // model (the bucket's fields hold the other model's numbers until converted).
  if (Find<LControl>(message).GetValue() == 0) return;
  const bool rgb = message == group.rgbRadio;
  const bool wasRgb = Stored(group.rgbRadio) != 0;
  StoreFlag(group.rgbRadio, rgb);
  if (rgb == wasRgb) return;
  if (group.convertsModel) {
    std::array<SInt32, 3> values;
    for (int i = 0; i < 3; ++i) values[i] = Find<LControl>(group.fields[i]).GetValue();
    values = rgb ? ToleranceHSVToRGB(values) : ToleranceRGBToHSV(values);
    for (int i = 0; i < 3; ++i) {
      Find<LControl>(group.fields[i]).SetValue(values[i]);
      Stored(group.fields[i]) = values[i];
    }
  }
  ShowToleranceMode(group, rgb);
}

void MasterOptionHView::ToggleToleranceLock(const ToleranceGroup& group) {
  if (Find<LControl>(group.lock).GetValue() == 0) {
    StoreLockedTolerance(group);
    ShowLocked(group, false);
  } else {
    std::array<SInt32, 3> values;
    for (int i = 0; i < 3; ++i) values[i] = Find<LControl>(group.fields[i]).GetValue();
    Find<LControl>(group.oneField).SetValue(LockedTolerance(values));
    ShowLocked(group, true);
  }
}

// The one field's value becomes all three channels'.
void MasterOptionHView::StoreLockedTolerance(const ToleranceGroup& group) {
  const SInt32 v = Find<LControl>(group.oneField).GetValue();
  for (PaneIDT id : group.fields) {
    Find<LControl>(id).SetValue(v);
    Stored(id) = v;
  }
}

void MasterOptionHView::ShowCartoon(bool on) {
  auto& radius = Find<LimitLEditField>('CRad');
  auto& caption = Find<RubText>('CRub');
  if (on) {
    radius.Enable();
    caption.Enable();
  } else {
    radius.Disable();
    caption.Disable();
  }
  caption.Refresh();
}

void MasterOptionHView::ListenToMessage(MessageT message, void* param) {
  switch (message) {
    case 'B110':
    case 'Tr10':
    case 'AA16':
      StoreFlag(message, Find<LControl>(message).GetValue() != 0);
      break;
    case 'B210':
      StoreFlag('B110', Find<LControl>(message).GetValue() == 0);
      break;
    case 'Md10':
    case 'CRad':
    case 'Ft02':
    case 'Ft03':
    case 'Wd02':
    case 'Ht02':
      Stored(message) = Find<LControl>(message).GetValue();
      break;
    case 'St02':
      Stored('St02') = Find<LControl>('St02').GetValue();
      StopListening();
      ShowToolChoices();
      StartListening();
      break;
    case 'AA04':
      StoreFlag(message, Find<LControl>(message).GetValue() != 0);
      break;
    case 'CRub':
      Stored('CRad') = Find<LControl>('CRad').GetValue();
      break;
    case kBlendModeMenu: {
      const SInt32 chosen = FindInWindow<LControl>(kBlendModeMenu).GetValue();
      SInt32* entry = PaneEntry(LiveToolOptionBlock().fields.brushMode, mCurrentPane);
      if (entry != nullptr && PaneUsesBrush(mCurrentPane) && dab::IsBrushBlendMode(chosen))
        *entry = chosen;
      break;
    }
    case kOpacityField:
    case kOpacityCaptionMessage: {
      // Typed or dragged with its caption: kept for the pane shown, as the mode is.
      const SInt32 typed = FindInWindow<LControl>(kOpacityField).GetValue();
      SInt32* entry = PaneEntry(LiveToolOptionBlock().fields.opacity, mCurrentPane);
      if (entry != nullptr && PaneUsesBrush(mCurrentPane) && typed >= 1 && typed <= 100)
        *entry = typed;
      break;
    }
    case OptionTitleView::kDropMessage: {
      for (size_t k = 0; k < 3; ++k)
        LiveToolOptionBlock().fields.sectionsOpen[k] = Title(k).IsOpen();
      LayOutSections();
      FitWindowToSections();
      Refresh();  // what moved is drawn again where it is now
      break;
    }
    case 'Wd07':
      Stored('Wd07') = Find<LControl>('Wd07').GetValue();
      break;
    case 'Fr09':
    case 'Wd09':
    case 'WRAn':
    case 'WRno':
    case 'SRel':
    case 'Samp':
      Stored(message) = Find<LControl>(message).GetValue();
      break;
    case 'NsOn':
      StoreFlag('NsOn', Find<LControl>('NsOn').GetValue() != 0);
      break;
    case 'SS13':
    case 'SO13':
    case 'SS05':
    case 'SO05':
    case 'SS11':
    case 'SO11':
    case 'SS01':
    case 'SO01':
    case 'SS17':
    case 'SO17':
    case 'SS18':
    case 'SO18':
    case 'SS08':
    case 'SO08':
    case 'SS12':
    case 'SO12':
    case 'SS19':
    case 'SO19':
    case 'SCoa':
    case 'SCar':
      StoreFlag(message, Find<LControl>(message).GetValue() != 0);
      break;
    case 'SS06':
    case 'SM06':
      Stored(message) = Find<LControl>(message).GetValue();
      break;
    case 'MLut':
      Stored(Stored('B105') != 0 ? 'MLt1' : 'MLt2') = Find<LControl>('MLut').GetValue();
      break;
    case 'SZva':
    case 'FTva':
    case 'SPva':
    case BrushPreview::kControlMessage:
      UseControlBrushNow();
      NoteBrushChosen();
      break;
    case BrushesView::kChosenMessage:
      // The FX catalogue's brushes are no pane's to keep.
      if (!Find<BrushesView>('BRsH').Palette().ShowsPresets()) break;
      UsePaletteBrushNow();
      NoteBrushChosen();
      break;
    case kBrushesMenu: {
      auto& menu = Find<LPopupButton>(kBrushesMenu);
      const SInt32 item = param != nullptr ? *static_cast<const SInt32*>(param) : menu.GetValue();
      if (item == kBrushesMenuNone) break;
      // Back to no item chosen first: the commands run dialogs, and a choice of the same item
      // again must still reach here.
      menu.SetValue(kBrushesMenuNone);
      auto& brushes = Find<BrushesView>('BRsH');
      SInt16 code = 0;
      switch (item) {
        case kBrushesMenuDefault:
          code = brushes.LoadDefaultBrushes();
          break;
        case kBrushesMenuSave:
          code = brushes.SaveBrushSet();
          break;
        case kBrushesMenuLoad:
        case kBrushesMenuAppend:
          code = brushes.LoadBrushSet(item == kBrushesMenuAppend);
          break;
        case kBrushesMenuDefine:
          code = brushes.DefineBrushFromClipboard();
          break;
        default:
          break;
      }
      if (code != 0) ReportOSErr(code);
      break;
    }
    case kFXFolderMenu: {
      const SInt32 item = Find<LControl>(kFXFolderMenu).GetValue();
      if (item >= 1) Find<BrushesView>('BRsH').SetFXFolder(FolderIndexFromMenuItem(item));
      break;
    }
    case kFXOptionsButton: {
      if (!IsFXBrushEngineRunning()) break;
      FXBrushSettings settings;
      if (RunFXBrushOptionsDialog(settings)) ApplyFXBrushSettings(settings);
      break;
    }
    case 'Toon': {
      const bool on = Find<LControl>('Toon').GetValue() != 0;
      StoreFlag('Toon', on);
      ShowCartoon(on);
      break;
    }
    default:
      for (const ToleranceGroup& group : kToleranceGroups) {
        if (message == group.rgbRadio || message == group.hsvRadio)
          ChooseToleranceModel(group, message);
        else if (message == group.lock)
          ToggleToleranceLock(group);
        else if (message == group.oneField)
          StoreLockedTolerance(group);
        else
          for (PaneIDT id : group.fields)
            if (message == id) Stored(id) = Find<LControl>(id).GetValue();
      }
      for (const RadioPair& pair : kRadioPairs)
        if (message == pair.first || message == pair.second) {
          const bool on = Find<LControl>(message).GetValue() != 0;
          StoreFlag(pair.first, message == pair.first ? on : !on);
          // Quiet: the range pop-up set here is no choice of the user's.
          StopListening();
          ShowToolChoices();
          StartListening();
        }
      break;
  }
}

ToolOptionsPane OptionsPaneForTool(SInt32 toolId) {
  for (const ToolPaneRow& row : kToolPanes)
    if (row.tool == toolId) return {row.pane, row.title};
  return {MasterOptionHView::kNoOptionsPane, ""};
}

std::array<SInt32, 3> ToleranceRGBToHSV(const std::array<SInt32, 3>& rgb) {
  const RGBColor colour{UInt16((rgb[0] & 0xFF) << 8), UInt16((rgb[1] & 0xFF) << 8),
                        UInt16((rgb[2] & 0xFF) << 8)};
  const HSVColor hsv = RGBToHSV(colour);
  return {SInt32(ScaleToRange(hsv.hue, 360)), SInt32(ScaleToRange(hsv.saturation, 100)),
          SInt32(ScaleToRange(hsv.value, 100))};
}

std::array<SInt32, 3> ToleranceHSVToRGB(const std::array<SInt32, 3>& hsv) {
  // Each as a 16.16 fraction of its range, then a 16-bit one (1.0 becomes 65535).
  auto fraction = [](SInt32 v, SInt32 range) {
    return FixedToChannel(SInt32((SInt64(v) << 16) / range));
  };
  const RGBColor rgb =
      HSVToRGB(HSVColor{fraction(hsv[0], 360), fraction(hsv[1], 100), fraction(hsv[2], 100)});
  return {rgb.red >> 8, rgb.green >> 8, rgb.blue >> 8};
}

SInt32 LockedTolerance(const std::array<SInt32, 3>& rgb) { return (rgb[0] + rgb[1] + rgb[2]) / 3; }

void RegisterOptionBarClasses() {
  RegisterBrushViewClasses();
  RegisterFXOptionViewClass();
  URegistrar::RegisterPaneClass(MasterOptionHView::class_ID,
                                [](const SViewRecord& r, const SViewContext& c) -> LPane* {
                                  return new MasterOptionHView(r.PaneInfo(c.superView));
                                });
}
