#include "platform/classlib/LControl.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/classlib/LWindow.h"
#include "platform/classlib/UTextTraits.h"

namespace {

void CopyPString(StringPtr to, ConstStr255Param from) {
  if (from == nullptr) {
    to[0] = 0;
    return;
  }
  std::memcpy(to, from, size_t(from[0]) + 1);
}

}  // namespace

// ---- LControl

LControl::LControl(const SPaneInfo& info, MessageT valueMessage, SInt32 value, SInt32 minValue,
                   SInt32 maxValue)
    : LPane(info),
      mValue(value),
      mMinValue(minValue),
      mMaxValue(std::max(minValue, maxValue)),
      mValueMessage(valueMessage) {
  mValue = std::clamp(mValue, mMinValue, mMaxValue);
  mDescriptor[0] = 0;
}

void LControl::SetValue(SInt32 value) {
  value = std::clamp(value, mMinValue, mMaxValue);
  if (value == mValue) return;
  mValue = value;
  Refresh();
  BroadcastValueMessage();
}

void LControl::SetMinValue(SInt32 minValue) {
  mMinValue = minValue;
  if (mMaxValue < mMinValue) mMaxValue = mMinValue;
  if (mValue < mMinValue) mValue = mMinValue;
}

void LControl::SetMaxValue(SInt32 maxValue) {
  mMaxValue = maxValue;
  if (mMinValue > mMaxValue) mMinValue = mMaxValue;
  if (mValue > mMaxValue) mValue = mMaxValue;
}

void LControl::ClickSelf(const SMouseDownEvent& /*event*/) { SimulateHotSpotClick(1); }

void LControl::SimulateHotSpotClick(SInt16 hotSpot) {
  if (!IsEnabled()) return;
  HotSpotAction(hotSpot, true, false);
  HotSpotResult(hotSpot);
}

void LControl::HotSpotResult(SInt16 /*hotSpot*/) { BroadcastValueMessage(); }

void LControl::BroadcastValueMessage() {
  if (mValueMessage != msg_Nothing) {
    SInt32 value = mValue;
    BroadcastMessage(mValueMessage, &value);
  }
}

StringPtr LControl::GetDescriptor(Str255 outDescriptor) const {
  CopyPString(outDescriptor, mDescriptor);
  return outDescriptor;
}

void LControl::SetDescriptor(ConstStr255Param descriptor) {
  CopyPString(mDescriptor, descriptor);
  Refresh();
}

// ---- LWin32Control

LWin32Control::LWin32Control(const SPaneInfo& info, MessageT valueMessage, SInt32 value,
                             SInt32 minValue, SInt32 maxValue)
    : LControl(info, valueMessage, value, minValue, maxValue) {}

LWin32Control::~LWin32Control() {
  if (mNativeBackend != nullptr) mNativeBackend->DestroyNativeControl(*this);
}

bool LWin32Control::HasNative() const {
  return mNativeBackend != nullptr && mNativeBackend->HasNativeControl(*this);
}

void LWin32Control::CreateNative(NativeControlKind kind) {
  ViewBackend* backend = GetBackend();
  if (backend == nullptr || mNativeBackend != nullptr) return;
  backend->CreateNativeControl(*this, kind);
  mNativeBackend = backend;
  backend->SetControlText(*this, mDescriptor);
  backend->SetControlRange(*this, mMinValue, mMaxValue);
  backend->SetControlValue(*this, mValue);
  backend->SyncControlState(*this, NativeEnabled());
}

void LWin32Control::StateChanged() {
  if (mNativeBackend != nullptr) mNativeBackend->SyncControlState(*this, NativeEnabled());
}

void LWin32Control::SetMinValue(SInt32 minValue) {
  if (minValue == mMinValue) return;
  LControl::SetMinValue(minValue);
  SyncRange();
}

void LWin32Control::SetMaxValue(SInt32 maxValue) {
  if (maxValue == mMaxValue) return;
  LControl::SetMaxValue(maxValue);
  SyncRange();
}

void LWin32Control::SetHilite(SInt16 hilite) {
  const SInt16 old = mHilite;
  LControl::SetHilite(hilite);
  if (old != hilite && mNativeBackend != nullptr) mNativeBackend->SetControlHilite(*this, hilite);
}

void LWin32Control::SetDescriptor(ConstStr255Param descriptor) {
  LControl::SetDescriptor(descriptor);
  if (mNativeBackend != nullptr) mNativeBackend->SetControlText(*this, mDescriptor);
}

StringPtr LWin32Control::GetDescriptor(Str255 outDescriptor) const {
  return LControl::GetDescriptor(outDescriptor);
}

// ---- LPushButton

LPushButton::LPushButton(const SPaneInfo& info, MessageT valueMessage, ConstStr255Param title,
                         bool isDefault)
    : LWin32Control(info, valueMessage, 0, 0, 0), mDefault(isDefault) {
  CopyPString(mDescriptor, title);
  CreateNativeButton();
}

void LPushButton::CreateNativeButton() {
  CreateNative(NativeControlKind::PushButton);
  if (mDefault && mNativeBackend != nullptr) mNativeBackend->SetDefaultButton(*this, true);
}

void LPushButton::SetDefaultButton(bool isDefault, bool refresh) {
  mDefault = isDefault;
  if (mNativeBackend != nullptr) mNativeBackend->SetDefaultButton(*this, isDefault);
  if (refresh) Refresh();
}

void LPushButton::HotSpotResult(SInt16 /*hotSpot*/) { BroadcastValueMessage(); }

// ---- LCheckBox

LCheckBox::LCheckBox(const SPaneInfo& info, MessageT valueMessage, SInt32 value,
                     ConstStr255Param title)
    : LWin32Control(info, valueMessage, value, 0, 2) {
  CopyPString(mDescriptor, title);
  CreateNativeCheckBox();
}

void LCheckBox::CreateNativeCheckBox() { CreateNative(NativeControlKind::CheckBox); }

void LCheckBox::SetValue(SInt32 value) {
  LWin32Control::SetValue(value);
  if (mNativeBackend != nullptr) mNativeBackend->SetControlValue(*this, mValue);
}

void LCheckBox::Toggle() { SetValue(mValue == 1 ? 0 : 1); }

// ---- LRadioButton

LRadioButton::LRadioButton(const SPaneInfo& info, MessageT valueMessage, SInt32 value,
                           ConstStr255Param title)
    : LWin32Control(info, valueMessage, value, 0, 1) {
  CopyPString(mDescriptor, title);
  CreateNativeRadioButton();
}

void LRadioButton::CreateNativeRadioButton() { CreateNative(NativeControlKind::RadioButton); }

void LRadioButton::SetValue(SInt32 value) {
  value = std::clamp(value, mMinValue, mMaxValue);
  if (value == mValue) return;
  mValue = value;
  Refresh();
  if (mNativeBackend != nullptr) mNativeBackend->SetControlValue(*this, mValue);
  // The group turns the previous radio off (which speaks too) before this one speaks, so a dialog
  // loop that takes the last message of a click gets the radio now on.
  if (mValue == 1) BroadcastMessage(msg_RadioTurnedOn, this);
  BroadcastValueMessage();
}

// ---- LScrollBar

LScrollBar::LScrollBar(const SPaneInfo& info, MessageT valueMessage, SInt32 value, SInt32 minValue,
                       SInt32 maxValue)
    : LWin32Control(info, valueMessage, value, minValue, maxValue) {
  CreateNativeScrollBar();
}

void LScrollBar::CreateNativeScrollBar() {
  CreateNative(NativeControlKind::ScrollBar);
  SyncRange();
  if (mNativeBackend != nullptr) mNativeBackend->SetControlValue(*this, NativePositionOf(mValue));
}

void LScrollBar::GetNativeRange(SInt32& outMin, SInt32& outMax) const {
  if (mMinValue >= -32768 && mMaxValue <= 32767) {
    outMin = mMinValue;
    outMax = mMaxValue;
  } else {
    outMin = 0;
    outMax = SInt32(std::min<SInt64>(SInt64(mMaxValue) - mMinValue, 32767));
  }
}

void LScrollBar::SyncRange() {
  mScaled = !(mMinValue >= -32768 && mMaxValue <= 32767);
  if (mNativeBackend == nullptr) return;
  SInt32 low, high;
  GetNativeRange(low, high);
  mNativeBackend->SetControlRange(*this, low, high);
  mNativeBackend->SyncControlState(*this, NativeEnabled());
}

bool LScrollBar::NativeEnabled() const {
  return LWin32Control::NativeEnabled() && mMinValue != mMaxValue;
}

SInt32 LScrollBar::NativePositionOf(SInt32 value) const {
  if (!mScaled) return value;
  const SInt64 span = SInt64(mMaxValue) - mMinValue;
  const SInt64 offset = SInt64(value) - mMinValue;
  if (span <= 32767) return SInt32(offset);
  return SInt32(double(offset) * (32767.0 / double(span)));
}

void LScrollBar::SetValue(SInt32 value) {
  value = std::clamp(value, mMinValue, mMaxValue);
  if (!IsVisible() || !IsEnabled()) return;
  if (mNativeBackend != nullptr) mNativeBackend->SetControlValue(*this, NativePositionOf(value));
  LWin32Control::SetValue(value);
}

void LScrollBar::SetPageSize(SInt32 pageSize) {
  if (mNativeBackend != nullptr) mNativeBackend->SetControlPageSize(*this, pageSize);
}

SInt32 ScrolledPosition(const SScrollTrack& track, SInt32 top, SInt32 page) {
  switch (track.partCode) {
    case 20:
      return top - 1;
    case 21:
      return top + 1;
    case 22:
      return top - page;
    case 23:
      return top + page;
    case 129: {
      if (track.scrollBar == nullptr) return track.value;
      SInt32 nativeMin = 0, nativeMax = 0;
      track.scrollBar->GetNativeRange(nativeMin, nativeMax);
      const SInt32 max = track.scrollBar->GetMaxValue();
      return nativeMax > nativeMin && nativeMax != max
                 ? SInt32(SInt64(track.value - nativeMin) * max / (nativeMax - nativeMin))
                 : track.value;
    }
    default:
      return top;
  }
}

void LScrollBar::HandleNativeScroll(SInt16 code, SInt32 thumbPosition) {
  BroadcastMessage(msg_ScrollStart, nullptr);
  SScrollTrack track{this, 0, 0};
  switch (code) {
    case kLineUp:
    case kLineDown:
    case kPageUp:
    case kPageDown:
      track.partCode = SInt16(20 + code);
      BroadcastMessage(msg_ScrollTrack, &track);
      break;
    case kThumbTrack:
      track.partCode = 129;
      track.value = thumbPosition;
      BroadcastMessage(msg_ScrollTrack, &track);
      break;
    case kThumbPosition: {
      {
        StStopBroadcasting quiet(this);
        SetValue(thumbPosition);
      }
      BroadcastMessage(msg_ScrollThumbDone, this);
      break;
    }
    case kEndScroll:
      BroadcastMessage(msg_ScrollEnd, this);
      break;
    default:
      break;
  }
}

// ---- key filters

EKeyStatus IntegerKeyFilter(UInt16 character, UInt16 /*modifiers*/) {
  if (character >= '0' && character <= '9') return keyStatus_Input;
  if (character == '-' || character == '+') return keyStatus_Input;
  if (character == 8 || character == 127) return keyStatus_TEDelete;
  if (character >= 28 && character <= 31) return keyStatus_TECursor;
  if (character < 32) return keyStatus_PassUp;
  return keyStatus_Reject;
}

EKeyStatus AlphaNumericKeyFilter(UInt16 character, UInt16 /*modifiers*/) {
  const bool alnum = (character >= '0' && character <= '9') ||
                     (character >= 'a' && character <= 'z') ||
                     (character >= 'A' && character <= 'Z') || character >= 128;
  if (alnum) return keyStatus_Input;
  if (character == 8 || character == 127) return keyStatus_TEDelete;
  if (character >= 28 && character <= 31) return keyStatus_TECursor;
  if (character < 32) return keyStatus_PassUp;
  return keyStatus_Reject;
}

EKeyStatus PrintingCharKeyFilter(UInt16 character, UInt16 /*modifiers*/) {
  if (character >= 32 && character != 127) return keyStatus_Input;
  if (character == 8 || character == 127) return keyStatus_TEDelete;
  if (character >= 28 && character <= 31) return keyStatus_TECursor;
  return keyStatus_PassUp;
}

TEKeyFilterFunc KeyFilterForCode(UInt8 code) {
  switch (code) {
    case 0:
      return nullptr;
    case 1:
      return IntegerKeyFilter;
    case 2:
      return AlphaNumericKeyFilter;
    default:
      return PrintingCharKeyFilter;
  }
}

// ---- LEditText

LEditText::LEditText(const SPaneInfo& info, LCommander* superCommander, ConstStr255Param text,
                     SInt16 maxChars, UInt8 editAttributes, bool frameless, TEKeyFilterFunc filter,
                     MessageT valueMessage, ResID textTraitsID)
    : LWin32Control(info, valueMessage, 0, 0, 0),
      LCommander(superCommander),
      mMaxChars(maxChars),
      mKeyFilter(filter),
      mTextTraitsID(textTraitsID) {
  CopyPString(mDescriptor, text);
  if (mMaxChars > 0 && mDescriptor[0] > mMaxChars) mDescriptor[0] = UInt8(mMaxChars);
  CreateNativeEdit(editAttributes, frameless);
}

void LEditText::CreateNativeEdit(UInt8 editAttributes, bool frameless) {
  mWordWrap = (editAttributes & editAttr_WordWrap) != 0;
  mFramed = !frameless;
  TextTraitsRecord traits;
  mRightJustified = mTextTraitsID != 0 && UTextTraits::LoadTextTraits(mTextTraitsID, &traits) &&
                    traits.justification == teFlushRight;
  if (mFramed) {
    MoveBy(-2, -3);
    ResizeFrameBy(4, 5);
  }
  CreateNative(NativeControlKind::EditText);
  if (mNativeBackend == nullptr) return;
  mNativeBackend->SetMaxChars(*this, mMaxChars);
  LWindow* window = GetWindow();
  if (window != nullptr && window->IsModal()) {
    mNativeBackend->FocusControl(*this);
    mNativeBackend->SelectAllText(*this);
  }
}

StringPtr LEditText::GetDescriptor(Str255 outText) const {
  if (mNativeBackend != nullptr && mNativeBackend->GetControlText(*this, outText)) return outText;
  return LControl::GetDescriptor(outText);
}

void LEditText::SetDescriptor(ConstStr255Param text) {
  Str255 clipped;
  CopyPString(clipped, text);
  if (mMaxChars > 0 && clipped[0] > mMaxChars) clipped[0] = UInt8(mMaxChars);
  LWin32Control::SetDescriptor(clipped);
}

SInt32 LEditText::GetValue() const {
  Str255 text;
  GetDescriptor(text);
  char buffer[256];
  std::memcpy(buffer, text + 1, text[0]);
  buffer[text[0]] = 0;
  return SInt32(std::strtol(buffer, nullptr, 10));
}

void LEditText::SetValue(SInt32 value) {
  char buffer[16];
  const int length = std::snprintf(buffer, sizeof buffer, "%d", int(value));
  Str255 text;
  text[0] = UInt8(length);
  std::memcpy(text + 1, buffer, size_t(length));
  SetDescriptor(text);
}

void LEditText::SetMaxChars(SInt16 maxChars) {
  mMaxChars = maxChars;
  if (mNativeBackend != nullptr) mNativeBackend->SetMaxChars(*this, maxChars);
}

void LEditText::SetTextTraits(ResID textTraitsID) {
  mTextTraitsID = textTraitsID;
  if (mNativeBackend != nullptr) mNativeBackend->ApplyControlFont(*this);
}

void LEditText::SelectAll() {
  if (mNativeBackend == nullptr) return;
  mNativeBackend->FocusControl(*this);
  mNativeBackend->SelectAllText(*this);
}

void LEditText::SetDrawColorObject(LEditDrawColors* colors) {
  mDrawColors = colors;
  if (mNativeBackend != nullptr) mNativeBackend->SetEditDrawColors(*this, colors != nullptr);
}

void LEditText::UserChangedText() {
  if (mValueMessage != msg_Nothing) BroadcastMessage(mValueMessage, this);
}

bool LEditText::HandleKeyPress(const EventRecord& event) {
  const UInt16 character = UInt16(event.message & 0xFF);
  EKeyStatus status = (character >= 32 && character != 127) ? keyStatus_Input : keyStatus_PassUp;
  if ((event.modifiers & cmdKey) == 0 && mKeyFilter != nullptr)
    status = mKeyFilter(character, event.modifiers);
  // Keys that carry a key code rather than a character (function keys) always go up.
  if ((event.message & 0xFFFF0000u) != 0 || (event.message & 0xFF00) != 0)
    status = keyStatus_PassUp;
  if (status == keyStatus_PassUp) return LCommander::HandleKeyPress(event);
  if (status == keyStatus_Reject) {
    if (mNativeBackend != nullptr) mNativeBackend->Beep();
    return true;
  }
  UserChangedText();
  if (character == 4 && !IsBroadcasting()) return true;
  if (mNativeBackend != nullptr) {
    mNativeBackend->SendCharToEdit(*this, UInt8(character));
  } else if (character >= 32 && (mMaxChars <= 0 || mDescriptor[0] < mMaxChars) &&
             mDescriptor[0] < 255) {
    mDescriptor[++mDescriptor[0]] = UInt8(character);
  }
  return true;
}

bool LEditText::ObeyCommand(CommandT command, void* ioParam) {
  if (command == cmd_SelectAll) {
    SelectAll();
    return true;
  }
  if (command == 201) {
    if (!IsVisible() || !IsEnabled()) return false;
    SelectAll();
    return true;
  }
  return LCommander::ObeyCommand(command, ioParam);
}

void LEditText::BeTarget() {
  if (mNativeBackend != nullptr) mNativeBackend->FocusControl(*this);
}

void LEditText::StateChanged() {
  LWin32Control::StateChanged();
  // A field on duty that goes out of sight hands the keys to the commander above.
  if (IsOnDuty() && IsTarget() && (!IsVisible() || !IsActive()) && GetSuperCommander() != nullptr)
    LCommander::SwitchTarget(GetSuperCommander());
}

// ---- LCaption, LTextGroupBox

LCaption::LCaption(const SPaneInfo& info, ConstStr255Param text)
    : LWin32Control(info, msg_Nothing, 0, 0, 0) {
  CopyPString(mDescriptor, text);
  CreateNative(NativeControlKind::StaticText);
}

LCaption::LCaption(const SPaneInfo& info, ConstStr255Param text, SelfDrawn)
    : LWin32Control(info, msg_Nothing, 0, 0, 0) {
  CopyPString(mDescriptor, text);
}

void LStaticText::SetDescriptor(ConstStr255Param text) {
  LCaption::SetDescriptor(text);
  Refresh();
}

LTextGroupBox::LTextGroupBox(const SPaneInfo& info, ConstStr255Param title)
    : LWin32Control(info, msg_Nothing, 0, 0, 0) {
  CopyPString(mDescriptor, title);
  CreateNativeGroupBox();
}

void LTextGroupBox::CreateNativeGroupBox() { CreateNative(NativeControlKind::GroupBox); }

// ---- LPopupButton

LPopupButton::LPopupButton(const SPaneInfo& info, MessageT valueMessage, ConstStr255Param items,
                           SInt32 initialItem)
    : LWin32Control(info, valueMessage, 0, 0, 0) {
  std::vector<UInt8> item;
  const int length = items != nullptr ? items[0] : 0;
  for (int i = 1; i <= length; ++i) {  // a counter as narrow as the length never passes 255
    if (items[i] == ';') {
      mItems.push_back(item);
      item.clear();
    } else {
      item.push_back(items[i]);
    }
  }
  if (length > 0) mItems.push_back(item);
  mDisabled.assign(mItems.size(), false);
  mMinValue = mItems.empty() ? 0 : 1;
  mMaxValue = SInt32(mItems.size());
  mValue = std::clamp(initialItem, mMinValue, mMaxValue);
  CreateNative(NativeControlKind::PopupButton);
  SendItems();
}

void LPopupButton::SendItems() {
  if (mNativeBackend == nullptr) return;
  mNativeBackend->SetPopupItems(*this, mItems);
  for (size_t i = 0; i < mDisabled.size(); ++i)
    if (mDisabled[i]) mNativeBackend->SetPopupItemEnabled(*this, SInt32(i), false);
  mNativeBackend->SetControlValue(*this, mValue);
}

bool LPopupButton::IsItemEnabled(SInt32 item) const {
  return item >= 1 && item <= SInt32(mItems.size()) && !mDisabled[size_t(item - 1)];
}

void LPopupButton::SetItemEnabled(SInt32 item, bool enabled) {
  if (item < 1 || item > SInt32(mItems.size()) || mDisabled[size_t(item - 1)] == !enabled) return;
  mDisabled[size_t(item - 1)] = !enabled;
  if (mNativeBackend != nullptr) mNativeBackend->SetPopupItemEnabled(*this, item - 1, enabled);
}

void LPopupButton::SetValue(SInt32 value) {
  LWin32Control::SetValue(value);
  if (mNativeBackend != nullptr) mNativeBackend->SetControlValue(*this, mValue);
}

void LPopupButton::AppendItem(ConstStr255Param title) {
  mItems.emplace_back(title + 1, title + 1 + title[0]);
  mDisabled.push_back(false);
  mMinValue = 1;
  mMaxValue = SInt32(mItems.size());
  if (mValue < 1) mValue = 1;
  SendItems();
}

void LPopupButton::RemoveAllItems() {
  mItems.clear();
  mDisabled.clear();
  mValue = 0;
  mMinValue = mMaxValue = 0;
  SendItems();
}

void LPopupButton::GetItemText(SInt32 item, Str255 outText) const {
  outText[0] = 0;
  if (item < 1 || item > SInt32(mItems.size())) return;
  const std::vector<UInt8>& text = mItems[size_t(item - 1)];
  outText[0] = UInt8(std::min<size_t>(text.size(), 255));
  std::memcpy(outText + 1, text.data(), outText[0]);
}

void LPopupButton::SetItemText(SInt32 item, ConstStr255Param text) {
  if (item < 1 || item > SInt32(mItems.size())) return;
  std::vector<UInt8> title(text + 1, text + 1 + text[0]);
  if (mItems[size_t(item - 1)] == title) return;
  mItems[size_t(item - 1)] = std::move(title);
  SendItems();
}

void LPopupButton::SelectionChanged(SInt32 index) { SetValue(index + 1); }
