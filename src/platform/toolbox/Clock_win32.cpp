// The keyboard as the system sees it now, through GetAsyncKeyState.

#include <windows.h>

#include "platform/toolbox/ClockHost.h"

namespace {

class AsyncKeys final : public ToolboxKeySource {
 public:
  void GetKeys(KeyMap keys) override { FillKeyMapFromVirtualKeys(this, keys); }
  bool IsKeyDown(int virtualKey) override { return (GetAsyncKeyState(virtualKey) & 0x8000) != 0; }
};

}  // namespace

ToolboxKeySource& SystemKeySource() {
  static AsyncKeys keys;
  return keys;
}
