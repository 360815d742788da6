/*
 * Reads a key's toggle state, as the calling thread's messages have it, from GetKeyState's low
 * bit.
 */
#include <windows.h>

#include "app/core/KeyState.h"

KeyToggleSource& SystemKeyToggleSource() {
  struct ThreadKeyState : KeyToggleSource {
    bool IsToggled(int virtualKey) override { return (GetKeyState(virtualKey) & 1) != 0; }
  };
  static ThreadKeyState source;
  return source;
}
