#include "plugins/HuegradeControl/HuegradePresets.h"

#include "plugins/AELib/GlobalMgr.h"
#include "plugins/HuegradeControl/HuegradePlatform.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace aelib {

namespace {
constexpr const char* kUnit = "HuegradeControl/HuegradeControl";
constexpr int32_t kKeys = HuegradeControl::kKeys;

// The test programs' folder, copied: the caller's string need not outlive the call.
char gFolderOverride[260] = "";
bool gOverridden = false;

uint32_t Be32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
void PutBe32(uint8_t* p, uint32_t v) {
  for (int k = 0; k < 4; ++k) p[k] = uint8_t(v >> (24 - 8 * k));
}

void AddListed(void* context, const char* name) {
  const std::string path = static_cast<const char*>(context) + std::string(name);
  LoadPresetFile(path.c_str(), name);
}
}  // namespace

PresetTable& Presets() {
  static PresetTable table;
  return table;
}

void EncodePreset(const GradientKey keys[kKeys], uint8_t bytes[kPresetBytes]) {
  std::memset(bytes, 0, size_t(kPresetBytes));
  for (int32_t k = 0; k < kKeys; ++k) {
    uint8_t* r = bytes + k * kPresetRecordBytes;
    const GradientKey& key = keys[k];
    r[0] = key.used;
    PutBe32(r + 4, uint32_t(key.id));
    r[8] = key.colour.alpha, r[9] = key.colour.red, r[10] = key.colour.green;
    r[11] = key.colour.blue;
    uint64_t bits;
    std::memcpy(&bits, &key.position, 8);
    PutBe32(r + 12, uint32_t(bits >> 32));
    PutBe32(r + 16, uint32_t(bits));
    r[20] = key.keep;
  }
}

bool DecodePreset(const uint8_t* bytes, size_t size, GradientKey keys[kKeys]) {
  if (size < size_t(kPresetBytes)) return false;
  GradientKey read[kKeys];
  bool anyKept = false;
  for (int32_t k = 0; k < kKeys; ++k) {
    const uint8_t* r = bytes + k * kPresetRecordBytes;
    GradientKey& key = read[k];
    key.used = r[0];
    key.id = int32_t(Be32(r + 4));
    key.colour = PF_Pixel{r[8], r[9], r[10], r[11]};
    const uint64_t bits = uint64_t(Be32(r + 12)) << 32 | Be32(r + 16);
    std::memcpy(&key.position, &bits, 8);
    key.keep = r[20];
    if (key.used > 1 || key.keep > 1 || key.id != k) return false;
    if (!(key.position >= 0.0 && key.position <= 1.0)) return false;
    anyKept = anyKept || (key.used && key.keep);
  }
  if (!anyKept) return false;
  std::memcpy(static_cast<void*>(keys), read, sizeof read);
  return true;
}

void UsePresetsFolder(const char* folder) {
  gOverridden = folder != nullptr;
  if (!folder) return;
  FrameworkAssert(std::strlen(folder) < sizeof gFolderOverride, __LINE__, kUnit);
  std::strcpy(gFolderOverride, folder);
}

void PresetsFolderPath(char path[260]) {
  char base[260] = "";
  if (gOverridden) {
    std::strcpy(base, gFolderOverride);
  } else {
    huegrade_platform::ModuleFolder(base, sizeof base);
  }
  const size_t n = std::strlen(base), m = std::strlen(kPresetsFolderName);
  FrameworkAssert(n + m + 2 <= 260, __LINE__, kUnit);
  std::memcpy(path, base, n);
  std::memcpy(path + n, kPresetsFolderName, m);
  path[n + m] = n > 0 && base[n - 1] == '\\' ? '\\' : '/';
  path[n + m + 1] = 0;
}

bool LoadPresetFile(const char* path, const char* name) {
  PresetTable& t = Presets();
  if (t.count >= kMaxPresets) return false;  // the rest of a larger folder is ignored
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  uint8_t bytes[kPresetBytes];
  const size_t got = std::fread(bytes, 1, sizeof bytes, f);
  std::fclose(f);
  GradientKey keys[kKeys];
  if (!DecodePreset(bytes, got, keys)) {
    WarningBeep();
    return false;
  }
  std::memcpy(static_cast<void*>(t.keys[t.count]), keys, sizeof keys);
  SetPString(t.names[t.count], name);
  ++t.count;
  t.names[t.count][0] = 0;
  return true;
}

void ScanHuegradePresets(bool warn) {
  PresetTable& t = Presets();
  t.count = 0;
  t.names[0][0] = 0;
  char folder[260];
  PresetsFolderPath(folder);
  if (!huegrade_platform::ListFolder(folder, AddListed, folder)) {
    WarningBeep();
    if (warn) huegrade_platform::WarningBox("Orvane Hue Grade Presets not found", "Oh No!");
  }
  t.scanned = true;
}

void EnsurePresetsScanned(bool warn) {
  if (!Presets().scanned) ScanHuegradePresets(warn);
}

bool WritePresetFile(const char* path, const GradientKey keys[kKeys]) {
  uint8_t bytes[kPresetBytes];
  EncodePreset(keys, bytes);
  const std::string temporary = std::string(path) + ".partial";
  std::FILE* f = std::fopen(temporary.c_str(), "wb");
  if (!f) return false;
  const bool written = std::fwrite(bytes, 1, sizeof bytes, f) == sizeof bytes;
  const bool closed = std::fclose(f) == 0;
  const bool placed = written && closed && huegrade_platform::MoveOver(temporary.c_str(), path);
  if (!placed) std::remove(temporary.c_str());
  FrameworkAssert(placed, __LINE__, kUnit);
  return true;
}

}  // namespace aelib
