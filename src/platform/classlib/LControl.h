// Controls: panes with a value between a minimum and a maximum that broadcast their value message
// when the value changes. The common ones (LWin32Control and below) are realized by native controls
// of the window's backend: the class library keeps the value and pushes every change to the native
// control; native notifications come back through the Hot-spot, Toggle and scroll entry points.
#pragma once

#include <vector>

#include "platform/classlib/LBroadcaster.h"
#include "platform/classlib/LCommander.h"
#include "platform/classlib/LPane.h"
#include "platform/classlib/ViewBackend.h"

enum : MessageT {
  msg_ControlClicked = 200,
  msg_RadioTurnedOn = 203,    // argument: the radio button
  msg_ScrollThumbDone = 204,  // argument: the scroll bar
  msg_ScrollTrack = 205,      // argument: SScrollTrack
  msg_ScrollStart = 10100,    // no argument
  msg_ScrollEnd = 10101,      // argument: the scroll bar
  msg_OK = 900,
  msg_Cancel = 901,
};

class LControl : public LPane, public LBroadcaster {
 public:
  static constexpr ClassIDT class_ID = 'cntl';

  LControl(const SPaneInfo& info, MessageT valueMessage, SInt32 value, SInt32 minValue,
           SInt32 maxValue);
  ClassIDT GetClassID() const override { return class_ID; }

  SInt32 GetValue() const override { return mValue; }
  // Clamped into the range; broadcasts the value message when the value changes.
  void SetValue(SInt32 value) override;
  SInt32 GetMinValue() const { return mMinValue; }
  SInt32 GetMaxValue() const { return mMaxValue; }
  virtual void SetMinValue(SInt32 minValue);
  virtual void SetMaxValue(SInt32 maxValue);
  MessageT GetValueMessage() const { return mValueMessage; }
  void SetValueMessage(MessageT message) { mValueMessage = message; }
  SInt16 GetHilite() const { return mHilite; }
  virtual void SetHilite(SInt16 hilite) { mHilite = hilite; }

  // A click that lands on the control: the hot spot's action, then the value message.
  void ClickSelf(const SMouseDownEvent& event) override;
  virtual void SimulateHotSpotClick(SInt16 hotSpot);
  virtual void HotSpotAction(SInt16 /*hotSpot*/, bool /*inside*/, bool /*prevInside*/) {}
  virtual void HotSpotResult(SInt16 hotSpot);
  // Sends the value message with the value (SInt32*) as argument, when the message is not 0.
  virtual void BroadcastValueMessage();

  StringPtr GetDescriptor(Str255 outDescriptor) const override;
  void SetDescriptor(ConstStr255Param descriptor) override;

 protected:
  SInt32 mValue;
  SInt32 mMinValue;
  SInt32 mMaxValue;
  MessageT mValueMessage;
  SInt16 mHilite = 0;
  Str255 mDescriptor;
};

// A control with a native twin.
class LWin32Control : public LControl {
 public:
  LWin32Control(const SPaneInfo& info, MessageT valueMessage, SInt32 value, SInt32 minValue,
                SInt32 maxValue);
  ~LWin32Control() override;

  void SetMinValue(SInt32 minValue) override;
  void SetMaxValue(SInt32 maxValue) override;
  void SetHilite(SInt16 hilite) override;
  void SetDescriptor(ConstStr255Param descriptor) override;
  StringPtr GetDescriptor(Str255 outDescriptor) const override;
  bool HasNative() const;
  // Enabled natively when the class library shows it enabled and active.
  virtual bool NativeEnabled() const { return IsEnabled() && IsActive(); }

 protected:
  void CreateNative(NativeControlKind kind);
  void StateChanged() override;
  virtual void SyncRange() {}
  ViewBackend* mNativeBackend = nullptr;  // the backend holding the native twin, once made
};

class LPushButton : public LWin32Control {
 public:
  static constexpr ClassIDT class_ID = 'pbut';
  LPushButton(const SPaneInfo& info, MessageT valueMessage, ConstStr255Param title,
              bool isDefault = false);
  ClassIDT GetClassID() const override { return class_ID; }
  void CreateNativeButton();
  void SetDefaultButton(bool isDefault, bool refresh = true);
  bool IsDefaultButton() const { return mDefault; }
  // The value message, with the button's value; push buttons keep value 0.
  void HotSpotResult(SInt16 hotSpot) override;

 private:
  bool mDefault;
};

class LCheckBox : public LWin32Control {
 public:
  static constexpr ClassIDT class_ID = 'cbox';
  LCheckBox(const SPaneInfo& info, MessageT valueMessage, SInt32 value, ConstStr255Param title);
  ClassIDT GetClassID() const override { return class_ID; }
  void CreateNativeCheckBox();
  void SetValue(SInt32 value) override;
  // 1 unless it was 1, then 0 (a mixed box, value 2, turns on).
  void Toggle();
  void HotSpotResult(SInt16 hotSpot) override { Toggle(); }
};

class LRadioButton : public LWin32Control {
 public:
  static constexpr ClassIDT class_ID = 'rbut';
  LRadioButton(const SPaneInfo& info, MessageT valueMessage, SInt32 value, ConstStr255Param title);
  ClassIDT GetClassID() const override { return class_ID; }
  void CreateNativeRadioButton();
  // Turning on tells the group first (msg_RadioTurnedOn with the button), then broadcasts the
  // value message: the radio turned on speaks last.
  void SetValue(SInt32 value) override;
  void HotSpotResult(SInt16 hotSpot) override { SetValue(1); }
};

// The track record of msg_ScrollTrack.
struct SScrollTrack {
  class LScrollBar* scrollBar;
  SInt16 partCode;  // 20 line up, 21 line down, 22 page up, 23 page down, 129 thumb
  SInt32 value;
};
// The first item shown after a track record, from `top`: a line one item up or down, a page
// `page` items, the thumb the value of its native position (the caller clamps).
SInt32 ScrolledPosition(const SScrollTrack& track, SInt32 top, SInt32 page);

class LScrollBar : public LWin32Control {
 public:
  static constexpr ClassIDT class_ID = 'sbar';
  // Scroll codes of the native bar (the Windows SB_ numbers).
  enum ScrollCode : SInt16 {
    kLineUp = 0,
    kLineDown = 1,
    kPageUp = 2,
    kPageDown = 3,
    kThumbPosition = 4,
    kThumbTrack = 5,
    kTop = 6,
    kBottom = 7,
    kEndScroll = 8,
  };

  LScrollBar(const SPaneInfo& info, MessageT valueMessage, SInt32 value, SInt32 minValue,
             SInt32 maxValue);
  ClassIDT GetClassID() const override { return class_ID; }
  void CreateNativeScrollBar();
  bool IsVertical() const { return GetWidth() <= GetHeight(); }
  void SyncRange() override;
  // Clamped; a hidden or disabled bar keeps its position and its value.
  void SetValue(SInt32 value) override;
  void SetPageSize(SInt32 pageSize);
  bool IsScaled() const { return mScaled; }
  // The native position for a value in the current range.
  SInt32 NativePositionOf(SInt32 value) const;
  void GetNativeRange(SInt32& outMin, SInt32& outMax) const;
  bool NativeEnabled() const override;
  // A scroll message of the native bar, turned into broadcasts.
  void HandleNativeScroll(SInt16 code, SInt32 thumbPosition);

 private:
  bool mScaled = false;
};

// Key filters of edit fields: the status for one key.
enum EKeyStatus : SInt16 {
  keyStatus_Input = 0,
  keyStatus_TECursor = 1,
  keyStatus_ExtraEdit = 2,
  keyStatus_TEDelete = 3,
  keyStatus_Reject = 5,
  keyStatus_PassUp = 6,
};
using TEKeyFilterFunc = EKeyStatus (*)(UInt16 character, UInt16 modifiers);
// The three filters the view stream's filter byte chooses: 1 integers, 2 plain text, else printing
// characters with the editing keys.
EKeyStatus IntegerKeyFilter(UInt16 character, UInt16 modifiers);
EKeyStatus AlphaNumericKeyFilter(UInt16 character, UInt16 modifiers);
EKeyStatus PrintingCharKeyFilter(UInt16 character, UInt16 modifiers);
TEKeyFilterFunc KeyFilterForCode(UInt8 code);

// The background colours of an edit field that draws with colours of its own: one while it has
// the focus, one without (16 bits per channel). The field does not own it.
class LEditDrawColors {
 public:
  virtual ~LEditDrawColors() = default;
  virtual const RGBColor* FocusedColor() const = 0;
  virtual const RGBColor* UnfocusedColor() const = 0;
};

class LEditText : public LWin32Control, public LCommander {
 public:
  static constexpr ClassIDT class_ID = 'etxt';
  enum : UInt8 { editAttr_AutoScroll = 1 << 5, editAttr_WordWrap = 1 << 6 };

  LEditText(const SPaneInfo& info, LCommander* superCommander, ConstStr255Param text,
            SInt16 maxChars, UInt8 editAttributes, bool frameless, TEKeyFilterFunc filter,
            MessageT valueMessage = msg_Nothing, ResID textTraitsID = 0);
  ClassIDT GetClassID() const override { return class_ID; }
  // Grows a framed field by its border (3 up, 2 left, 2 down, 2 right) and makes the native edit.
  void CreateNativeEdit(UInt8 editAttributes, bool frameless);

  StringPtr GetDescriptor(Str255 outText) const override;
  void SetDescriptor(ConstStr255Param text) override;
  SInt32 GetValue() const override;  // the text as a number
  void SetValue(SInt32 value) override;
  void SetMaxChars(SInt16 maxChars);
  SInt16 GetMaxChars() const { return mMaxChars; }
  void SetKeyFilter(TEKeyFilterFunc filter) { mKeyFilter = filter; }
  TEKeyFilterFunc GetKeyFilter() const { return mKeyFilter; }
  // Stores the id; the native edit keeps the control font and the alignment it was made with.
  void SetTextTraits(ResID textTraitsID);
  ResID GetTextTraits() const { return mTextTraitsID; }
  // The traits said flush right when the native edit was made.
  bool IsRightJustified() const { return mRightJustified; }
  void SelectAll();
  bool IsWordWrap() const { return mWordWrap; }
  bool IsFramed() const { return mFramed; }
  // Broadcasts the value message with the field.
  virtual void UserChangedText();
  // Null: the system's edit colours.
  void SetDrawColorObject(LEditDrawColors* colors);
  LEditDrawColors* GetDrawColorObject() const { return mDrawColors; }

  bool HandleKeyPress(const EventRecord& event) override;
  bool ObeyCommand(CommandT command, void* ioParam) override;

 protected:
  void BeTarget() override;
  void StateChanged() override;

 private:
  SInt16 mMaxChars;
  TEKeyFilterFunc mKeyFilter;
  bool mFramed = false;
  bool mWordWrap = false;
  bool mRightJustified = false;
  ResID mTextTraitsID = 0;
  LEditDrawColors* mDrawColors = nullptr;
};

// Static text, drawn with the pane (a native static where the backend has one).
class LCaption : public LWin32Control {
 public:
  static constexpr ClassIDT class_ID = 'capt';
  LCaption(const SPaneInfo& info, ConstStr255Param text);
  ClassIDT GetClassID() const override { return class_ID; }
  bool NativeEnabled() const override { return true; }

 protected:
  // For captions that draw their text themselves (no native static over them).
  struct SelfDrawn {};
  LCaption(const SPaneInfo& info, ConstStr255Param text, SelfDrawn);
};

// Static text whose text changes while it is shown: a new text goes to the native static and the
// pane is redrawn.
class LStaticText : public LCaption {
 public:
  static constexpr ClassIDT class_ID = 'stxt';
  using LCaption::LCaption;
  ClassIDT GetClassID() const override { return class_ID; }
  void SetDescriptor(ConstStr255Param text) override;
};

class LTextGroupBox : public LWin32Control {
 public:
  static constexpr ClassIDT class_ID = 'tgbx';
  LTextGroupBox(const SPaneInfo& info, ConstStr255Param title);
  ClassIDT GetClassID() const override { return class_ID; }
  void CreateNativeGroupBox();
  bool NativeEnabled() const override { return true; }
};

// A drop-down choice of items; the value is the chosen item, from 1.
class LPopupButton : public LWin32Control {
 public:
  static constexpr ClassIDT class_ID = 'popb';
  // Items separated by ';'; an item starting with '-' is a separator.
  LPopupButton(const SPaneInfo& info, MessageT valueMessage, ConstStr255Param items,
               SInt32 initialItem);
  ClassIDT GetClassID() const override { return class_ID; }
  void SetValue(SInt32 value) override;
  SInt32 CountItems() const { return SInt32(mItems.size()); }
  void AppendItem(ConstStr255Param title);
  // No items and value 0, without a message.
  void RemoveAllItems();
  void GetItemText(SInt32 item, Str255 outText) const;
  // An item outside 1 to CountItems() is left alone.
  void SetItemText(SInt32 item, ConstStr255Param text);
  // A disabled item shows grey in the menu and cannot be chosen there; the value may still be
  // set to it. Items start enabled; outside 1 to CountItems() nothing changes (and IsItemEnabled
  // answers false).
  void EnableItem(SInt32 item) { SetItemEnabled(item, true); }
  void DisableItem(SInt32 item) { SetItemEnabled(item, false); }
  bool IsItemEnabled(SInt32 item) const;
  // The native choice changed to item index (from 0).
  void SelectionChanged(SInt32 index);

 private:
  void SetItemEnabled(SInt32 item, bool enabled);
  // The items to the native popup, with their greying.
  void SendItems();

  std::vector<std::vector<UInt8>> mItems;
  std::vector<bool> mDisabled;  // one per item
};
