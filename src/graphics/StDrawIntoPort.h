// The port QuickDraw draws into for a scope, the previous one put back at its end.
#pragma once

#include "platform/toolbox/QuickDraw.h"

class StDrawIntoPort {
 public:
  explicit StDrawIntoPort(CGrafPtr port) {
    GetGWorld(&mPort, &mDevice);
    SetGWorld(port, nullptr);
  }
  ~StDrawIntoPort() { SetGWorld(mPort, mDevice); }
  StDrawIntoPort(const StDrawIntoPort&) = delete;
  StDrawIntoPort& operator=(const StDrawIntoPort&) = delete;

 private:
  CGrafPtr mPort = nullptr;
  GDHandle mDevice = nullptr;
};
