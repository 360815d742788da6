/*
 * Edits the settings of an FX brush in a modal dialog: they are captured from the engine, shown in
 * controls, and read back from the controls on OK. While the dialog is open, its messages mostly
 * just enable or disable dependent controls, but the pattern buttons can change the brush tips at
 * once. Backups of both tips are therefore taken while the dialog is built, and Cancel puts them
 * back together with the settings on entry. Changed patterns have to be saved as a preset, through
 * the registered brushes list, before OK can close the dialog.
 */
#include "app/brushes/FXBrushOptionsDialog.h"

#include <algorithm>

#include "app/brushes/BrushViews.h"
#include "app/brushes/FXBrushPatternFiles.h"
#include "app/brushes/FXBrushScratchPad.h"
#include "app/shell/SmallDialogs.h"
#include "app/shell/WindowServices.h"
#include "app/tools/FXBrushStrokes.h"
#include "app/tools/ToolOptions.h"
#include "base/Alerts.h"
#include "base/AppStrings.h"
#include "graphics/PixelFormat.h"
#include "graphics/PortUtilities.h"
#include "paint/fxbrush/FXBrushDirDbase.h"
#include "paint/fxbrush/FXPatternPorts.h"
#include "platform/classlib/LControl.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/StDialogHandler.h"
#include "platform/classlib/UReanimator.h"
#include "platform/classlib/URegistrar.h"
#include "ui/buttons/PatternButton.h"
#include "ui/color/ColorSwatch.h"
#include "ui/text/RubText.h"

namespace {

constexpr SInt32 kSeparatorItem = 2;

// Marked noreturn, like BadCode, so the mapping functions may end in a call to it without
// returning a value.
[[noreturn]] void BadItem(const char* menu, SInt32 item) {
  ThrowLException(kGenericError, "FX Brush Settings: {} item {}, not a choice", menu, item);
}

[[noreturn]] void BadCode(const char* what, SInt32 code) {
  ThrowLException(kGenericError, "FX Brush Settings: {} {}, 0 to 4 allowed", what, code);
}

// Throws instead of returning null, so the pane pointers set in FinishCreateSelf can be used
// without checks. The message spells the ID out as its four characters, highest byte first.
template <typename Pane>
Pane* Find(LView& view, PaneIDT id) {
  auto* pane = dynamic_cast<Pane*>(view.FindPaneByID(id));
  if (pane == nullptr)
    ThrowLException(kGenericError, "FX Brush Settings: pane '{}{}{}{}' missing or of another class",
                    char(id >> 24), char(id >> 16), char(id >> 8), char(id));
  return pane;
}

// The whole number a field shows for a value: truncated toward zero.
SInt32 Shown(float value) {
  // Converting a float outside the SInt32 range is undefined, so such values show as 0. The test
  // is written as a negated "inside" so that NaN, which fails every comparison, lands here too.
  // Otherwise 12.9 shows as 12.
  if (!(value > -2147483648.0f && value < 2147483648.0f)) return 0;
  return SInt32(value);
}

// Out-of-range entries are pulled to the nearest limit without a message: 500 typed as a size,
// held to 1 to 150, gives 150.
float Held(const LEditText& field, SInt32 low, SInt32 high) {
  return float(std::clamp(field.GetValue(), low, high));
}

LPane* MakeFXBrushOptionsDialog(const SViewRecord& r, const SViewContext& c) {
  if (c.superView != nullptr) ThrowLException(kViewFormatError);
  auto* dialog =
      new FXBrushOptionsDialog(URegistrar::WindowInfoOf(r), c.superCommander, r.extra1, r.extra2);
  if (r.text[0] != 0) dialog->SetDescriptor(r.text);
  return dialog;
}

}  // namespace

// The menu order differs from the code order: sources 2 and 3 sit at items 5 and 4, and no source
// maps to item 2. FXSourceFromMenuItem is the exact inverse, so the two tables must be changed
// together.
SInt32 FXSourceMenuItem(FXResponseSource source) {
  switch (source) {
    case 0:
      return 1;
    case 1:
      return 3;
    case 2:
      return 5;
    case 3:
      return 4;
    case 4:
      return 6;
    default:
      BadCode("response source", source);
  }
}

// Item 2 is no choice and throws, as does any item outside 1 to 6.
FXResponseSource FXSourceFromMenuItem(SInt32 item) {
  switch (item) {
    case 1:
      return 0;
    case 3:
      return 1;
    case 4:
      return 3;
    case 5:
      return 2;
    case 6:
      return 4;
    default:
      BadItem("response source", item);
  }
}

// Types 0 and 1 both show as item 1, and item 1 reads back as type 1. A brush of type 0 therefore
// leaves the dialog as type 1 after OK, while types 1 to 4 come back unchanged.
SInt32 FXFeatherMenuItem(FXFeatherType type) {
  if (type < 0 || type > 4) BadCode("feather type", type);
  return type == 0 ? 1 : type;
}

FXFeatherType FXFeatherFromMenuItem(SInt32 item) {
  if (item < 1 || item > 4) BadItem("feather type", item);
  return item;
}

// Type 0 is item 1 and types 1 to 4 are items 3 to 6; item 2 is skipped. Type 3, for example,
// shows as item 5, and FXEffectFromMenuItem turns 5 back into 3.
SInt32 FXEffectMenuItem(FXEffectType type) {
  if (type < 0 || type > 4) BadCode("effect type", type);
  return type == 0 ? 1 : type + 2;
}

FXEffectType FXEffectFromMenuItem(SInt32 item) {
  if (item == 1) return 0;
  if (item < 3 || item > 6) BadItem("effect type", item);
  return item - 2;
}

void FXBrushOptionsDialog::FinishCreateSelf() {
  LDialogBox::FinishCreateSelf();
  mPatA = Find<PatternButton>(*this, 'PatA');
  mPatB = Find<PatternButton>(*this, 'PatB');
  mPatD = Find<LPopupButton>(*this, 'PatD');
  mCptA = Find<LCheckBox>(*this, 'CptA');
  mCptB = Find<LCheckBox>(*this, 'CptB');
  mCswA = Find<ColorSwatch>(*this, 'CswA');
  mCswB = Find<ColorSwatch>(*this, 'CswB');
  mColD = Find<LPopupButton>(*this, 'ColD');
  auto row = [this](PaneIDT ca, PaneIDT fa, PaneIDT cb, PaneIDT fb, PaneIDT source) {
    // The braces follow the member order of Row: caption and field of end A, caption and field of
    // end B, then the source pop-up.
    Row r{Find<RubText>(*this, ca), Find<LEditText>(*this, fa), Find<RubText>(*this, cb),
          Find<LEditText>(*this, fb), Find<LPopupButton>(*this, source)};
    r.captionA->SetLinkedPane(r.fieldA);
    r.captionB->SetLinkedPane(r.fieldB);
    return r;
  };
  mOpacity = row('OpAR', 'OpaA', 'OpBR', 'OpaB', 'OpaD');
  mSize = row('SzAR', 'SizA', 'SzBR', 'SizB', 'SizD');
  mSpacing = row('SpAR', 'SpaA', 'SpBR', 'SpaB', 'SpaD');
  mFeather = row('FeAR', 'FeaA', 'FeBR', 'FeaB', 'FeaD');
  mEffect1 = row('E1AR', 'Ef1A', 'E1BR', 'Ef1B', 'Ef1D');
  mEffect2 = row('E2AR', 'Ef2A', 'E2BR', 'Ef2B', 'Ef2D');
  mFeaT = Find<LPopupButton>(*this, 'FeaT');
  mEf1T = Find<LPopupButton>(*this, 'Ef1T');
  mEf2T = Find<LPopupButton>(*this, 'Ef2T');
  mAnAR = Find<RubText>(*this, 'AnAR');
  mAngA = Find<LEditText>(*this, 'AngA');
  mAnAR->SetLinkedPane(mAngA);
  mTrak = Find<LCheckBox>(*this, 'Trak');
  mBord = Find<LCheckBox>(*this, 'Bord');
  mBorA = Find<LEditText>(*this, 'BorA');
  mBswa = Find<ColorSwatch>(*this, 'Bswa');
  // The result is dropped on purpose: the call just makes a dialog without this button fail now,
  // as it does for the other panes. The button itself is served by its message in HandleMessage.
  Find<LControl>(*this, 'cler');
  mPad = Find<ScratchPad>(*this, 'SPad');
  for (int32_t end : {0, 1}) {
    GrPortPtr& backup = end == 0 ? mBackupA : mBackupB;
    GrPortPtr& pattern = end == 0 ? mPatternA : mPatternB;
    // The backup is what RestoreBackupTips gives back to the engine. The pattern is a port of its
    // own with the same bounds, filled from the backup, and it is the one handed to the button and
    // to LoadOrSavePattern.
    GetFXBrushTipPort(end, backup);
    GraphicPort::NewOffscreen(pattern, backup->Bounds(), kPixelFormatBGRA, 0, 1);
    if (pattern.IsEmpty()) ThrowLException(kNilPointerError);
    CopyGrPort(backup, pattern);
    (end == 0 ? mPatA : mPatB)->SetPattern(pattern);
  }
}

// End B counts only when a response source varies the value between its two ends, so callers pass
// "source is not 0".
void FXBrushOptionsDialog::EnableEndB(const Row& row, bool enabled) {
  row.fieldB->SetEnabled(enabled);
  row.captionB->SetEnabled(enabled);
}

// Reads the source from the row's pop-up, so that pop-up must hold its value before the call.
// Caption A is disabled here for effect 0 but not enabled again for the others; typeRow in
// HandleMessage does that first.
void FXBrushOptionsDialog::ShowEffect(const Row& row, LPopupButton* type, FXEffectType effect) {
  const SInt32 source = FXSourceFromMenuItem(row.source->GetValue());
  if (effect == 0) {
    row.captionA->Disable();
    row.fieldA->Disable();
    EnableEndB(row, false);
    row.source->Disable();
  } else {
    row.fieldA->Enable();
    EnableEndB(row, source != 0);
    row.source->Enable();
  }
  type->SetValue(FXEffectMenuItem(effect));
}

void FXBrushOptionsDialog::SetControls(const FXBrushSettings& s) {
  mCptA->SetValue(s.colorizeA != 0 ? 1 : 0);
  mCptB->SetValue(s.colorizeB != 0 ? 1 : 0);
  mPatD->SetValue(FXSourceMenuItem(s.patternSource));
  mCswA->SetColor(s.colorA);
  mCswB->SetColor(s.colorB);
  mColD->SetValue(FXSourceMenuItem(s.colorSource));
  mCswB->SetEnabled(s.colorSource != 0);
  auto show = [this](const Row& row, float a, float b, FXResponseSource source) {
    row.fieldA->SetValue(Shown(a));
    row.fieldB->SetValue(Shown(b));
    row.source->SetValue(FXSourceMenuItem(source));
    EnableEndB(row, source != 0);
  };
  show(mOpacity, s.opacityA, s.opacityB, s.opacitySource);
  show(mSize, s.sizeA, s.sizeB, s.sizeSource);
  show(mSpacing, s.spacingA, s.spacingB, s.spacingSource);
  show(mFeather, s.featherA, s.featherB, s.featherSource);
  mFeaT->SetValue(FXFeatherMenuItem(s.featherType));
  auto effect = [this](const Row& row, LPopupButton* type, float a, float b,
                       FXResponseSource source, FXEffectType kind) {
    FXEffectMenuItem(kind);  // a bad type throws before any control changes
    row.fieldA->SetValue(Shown(a));
    row.fieldB->SetValue(Shown(b));
    row.source->SetValue(FXSourceMenuItem(source));
    ShowEffect(row, type, kind);
  };
  effect(mEffect1, mEf1T, s.effect1A, s.effect1B, s.effect1Source, s.effect1Type);
  effect(mEffect2, mEf2T, s.effect2A, s.effect2B, s.effect2Source, s.effect2Type);
  mAngA->SetValue(Shown(s.angle));
  // The box is the opposite of the setting: a fixedAngle of 1 leaves it unchecked and the angle
  // field enabled. ReadControls and the 'Trak' message invert it the same way.
  mTrak->SetValue(s.fixedAngle != 0 ? 0 : 1);
  mAngA->SetEnabled(s.fixedAngle != 0);
  mAnAR->SetEnabled(s.fixedAngle != 0);
  mBord->SetValue(s.border != 0 ? 1 : 0);
  mBorA->SetValue(Shown(s.borderWidth));
  mBswa->SetColor(s.borderColor);
  mBorA->SetEnabled(s.border != 0);
  mBswa->SetEnabled(s.border != 0);
}

// Disabled fields are read as well, so an end B value survives while its source is 0 and is there
// again when a source is chosen. A pop-up standing on an item that is not a choice throws, with
// the members before it already written.
void FXBrushOptionsDialog::ReadControls(FXBrushSettings& s) const {
  s.colorizeA = mCptA->GetValue() != 0 ? 1 : 0;
  s.colorizeB = mCptB->GetValue() != 0 ? 1 : 0;
  s.patternSource = FXSourceFromMenuItem(mPatD->GetValue());
  s.colorA = mCswA->GetColor();
  s.colorB = mCswB->GetColor();
  s.colorSource = FXSourceFromMenuItem(mColD->GetValue());
  s.opacityA = Held(*mOpacity.fieldA, 0, 100);
  s.opacityB = Held(*mOpacity.fieldB, 0, 100);
  s.opacitySource = FXSourceFromMenuItem(mOpacity.source->GetValue());
  // Size is the one range that starts at 1, so 0 or a negative entry becomes 1.
  s.sizeA = Held(*mSize.fieldA, 1, 150);
  s.sizeB = Held(*mSize.fieldB, 1, 150);
  s.sizeSource = FXSourceFromMenuItem(mSize.source->GetValue());
  s.spacingA = Held(*mSpacing.fieldA, 0, 100);
  s.spacingB = Held(*mSpacing.fieldB, 0, 100);
  s.spacingSource = FXSourceFromMenuItem(mSpacing.source->GetValue());
  s.featherA = Held(*mFeather.fieldA, 0, 100);
  s.featherB = Held(*mFeather.fieldB, 0, 100);
  s.featherSource = FXSourceFromMenuItem(mFeather.source->GetValue());
  s.featherType = FXFeatherFromMenuItem(mFeaT->GetValue());
  s.effect1A = Held(*mEffect1.fieldA, 0, 100);
  s.effect1B = Held(*mEffect1.fieldB, 0, 100);
  s.effect1Source = FXSourceFromMenuItem(mEffect1.source->GetValue());
  s.effect1Type = FXEffectFromMenuItem(mEf1T->GetValue());
  s.effect2A = Held(*mEffect2.fieldA, 0, 100);
  s.effect2B = Held(*mEffect2.fieldB, 0, 100);
  s.effect2Source = FXSourceFromMenuItem(mEffect2.source->GetValue());
  s.effect2Type = FXEffectFromMenuItem(mEf2T->GetValue());
  s.fixedAngle = mTrak->GetValue() == 0 ? 1 : 0;
  // Held, not wrapped: 360 becomes 359, not 0.
  s.angle = Held(*mAngA, 0, 359);
  s.border = mBord->GetValue() != 0 ? 1 : 0;
  s.borderWidth = Held(*mBorA, 0, 150);
  s.borderColor = mBswa->GetColor();
}

// Works on the controls and patterns alone; the settings record is not touched until ReadControls
// runs on OK. The source and type pop-ups, 'Trak' and 'Bord' refresh what depends on them, and the
// pattern and clear buttons act immediately.
void FXBrushOptionsDialog::HandleMessage(MessageT message) {
  auto sourceRow = [this](const Row& row) {
    EnableEndB(row, FXSourceFromMenuItem(row.source->GetValue()) != 0);
  };
  auto typeRow = [this](const Row& row, LPopupButton* type) {
    const FXEffectType kind = FXEffectFromMenuItem(type->GetValue());
    // Has to come from here, because ShowEffect leaves caption A as it finds it when the effect is
    // not 0.
    if (kind != 0) row.captionA->Enable();
    ShowEffect(row, type, kind);
  };
  switch (message) {
    case 'ColD':
      mCswB->SetEnabled(FXSourceFromMenuItem(mColD->GetValue()) != 0);
      break;
    case 'OpaD':
      sourceRow(mOpacity);
      break;
    case 'SizD':
      sourceRow(mSize);
      break;
    case 'SpaD':
      sourceRow(mSpacing);
      break;
    case 'FeaD':
      sourceRow(mFeather);
      break;
    case 'Ef1D':
      sourceRow(mEffect1);
      break;
    case 'Ef2D':
      sourceRow(mEffect2);
      break;
    case 'Ef1T':
      typeRow(mEffect1, mEf1T);
      break;
    case 'Ef2T':
      typeRow(mEffect2, mEf2T);
      break;
    case 'Trak':
      // Checked means the angle is not fixed, so the field and its caption are enabled only while
      // the box is off.
      mAngA->SetEnabled(mTrak->GetValue() == 0);
      mAnAR->SetEnabled(mTrak->GetValue() == 0);
      break;
    case 'Bord':
      mBorA->SetEnabled(mBord->GetValue() != 0);
      mBswa->SetEnabled(mBord->GetValue() != 0);
      break;
    case 'PatA':
      LoadOrSavePattern(0, *mPatA, mPatternA);
      break;
    case 'PatB':
      LoadOrSavePattern(1, *mPatB, mPatternB);
      break;
    case 'cler':
      mPad->Clear();
      break;
    default:
      // Fields, swatches, the tint boxes, 'PatD' and 'FeaT' are read when needed.
      break;
  }
}

void FXBrushOptionsDialog::LoadOrSavePattern(int32_t end, PatternButton& button,
                                             GrPortPtr& pattern) {
  // A true answer marks the patterns as changed, which later makes OK ask for a preset to keep
  // them in.
  if (LoadOrSaveFXPattern(end, button, pattern)) NotePatternsChanged();
}

// Needed besides ApplyFXBrushSettings on Cancel, because the tips are held apart from the settings
// record. It works from the ports filled in FinishCreateSelf.
void FXBrushOptionsDialog::RestoreBackupTips() {
  SetFXBrushTipFromPort(0, mBackupA, true);
  SetFXBrushTipFromPort(1, mBackupB, true);
}

void RegisterFXBrushOptionsDialogClass() {
  URegistrar::RegisterPaneClass(FXBrushOptionsDialog::class_ID, MakeFXBrushOptionsDialog);
}

namespace {

// A static inside a function is built on first use, so the source can be set during start-up
// whatever order other globals are built in. The reference lets SetFXBrushesListSource replace it.
std::function<BrushesView*()>& BrushesListSource() {
  static std::function<BrushesView*()> source;
  return source;
}

// Asks the source anew on each call instead of keeping a view pointer, so the answer follows
// whatever view the source finds at that moment. Null when no source is set.
BrushesView* FindBrushesList() { return BrushesListSource() ? BrushesListSource()() : nullptr; }

// The changed patterns kept in a new preset, which becomes the current one; false: stay open.
bool SaveChangedPatterns(LCommander* superCommander) {
  // Declining here, or cancelling the name dialog below, answers false, and the options dialog
  // stays open with its patterns still marked as changed.
  if (!AskOKCancel(GetAppString(kMsgFXPatternsChangedSave))) return false;
  BrushesView* list = FindBrushesList();
  if (list == nullptr)
    ThrowLException(kGenericError,
                    "FX Brush Settings: no brushes list 'BRsH' to save the changed patterns in");
  // Position past the end: the list holds it to its last entry, the new preset.
  if (!list->SaveFXBrushAs(1000, superCommander)) return false;
  FXBrushDirDbase& catalogue = GetFXBrushCatalogue();
  // The new preset is taken as the last of the current folder: with 12 brushes, index 11 is
  // selected. An empty folder selects nothing, which avoids an index of -1.
  if (const SInt32 count = catalogue.GetCurrentFolderCount(); count > 0)
    catalogue.SelectBrush(count - 1);
  return true;
}

}  // namespace

// Must be set before changed patterns can be saved: without a source there is no list, and
// SaveChangedPatterns throws.
void SetFXBrushesListSource(std::function<BrushesView*()> source) {
  BrushesListSource() = std::move(source);
}

bool RunFXBrushOptionsDialog(FXBrushSettings& settings, LCommander* superCommander) {
  StKeepTarget keep(SwitchTargetToFrontDocument);
  StDialogHandler handler(kFXBrushOptionsDialogID, DialogSuperCommander(superCommander));
  auto* dialog = dynamic_cast<FXBrushOptionsDialog*>(handler.GetDialog());
  if (dialog == nullptr) ThrowLException(kNilPointerError);
  // The order matters: the tool options go into the engine first, then the engine's settings are
  // captured, so the controls and the copy kept for Cancel both start from the synchronised brush.
  SyncFXBrushFromOptions(ToolOptionsOf(*dialog), false);
  CaptureFXBrushSettings(settings);
  const FXBrushSettings entry = settings;
  dialog->SetControls(settings);
  for (;;) {
    const MessageT message = handler.DoDialog();
    if (message == msg_Cancel) {
      // Settings and tips are both put back, and the caller's record is reset to the values
      // captured on entry, not to what it held before the call.
      ApplyFXBrushSettings(entry);
      dialog->RestoreBackupTips();
      settings = entry;
      return false;
    }
    if (message == msg_OK) {
      // Changed patterns live only in the engine until a preset file holds them.
      if (dialog->ArePatternsChanged() && !SaveChangedPatterns(superCommander)) continue;
      // The values are only handed back to the caller; this function does not apply them to the
      // engine on OK.
      dialog->ReadControls(settings);
      return true;
    }
    dialog->HandleMessage(message);
  }
}
