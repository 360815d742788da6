// What the loader tests read of a plug-in DLL as the program meets it: the module loaded with error
// boxes suppressed, and the PiPL properties the host reads, walked with every length checked
// against the resource.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace pftest {

struct PiplFields {
  bool ok = false;
  std::string kind, name, category, match, entry;
};

inline uint32_t PiplLe32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline std::string PiplCode(uint32_t v) {
  return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

inline PiplFields ReadPipl(const uint8_t* data, size_t size) {
  PiplFields f;
  if (size < 10) return f;
  const uint32_t count = PiplLe32(data + 6);
  size_t offset = 10;
  for (uint32_t i = 0; i < count; ++i) {
    if (size - offset < 16) return f;
    const std::string vendor = PiplCode(PiplLe32(data + offset)),
                      key = PiplCode(PiplLe32(data + offset + 4));
    const uint32_t length = PiplLe32(data + offset + 12);
    if (length > size - offset - 16) return f;
    const uint8_t* d = data + offset + 16;
    if (vendor == "8BIM") {
      auto counted = [&] {
        return length >= 1 && d[0] < length
                   ? std::string(reinterpret_cast<const char*>(d + 1), d[0])
                   : std::string();
      };
      if (key == "kind" && length >= 4) f.kind = PiplCode(PiplLe32(d));
      if (key == "name") f.name = counted();
      if (key == "catg") f.category = counted();
      if (key == "eMNA") f.match = counted();
      if (key == "wx86")
        f.entry = std::string(reinterpret_cast<const char*>(d),
                              strnlen(reinterpret_cast<const char*>(d), length));
    }
    const size_t padded = (size_t(length) + 3) & ~size_t(3);
    if (padded > size - offset - 16) return f;
    offset += 16 + padded;
  }
  f.ok = offset == size;
  return f;
}

inline PiplFields ReadPiplResource(HMODULE module, HRSRC found) {
  HGLOBAL loaded = LoadResource(module, found);
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  if (!bytes) return {};
  return ReadPipl(static_cast<const uint8_t*>(bytes), SizeofResource(module, found));
}

// The host's scan: every resource of the type "PiPL", whatever its case.
struct EnumeratedPipls {
  int count = 0;
  PiplFields fields;  // of the last one met
};

// A named function, not a lambda: the callback must be stdcall on 32-bit Windows.
inline BOOL CALLBACK CountPipl(HMODULE module, LPCSTR type, LPSTR name, LONG_PTR param) {
  auto* e = reinterpret_cast<EnumeratedPipls*>(param);
  ++e->count;
  if (HRSRC found = FindResourceA(module, name, type)) e->fields = ReadPiplResource(module, found);
  return TRUE;
}

inline EnumeratedPipls EnumeratePipls(HMODULE module, bool* enumerated) {
  EnumeratedPipls out;
  *enumerated =
      EnumResourceNamesA(module, "PiPL", CountPipl, reinterpret_cast<LONG_PTR>(&out)) != FALSE;
  return out;
}

// Loads a plug-in as the host does, with the system's error boxes off.
inline HMODULE LoadPluginDll(const std::string& path) {
  const UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  HMODULE module = LoadLibraryA(path.c_str());
  SetErrorMode(oldMode);
  return module;
}

}  // namespace pftest
