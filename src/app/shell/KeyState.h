// The keyboard as it is at this moment, whatever the message queue holds: long loops (composite
// evaluation, strokes, playback) poll these without handling messages. Caps Lock is the exception:
// it reads the toggle state that follows the key messages already taken from the queue.
#pragma once

#include "platform/toolbox/MacTypes.h"

// Windows virtual-key numbers of the keys tested here.
enum : int {
  kVirtualKeyShift = 0x10,
  kVirtualKeyControl = 0x11,
  kVirtualKeyAlt = 0x12,  // the menu key
  kVirtualKeyCapsLock = 0x14,
  kVirtualKeyEscape = 0x1B,
  kVirtualKeySpace = 0x20,
};

bool IsAltKeyDown();
bool IsShiftKeyDown();
bool IsControlKeyDown();
bool IsSpaceKeyDown();
bool IsEscapeKeyDown();
bool IsCapsLockOn();
// Bit (code mod 8) of byte (code / 8) of the Toolbox key map; false for codes outside 0 to 127.
bool IsKeyDownInKeyMap(SInt16 keyCode);
