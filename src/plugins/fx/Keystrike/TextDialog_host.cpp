#include "plugins/fx/Keystrike/TextDialog.h"

namespace fx {

bool RunKeystrikeDialog(void*, uint8_t*) { return false; }

}  // namespace fx
