// The one scratch file a fuzz target writes its input to: in the temporary folder, named with the
// process id (parallel jobs would otherwise write each other's), and removed at exit so a replay in
// the test run leaves nothing behind.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace fuzzscratch {

// The name is taken on the first call; a target has one scratch file.
inline const std::string& File(const char* stem, const char* extension) {
  static const std::string path =
      (std::filesystem::temp_directory_path() / (stem + std::to_string(getpid()) + extension))
          .string();
  static const bool removedAtExit = [] {
    std::atexit([] { std::remove(path.c_str()); });
    return true;
  }();
  (void)removedAtExit;
  return path;
}

}  // namespace fuzzscratch
