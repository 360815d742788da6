/*
 * Reaches a separate tracking library through three function pointers looked up by name, so the
 * program runs without it. Bind fills the three together or leaves them all null, and each
 * forwarding call checks its own pointer first. The instance in use is owned by one program-wide
 * slot, so a pointer obtained from the slot dies when the slot is next set.
 */
#include "track/PluginTrackingAlgorithm.h"

#include "base/Alerts.h"

namespace {

std::unique_ptr<PluginTrackingAlgorithm>& Slot() {
  static std::unique_ptr<PluginTrackingAlgorithm> algorithm;
  return algorithm;
}

}  // namespace

bool PluginTrackingAlgorithm::Bind(EntryLookup lookup) {
  // Cleared before the lookup, so a repeated Bind that fails keeps no entry from an earlier
  // library.
  mNew = nullptr;
  mCorrelate = nullptr;
  mDispose = nullptr;
  // This entry is looked up as a sign that the library is there; Bind does not call it.
  if (lookup == nullptr || lookup("IceTrackerInit") == nullptr) return false;
  mNew = reinterpret_cast<NewTrackerObjectProc>(lookup("NewTrackerObject"));
  mCorrelate = reinterpret_cast<DoCorrelateProc>(lookup("DoCorrelate"));
  mDispose = reinterpret_cast<DisposeTrackerObjectProc>(lookup("DisposeTrackerObject"));
  if (IsBound()) return true;
  // A library missing one of them is not used at all.
  mNew = nullptr;
  mCorrelate = nullptr;
  mDispose = nullptr;
  AlertText("One of the Tracker Alogirthm Symbols was not found");
  return false;
}

void* PluginTrackingAlgorithm::NewTrackerObject(AcceleratorTrackerRecord* records, SInt32 count,
                                                void* pixels,
                                                const AcceleratorTrackerSettings& settings) const {
  return mNew != nullptr ? mNew(records, count, pixels, settings) : nullptr;
}

bool PluginTrackingAlgorithm::DoCorrelate(void* object, void* pixels,
                                          AcceleratorTrackerRecord* records, SInt32 count) const {
  return mCorrelate != nullptr && mCorrelate(object, pixels, records, count) != 0;
}

SInt32 PluginTrackingAlgorithm::DisposeTrackerObject(void* object,
                                                     AcceleratorTrackerRecord* records,
                                                     SInt32 count) const {
  return mDispose != nullptr ? mDispose(object, records, count) : 0;
}

PluginTrackingAlgorithm* GetPluginTrackingAlgorithm() { return Slot().get(); }

void SetPluginTrackingAlgorithm(std::unique_ptr<PluginTrackingAlgorithm> algorithm) {
  Slot() = std::move(algorithm);
}
