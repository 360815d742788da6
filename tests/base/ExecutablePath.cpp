/*
 * Resolves the /proc/self/exe link; failure or an empty result gives an empty string.
 */
#include "tests/base/ExecutablePath.h"

#include <unistd.h>

#include <climits>

std::string GetExecutablePath() {
  char path[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return std::string();
  return std::string(path, size_t(length));
}
