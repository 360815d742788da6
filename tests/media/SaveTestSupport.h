// What the save tests share: the program's strings (the error texts a failed save reports) from
// the resource file appended to the test program, open for a whole suite.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "base/AppStrings.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/Resources.h"
#include "tests/base/ExecutablePath.h"

class ProgramStrings {
 public:
  static void Open() {
    FSSpec spec;
    const std::string path = GetExecutablePath();
    ASSERT_EQ(FSMakeFSSpecFromPath(path.c_str(), &spec), noErr) << path;
    sRefNum = FSpOpenResFile(&spec, fsRdPerm);
    ASSERT_NE(sRefNum, kResFileNotOpened) << path;
  }
  static void Close() {
    FreeAppStrings();
    if (sRefNum != kResFileNotOpened) CloseResFile(sRefNum);
    sRefNum = kResFileNotOpened;
  }

 private:
  static inline SInt16 sRefNum = kResFileNotOpened;
};
