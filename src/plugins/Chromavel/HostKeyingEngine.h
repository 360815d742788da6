// The keyer's records in host handles: the global record (button images, help state) and the
// engine bound to the host's worlds and callbacks, one per effect instance in its sequence data.
// The engine keeps no user data: the key lives in parameter 1's settings record, so flattening
// discards the engine and re-setup builds a fresh one.
#pragma once

#include <cstdint>

#include "platform/pfsdk/PFInterface.h"
#include "plugins/Chromavel/KeyerSettings.h"
#include "plugins/Chromavel/KeyingEngine.h"
#include "plugins/frame/PlugInWorkers.h"

namespace chromavel {

constexpr int kButtonImageCount = 26;
constexpr int kButtonSide = 20;
constexpr int kHelpButtonWidth = 40;

struct KeyerGlobals {
  // 8 operations, 8 selected operations, 4 views, 4 selected views, help, pressed help.
  uint32_t* operationButtonImages[8];
  uint32_t* operationButtonSelectedImages[8];
  uint32_t* viewButtonImages[4];
  uint32_t* viewButtonSelectedImages[4];
  uint32_t* helpButtonImage;
  uint32_t* helpButtonPressedImage;
  char helpFilePath[260];
  uint32_t helpCookie;
};

// The 26 images in slot order, each 0x00BBGGRR words row by row; null where a block could not
// be had. FreeButtonImages frees what BuildButtonImages made.
void BuildButtonImages(KeyerGlobals& globals);
void FreeButtonImages(KeyerGlobals& globals);

class HostKeyingEngine : public KeyingEngine {
 public:
  HostKeyingEngine() = default;

  bool ContinueRendering(int32_t unused, int32_t current) override;
  void* AllocateEngineBlock(int32_t size, void** handle) override;
  void FreeEngineBlock(void* handle) override;
  Pixel16* ReadSourceRow(Pixel16* span, int32_t row, int32_t x, int32_t count) override;
  Pixel16* ReadBackgroundRow(Pixel16* span, int32_t row, int32_t x, int32_t count) override;
  int WriteResultRow(Pixel16* span, int32_t row, int32_t x, int32_t count) override;
  void IgnoreRow(Pixel16*, int32_t, int32_t, int32_t) override {}
  int WriteResultRowAlt(Pixel16* span, int32_t row, int32_t x, int32_t count) override {
    return WriteResultRow(span, row, x, count);
  }
  Pixel16* ReadSourceRowAlt(Pixel16* span, int32_t row, int32_t x, int32_t count) override {
    return ReadSourceRow(span, row, x, count);
  }
  Pixel16* ReadBackgroundRowAlt(Pixel16* span, int32_t row, int32_t x, int32_t count) override {
    return ReadBackgroundRow(span, row, x, count);
  }
  // The plug-in's workers: the row operations above touch only their own rows of the worlds.
  int32_t RowBandThreads() override { return frame::PlugInWorkers().Threads(); }
  void RunRowBands(int32_t rows, const std::function<void(int32_t, int32_t)>& band) override {
    frame::PlugInWorkers().Run(rows, kMinBandRows, band);
  }
  static constexpr int32_t kMinBandRows = 8;

  void SetEngineWorlds(PF_EffectWorld* source, PF_EffectWorld* result, PF_InData* in) {
    sourceWorld = source;
    resultWorld = result;
    inData = in;
  }
  void LoadModelFromSettings(const KeyerSettings& s) { CopySettingsToModel(mainModel, s); }
  void SaveModelToSettings(KeyerSettings& s) const { CopyModelToSettings(s, mainModel); }

  PF_EffectWorld* sourceWorld = nullptr;
  PF_EffectWorld* resultWorld = nullptr;
  PF_InData* inData = nullptr;
  int32_t downsampleXNum = 1;
  uint32_t downsampleXDen = 1;
  int32_t downsampleYNum = 1;
  uint32_t downsampleYDen = 1;
  PF_EffectWorld inputCopyWorld{};
  uint8_t samplingInProgress = 0;
};

// Commands shared between the plug-in's files.
PF_Err KeyerSequenceSetup(PF_InData* in, PF_OutData* out);
PF_Err NewKeyerSettings(PF_InData* in, PF_OutData* out, PF_Handle* result);
// Stores 0 (equal) or 3 (not equal) in `result`.
PF_Err CompareKeyerSettings(PF_Handle* a, PF_Handle* b, int32_t* result);
PF_Err KeyerArbitraryCallback(PF_InData* in, PF_OutData* out, PF_ArbParamsExtra* extra);
PF_Err RenderKey(PF_InData* in, PF_OutData* out, PF_ParamDef* params[], PF_EffectWorld* output);
PF_Err KeyerEvent(PF_InData* in, PF_OutData* out, PF_ParamDef* params[], PF_EffectWorld* output,
                  PF_EventExtra* extra);
// Global setdown: HTML Help shut down with the record's cookie once help was opened.
void CloseKeyerHelp(PF_InData* in, KeyerGlobals& globals);
PF_Err KeyerUserChangedParam(PF_InData* in, PF_OutData* out, PF_ParamDef* params[],
                             PF_EffectWorld* output, void* extra);

// The matte's shrink curve for a "Shrink Matte" value: 0 up to the value, then a ramp to 255.
void BuildShrinkCurve(PF_Fixed shrink, uint8_t curve[256]);

// The fixed reference value parameter 1 carries and every arbitrary-data call is checked by.
inline void* KeyerReference() { return reinterpret_cast<void*>(uintptr_t(0x4B455952)); }

// The engine behind a locked sequence handle.
inline HostKeyingEngine* EngineOf(PF_Handle sequence) {
  return sequence && *sequence ? static_cast<HostKeyingEngine*>(*sequence) : nullptr;
}

}  // namespace chromavel
