// The system colours from Windows.
#include <windows.h>

#include "platform/toolbox/SystemColors.h"

namespace {

class WindowsScheme final : public SystemColorSource {
 public:
  UInt32 GetSysColor(int index) override { return ::GetSysColor(index); }
};

}  // namespace

SystemColorSource& SystemColors() {
  static WindowsScheme scheme;
  return scheme;
}
