// Base fixture of the application tests: the resource file appended to the test program is open
// for the whole suite, and the message strings it loads are freed after it. The port system is
// up whichever suite runs first (windows draw into offscreens).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "base/AppStrings.h"
#include "graphics/GraphicPort.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/Resources.h"
#include "tests/base/ExecutablePath.h"

class AppResourceTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static const bool ports = (InitPortSystem(), true);
    (void)ports;
    FSSpec fileSpec;
    const std::string path = GetExecutablePath();
    ASSERT_EQ(FSMakeFSSpecFromPath(path.c_str(), &fileSpec), noErr) << path;
    sResources = FSpOpenResFile(&fileSpec, fsRdPerm);
    ASSERT_NE(sResources, kResFileNotOpened) << path;
  }
  static void TearDownTestSuite() {
    FreeAppStrings();
    if (sResources != kResFileNotOpened) CloseResFile(sResources);
    sResources = kResFileNotOpened;
  }
  static inline SInt16 sResources = kResFileNotOpened;
};
