// Systems without message boxes (the host build): alerts go to stderr and every question is
// answered as if Cancel had been pressed, so that nothing destructive proceeds unattended.
#include <cstdio>

#include "base/Alerts.h"

namespace {

class HeadlessMessageBoxService : public MessageBoxService {
 public:
  SInt16 Show(const char* text, bool withCancel) override {
    std::fprintf(stderr, "Vistrel: %s\n", text);
    return 2;
  }
  void BeginModal() override {}
  void EndModal() override {}
  SInt16 ShowResourceAlert(ResID, ConstStr255Param, ConstStr255Param, ConstStr255Param,
                           ConstStr255Param) override {
    return 0;
  }
};

}  // namespace

MessageBoxService& PlatformMessageBoxService() {
  static HeadlessMessageBoxService service;
  return service;
}
