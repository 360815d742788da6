// A text-and-icon push button drawn as a grey bevelled box; what a click does is a behaviour object
// the owner plugs in: momentary (push), down once pressed until the owner sets it back (sticky),
// or alternating (toggle). Setting the value 1 also sends 203 with the button (the radio groups
// and the bin's column header listen to it).
#pragma once

#include <memory>

#include "platform/classlib/LControl.h"
#include "ui/buttons/SimpleControls.h"

class CBevelButton;

class CBevelBehavior {
 public:
  virtual ~CBevelBehavior() = default;
  virtual void HotSpotAction(bool inside, bool prevInside, CBevelButton& button) = 0;
  virtual void DoneTracking(bool goodTrack, CBevelButton& button) = 0;
};

class CPushBehavior : public CBevelBehavior {
 public:
  void HotSpotAction(bool inside, bool prevInside, CBevelButton& button) override;
  void DoneTracking(bool goodTrack, CBevelButton& button) override;
};

class CStickyBehavior : public CBevelBehavior {
 public:
  void HotSpotAction(bool inside, bool prevInside, CBevelButton& button) override;
  void DoneTracking(bool goodTrack, CBevelButton& button) override;
};

class CToggleBehavior : public CPushBehavior {
 public:
  void DoneTracking(bool goodTrack, CBevelButton& button) override;
};

class CBevelButton : public LControl {
 public:
  static constexpr ClassIDT class_ID = 'CBev';
  CBevelButton(const SPaneInfo& info, MessageT valueMessage, SInt32 value = 0);
  ClassIDT GetClassID() const override { return class_ID; }

  void SetValue(SInt32 value) override;
  void DrawSelf() override;
  void ClickSelf(const SMouseDownEvent& event) override;
  // Pressed: the dark face; inverted: white text while pressed.
  virtual void DrawButton(bool pressed, bool inverted);

  void SetTitle(ConstStr255Param title);
  void SetTitleJustification(SInt16 justification) { mJustification = justification; }
  void SetTitleMargin(SInt16 margin) { mTitleMargin = margin; }
  void SetSecondMargin(SInt16 margin) { mSecondMargin = margin; }
  SInt16 GetSecondMargin() const { return mSecondMargin; }
  // 0: no icon.
  void SetIcon(SInt16 iconID);
  SInt16 GetIconID() const { return mIconID; }
  void SetDrawOutline(bool on) { mDrawOutline = on; }
  // Takes ownership; the previous one goes.
  void SetBehavior(std::unique_ptr<CBevelBehavior> behavior) { mBehavior = std::move(behavior); }

 private:
  Str255 mTitle = {0};
  SInt16 mJustification = 0;
  SInt16 mTitleMargin = 5;
  SInt16 mSecondMargin = 5;
  SInt16 mIconID = 0;
  CachedColorIcon mIcon;
  bool mDrawOutline = true;
  std::unique_ptr<CBevelBehavior> mBehavior;
};
