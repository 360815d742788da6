// Shared fixture of the port tests: a known budget, an empty reuse pool and a scratch page store
// of its own for each test.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "graphics/GraphicPort.h"
#include "graphics/ImageMemoryBudget.h"
#include "graphics/PageFile.h"
#include "graphics/StPortChange.h"
#include "platform/classlib/LException.h"

inline Rect MakeRect(SInt16 top, SInt16 left, SInt16 bottom, SInt16 right) {
  return Rect{top, left, bottom, right};
}

class PortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PurgePorts(kPurgeAllBytes);
    ASSERT_TRUE(GetOffscreenPortList().empty()) << "a port outlived its test";
    SetGWorldBudgetForTesting(512u << 20);
    SetReferenceBudgetForTesting(512 << 20);
    mStore = std::make_unique<ScratchPageStore>(::testing::TempDir());
    SetPortPageStore(mStore.get());
  }
  void TearDown() override {
    PurgePorts(kPurgeAllBytes);
    SetPortPageStore(nullptr);
    mStore.reset();
  }

  static GrPortPtr NewPort(SInt16 w, SInt16 h, PixelFormat format = kPixelFormatBGRA,
                           SInt32 priority = 1) {
    GrPortPtr p;
    GraphicPort::NewOffscreen(p, MakeRect(0, 0, h, w), format, 0, priority);
    return p;
  }

  std::unique_ptr<ScratchPageStore> mStore;
};

// The LException code of a call, or 0 when it returns; its words go to `words` when asked for.
template <typename F>
SInt32 ThrownCode(F f, std::string* words = nullptr) {
  try {
    f();
  } catch (const LException& e) {
    if (words != nullptr) *words = e.what();
    return e.GetErrorCode();
  }
  return 0;
}
