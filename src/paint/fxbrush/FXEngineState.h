// The engine's process-wide state, shared by its source files only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "paint/fxbrush/FXBrush.h"
#include "paint/fxbrush/FXCanvas.h"
#include "paint/fxbrush/FXTables.h"
#include "paint/fxbrush/FXTypes.h"

// Basis and derivative weights of the uniform cubic B-spline at t = k / 256.
struct FXSplineWeights {
  double b[4];
  double d[4];
};

struct FXPointQueue {
  static constexpr int32_t kChunkPoints = 1024;
  std::vector<std::unique_ptr<FXPathPoint[]>> chunks;  // the first always exists
  int32_t count = 0;
  int32_t readIndex = 0;
  int32_t step = 512;
  int32_t target = 0;
  double lastTime = 0;
  int32_t speedIndex = 0;
  int32_t speedSlew = 10;
  int32_t speedTable[256] = {};
  FXSplineWeights spline[257] = {};
};

// One ribbon segment as the grain renderer takes it: values at the previous [0] and current [1]
// point, edges at the older [0], previous [1] and current [2] points.
struct FXSegment {
  int32_t edge1[3][2];
  int32_t edge2[3][2];
  int32_t lineCount;
  int32_t spacing[2];  // 24.8 texels
  int32_t opacity[2];  // 16.16
  int32_t featherRow[2];
  int32_t patternFactor[2];
  int32_t colorFactor[2];
  int32_t effect1[2];
  int32_t effect2[2];
  int32_t borderBand;      // 24.8 pattern rows
  int32_t borderFraction;  // 16.16
  uint32_t borderColor;
  uint8_t startCap, endCap, featherStart, featherEnd;
  uint8_t interpolate, interpolateU, interpolateV;
  uint8_t diffuse1, diffuse2, bleed1, bleed2;
};

struct FXStrokeRenderer {
  int32_t currentSize = 2048;
  int32_t edge1[3][2] = {};
  int32_t edge2[3][2] = {};
  int32_t spinPhase = 0;
  int32_t pointCount = 0;
  int32_t patternU[2] = {};
  FXPathPoint history[3] = {};  // older, previous, current
  FXPathPoint origin = {};      // the constraint's first point
  int32_t constraintDirection = 0;
  int32_t mode = 0;
  double constraintAngle = 0;
  FXSegment segment = {};
};

// Where finished segments go instead of the grain renderer: a test's recorder.
using FXSegmentSink = void (*)(const FXSegment& segment, void* context);

struct FXEngineState {
  FXCanvas canvas;
  FXRect strokeRect;
  int32_t canvasWidth = 0;
  int32_t canvasHeight = 0;
  uint8_t endCap = 0;
  std::unique_ptr<FXGrainMask[]> grainMasks;
  std::unique_ptr<uint8_t[]> bitCounts;
  FXRandom random;
  std::unique_ptr<FXBrush> brush;
  std::unique_ptr<uint8_t[]> featherTable;
  std::unique_ptr<FXStrokeRenderer> renderer;
  std::unique_ptr<FXPointQueue> queue;
  std::unique_ptr<FXCanvas> sampleCanvas;
  std::unique_ptr<uint8_t[]> divisionTable;
  FXSegmentSink segmentSink = nullptr;
  void* segmentContext = nullptr;
};

FXEngineState& FXEngine();
void BuildFXSplineTable(FXSplineWeights table[257]);

// The queue and the renderer, for the stroke operations and their tests.
void ResetFXPointQueue(FXPointQueue& q);
void QueueFXPoint(FXPointQueue& q, int32_t x, int32_t y, int32_t pressure, int32_t tilt,
                  double time);
FXPathPoint& FXQueuedPoint(FXPointQueue& q, int32_t index);
bool NextFXResampledPoint(FXPointQueue& q, FXPathPoint* out);
int32_t FXResponseFactor(int32_t source, const FXPathPoint& p);
void BeginFXRenderer(FXStrokeRenderer& r, const FXPathPoint& first, const FXBrush& brush,
                     int32_t mode);
void RenderFXPathPoint(FXStrokeRenderer& r, const FXBrush& brush, const FXPathPoint& point,
                       bool closing, uint8_t endCap);
