// Test programs that drive a real program with real input run on a Wine desktop of their own, of a
// known size, where screen copies and window placement do not depend on the host's display.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstring>

// Runs the program's tests on the desktop `name` of `size` ("1024x768"): started anywhere else,
// the program starts itself again there and answers with what that run answers.
inline int RunTestsOnOwnDesktop(const char* name, const char* size, int argc, char** argv) {
  char current[64] = {};
  GetUserObjectInformationA(GetThreadDesktop(GetCurrentThreadId()), UOI_NAME, current,
                            sizeof current, nullptr);
  if (std::strcmp(current, name) != 0) {
    HKEY desktops = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Wine\\Explorer\\Desktops", 0, nullptr, 0,
                        KEY_SET_VALUE, nullptr, &desktops, nullptr) == ERROR_SUCCESS) {
      RegSetValueExA(desktops, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(size),
                     DWORD(std::strlen(size) + 1));
      RegCloseKey(desktops);
    }
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    char desktop[64] = {};
    std::strncpy(desktop, name, sizeof desktop - 1);
    startup.lpDesktop = desktop;
    PROCESS_INFORMATION info{};
    if (!CreateProcessA(nullptr, GetCommandLineA(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &info)) {
      std::fprintf(stderr, "could not start the tests on the desktop %s: error %lu\n", name,
                   GetLastError());
      return 1;
    }
    WaitForSingleObject(info.hProcess, INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(info.hProcess, &code);
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
    return int(code);
  }
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
