// A 16 x 16 icon button with two states, 0 (off) and 1 (on), that flips on each click and
// broadcasts its value message with the new value. Drawing its icons is the window layer's; this
// is the state the application reads.
#pragma once

#include "platform/classlib/LControl.h"

constexpr SInt16 kNoTransitionIcon = 32767;

class CColorIconToggleButton : public LControl {
 public:
  static constexpr ClassIDT class_ID = 'citb';

  CColorIconToggleButton(const SPaneInfo& info, MessageT valueMessage, SInt16 normalIconID,
                         SInt16 pushedIconID, SInt16 transitionIconID = kNoTransitionIcon);
  ClassIDT GetClassID() const override { return class_ID; }

  void HotSpotResult(SInt16 hotSpot) override;
  // Changes the value without telling the listeners.
  void SetValueQuietly(SInt32 value);

  SInt16 GetNormalIconID() const { return mNormalIconID; }
  SInt16 GetPushedIconID() const { return mPushedIconID; }
  SInt16 GetTransitionIconID() const { return mTransitionIconID; }
  void SetTransitionIconID(SInt16 id) { mTransitionIconID = id; }

 private:
  SInt16 mNormalIconID;
  SInt16 mPushedIconID;
  SInt16 mTransitionIconID;
};
