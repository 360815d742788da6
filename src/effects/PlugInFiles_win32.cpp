/*
 * Lists folders and hands each PiPL resource of a library to a callback, using the Windows find
 * and resource calls. The callback travels through the C-style enumeration as a pointer in its
 * LONG_PTR argument.
 */
#include "effects/PlugInFiles_win32.h"

#include <windows.h>

namespace {

struct Enumeration {
  const std::function<void(const UInt8*, size_t)>* pipl;
};

BOOL CALLBACK ReadOnePiPL(HMODULE module, LPCSTR type, LPSTR name, LONG_PTR param) {
  auto* e = reinterpret_cast<Enumeration*>(param);
  HRSRC found = FindResourceA(module, name, type);
  // TRUE keeps the enumeration going, so one resource that cannot be found does not hide the rest.
  if (found == nullptr) return TRUE;
  HGLOBAL loaded = LoadResource(module, found);
  const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
  if (bytes == nullptr) return TRUE;
  (*e->pipl)(static_cast<const UInt8*>(bytes), SizeofResource(module, found));
  return TRUE;
}

}  // namespace

bool Win32PlugInFiles::ListFolder(const std::string& path, std::vector<Entry>& entries) {
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((path + "\\*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return false;
  do {
    // The system's "." and ".." entries are passed on too, marked as folders.
    entries.push_back({data.cFileName, (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
  } while (FindNextFileA(find, &data));
  FindClose(find);
  return true;
}

bool Win32PlugInFiles::ReadLibraryPiPLs(const std::string& path,
                                        const std::function<void(const UInt8*, size_t)>& pipl) {
  // No system box for a file that is no library or lacks one it needs.
  const UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  // Only the resources are read: nothing of the library runs, not even its entry point.
  HMODULE module = LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  SetErrorMode(previous);
  if (module == nullptr) return false;
  Enumeration e{&pipl};
  EnumResourceNamesA(module, "PiPL", &ReadOnePiPL, reinterpret_cast<LONG_PTR>(&e));
  // The bytes given to the callback lie in the mapped module and end here, so it must copy what it
  // keeps.
  FreeLibrary(module);
  // A library without any PiPL also gives true; the callback just never ran.
  return true;
}
