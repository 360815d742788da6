#include "app/core/ColorIconToggleButton.h"

CColorIconToggleButton::CColorIconToggleButton(const SPaneInfo& info, MessageT valueMessage,
                                               SInt16 normalIconID, SInt16 pushedIconID,
                                               SInt16 transitionIconID)
    : LControl(info, valueMessage, 0, 0, 1),
      mNormalIconID(normalIconID),
      mPushedIconID(pushedIconID),
      mTransitionIconID(transitionIconID) {}

void CColorIconToggleButton::HotSpotResult(SInt16) { SetValue(1 - GetValue()); }

void CColorIconToggleButton::SetValueQuietly(SInt32 value) {
  mValue = value < 0 ? 0 : value > 1 ? 1 : value;
}
