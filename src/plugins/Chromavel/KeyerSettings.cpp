#include "plugins/Chromavel/KeyerSettings.h"

#include <cstring>

namespace chromavel {

namespace {

// The record's twelve integers hold the model's with these neighbours exchanged; the map is its
// own inverse.
constexpr int kIntOrder[12] = {1, 0, 2, 3, 5, 4, 6, 7, 9, 8, 10, 11};

// One walker for both directions: every field in offset order, counted.
template <bool kWrite>
struct Walker {
  uint8_t* flat;
  size_t at = 0;

  void Word(void* field) {
    uint8_t* m = static_cast<uint8_t*>(field);
    uint32_t v = 0;
    if (kWrite) {
      std::memcpy(&v, m, 4);
      for (int i = 0; i < 4; ++i) flat[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
    } else {
      for (int i = 0; i < 4; ++i) v = v << 8 | flat[at + size_t(i)];
      std::memcpy(m, &v, 4);
    }
    at += 4;
  }
  void Half(void* field) {
    uint8_t* m = static_cast<uint8_t*>(field);
    uint16_t v = 0;
    if (kWrite) {
      std::memcpy(&v, m, 2);
      flat[at] = uint8_t(v >> 8);
      flat[at + 1] = uint8_t(v);
    } else {
      v = uint16_t(flat[at] << 8 | flat[at + 1]);
      std::memcpy(m, &v, 2);
    }
    at += 2;
  }
  void Words(void* field, int count) {
    for (int i = 0; i < count; ++i) Word(static_cast<uint8_t*>(field) + 4 * i);
  }

  size_t Walk(KeyerSettings& s) {
    Words(s.backingColour, 3);
    Word(&s.modeFlags);
    Word(&s.reservedFloat);
    Word(&s.reservedInteger);
    Word(&s.spillSlider);
    Word(&s.detailSlider);
    Word(&s.transparencySlider);
    for (uint16_t& w : s.reservedColour) Half(&w);
    Words(s.innerShell, 66);
    Words(s.middleShell, 66);
    Words(s.outerShell, 66);
    Words(s.reservedFloats, 24);
    Words(s.reservedInts, 12);
    Half(&s.currentOperation);
    Half(&s.viewMode);
    Half(&s.fineTuningActive);
    return at;
  }
};

bool SameFloat(float a, float b) { return !(a < b || a > b); }
uint32_t Bits(float f) {
  uint32_t v;
  std::memcpy(&v, &f, 4);
  return v;
}

}  // namespace

void DefaultKeyerSettings(KeyerSettings& settings) {
  std::memset(&settings, 0, sizeof settings);
  // Zeroed first: the spare colour word, which the model's start leaves alone, is saved too.
  KeyingModel model{};
  InitKeyingModel(model);
  CopyModelToSettings(settings, model);
  settings.spillSlider = settings.detailSlider = settings.transparencySlider = 0.0f;
  settings.currentOperation = 1;
  settings.viewMode = kViewComposite;
  settings.fineTuningActive = 0;
}

void CopyModelToSettings(KeyerSettings& s, const KeyingModel& m) {
  std::memcpy(s.backingColour, m.backing, sizeof s.backingColour);
  s.modeFlags = m.modeFlags;
  s.reservedFloat = m.reservedFloat;
  s.reservedInteger = m.reservedInteger;
  std::memcpy(s.reservedColour, m.reservedColour, sizeof s.reservedColour);
  std::memcpy(s.innerShell, m.radii[kInnerShell], sizeof s.innerShell);
  std::memcpy(s.middleShell, m.radii[kMiddleShell], sizeof s.middleShell);
  std::memcpy(s.outerShell, m.radii[kOuterShell], sizeof s.outerShell);
  std::memcpy(s.reservedFloats, m.reservedFloats, sizeof s.reservedFloats);
  for (int i = 0; i < 12; ++i) s.reservedInts[i] = m.reservedInts[kIntOrder[i]];
}

void CopySettingsToModel(KeyingModel& m, const KeyerSettings& s) {
  std::memcpy(m.backing, s.backingColour, sizeof m.backing);
  m.modeFlags = s.modeFlags;
  m.reservedFloat = s.reservedFloat;
  m.reservedInteger = s.reservedInteger;
  std::memcpy(m.reservedColour, s.reservedColour, sizeof m.reservedColour);
  std::memcpy(m.radii[kInnerShell], s.innerShell, sizeof s.innerShell);
  std::memcpy(m.radii[kMiddleShell], s.middleShell, sizeof s.middleShell);
  std::memcpy(m.radii[kOuterShell], s.outerShell, sizeof s.outerShell);
  std::memcpy(m.reservedFloats, s.reservedFloats, sizeof m.reservedFloats);
  for (int i = 0; i < 12; ++i) m.reservedInts[kIntOrder[i]] = s.reservedInts[i];
}

size_t FlattenKeyerSettings(const KeyerSettings& settings, uint8_t* flat) {
  KeyerSettings copy = settings;
  return Walker<true>{flat}.Walk(copy);
}

size_t UnflattenKeyerSettings(const uint8_t* flat, KeyerSettings& settings) {
  return Walker<false>{const_cast<uint8_t*>(flat)}.Walk(settings);
}

bool KeyerSettingsEqual(const KeyerSettings& a, const KeyerSettings& b) {
  if (a.currentOperation != b.currentOperation || a.viewMode != b.viewMode ||
      a.fineTuningActive != b.fineTuningActive)
    return false;
  for (int i = 0; i < 3; ++i)
    if (!SameFloat(a.backingColour[i], b.backingColour[i])) return false;
  if (a.modeFlags != b.modeFlags || Bits(a.reservedFloat) != Bits(b.reservedFloat) ||
      a.reservedInteger != b.reservedInteger)
    return false;
  if (!SameFloat(a.spillSlider, b.spillSlider) || !SameFloat(a.detailSlider, b.detailSlider) ||
      !SameFloat(a.transparencySlider, b.transparencySlider))
    return false;
  for (int i = 0; i < 3; ++i)
    if (a.reservedColour[i] != b.reservedColour[i]) return false;
  for (int i = 0; i < 24; ++i)
    if (!SameFloat(a.reservedFloats[i], b.reservedFloats[i])) return false;
  for (int i = 0; i < 12; ++i)
    if (a.reservedInts[i] != b.reservedInts[i]) return false;
  for (int v = 0; v < 66; ++v)
    if (!SameFloat(a.innerShell[v], b.innerShell[v]) ||
        !SameFloat(a.middleShell[v], b.middleShell[v]) ||
        !SameFloat(a.outerShell[v], b.outerShell[v]))
      return false;
  return true;
}

}  // namespace chromavel
