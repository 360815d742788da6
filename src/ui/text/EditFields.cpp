#include "ui/text/EditFields.h"

#include <cstdio>
#include <cstring>

#include "platform/classlib/LWindow.h"
#include "platform/classlib/UReanimator.h"
#include "platform/toolbox/Clock.h"
#include "ui/UIControls.h"

namespace {

constexpr UInt16 kCharEnter = 3;
constexpr UInt16 kCharReturn = 13;

bool IsEnterOrReturn(const EventRecord& event) {
  const UInt16 character = UInt16(event.message & 0xFF);
  return character == kCharEnter || character == kCharReturn;
}

bool TextIs(const LEditText& field, const char* text) {
  Str255 current;
  field.GetDescriptor(current);
  return current[0] == std::strlen(text) && std::memcmp(current + 1, text, current[0]) == 0;
}

bool TextIsEmpty(const LEditText& field) {
  Str255 current;
  field.GetDescriptor(current);
  return current[0] == 0;
}

}  // namespace

EKeyStatus FloatKeyFilter(UInt16 character, UInt16 modifiers) {
  if (character == '.' || character == '-') return keyStatus_Input;
  return IntegerKeyFilter(character, modifiers);
}

SEditFieldArgs SEditFieldArgs::FromRecord(const SViewRecord& record, LView* superView,
                                          LCommander* superCommander) {
  SEditFieldArgs args;
  args.info = record.PaneInfo(superView);
  args.superCommander = superCommander;
  args.text = record.text;
  args.maxChars = SInt16(record.extra1);
  args.attributes = UInt8(record.extra2 >> 8);
  args.frameless = (record.flags & viewFlag_Frameless) != 0;
  args.filter = KeyFilterForCode(UInt8(record.extra2));
  args.message = record.message;
  return args;
}

// ---- BroadcastEditField

BroadcastEditField::BroadcastEditField(const SEditFieldArgs& a)
    : LEditText(a.info, a.superCommander, a.text, a.maxChars, a.attributes, a.frameless, a.filter,
                a.message) {
  SetValueMessage(MessageT(GetPaneID()));
}

void BroadcastEditField::BroadcastValueMessage() {
  if (GetValueMessage() == msg_Nothing) return;
  SInt32 value = GetValue();
  BroadcastMessage(GetValueMessage(), &value);
}

void BroadcastEditField::UserChangedText() {
  if (TextIs(*this, "-")) return;
  SInt32 value = GetValue();
  BroadcastMessage(GetValueMessage(), &value);
}

bool BroadcastEditField::FloatingWindowKeyRule(const EventRecord& event, bool& outHandled) {
  const LWindow* window = GetWindow();
  if (window == nullptr || !window->IsFloating()) return false;
  if (IsEnterOrReturn(event)) {
    SwitchTargetToFrontDocument(*this);
    outHandled = true;
    return true;
  }
  if (!IsEnabled() || !IsVisible()) {
    SwitchTargetToFrontDocument(*this);
    outHandled = false;
    return true;
  }
  return false;
}

bool BroadcastEditField::HandleKeyPress(const EventRecord& event) {
  bool handled = false;
  if (FloatingWindowKeyRule(event, handled)) return handled;
  return LEditText::HandleKeyPress(event);
}

void BroadcastEditField::DontBeTarget() {
  NestArbitor guard(mNesting);
  if (guard.IsArmed()) BroadcastValueMessage();
  LEditText::DontBeTarget();
}

// ---- LimitLEditField

LimitLEditField::LimitLEditField(const SEditFieldArgs& args, SInt32 minimum, SInt32 maximum)
    : BroadcastEditField(args), mMin(minimum), mMax(maximum) {}

bool LimitLEditField::HandleKeyPress(const EventRecord& event) {
  bool handled = false;
  if (FloatingWindowKeyRule(event, handled)) return handled;
  const bool result = LEditText::HandleKeyPress(event);
  // Set through the class library so the text follows; a minimum above the maximum ends as the
  // maximum.
  SInt32 value = GetValue();
  if (value < mMin) {
    value = mMin;
    LEditText::SetValue(mMin);
    UserChangedText();
  }
  if (value > mMax) {
    LEditText::SetValue(mMax);
    UserChangedText();
  }
  return result;
}

// ---- ValidatedEditField

ValidatedEditField::ValidatedEditField(const SEditFieldArgs& args) : BroadcastEditField(args) {}

void ValidatedEditField::UserChangedText() {
  mPending = true;
  mChangeTime = TickCount();
}

void ValidatedEditField::SpendTime(const EventRecord&) {
  if (!mPending || TickCount() - mChangeTime < kValidateDelayTicks) return;
  if (mLimits != nullptr) {
    SInt32 value = GetValue();
    const bool inside = value >= mLimits->minimum && value <= mLimits->maximum;
    if (mLimits->alwaysRewrite || !inside) {
      if (value < mLimits->minimum)
        value = mLimits->minimum;
      else if (value > mLimits->maximum)
        value = mLimits->maximum;
      LEditText::SetValue(value);
      if (ViewBackend* backend = GetBackend()) backend->Beep();
    }
  }
  BroadcastMessage(GetValueMessage(), nullptr);
  mPending = false;
}

void ValidatedEditField::BeTarget() {
  BroadcastEditField::BeTarget();
  StartIdling();
}

void ValidatedEditField::DontBeTarget() {
  BroadcastEditField::DontBeTarget();
  StopIdling();
}

// ---- LBroadcasterEditText

LBroadcasterEditText::LBroadcasterEditText(const SEditFieldArgs& a)
    : LEditText(a.info, a.superCommander, a.text, a.maxChars, a.attributes, a.frameless, a.filter,
                a.message),
      mBroadcastMessage(MessageT(GetPaneID())) {}

void LBroadcasterEditText::BroadcastValueMessage() {
  if (mBroadcastMessage == msg_Nothing) return;
  SInt32 value = GetValue();
  BroadcastMessage(mBroadcastMessage, &value);
}

bool LBroadcasterEditText::HandleKeyPress(const EventRecord& event) {
  LCommander* target = LCommander::GetTarget();
  TEKeyFilterFunc filter = GetKeyFilter();
  const UInt16 character = UInt16(event.message & 0xFF);
  if (filter != nullptr && filter(character, event.modifiers) != keyStatus_Input &&
      character == kCharReturn) {
    BroadcastValueMessage();
    SelectAll();
  }
  if (LCommander::GetTarget() != target) return true;
  return LEditText::HandleKeyPress(event);
}

void LBroadcasterEditText::DontBeTarget() {
  BroadcastValueMessage();
  LEditText::DontBeTarget();
}

// ---- CFloatEditField

CFloatEditField::CFloatEditField(const SEditFieldArgs& args, ConstStr255Param format)
    : LBroadcasterEditText(args) {
  std::memcpy(mFormat, format, size_t(format[0]) + 1);
}

void CFloatEditField::FinishCreateSelf() {
  LBroadcasterEditText::FinishCreateSelf();
  SetKeyFilter(FloatKeyFilter);
}

void CFloatEditField::UserChangedText() {
  if (!TextIsEmpty(*this)) BroadcastMessage(MessageT(GetPaneID()), nullptr);
}

bool CFloatEditField::HandleKeyPress(const EventRecord& event) {
  const LWindow* window = GetWindow();
  if (window != nullptr && window->IsFloating()) {
    if (IsEnterOrReturn(event)) {
      SwitchTargetToFrontDocument(*this);
      return true;
    }
    if (!IsEnabled() || !IsVisible()) {
      SwitchTargetToFrontDocument(*this);
      return false;
    }
  }
  return LBroadcasterEditText::HandleKeyPress(event);
}

bool CFloatEditField::GetFloatValue(float& outValue) const {
  Str255 text;
  GetDescriptor(text);
  if (text[0] == 0 || (text[0] == 1 && text[1] == '.')) {
    outValue = 1.0f;
    return false;
  }
  char buffer[256];
  std::memcpy(buffer, text + 1, text[0]);
  buffer[text[0]] = 0;
  float value = 0.0f;
  std::sscanf(buffer, "%f", &value);
  outValue = value;
  return false;
}

bool CFloatEditField::SetFloatValue(float value) {
  char format[32];
  std::snprintf(format, sizeof format, "%%%d.%df", int(mWidth), int(mPrecision));
  char buffer[256];
  const int length = std::snprintf(buffer, sizeof buffer, format, double(value));
  Str255 text;
  text[0] = UInt8(length < 0 ? 0 : length > 255 ? 255 : length);
  std::memcpy(text + 1, buffer, text[0]);
  SetDescriptor(text);
  return false;
}

// ---- CEditText

CEditText::CEditText(const SEditFieldArgs& a, ResID textTraitsID)
    : LEditText(a.info, a.superCommander, a.text, a.maxChars, a.attributes, a.frameless, a.filter,
                a.message, textTraitsID) {
  SetTextTraits(textTraitsID);
  // The edit's own colours: black text on white. The text colour is the disabled one too until
  // the owner sets another, and the background the same with the keys and without.
  mDisabledTextColor = mTextColor;
  mUnfocusedBackColor = mFocusedBackColor;
  mDrawingUnfocused = false;
  SetDrawColorObject(this);
}

CEditText::~CEditText() { SetDrawColorObject(nullptr); }

RGBColor CEditText::GetDrawTextColor() const {
  return IsEnabled() ? mTextColor : mDisabledTextColor;
}

RGBColor CEditText::GetDrawBackColor() const {
  return IsTarget() && !mDrawingUnfocused ? mFocusedBackColor : mUnfocusedBackColor;
}

void CEditText::BroadcastValue() {
  if (GetValueMessage() == msg_Nothing) return;
  SInt32 value = GetValue();
  BroadcastMessage(GetValueMessage(), &value);
}

void CEditText::ClickSelf(const SMouseDownEvent&) {
  if (IsTarget()) return;
  // A first click takes the keys and selects the whole text.
  LCommander::SwitchTarget(this);
  SelectAll();
}

bool CEditText::HandleKeyPress(const EventRecord& event) {
  LCommander* target = LCommander::GetTarget();
  const UInt16 character = UInt16(event.message & 0xFF);
  const bool actionKey = (event.message & 0xFFFF0000u) == 0 && (event.message & 0xFF00) == 0;
  if (actionKey && character == kCharReturn) {
    BroadcastValue();
    BroadcastMessage(msg_ReturnKey, this);
  }
  // A listener that moved the keys (closing the field's dialog) ends the key here.
  if (LCommander::GetTarget() != target) return true;
  return LEditText::HandleKeyPress(event);
}

void CEditText::BeTarget() {
  LEditText::BeTarget();
  SelectAll();
  Refresh();
}

void CEditText::DontBeTarget() {
  BroadcastValue();
  // Drawn once more in its unfocused colours.
  mDrawingUnfocused = true;
  Refresh();
  mDrawingUnfocused = false;
  LEditText::DontBeTarget();
}
