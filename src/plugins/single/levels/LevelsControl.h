// The "Histogram" control of Levels: a 256-bar histogram of the last rendered input above a ramp
// of the selected channel, with two strips of triangular markers (Input Black, gamma, Input White
// above; Output Black, Output White below) that the user drags sideways. The histogram travels
// from render to control in the effect's sequence data: 256 little-endian 32-bit bar heights.
//
// A LevelsControl lives for one RENDER or EVENT; every bitmap is made and destroyed within one
// element's drawing or one drag.
#pragma once

#include "platform/pfsdk/PFInterface.h"
#include "plugins/frame/OffscreenBitmap.h"

#include <cstddef>
#include <cstdint>

namespace levels {

// Parameter indices (0 is the input layer).
enum : int {
  kParamChannels = 1,
  kParamHistogram = 2,
  kParamInputBlack = 3,
  kParamInputWhite = 4,
  kParamGamma = 5,
  kParamOutputBlack = 6,
  kParamOutputWhite = 7,
  kParamBlend = 8,
  kParamCount = 9
};

constexpr int16_t kControlWidth = 270, kControlHeight = 96;
constexpr int32_t kSequenceBytes = 1024;
constexpr int32_t kMaxBar = 64;

// The sequence data's bytes, when the handle holds at least the histogram (a handle read back
// from a project may hold anything). Locked until destroyed.
struct SequenceBytes {
  explicit SequenceBytes(PF_InData* in_data);
  ~SequenceBytes();
  SequenceBytes(const SequenceBytes&) = delete;
  SequenceBytes& operator=(const SequenceBytes&) = delete;
  PF_InData* mInData;
  PF_Handle mHandle;
  uint8_t* mBytes = nullptr;
};

// The grey of the control's backgrounds and the marker colours, 0x00RRGGBB.
constexpr uint32_t kBackground = 0xC0C0C0, kBlack = 0x000000, kWhite = 0xFFFFFF, kGrey = 0x808080;

struct MarkerStrip : frame::OffscreenBitmap {
  explicit MarkerStrip(frame::BitmapCopySink* sink) : OffscreenBitmap(sink) {}
  int32_t position[3] =
      {};  // input: Input Black, Input White, gamma; output: Output Black, Output White
};

class LevelsControl {
 public:
  // Every bitmap the control draws is copied through sink (the platform's copy when null).
  explicit LevelsControl(frame::BitmapCopySink* sink = nullptr);

  // The bars from saved bytes: at least 1024 of them, each height held to 0..64. False (bars left
  // at 0) when there are too few bytes.
  bool LoadBars(const uint8_t* bytes, size_t size);
  // The bars as 1024 bytes.
  void StoreBars(uint8_t bytes[kSequenceBytes]) const;

  int32_t* Bars() { return mBars; }
  const int32_t* Bars() const { return mBars; }

  frame::BitmapCopySink* mSink;
  bool mShowStrips = true;
  int32_t mBars[256];
  MarkerStrip mInputStrip;
  MarkerStrip mOutputStrip;
};

// Counts the selected bytes of the input's extent into the control's bars, scaled so that the
// tallest is 64 and, when the non-empty bars' mean would fall below 16, stretched to that mean.
void GatherHistogram(PF_InData* in_data, PF_ParamList params, LevelsControl& control);

// PF_Cmd_EVENT for the control: draws and tracks drags in the effect window's control area.
PF_Err HandleLevelsEvent(PF_InData* in_data, PF_OutData* out_data, PF_ParamList params,
                         LevelsControl& control, PF_EventExtra* event);

// PF_Cmd_EVENT as the entry answers it: a control with the bars of the sequence data (left at 0
// when it holds fewer than 1024 bytes), copying through sink.
PF_Err LevelsEvent(PF_InData* in_data, PF_OutData* out_data, PF_ParamList params,
                   PF_EventExtra* event, frame::BitmapCopySink* sink);

// The gamma marker's position from the parameters, 1 to 254.
int32_t GammaMarkerPosition(PF_InData* in_data, int32_t inputBlack, int32_t inputWhite,
                            PF_Fixed gamma);
// The gamma a marker at p gives between Input Black b and Input White w, 0.01 to 5.
double GammaFromMarker(PF_InData* in_data, int32_t p, int32_t b, int32_t w);

// A marker at value a in a strip bitmap.
void DrawLevelMarker(frame::OffscreenBitmap& strip, int32_t a, uint32_t rgb);

}  // namespace levels
