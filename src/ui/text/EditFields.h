// The program's single-line edit fields over the class library's LEditText:
//
//   BroadcastEditField   broadcasts its number under its own pane id while the user types (not
//                        for a lone "-") and once when it loses the keyboard target
//     LimitLEditField    clamps into [minimum, maximum] after every key
//     ValidatedEditField waits for half a second without typing, then validates and broadcasts
//   LBroadcasterEditText broadcasts on Return and on losing the target
//     CFloatEditField    a decimal number ("." and "-" are typed as well)
//   CEditText            made in code for typing a value in place, in colours of its own;
//   broadcasts
//                        on Return (then 'RTky') and on losing the target, not while typed in
//
// In a floating palette Return and Enter hand the keyboard target to the front document (which
// ends the edit, and the value goes out as the field loses the target); a key into a hidden or
// disabled field does the same and is not taken.
#pragma once

#include <memory>

#include "platform/classlib/LControl.h"
#include "platform/classlib/LPeriodical.h"

struct SViewRecord;
class LView;

// Sets a flag for one scope unless it is set already: a broadcast that a listener re-enters
// (making the field lose the target again) does not go out twice.
class NestArbitor {
 public:
  explicit NestArbitor(bool& flag) : mFlag(flag), mArmed(!flag) {
    if (mArmed) mFlag = true;
  }
  virtual ~NestArbitor() {
    if (mArmed) mFlag = false;
  }
  bool IsArmed() const { return mArmed; }
  NestArbitor(const NestArbitor&) = delete;
  NestArbitor& operator=(const NestArbitor&) = delete;

 private:
  bool& mFlag;
  bool mArmed;
};

// "." and "-" are input; every other key as the integer filter judges it.
EKeyStatus FloatKeyFilter(UInt16 character, UInt16 modifiers);

// The edit-field data of a view record, as the class library's 'etxt' reads it.
struct SEditFieldArgs {
  SPaneInfo info;
  LCommander* superCommander = nullptr;
  const UInt8* text = nullptr;
  SInt16 maxChars = 0;
  UInt8 attributes = 0;
  bool frameless = false;
  TEKeyFilterFunc filter = nullptr;
  MessageT message = msg_Nothing;
  static SEditFieldArgs FromRecord(const SViewRecord& record, LView* superView,
                                   LCommander* superCommander);
};

class BroadcastEditField : public LEditText {
 public:
  static constexpr ClassIDT class_ID = 'bcEd';
  explicit BroadcastEditField(const SEditFieldArgs& args);
  ClassIDT GetClassID() const override { return class_ID; }

  // The value message (the pane id) with a pointer to the value, when the message is not 0.
  void BroadcastValueMessage() override;
  void UserChangedText() override;
  bool HandleKeyPress(const EventRecord& event) override;

 protected:
  void DontBeTarget() override;
  // The floating-palette rule; true when it decided the key (`outHandled` is the answer).
  bool FloatingWindowKeyRule(const EventRecord& event, bool& outHandled);

 private:
  bool mNesting = false;
};

class LimitLEditField : public BroadcastEditField {
 public:
  static constexpr ClassIDT class_ID = 'ltED';
  // Record: the minimum is the record's minimum, the maximum its maximum.
  LimitLEditField(const SEditFieldArgs& args, SInt32 minimum, SInt32 maximum);
  ClassIDT GetClassID() const override { return class_ID; }
  bool HandleKeyPress(const EventRecord& event) override;
  // Stored; the current text is not checked again.
  void SetLimits(SInt32 minimum, SInt32 maximum) {
    mMin = minimum;
    mMax = maximum;
  }
  SInt32 GetMin() const { return mMin; }
  SInt32 GetMax() const { return mMax; }

 private:
  SInt32 mMin;
  SInt32 mMax;
};

// What a validated field checks when the wait is over: with `alwaysRewrite` the value is written
// back (clamped) even when it is inside.
struct SEditLimits {
  virtual ~SEditLimits() = default;
  bool alwaysRewrite = false;
  SInt32 minimum = 0;
  SInt32 maximum = 0;
};

class ValidatedEditField : public BroadcastEditField, public LPeriodical {
 public:
  static constexpr ClassIDT class_ID = 'GEDT';
  static constexpr UInt32 kValidateDelayTicks = 30;
  explicit ValidatedEditField(const SEditFieldArgs& args);
  ClassIDT GetClassID() const override { return class_ID; }

  void UserChangedText() override;
  void SpendTime(const EventRecord& event) override;
  // Null: no check. The field owns it.
  void SetLimits(std::unique_ptr<SEditLimits> limits) { mLimits = std::move(limits); }
  bool IsPending() const { return mPending; }

 protected:
  void BeTarget() override;
  void DontBeTarget() override;

 private:
  bool mPending = false;
  UInt32 mChangeTime = 0;
  std::unique_ptr<SEditLimits> mLimits;
};

class LBroadcasterEditText : public LEditText {
 public:
  explicit LBroadcasterEditText(const SEditFieldArgs& args);
  void BroadcastValueMessage() override;
  bool HandleKeyPress(const EventRecord& event) override;
  void SetBroadcastMessage(MessageT message) { mBroadcastMessage = message; }

 protected:
  void DontBeTarget() override;

 private:
  MessageT mBroadcastMessage;
};

class CFloatEditField : public LBroadcasterEditText {
 public:
  static constexpr ClassIDT class_ID = 'FEdV';
  CFloatEditField(const SEditFieldArgs& args, ConstStr255Param format);
  ClassIDT GetClassID() const override { return class_ID; }

  void FinishCreateSelf() override;
  // Not empty: the broadcast message with a null parameter (listeners read GetFloatValue).
  void UserChangedText() override;
  bool HandleKeyPress(const EventRecord& event) override;
  // Empty text and "." read as 1.0; text that does not start with a number as 0.0. Always false.
  bool GetFloatValue(float& outValue) const;
  // Three decimals, at least three characters unless set otherwise. Always false.
  bool SetFloatValue(float value);
  // The least characters and the decimals SetFloatValue shows.
  void SetPrecision(SInt32 width, SInt32 precision) {
    mWidth = width;
    mPrecision = precision;
  }

 private:
  Str255 mFormat;
  SInt32 mWidth = 3;
  SInt32 mPrecision = 3;
};

// A field for typing a value in place, made in code: its background is one colour while it has
// the keys and another without (the Windows layer asks for them when it paints the edit), and a
// disabled field's text has a colour of its own. Return broadcasts the value message with the
// value and then 'RTky' with the field; losing the keys broadcasts the value; typing nothing. The
// first click selects the whole text.
class CEditText : public LEditText, public LEditDrawColors {
 public:
  static constexpr ClassIDT class_ID = 'cTxt';
  static constexpr MessageT msg_ReturnKey = 'RTky';
  explicit CEditText(const SEditFieldArgs& args, ResID textTraitsID = 0);
  ~CEditText() override;
  ClassIDT GetClassID() const override { return class_ID; }

  // Each getter answers the stored colour; each setter copies it in and draws nothing.
  const RGBColor* GetDisabledTextColor() const { return &mDisabledTextColor; }
  void SetDisabledTextColor(const RGBColor& colour) { mDisabledTextColor = colour; }
  const RGBColor* GetFocusedBackColor() const { return &mFocusedBackColor; }
  void SetFocusedBackColor(const RGBColor& colour) { mFocusedBackColor = colour; }
  const RGBColor* GetUnfocusedBackColor() const { return &mUnfocusedBackColor; }
  void SetUnfocusedBackColor(const RGBColor& colour) { mUnfocusedBackColor = colour; }

  // The colours the field draws with now: the disabled-text colour for a disabled field's text
  // (else the text colour it was made with); the focused background while it has the keys, except
  // in the one drawing as it loses them.
  RGBColor GetDrawTextColor() const;
  RGBColor GetDrawBackColor() const;

  void ClickSelf(const SMouseDownEvent& event) override;
  bool HandleKeyPress(const EventRecord& event) override;
  void UserChangedText() override {}

  // LEditDrawColors: what the Windows layer paints the edit's background with.
  const RGBColor* FocusedColor() const override { return GetFocusedBackColor(); }
  const RGBColor* UnfocusedColor() const override { return GetUnfocusedBackColor(); }

 protected:
  void BeTarget() override;
  void DontBeTarget() override;

 private:
  // The value message, when not 0, with the field's value.
  void BroadcastValue();

  RGBColor mTextColor{0, 0, 0};
  RGBColor mDisabledTextColor{0, 0, 0};
  RGBColor mFocusedBackColor{0xFFFF, 0xFFFF, 0xFFFF};
  RGBColor mUnfocusedBackColor{0xFFFF, 0xFFFF, 0xFFFF};
  bool mDrawingUnfocused = false;
};
