// The keying engine: one keyer instance's key (the picked colours, the fine-tuning selection and
// the model used for rendering) and the row pipeline that keys an area. It knows nothing of the
// host: row reading and writing, scratch blocks and progress are virtual operations a derived
// class binds (HostKeyingEngine in the plug-in).
//
// A key is built by operations on picked colours: each moves one shell so the colours fall inside
// or outside it, by a bisection over a scale of the face's three radii; EnforceShellOrder then
// keeps inner <= middle <= outer at every direction.
#pragma once

#include <cstdint>
#include <functional>

#include "plugins/Chromavel/KeyingModel.h"

namespace chromavel {

constexpr int kMaxSamples = 50000;
constexpr int kProbeColours = 10000;

// Operation numbers of the engine (the tools window's minus one).
enum KeyingOperation {
  kSelectBackground = 0,
  kCleanBackgroundNoise = 1,
  kCleanForegroundNoise = 2,
  kFineTuning = 3,
  kSpillSponge = 4,
  kMatteSponge = 5,
  kMakeForegroundTransparent = 6,
  kRestoreDetail = 7
};

enum SampleCommandCode { kStartSamples = 0, kAddSample = 1, kApplyOperation = 2 };

class KeyingEngine {
 public:
  KeyingEngine();
  virtual ~KeyingEngine();
  KeyingEngine(const KeyingEngine&) = delete;
  KeyingEngine& operator=(const KeyingEngine&) = delete;

  virtual bool ContinueRendering(int32_t unused, int32_t current);
  virtual void* AllocateEngineBlock(int32_t size, void** handle) = 0;
  virtual void FreeEngineBlock(void* handle) = 0;
  virtual Pixel16* ReadSourceRow(Pixel16* span, int32_t row, int32_t x, int32_t count) = 0;
  virtual Pixel16* ReadBackgroundRow(Pixel16* span, int32_t row, int32_t x, int32_t count) = 0;
  virtual int WriteResultRow(Pixel16* span, int32_t row, int32_t x, int32_t count) = 0;
  virtual void IgnoreRow(Pixel16* span, int32_t row, int32_t x, int32_t count) = 0;
  virtual int WriteResultRowAlt(Pixel16* span, int32_t row, int32_t x, int32_t count) = 0;
  virtual Pixel16* ReadSourceRowAlt(Pixel16* span, int32_t row, int32_t x, int32_t count) = 0;
  virtual Pixel16* ReadBackgroundRowAlt(Pixel16* span, int32_t row, int32_t x, int32_t count) = 0;
  // How many bands of rows may run at once, and the bands over [0, rows), each on one thread and
  // returned from once all have run: here one, on the calling thread. A band calls only the row
  // operations, on its own rows; its scratch rows are taken before the bands start.
  virtual int32_t RowBandThreads() { return 1; }
  virtual void RunRowBands(int32_t rows, const std::function<void(int32_t, int32_t)>& band) {
    if (rows > 0) band(0, rows);
  }
  // Keys the area by engineView; false when a row buffer cannot be had (nothing read or written).
  virtual bool ProcessRows(int progress);
  virtual int BlendRowOverBackground(Pixel16* keyed, const Pixel16* background, int32_t row,
                                     int32_t x, int32_t count);
  virtual int BlendRowOverBackgroundAlt(Pixel16* keyed, const Pixel16* background, int32_t row,
                                        int32_t x, int32_t count);

  int ClassifyRow(const Pixel16* source, const void*, const void*, Pixel16* keyed, int32_t count);

  // 0: a fresh list with this colour; 1: the colour added (at most kMaxSamples kept); 2: the
  // current operation applied to the list.
  void SampleCommand(int command, const Pixel16& colour);
  void ApplyKeyingOperation();
  void SelectFineTuningColour();
  void SetOuterRadiusAtSelection(float x, KeyingModel& model);
  void SetMiddleRadiusAtSelection(float x, KeyingModel& model);
  void SetInnerRadiusAtSelection(float x, KeyingModel& model);
  int32_t OuterRadiusAtSelection(const KeyingModel& model) const;
  int32_t MiddleRadiusAtSelection(const KeyingModel& model) const;
  int32_t InnerRadiusAtSelection(const KeyingModel& model) const;
  void ResetKeyingModel() { InitKeyingModel(mainModel); }

  Pixel16 sampleList[kMaxSamples];
  int32_t sampleCount = 0;
  uint16_t sampleMean[3];
  int32_t selectionPresent;
  int32_t operation;
  int32_t engineView = 0;  // 0 composite, 1 matte, 2 foreground, 3 background
  int32_t selectionVertices[3] = {0, 0, 0};
  float selectionWeights[3] = {0, 0, 0};
  float selectionRadii[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};  // inner x3, middle x3, outer x3
  int32_t frameWidth, frameHeight;
  int32_t areaLeft, areaTop, areaWidth, areaHeight;
  int32_t marginX, marginY, engineShrink;
  KeyingModel mainModel;
  uint8_t invertBlend;

 private:
  void ComputeSampleMean();
  void SetRadiusAtSelection(int shell, float x, KeyingModel& model);
  int32_t RadiusAtSelection(int shell, const KeyingModel& model) const;
};

// ---- Operations on a model (also used by the engine) -------------------------------------

void GrowShell(int shell, const Pixel16* colours, int count, KeyingModel& model);
void ShrinkShell(int shell, const Pixel16* colours, int count, KeyingModel& model);
bool IsStrictlyInside(const float radii[3], const uint8_t vertices[3], const Pixel16& colour,
                      const KeyingModel& model);
bool GrowRadiiToInclude(const Pixel16& colour, const uint8_t vertices[3], const float weights[3],
                        float radii[3], const KeyingModel& model);
bool ShrinkRadiiToExclude(const Pixel16& colour, const uint8_t vertices[3], const float weights[3],
                          float radii[3], const KeyingModel& model);
bool ComputeAxisWeights(const Pixel16& colour, int32_t vertices[3], float weights[3],
                        const KeyingModel& model);
void EnforceShellOrder(int changedShell, KeyingModel& model);
void FillShell(int32_t value, int shell, KeyingModel& model);

// ---- Probe colours and spill ---------------------------------------------------------------

struct Hsv {
  double hue, saturation, value;
};
Hsv RgbToHsv(double r, double g, double b);
// 0 dark, 1 light, 2 middle grey; 3 blue, 4 green, 5 red, 6 cyan, 7 magenta, 8 yellow.
int BackingHueClass(const Hsv& hsv);
int BackingClassOf(const KeyingModel& model);
// Colours that must end up outside the outer shell; returns kProbeColours (and only counts
// without a buffer).
int GenerateProbeColours(Pixel16* buffer, const KeyingModel& model);
void CorrectSpillSamples(Pixel16* out, const Pixel16* samples, int count, const KeyingModel& model);

// Sine and cosine by range reduction and a fixed series: the same bits on every build.
double PortableSin(double x);
double PortableCos(double x);

}  // namespace chromavel
