/*
 * Supplies Caps Lock's kind of toggle state from GetKeyState's low bit, through one shared static
 * source.
 */
#include <windows.h>

#include "app/shell/KeyState.h"

KeyToggleSource& SystemKeyToggleSource() {
  struct ThreadKeyState : KeyToggleSource {
    bool IsToggled(int virtualKey) override { return (GetKeyState(virtualKey) & 1) != 0; }
  };
  static ThreadKeyState source;
  return source;
}
