#include "plugins/single/textengine/Messages.h"

#include "plugins/single/textengine/EngineErrors.h"

namespace text {

namespace {

AlertFn gAlert = nullptr;

}  // namespace

void SetAlert(AlertFn alert) { gAlert = alert; }

void ShowMessage(int32_t code, const char* message) {
  if (code == kErrFatal) throw INErr{kErrFatal};
  (gAlert ? gAlert : SystemAlert)(message);
}

#if !defined(_WIN32)
void SystemAlert(const char*) {}
#endif

}  // namespace text
