// The optional accelerator library's tracking entry points, and the records the program exchanges
// with it. The tracking core does not find the library itself (that is the layer that owns the
// plug-in folder): Bind is handed a lookup of the library's entries by name. One instance lives
// in a program-wide slot, replaced by the tracker settings panel each time it loads its settings.
#pragma once

#include <memory>

#include "platform/toolbox/MacTypes.h"

// One per tracker, in an array, as the library reads and writes it (little-endian, packed).
struct AcceleratorTrackerRecord {
  SInt16 pattern[4];  // top, left, bottom, right: frame-image pixels, rounded, at the run's start
  SInt16 search[4];   // top, left, bottom, right: the tracker's search rectangle for this frame
  float x, y, score;  // the library's match of the frame
  UInt8 spare[4];
};
static_assert(sizeof(AcceleratorTrackerRecord) == 32, "the library reads 32-byte records");

// Passed by value to NewTrackerObject.
struct AcceleratorTrackerSettings {
  SInt32 trackUsing;       // 0 luminance, 1 saturation
  SInt32 patternUpdate;    // 0, 1 or 2
  SInt32 regrabPercent;    // re-grab threshold
  SInt32 subpixelDivisor;  // 2^(n - 1) for subpixel item n
  UInt8 reserved[16];
};
static_assert(sizeof(AcceleratorTrackerSettings) == 32, "the library reads a 32-byte record");

class PluginTrackingAlgorithm {
 public:
  using NewTrackerObjectProc = void* (*)(AcceleratorTrackerRecord*, SInt32, void*,
                                         AcceleratorTrackerSettings);
  using DoCorrelateProc = UInt8 (*)(void*, void*, AcceleratorTrackerRecord*, SInt32);
  using DisposeTrackerObjectProc = SInt32 (*)(void*, AcceleratorTrackerRecord*, SInt32);
  // The library's entry of that exported name, or null (also when there is no library).
  using EntryLookup = void* (*)(const char* name);

  virtual ~PluginTrackingAlgorithm() = default;

  // False, silently, when the library has no "IceTrackerInit"; otherwise true when all three
  // tracking entries are there, else the alert "One of the Tracker Alogirthm Symbols was not
  // found" and false, nothing bound.
  bool Bind(EntryLookup lookup);
  bool IsBound() const { return mNew != nullptr && mCorrelate != nullptr && mDispose != nullptr; }

  // Forward to the bound entry; without it they do nothing and answer 0 (false).
  void* NewTrackerObject(AcceleratorTrackerRecord* records, SInt32 count, void* pixels,
                         const AcceleratorTrackerSettings& settings) const;
  bool DoCorrelate(void* object, void* pixels, AcceleratorTrackerRecord* records,
                   SInt32 count) const;
  SInt32 DisposeTrackerObject(void* object, AcceleratorTrackerRecord* records, SInt32 count) const;

 private:
  NewTrackerObjectProc mNew = nullptr;
  DoCorrelateProc mCorrelate = nullptr;
  DisposeTrackerObjectProc mDispose = nullptr;
};

// The program-wide instance, or null before the settings panel first made one.
PluginTrackingAlgorithm* GetPluginTrackingAlgorithm();
// Deletes the old instance and keeps this one (null: none).
void SetPluginTrackingAlgorithm(std::unique_ptr<PluginTrackingAlgorithm> algorithm);
