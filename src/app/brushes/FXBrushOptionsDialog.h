// "FX Brush Settings": edits the FX-brush engine's current brush as an FXBrushSettings record.
// Every parameter has an end A and an end B value and a response source; a constant source has no
// end B, so its B controls are disabled. The pattern buttons load or save each end's brush tip
// (FXBrushPatternFiles.h), which goes into the engine at once; Cancel puts the engine's values and
// both tips back as they were when the dialog opened. Strokes on the try-out pad ('SPad',
// FXBrushScratchPad.h) take the dialog's values into the engine; "Clear" empties the pad.
#pragma once

#include <functional>

#include "graphics/GraphicPort.h"
#include "paint/fxbrush/FXBrushSettings.h"
#include "platform/classlib/LDialogBox.h"

class BrushesView;
class ColorSwatch;
class LCheckBox;
class LEditText;
class LPopupButton;
class PatternButton;
class RubText;
class ScratchPad;

enum : ResID { kFXBrushOptionsDialogID = 29049 };
constexpr SInt32 kMsgFXPatternsChangedSave = 862;

// Pop-up items and the record's codes. The sources' menu puts pressure (3) before direction (2);
// item 2 of the source and effect menus is a separator, which throws LException -1.
SInt32 FXSourceMenuItem(FXResponseSource source);
FXResponseSource FXSourceFromMenuItem(SInt32 item);
SInt32 FXFeatherMenuItem(FXFeatherType type);  // 0 shows as "edge"
FXFeatherType FXFeatherFromMenuItem(SInt32 item);
SInt32 FXEffectMenuItem(FXEffectType type);
FXEffectType FXEffectFromMenuItem(SInt32 item);

class FXBrushOptionsDialog : public LDialogBox {
 public:
  static constexpr ClassIDT class_ID = 'BrOp';
  using LDialogBox::LDialogBox;
  ClassIDT GetClassID() const override { return class_ID; }

  // Finds every control (a missing one, or one of another class, throws LException -1), copies
  // both engine tips into the backups and the pattern buttons and links the drag captions.
  void FinishCreateSelf() override;
  // A source or type code outside 0 to 4 throws LException -1.
  void SetControls(const FXBrushSettings& settings);
  // Every field but the name, held to the dialog's ranges.
  void ReadControls(FXBrushSettings& settings) const;
  void HandleMessage(MessageT message);
  void LoadOrSavePattern(int32_t end, PatternButton& button, GrPortPtr& pattern);
  // A pattern was loaded into either end since the dialog opened: it must be saved as a preset
  // before the dialog takes OK.
  bool ArePatternsChanged() const { return mPatternsChanged; }
  void NotePatternsChanged() { mPatternsChanged = true; }
  // Cancel: both tips back into the engine with their alpha.
  void RestoreBackupTips();

 private:
  struct Row {
    RubText* captionA;
    LEditText* fieldA;
    RubText* captionB;
    LEditText* fieldB;
    LPopupButton* source;
  };
  void EnableEndB(const Row& row, bool enabled);
  void ShowEffect(const Row& row, LPopupButton* type, FXEffectType effect);

  PatternButton* mPatA = nullptr;
  PatternButton* mPatB = nullptr;
  LPopupButton* mPatD = nullptr;
  LCheckBox* mCptA = nullptr;
  LCheckBox* mCptB = nullptr;
  ColorSwatch* mCswA = nullptr;
  ColorSwatch* mCswB = nullptr;
  LPopupButton* mColD = nullptr;
  Row mOpacity{}, mSize{}, mSpacing{}, mFeather{}, mEffect1{}, mEffect2{};
  LPopupButton* mFeaT = nullptr;
  LPopupButton* mEf1T = nullptr;
  LPopupButton* mEf2T = nullptr;
  RubText* mAnAR = nullptr;
  LEditText* mAngA = nullptr;
  LCheckBox* mTrak = nullptr;
  LCheckBox* mBord = nullptr;
  LEditText* mBorA = nullptr;
  ColorSwatch* mBswa = nullptr;
  ScratchPad* mPad = nullptr;
  GrPortPtr mBackupA, mBackupB, mPatternA, mPatternB;
  bool mPatternsChanged = false;
};

void RegisterFXBrushOptionsDialogClass();

// Where OK with changed patterns saves them: the Brush Options palette's brushes list, which the
// application lends at start-up; without one OK says there is no list.
void SetFXBrushesListSource(std::function<BrushesView*()> source);

// Runs the dialog on `settings`, filled from the engine first, after the engine's size, feather
// and spacing follow the tool options. OK: true, the record holds the dialog's values for the
// caller to apply (the engine is left as it is). Cancel: false, the record and the engine as they
// were when the dialog opened. With changed patterns OK first asks to save the engine's brush as
// a preset (the brushes list missing: -1); declining, or cancelling the name, stays in the dialog;
// after the save the new preset is the catalogue's current one.
bool RunFXBrushOptionsDialog(FXBrushSettings& settings, LCommander* superCommander = nullptr);
