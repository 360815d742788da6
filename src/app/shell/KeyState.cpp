#include "app/shell/KeyState.h"

#include "platform/toolbox/Clock.h"

bool IsAltKeyDown() { return IsVirtualKeyDown(kVirtualKeyAlt); }
bool IsShiftKeyDown() { return IsVirtualKeyDown(kVirtualKeyShift); }
bool IsControlKeyDown() { return IsVirtualKeyDown(kVirtualKeyControl); }
bool IsSpaceKeyDown() { return IsVirtualKeyDown(kVirtualKeySpace); }
bool IsEscapeKeyDown() { return IsVirtualKeyDown(kVirtualKeyEscape); }
bool IsCapsLockOn() { return IsVirtualKeyToggled(kVirtualKeyCapsLock); }

bool IsKeyDownInKeyMap(SInt16 keyCode) {
  if (keyCode < 0 || keyCode > 127) return false;
  KeyMap keys;
  GetKeys(keys);
  // The key map is 16 bytes in Toolbox order: byte k of the record, not of a host-order word.
  const UInt8* bytes = reinterpret_cast<const UInt8*>(keys);
  return (bytes[keyCode / 8] >> (keyCode % 8)) & 1;
}
