// "Save FX Brush": asks for the name of a new FX-brush preset. An empty name never leaves the
// dialog (OK beeps and waits); the field holds at most 31 characters.
#pragma once

#include "platform/classlib/LDialogBox.h"
#include "platform/toolbox/MacTypes.h"

class LEditText;

enum : ResID { kFXBrushNameDialogID = 29053 };

class FXBrushNameDialog : public LDialogBox {
 public:
  static constexpr ClassIDT class_ID = 'FXNm';
  using LDialogBox::LDialogBox;
  ClassIDT GetClassID() const override { return class_ID; }

  // A missing 'Name' pane, or one that is not an edit field, throws LException -1.
  void FinishCreateSelf() override;
  LEditText& NameField() const { return *mName; }

 private:
  LEditText* mName = nullptr;
};

void RegisterFXBrushNameDialogClass();

// True with the typed name (not empty) in `name`; false when cancelled, `name` untouched.
// `superCommander` null: the application. A window of another class throws LException 'nilP'.
bool RunFXBrushNameDialog(Str255 name, LCommander* superCommander = nullptr);

// "Delete FX Brush": the name dialog without its field, its caption widened to hold the message.
// True on OK, false on Cancel. A dialog without caption pane 1 throws LException -1.
bool ConfirmDeleteFXBrush(ConstStr255Param message, LCommander* superCommander = nullptr);
