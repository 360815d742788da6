// Builds without windows (Linux): files and folders through POSIX, no dialogs, nothing drawn.
#include "plugins/HuegradeControl/HuegradePlatform.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

namespace aelib::huegrade_platform {

bool ModuleFolder(char* path, size_t capacity) {
  if (capacity) path[0] = 0;
  return false;
}

bool ListFolder(const char* folder, void (*fn)(void*, const char*), void* context) {
  DIR* d = opendir(folder);
  if (!d) return false;
  while (const dirent* e = readdir(d)) {
    struct stat s {};
    const std::string path = std::string(folder) + e->d_name;
    if (stat(path.c_str(), &s) != 0 || S_ISDIR(s.st_mode)) continue;
    fn(context, e->d_name);
  }
  closedir(d);
  return true;
}

bool MoveOver(const char* from, const char* to) { return std::rename(from, to) == 0; }
void WarningBox(const char*, const char*) {}
bool ChooseColour(void*, PF_Pixel&, CustomColors&) { return false; }
bool AskSavePath(void*, const char*, const char*, char*, size_t, char*, size_t) { return false; }
bool PickScreenPixel(void*, const PF_Rect&, PF_Pixel&) { return false; }
void* SelectLabelFont(void*) { return nullptr; }
void RestoreFont(void*, void*) {}
int32_t TextWidth(void*, const char*) { return 24; }
bool DrawControl(void*, HuegradeControl&, const PF_Rect&, const PF_Rect&) { return false; }

}  // namespace aelib::huegrade_platform
