/*
 * Asks Windows for the running module's path; failure or truncation gives an empty string.
 */
#include <windows.h>

#include "tests/base/ExecutablePath.h"

std::string GetExecutablePath() {
  char path[MAX_PATH + 1];
  DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return std::string();
  return std::string(path, length);
}
