/*
 * Runs the application's small modal dialogs, one function for each question. A function builds a
 * handler from a dialog resource, finds the panes by ID, fills them, and runs the dialog until a
 * button or an accepted entry ends it. In/out arguments are written only after OK, so Cancel
 * leaves the caller's values as they were. Entries are treated in three ways: pulled to a limit,
 * refused with a beep and asked again, or returned as typed for the caller to judge.
 */
#include "app/shell/SmallDialogs.h"

#include <algorithm>
#include <cstring>

#include "anim/Parameter.h"
#include "anim/ParameterUIAttributes.h"
#include "anim/ValueDialogRules.h"
#include "app/project/BinItems.h"
#include "app/shell/PrefsSettings.h"
#include "app/shell/WindowServices.h"
#include "base/PStrings.h"
#include "imageops/mattes/RotosplineMattes.h"
#include "media/AviCompressor.h"
#include "media/SaveJob.h"
#include "platform/classlib/LApplication.h"
#include "platform/classlib/LDialogBox.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/StDialogHandler.h"
#include "platform/classlib/UReanimator.h"
#include "platform/classlib/ViewBackend.h"
#include "ui/text/RubText.h"

namespace {

// A missing pane and a pane of another class end in the same exception, so callers use the
// reference without a check. The dialogs look up their panes before the first round, which brings
// a mismatch between code and resource to light before the user can type anything.
template <typename Pane>
Pane& FindPane(LDialogBox& dialog, PaneIDT id) {
  auto* pane = dynamic_cast<Pane*>(dialog.FindPaneByID(id));
  if (pane == nullptr) ThrowLException(-1, "dialog: pane {} missing or of another class", id);
  return *pane;
}

// Rounds of the dialog until one of its buttons answers.
MessageT RunUntilAnswered(StDialogHandler& handler) {
  // Messages other than OK and Cancel are dropped here. Dialogs that must react to their fields,
  // popup or check box while open, the point and locked-pair ones, therefore call DoDialog in
  // loops of their own.
  for (;;) {
    const MessageT message = handler.DoDialog();
    if (message == msg_OK || message == msg_Cancel) return message;
  }
}

// With the whole text selected, the next key typed replaces it. That is why the loops that refuse
// an entry call this again before the next round.
void TakeKeyboard(LEditText& field) {
  field.SelectAll();
  LCommander::SwitchTarget(&field);
}

// The single-value dialog with its title and caption set and the value field found.
LEditText& PrepareSingleValue(StDialogHandler& handler, ConstStr255Param windowTitle,
                              ConstStr255Param label) {
  // The returned field is part of the handler's dialog, so the reference must not be used after
  // the handler is gone.
  LDialogBox& dialog = *handler.GetDialog();
  LEditText& field = FindPane<LEditText>(dialog, 'ValU');
  LCaption& caption = FindPane<LCaption>(dialog, 'Name');
  dialog.SetDescriptor(windowTitle);
  caption.SetDescriptor(label);
  return field;
}

// No range is checked here: each caller clamps the number, has already tested the text, or passes
// it on as typed. What an empty field gives is up to ParseFieldInteger.
SInt32 FieldInteger(const LEditText& field) {
  Str255 text;
  field.GetDescriptor(text);
  return ParseFieldInteger(text);
}

}  // namespace

// The result can still be null when there is no application object, which is why
// ProgramSaveQuestions tests it.
LCommander* DialogSuperCommander(LCommander* given) {
  return given != nullptr ? given : static_cast<LCommander*>(LApplication::GetApplication());
}

// A filter sees one key and not the text around it, so it lets a second point through as well.
// Whether the finished text is a number is for the parser to settle after OK.
EKeyStatus DecimalKeyFilter(UInt16 character, UInt16 modifiers) {
  if ((character & 0xFF) == '.') return keyStatus_Input;
  return IntegerKeyFilter(character, modifiers);
}

bool RunSingleValueDialog(ConstStr255Param windowTitle, ConstStr255Param label, SInt32& ioValue,
                          LCommander* superCommander) {
  // Declared before the handler and so destroyed after it, as C++ unwinds locals in reverse. The
  // other dialogs here keep the same order, so the target is dealt with once the dialog handler
  // has gone.
  StKeepTarget keep(SwitchTargetToFrontDocument);
  StDialogHandler handler(kSingleValueDialogID, DialogSuperCommander(superCommander));
  LEditText& field = PrepareSingleValue(handler, windowTitle, label);
  field.SetValue(ioValue);
  TakeKeyboard(field);
  if (RunUntilAnswered(handler) != msg_OK) return false;
  // An entry outside the limits is moved to the nearest one without a beep; RunIntegerValueDialog
  // refuses it instead.
  SInt32 value = FieldInteger(field);
  // An empty field or 0 is below what the field holds; six digits cannot pass the top.
  if (value < kSingleValueMin) value = kSingleValueMin;
  if (value > kSingleValueMax) value = kSingleValueMax;
  ioValue = value;
  return true;
}

bool RunSingleFloatDialog(ConstStr255Param windowTitle, ConstStr255Param label, double& ioValue,
                          LCommander* superCommander) {
  StKeepTarget keep(SwitchTargetToFrontDocument);
  StDialogHandler handler(kSingleValueDialogID, DialogSuperCommander(superCommander));
  LEditText& field = PrepareSingleValue(handler, windowTitle, label);
  field.SetKeyFilter(DecimalKeyFilter);
  // Shown truncated toward zero; a value outside the 32-bit range shows its nearest end.
  double shown = ioValue;
  // Both bounds must be applied before the cast, because converting NaN or an out-of-range double
  // to a 32-bit integer is undefined. The test is negated because any comparison with NaN is
  // false. So 12.9 shows as 12, -12.9 as -12 and 5e9 as 2147483647.
  if (!(shown > -2147483648.0)) shown = -2147483648.0;  // NaN too
  if (shown > 2147483647.0) shown = 2147483647.0;
  field.SetValue(SInt32(shown));
  TakeKeyboard(field);
  if (RunUntilAnswered(handler) != msg_OK) return false;
  Str255 text;
  field.GetDescriptor(text);
  // The result comes from the field's text alone, and no limits are applied to it.
  ioValue = ParseFieldDecimal(text);
  return true;
}

bool RunIntegerValueDialog(ConstStr255Param name, SInt32 minimum, SInt32 maximum, SInt32& ioValue,
                           LCommander* superCommander) {
  StKeepTarget keep(SwitchTargetToFrontDocument);
  StDialogHandler handler(kIntegerValueDialogID, DialogSuperCommander(superCommander));
  LDialogBox& dialog = *handler.GetDialog();
  LEditText& field = FindPane<LEditText>(dialog, 'VALu');
  LCaption& lowest = FindPane<LCaption>(dialog, 'MINv');
  LCaption& highest = FindPane<LCaption>(dialog, 'MAXv');
  FindPane<LCaption>(dialog, 'Name').SetDescriptor(name);
  field.SetKeyFilter(IntegerKeyFilter);
  field.SetValue(ioValue);
  Str255 limit;
  StdStringToPStr(std::to_string(minimum), limit);
  lowest.SetDescriptor(limit);
  StdStringToPStr(std::to_string(maximum), limit);
  highest.SetDescriptor(limit);
  // Only Cancel or an accepted number leaves this loop. A refused text stays in the field,
  // selected again at the top of the next round, and `ioValue` is not touched meanwhile.
  for (;;) {
    TakeKeyboard(field);
    if (RunUntilAnswered(handler) != msg_OK) return false;
    Str255 text;
    field.GetDescriptor(text);
    SInt32 value = 0;
    if (AcceptIntegerText(PStrToStdString(text), minimum, maximum, &value)) {
      ioValue = value;
      return true;
    }
    // Without a backend there is no beep, but the question is still asked again.
    if (ViewBackend* backend = GetDefaultViewBackend()) backend->Beep();
  }
}

bool RunFixedValueDialog(ConstStr255Param name, Fixed minimum, Fixed maximum, Fixed& ioValue,
                         int digits, bool percent, LCommander* superCommander) {
  StKeepTarget keep(SwitchTargetToFrontDocument);
  StDialogHandler handler(kFixedValueDialogID, DialogSuperCommander(superCommander));
  LDialogBox& dialog = *handler.GetDialog();
  LEditText& field = FindPane<LEditText>(dialog, 'VALu');
  LCaption& lowest = FindPane<LCaption>(dialog, 'MINv');
  LCaption& highest = FindPane<LCaption>(dialog, 'MAXv');
  FindPane<LCaption>(dialog, 'Name').SetDescriptor(name);
  // The value and both limits are turned into text together. `percent` goes in here and again into
  // AcceptFixedTexts below; the two calls must agree, or the typed text would be read on another
  // scale than the one shown.
  const FixedDialogTexts shown = ShowFixedDialog(minimum, maximum, ioValue, digits, percent);
  // This caption is looked up only when it is needed, so a value without percent never depends on
  // the pane being there.
  if (shown.showPercent) FindPane<LCaption>(dialog, '%Cap').Show();
  Str255 text;
  field.SetKeyFilter(DecimalKeyFilter);
  StdStringToPStr(shown.value, text);
  field.SetDescriptor(text);
  StdStringToPStr(shown.minimum, text);
  lowest.SetDescriptor(text);
  StdStringToPStr(shown.maximum, text);
  highest.SetDescriptor(text);
  for (;;) {
    TakeKeyboard(field);
    if (RunUntilAnswered(handler) != msg_OK) return false;
    // The limits compared are the texts shown.
    FixedDialogTexts typed;
    // Reading the limits back from the captions puts them through the same text form as the entry.
    // If a limit of 1/3 is shown as 0.33, it is compared as 0.33, and a user who types exactly
    // what the caption says meets it.
    field.GetDescriptor(text);
    typed.value = PStrToStdString(text);
    lowest.GetDescriptor(text);
    typed.minimum = PStrToStdString(text);
    highest.GetDescriptor(text);
    typed.maximum = PStrToStdString(text);
    Fixed value = 0;
    if (AcceptFixedTexts(typed, percent, &value)) {
      ioValue = value;
      return true;
    }
    if (ViewBackend* backend = GetDefaultViewBackend()) backend->Beep();
  }
}

namespace {

// The decimal filter with a sign: points and angles may be negative.
EKeyStatus SignedDecimalKeyFilter(UInt16 character, UInt16 modifiers) {
  // Like the point, a minus is let through wherever it is typed, since the position is not known
  // here.
  if ((character & 0xFF) == '-') return keyStatus_Input;
  return DecimalKeyFilter(character, modifiers);
}

std::string FieldText(const LEditText& field) {
  Str255 text;
  field.GetDescriptor(text);
  return PStrToStdString(text);
}

// The point and locked-pair loops listen to the same fields they write. If these writes sent
// messages, the loops would take them for edits and convert their own rounded text again.
void SetFieldText(LEditText& field, const std::string& text) {
  Str255 pascal;
  StdStringToPStr(text, pascal);
  // Set by the dialog, not typed: the field must not answer with its own message.
  StStopBroadcasting quiet(&field);
  field.SetDescriptor(pascal);
}

// Both coordinates as "%f" reads them; false when either field does not begin with a number.
bool ReadPairFields(const LEditText& x, const LEditText& y, Point2D<float>& out) {
  // The second field is not read when the first fails, so `out` may be partly filled on false.
  // Callers use it only after true.
  return ScanFloat(FieldText(x), &out.x) && ScanFloat(FieldText(y), &out.y);
}

// The two flags let a caller leave one field alone, above all the one being typed in, whose
// half-finished text would otherwise be replaced under the user's hands.
void ShowPairInFields(Point2D<float> shown, LEditText& x, LEditText& y, bool setX, bool setY) {
  if (setX) SetFieldText(x, PairFieldText(shown.x));
  if (setY) SetFieldText(y, PairFieldText(shown.y));
}

void BeepOnce() {
  if (ViewBackend* backend = GetDefaultViewBackend()) backend->Beep();
}

}  // namespace

bool RunAngleValueDialog(ConstStr255Param name, Fixed& ioValue, int digits,
                         LCommander* superCommander) {
  StKeepTarget keep(SwitchTargetToFrontDocument);
  StDialogHandler handler(kAngleValueDialogID, DialogSuperCommander(superCommander));
  LDialogBox& dialog = *handler.GetDialog();
  LEditText& revolutions = FindPane<LEditText>(dialog, 'VALu');
  LEditText& degrees = FindPane<LEditText>(dialog, 'Degr');
  FindPane<LCaption>(dialog, 'Name').SetDescriptor(name);
  // Turns take the integer filter, while degrees take a fraction and a sign; the two texts
  // together make one angle.
  revolutions.SetKeyFilter(IntegerKeyFilter);
  degrees.SetKeyFilter(SignedDecimalKeyFilter);
  const AngleDialogTexts shown = ShowAngleDialog(ioValue, digits);
  SetFieldText(revolutions, shown.revolutions);
  SetFieldText(degrees, shown.degrees);
  TakeKeyboard(revolutions);
  if (RunUntilAnswered(handler) != msg_OK) return false;
  // No limits are passed and nothing is refused, so the first OK ends the dialog whatever was
  // typed.
  ioValue = AcceptAngleTexts({FieldText(revolutions), FieldText(degrees)});
  return true;
}

bool RunPointValueDialog(const Parameter& parameter, const DialogFrames& frames,
                         Point2D<float>& ioValue, LCommander* superCommander) {
  // Checked before the dialog is built, so a parameter of the wrong kind throws with nothing on
  // the screen.
  const auto* ui = dynamic_cast<const PointUIAttributes*>(parameter.GetUIAttributes());
  if (ui == nullptr) ThrowLException(kNilPointerError, "point dialog: not a point control");
  StKeepTarget keep(SwitchTargetToFrontDocument);
  StDialogHandler handler(kPointValueDialogID, DialogSuperCommander(superCommander));
  LDialogBox& dialog = *handler.GetDialog();
  LEditText& x = FindPane<LEditText>(dialog, 'VALu');
  LEditText& y = FindPane<LEditText>(dialog, 'Degr');
  LPopupButton& units = FindPane<LPopupButton>(dialog, 'UPop');
  Str255 text;
  StdStringToPStr(ui->GetName(), text);
  FindPane<LCaption>(dialog, 'Name').SetDescriptor(text);
  x.SetKeyFilter(SignedDecimalKeyFilter);
  y.SetKeyFilter(SignedDecimalKeyFilter);
  // `unit` records the unit the fields are written in. It is kept apart from the popup, whose own
  // value has already changed by the time its message arrives.
  SInt32 unit = kPixelUnits;
  units.SetValue(unit);
  // The point in the parameter's own units, updated at each readable edit. `ioValue` waits for OK.
  Point2D<float> working = ioValue;
  ShowPairInFields(PointToDisplayUnits(parameter, frames, unit, working), x, y, true, true);
  TakeKeyboard(x);
  for (;;) {
    const MessageT message = handler.DoDialog();
    Point2D<float> typed;
    if (message == msg_Cancel) return false;
    if (message == msg_OK) {
      // If a field cannot be read at OK, the last readable pair is returned. Typing 50, then
      // emptying the field and pressing OK still gives the pair with 50, provided the edit to 50
      // was announced.
      if (ReadPairFields(x, y, typed))
        working = PointFromDisplayUnits(parameter, frames, unit, typed);
      ioValue = working;
      return true;
    }
    if (message == 'UPop') {
      if (!ReadPairFields(x, y, typed)) continue;
      // The fields still hold numbers in the old unit, so they are converted before `unit` takes
      // the new choice. The other way round, 100 typed as pixels would be read as 100 of the new
      // unit.
      working = PointFromDisplayUnits(parameter, frames, unit, typed);
      unit = units.GetValue();
      ShowPairInFields(PointToDisplayUnits(parameter, frames, unit, working), x, y, true, true);
    } else if (message == 'VALu' || message == 'Degr') {
      if (!ReadPairFields(x, y, typed)) continue;
      working = PointFromDisplayUnits(parameter, frames, unit, typed);
      // What is shown is held to the limits; the value keeps what was typed.
      const Point2D<float> held{
          float(std::clamp(double(working.x), ui->GetMinimum(0), ui->GetMaximum(0))),
          float(std::clamp(double(working.y), ui->GetMinimum(1), ui->GetMaximum(1)))};
      const Point2D<float> shown = PointToDisplayUnits(parameter, frames, unit, held);
      // A float that goes through double and back is unchanged, so a difference here means the
      // clamp moved it. With a maximum of 100, a typed 150 is held at 100: that field is rewritten
      // with a beep, while the other keeps its text.
      if (held.x != working.x) {
        ShowPairInFields(shown, x, y, true, false);
        BeepOnce();
      }
      if (held.y != working.y) {
        ShowPairInFields(shown, x, y, false, true);
        BeepOnce();
      }
    }
  }
}

bool RunLockedPairValueDialog(Parameter& parameter, const DialogFrames& frames,
                              Point2D<float> minimum, Point2D<float> maximum,
                              Point2D<float>& ioValue, LCommander* superCommander) {
  // The attributes are not const here because OK stores the state of the lock in them.
  auto* ui = dynamic_cast<FixedSliderLockedPairUIAttributes*>(parameter.GetUIAttributes());
  if (ui == nullptr) ThrowLException(kNilPointerError, "scale dialog: not a locked pair");
  StKeepTarget keep(SwitchTargetToFrontDocument);
  StDialogHandler handler(kLockedPairValueDialogID, DialogSuperCommander(superCommander));
  LDialogBox& dialog = *handler.GetDialog();
  LEditText& x = FindPane<LEditText>(dialog, 'VALu');
  LEditText& y = FindPane<LEditText>(dialog, 'Degr');
  LPopupButton& units = FindPane<LPopupButton>(dialog, 'UPop');
  LCheckBox& lock = FindPane<LCheckBox>(dialog, 'Lock');
  Str255 text;
  StdStringToPStr(ui->GetName(), text);
  FindPane<LCaption>(dialog, 'Name').SetDescriptor(text);
  x.SetKeyFilter(SignedDecimalKeyFilter);
  y.SetKeyFilter(SignedDecimalKeyFilter);
  SInt32 unit = kPercentOfSource;
  units.SetValue(unit);
  {
    // Setting the box must not look like a click, or the loop would get a 'Lock' message before
    // the user did anything. The braces end the silence before the loop starts, so real clicks are
    // heard.
    StStopBroadcasting quiet(&lock);
    lock.SetValue(ui->IsLocked() ? 1 : 0);
  }
  // The ratio is y per x: 50 and 100 give 2. A zero x would divide by zero, so equal scales are
  // assumed instead.
  float ratio = ioValue.x != 0.0f ? ioValue.y / ioValue.x : 1.0f;
  ShowPairInFields(ScaleToDisplayUnits(frames, unit, ioValue), x, y, true, true);
  TakeKeyboard(x);
  for (;;) {
    const MessageT message = handler.DoDialog();
    Point2D<float> typed, working;
    if (message == msg_Cancel) return false;
    if (message == msg_OK) {
      // When either field is unreadable, the incoming value stands.
      if (ReadPairFields(x, y, typed)) ioValue = ScaleFromDisplayUnits(frames, unit, typed);
      ui->SetLocked(lock.GetValue() != 0);
      if (ioValue.x < minimum.x || ioValue.y < minimum.y || ioValue.x > maximum.x ||
          ioValue.y > maximum.y) {
        BeepOnce();
        return false;
      }
      return true;
    }
    // A field that was just emptied or holds only a minus is an entry in progress, so the round is
    // skipped and the other field is left as it is.
    if (!ReadPairFields(x, y, typed)) continue;
    // Converted with the unit the fields were written in, before the popup branch below changes
    // `unit`.
    working = ScaleFromDisplayUnits(frames, unit, typed);
    if (message == 'Lock') {
      // Unlocking changes no number. Locking recomputes y from x by the stored ratio, which
      // unlocked edits have kept up to date.
      if (lock.GetValue() == 0) continue;
      working.y = ratio * working.x;
      ShowPairInFields(ScaleToDisplayUnits(frames, unit, working), x, y, true, true);
    } else if (message == 'UPop') {
      unit = units.GetValue();
      ShowPairInFields(ScaleToDisplayUnits(frames, unit, working), x, y, true, true);
    } else if ((message == 'VALu' || message == 'Degr') && lock.GetValue() != 0) {
      // The field not being edited follows the other. With a ratio of 2, an x of 30 gives a y of
      // 60, and a y of 80 gives an x of 40. With a ratio of 0, x cannot be derived from y and
      // stays as it is. The flags then rewrite only the field that followed.
      if (message == 'VALu')
        working.y = ratio * working.x;
      else
        working.x = ratio != 0.0f ? working.y / ratio : working.x;
      ShowPairInFields(ScaleToDisplayUnits(frames, unit, working), x, y, message == 'Degr',
                       message == 'VALu');
    } else if (message == 'VALu' || message == 'Degr') {
      // An unlocked edit sets the proportion that the next lock will hold: 40 and 60 give 1.5.
      ratio = working.x != 0.0f ? working.y / working.x : 1.0f;
    }
  }
}

bool RunGetStringDialog(ConstStr255Param windowTitle, ConstStr255Param label, Str255 ioText,
                        LCommander* superCommander) {
  StKeepTarget keep(SwitchTargetToFrontDocument);
  StDialogHandler handler(kGetStringDialogID, DialogSuperCommander(superCommander));
  LDialogBox& dialog = *handler.GetDialog();
  LEditText& field = FindPane<LEditText>(dialog, 3);
  LCaption& caption = FindPane<LCaption>(dialog, 2);
  dialog.SetDescriptor(windowTitle);
  caption.SetDescriptor(label);
  field.SetDescriptor(ioText);
  TakeKeyboard(field);
  if (RunUntilAnswered(handler) != msg_OK) return false;
  // Written straight into the caller's buffer, which must have room for a whole Str255, as the
  // array parameter is only a pointer here.
  field.GetDescriptor(ioText);
  return true;
}

void RunPlugInMessageDialog(ConstStr255Param effectName, ConstStr255Param text,
                            LCommander* superCommander) {
  // A render under the dialog may ask again; one message at a time.
  static bool showing = false;
  // A second message is dropped, not queued: its caller returns at once and its text is never
  // shown.
  if (showing) return;
  showing = true;
  // The flag is cleared however the function ends, also when a missing pane throws; otherwise no
  // later message could appear. Declared before the handler, it is cleared only after the handler
  // has been destroyed.
  struct Done {
    ~Done() { showing = false; }
  } done;
  StKeepTarget keep(SwitchTargetToFrontDocument);
  StDialogHandler handler(kPlugInDialogID, DialogSuperCommander(superCommander));
  LDialogBox& dialog = *handler.GetDialog();
  // The first byte of a Pascal string is its length, so an empty name keeps the title from the
  // resource.
  if (effectName[0] > 0) dialog.SetDescriptor(effectName);
  FindPane<LCaption>(dialog, 'msgc').SetDescriptor(text);
  // Only OK ends this dialog; any other message, Cancel included, starts another round.
  while (handler.DoDialog() != msg_OK) {
  }
}

bool RunReplaceFilesDialog(LCommander* superCommander) {
  StKeepTarget keep(SwitchTargetToFrontDocument);
  StDialogHandler handler(kReplaceFilesDialogID, DialogSuperCommander(superCommander));
  return RunUntilAnswered(handler) == msg_OK;
}

void RunInvalidEntryAlert(ConstStr255Param message, LCommander* superCommander) {
  StKeepTarget keep(SwitchTargetToFrontDocument);
  StDialogHandler handler(kInvalidEntryAlertID, DialogSuperCommander(superCommander));
  FindPane<LCaption>(*handler.GetDialog(), 'Text').SetDescriptor(message);
  // The answer is ignored because either button just closes the alert.
  RunUntilAnswered(handler);
}

// Gathers what a save may have to ask. The compression dialog is a service looked up from `over`,
// or from the application when that is null; if it is not found, that question keeps its default.
// The callbacks capture nothing, so they do not depend on `over` staying alive. The compressor
// entry holds a pointer into the live preferences, not a copy of them.
SaveDialogQuestions ProgramSaveQuestions(LCommander* over) {
  SaveDialogQuestions questions;
  if (const LCommander* from = DialogSuperCommander(over))
    if (const auto* dialog = from->FindService<CompressionSettingsDialog>())
      questions.compressionSettings = *dialog;
  questions.replaceFiles = [] { return RunReplaceFilesDialog(); };
  questions.invalidEntry = [](const std::string& message) {
    Str255 text;
    StdStringToPStr(message, text);
    RunInvalidEntryAlert(text);
  };
  // An AVI export asks for its compressor, preset with the one the preferences remember.
  questions.aviCompressor = {SystemAviCompressorDialog(), &LiveGeneralSettings().avi, nullptr};
  return questions;
}

bool RunWiggleSettingsDialog(SInt32& ioHorizontal, SInt32& ioVertical, LCommander* superCommander) {
  StKeepTarget keep(SwitchTargetToFrontDocument);
  StDialogHandler handler(kWiggleSettingsDialogID, DialogSuperCommander(superCommander));
  LDialogBox& dialog = *handler.GetDialog();
  LEditText& horizontal = FindPane<LEditText>(dialog, 'Horz');
  LEditText& vertical = FindPane<LEditText>(dialog, 'Vert');
  FindPane<RubText>(dialog, 'HRub').SetLinkedPane(&horizontal);
  FindPane<RubText>(dialog, 'VRub').SetLinkedPane(&vertical);
  horizontal.SetValue(ioHorizontal);
  vertical.SetValue(ioVertical);
  TakeKeyboard(horizontal);
  if (RunUntilAnswered(handler) != msg_OK) return false;
  // Both amounts are held to 0 through 1000 without a beep, so a typed 1500 comes back as 1000.
  ioHorizontal = std::clamp<SInt32>(FieldInteger(horizontal), 0, 1000);
  ioVertical = std::clamp<SInt32>(FieldInteger(vertical), 0, 1000);
  return true;
}

bool RunPathResizeDialog(SInt32& ioChoice, ConstStr255Param message, LCommander* superCommander) {
  StKeepTarget keep(SwitchTargetToFrontDocument);
  StDialogHandler handler(kPathResizeDialogID, DialogSuperCommander(superCommander));
  LDialogBox& dialog = *handler.GetDialog();
  FindPane<LCaption>(dialog, 'capT').SetDescriptor(message);
  // Radio k + 1 stands for choice k; a choice outside them shows the default, scale keeping ratio.
  LRadioButton* radios[4];
  for (SInt32 k = 0; k < 4; ++k) radios[k] = &FindPane<LRadioButton>(dialog, PaneIDT(k + 1));
  // Choice 1 lights radio 2, while -1 or 9 falls back to the last radio, since either would index
  // outside the array.
  radios[ioChoice >= 0 && ioChoice < 4 ? ioChoice : 3]->SetValue(1);
  if (RunUntilAnswered(handler) != msg_OK) return false;
  // If no radio is on, `ioChoice` keeps its incoming value.
  for (SInt32 k = 0; k < 4; ++k)
    if (radios[k]->GetValue() != 0) ioChoice = k;
  return true;
}

bool RunRotosplinePreviewOptionsDialog(RotoRenderOptions* options, LCommander* superCommander) {
  if (options == nullptr) ThrowLException(kNilPointerError, "preview options: no options record");
  StKeepTarget keep(SwitchTargetToFrontDocument);
  StDialogHandler handler(kRotoPreviewOptionsDialogID, DialogSuperCommander(superCommander));
  LDialogBox& dialog = *handler.GetDialog();
  LRadioButton& hicon = FindPane<LRadioButton>(dialog, 1);
  LRadioButton& overlay = FindPane<LRadioButton>(dialog, 2);
  LCheckBox& blur = FindPane<LCheckBox>(dialog, 'pmbl');
  blur.SetValue(options->motionBlur ? 1 : 0);
  // A mode that is neither of these two lights no radio. After OK, anything but the first radio
  // counts as the mask overlay.
  hicon.SetValue(options->previewMode == kRotoPreviewHicon ? 1 : 0);
  overlay.SetValue(options->previewMode == kRotoPreviewMaskOverlay ? 1 : 0);
  if (RunUntilAnswered(handler) != msg_OK) return false;
  options->previewMode = hicon.GetValue() != 0 ? kRotoPreviewHicon : kRotoPreviewMaskOverlay;
  // Set on OK and not cleared on Cancel, so a caller that reads it must clear it beforehand or go
  // by the return value.
  options->confirmed = true;
  options->motionBlur = blur.GetValue() != 0;
  return true;
}

bool RunRotosplineRenderOptionsDialog(SInt32& ioDestination, RotoRenderOptions& options,
                                      bool& ioMotionBlur, LCommander* superCommander) {
  StKeepTarget keep(SwitchTargetToFrontDocument);
  StDialogHandler handler(kRotoRenderOptionsDialogID, DialogSuperCommander(superCommander));
  LDialogBox& dialog = *handler.GetDialog();
  LRadioButton* radios[3];
  for (SInt32 k = 0; k < 3; ++k) {
    radios[k] = &FindPane<LRadioButton>(dialog, PaneIDT(k + 1));
    // A destination outside 0 to 2 lights no radio, and it is returned unchanged if the user picks
    // none.
    radios[k]->SetValue(ioDestination == k ? 1 : 0);
  }
  LCheckBox& blur = FindPane<LCheckBox>(dialog, 'Rmbl');
  // The box starts from the options record; the incoming `ioMotionBlur` is not read. After OK both
  // get the same answer.
  blur.SetValue(options.motionBlur ? 1 : 0);
  if (RunUntilAnswered(handler) != msg_OK) return false;
  for (SInt32 k = 0; k < 3; ++k)
    if (radios[k]->GetValue() != 0) ioDestination = k;
  ioMotionBlur = blur.GetValue() != 0;
  options.firstNumber = 0;
  options.firstFlag = 0;
  options.confirmed = true;
  options.motionBlur = ioMotionBlur;
  return true;
}

bool RunRevertClipDialog(ConstStr255Param clipName, SInt16& ioScope, LCommander* superCommander) {
  StKeepTarget keep(SwitchTargetToFrontDocument);
  StDialogHandler handler(kRevertClipDialogID, DialogSuperCommander(superCommander));
  LDialogBox& dialog = *handler.GetDialog();
  FindPane<LCaption>(dialog, 'Text').SetDescriptor(clipName);
  // One table serves both directions, from scope to radio before the dialog and from radio to
  // scope after it, so a new scope needs only one more row.
  struct Choice {
    SInt16 scope;
    LRadioButton* radio;
  } choices[] = {
      {kRevertAllFrames, &FindPane<LRadioButton>(dialog, 'AllF')},
      {kRevertSelectionRange, &FindPane<LRadioButton>(dialog, 'SelF')},
      {kRevertCurrentFrame, &FindPane<LRadioButton>(dialog, 'CurF')},
  };
  // The current frame is the fallback when `ioScope` matches no row.
  LRadioButton* on = choices[2].radio;
  for (const Choice& choice : choices)
    if (choice.scope == ioScope) on = choice.radio;
  on->SetValue(1);
  // The keyboard starts on the lit radio, as this dialog has no text field to take it.
  if (ViewBackend* backend = on->GetBackend()) backend->FocusControl(*on);
  if (RunUntilAnswered(handler) != msg_OK) return false;
  for (const Choice& choice : choices)
    if (choice.radio->GetValue() != 0) ioScope = choice.scope;
  return true;
}

bool RunInOutFrameDialog(ConstStr255Param windowTitle, SInt32& ioStart, SInt32& ioEnd,
                         LCommander* superCommander) {
  StKeepTarget keep(SwitchTargetToFrontDocument);
  StDialogHandler handler(kInOutFrameDialogID, DialogSuperCommander(superCommander));
  LDialogBox& dialog = *handler.GetDialog();
  LEditText& start = FindPane<LEditText>(dialog, 'StrT');
  LEditText& end = FindPane<LEditText>(dialog, 'EndT');
  dialog.SetDescriptor(windowTitle);
  start.SetValue(ioStart);
  end.SetValue(ioEnd);
  TakeKeyboard(start);
  if (RunUntilAnswered(handler) != msg_OK) return false;
  // Neither range nor order is checked, so 40 to 10 comes back as typed and the caller must judge
  // it.
  ioStart = FieldInteger(start);
  ioEnd = FieldInteger(end);
  return true;
}

namespace {

// A dialog that shows a range's start (caption 1) and asks for its end (field 2).
bool RunRangeEndDialog(ResID dialogID, SInt32 start, SInt32& ioEnd, LCommander* superCommander) {
  StKeepTarget keep(SwitchTargetToFrontDocument);
  StDialogHandler handler(dialogID, DialogSuperCommander(superCommander));
  LDialogBox& dialog = *handler.GetDialog();
  LCaption& first = FindPane<LCaption>(dialog, 1);
  LEditText& end = FindPane<LEditText>(dialog, 2);
  Str255 text;
  StdStringToPStr(std::to_string(start), text);
  first.SetDescriptor(text);
  end.SetKeyFilter(IntegerKeyFilter);
  end.SetValue(ioEnd);
  TakeKeyboard(end);
  if (RunUntilAnswered(handler) != msg_OK) return false;
  // The end is not compared with `start`: with a start of 10, a typed 5 is returned as 5.
  ioEnd = FieldInteger(end);
  return true;
}

}  // namespace

// Only the resource differs from RunDeleteFramesDialog, so both resources must keep the start in
// caption 1 and the end in field 2.
bool RunFrameBlendDialog(SInt32 start, SInt32& ioEnd, LCommander* superCommander) {
  return RunRangeEndDialog(kFrameBlendDialogID, start, ioEnd, superCommander);
}

bool RunInsertFramesDialog(SInt32& ioCount, LCommander* superCommander) {
  StKeepTarget keep(SwitchTargetToFrontDocument);
  StDialogHandler handler(kInsertFramesDialogID, DialogSuperCommander(superCommander));
  LDialogBox& dialog = *handler.GetDialog();
  LEditText& count = FindPane<LEditText>(dialog, 2);
  count.SetKeyFilter(IntegerKeyFilter);
  count.SetValue(ioCount);
  TakeKeyboard(count);
  for (;;) {
    if (RunUntilAnswered(handler) != msg_OK) return false;
    Str255 text;
    count.GetDescriptor(text);
    SInt32 value = 0;
    // The count's limits are fixed here: 0 and 10000 are refused with a beep, 1 and 9999 pass.
    if (AcceptIntegerText(PStrToStdString(text), 1, 9999, &value)) {
      ioCount = value;
      return true;
    }
    BeepOnce();
    TakeKeyboard(count);
  }
}

bool RunDeleteFramesDialog(SInt32 start, SInt32& ioEnd, LCommander* superCommander) {
  return RunRangeEndDialog(kDeleteFramesDialogID, start, ioEnd, superCommander);
}

bool RunFrameInterpolateDialog(SInt32& ioFirst, SInt32& ioTarget, SInt32& ioLast, SInt32& ioPercent,
                               LCommander* superCommander) {
  StKeepTarget keep(SwitchTargetToFrontDocument);
  StDialogHandler handler(kFrameInterpolateDialogID, DialogSuperCommander(superCommander));
  LDialogBox& dialog = *handler.GetDialog();
  // The index ties the two arrays together: panes 3 to 6 are first, target, last and percent.
  // Reordering one array without the other would swap the caller's values.
  LEditText* const fields[4] = {&FindPane<LEditText>(dialog, 3), &FindPane<LEditText>(dialog, 4),
                                &FindPane<LEditText>(dialog, 5), &FindPane<LEditText>(dialog, 6)};
  SInt32* const values[4] = {&ioFirst, &ioTarget, &ioLast, &ioPercent};
  for (int i = 0; i < 4; ++i) {
    fields[i]->SetKeyFilter(IntegerKeyFilter);
    fields[i]->SetValue(*values[i]);
  }
  TakeKeyboard(*fields[0]);
  for (;;) {
    if (RunUntilAnswered(handler) != msg_OK) return false;
    Str255 text;
    fields[3]->GetDescriptor(text);
    SInt32 percent = 0;
    // Only the percentage is tested, so a refusal returns the keyboard to that field. The three
    // frame numbers go back as typed.
    if (AcceptIntegerText(PStrToStdString(text), 0, 100, &percent)) break;
    BeepOnce();
    TakeKeyboard(*fields[3]);
  }
  // Written in one go after the percentage has passed, so a Cancel after a refused entry still
  // leaves all four untouched.
  for (int i = 0; i < 4; ++i) *values[i] = FieldInteger(*fields[i]);
  return true;
}
