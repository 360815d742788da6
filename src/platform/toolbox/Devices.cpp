/*
 * Builds a linked list of screen records on first use and answers the device calls from it.
 * Changing the source or calling RebuildDeviceList only empties the list, and the next
 * GetDeviceList or GetMainDevice asks for the screens again. GetNextDevice and TestDeviceAttribute
 * work on the handle alone and never build.
 */
#include "platform/toolbox/Devices.h"

#include <memory>

namespace {

// Each device sits beside its master pointer, so a GDHandle stays valid while the list lives.
struct DeviceNode {
  GDevice device;
  GDPtr master;
};

ScreenDeviceSource* gSource = nullptr;
std::vector<std::unique_ptr<DeviceNode>> gDevices;
bool gBuilt = false;

UInt16 Bit(int n) { return UInt16(1u << n); }

void BuildList() {
  std::vector<ScreenDeviceInfo> screens = gSource != nullptr ? gSource->Screens() : SystemScreens();
  // The list is never empty after this, which the front() calls below depend on.
  if (screens.empty()) screens.push_back(ScreenDeviceInfo{Rect{0, 0, 768, 1024}, true, true});
  gDevices.clear();
  for (const ScreenDeviceInfo& screen : screens) {
    auto node = std::make_unique<DeviceNode>();
    node->device.gdFlags = Bit(screenDevice);
    if (screen.active) node->device.gdFlags |= Bit(screenActive);
    if (screen.main) node->device.gdFlags |= Bit(mainScreen);
    node->device.gdRect = screen.bounds;
    node->device.gdNextGD = nullptr;
    node->master = &node->device;
    gDevices.push_back(std::move(node));
  }
  // Linked in a second pass because a node can only point at a successor that exists; nodes are
  // held by pointer, so growth of the vector has not moved them.
  for (size_t i = 0; i + 1 < gDevices.size(); ++i) {
    gDevices[i]->device.gdNextGD = &gDevices[i + 1]->master;
  }
  gBuilt = true;
}

void EnsureList() {
  if (!gBuilt) BuildList();
}

}  // namespace

void SetScreenDeviceSource(ScreenDeviceSource* source) {
  gSource = source;
  RebuildDeviceList();
}

void RebuildDeviceList() {
  gDevices.clear();
  gBuilt = false;
}

GDHandle GetDeviceList() {
  EnsureList();
  return &gDevices.front()->master;
}

GDHandle GetNextDevice(GDHandle device) {
  if (device == nullptr || *device == nullptr) return nullptr;
  return (*device)->gdNextGD;
}

GDHandle GetMainDevice() {
  EnsureList();
  for (const auto& node : gDevices) {
    if (node->device.gdFlags & Bit(mainScreen)) return &node->master;
  }
  return &gDevices.front()->master;
}

bool TestDeviceAttribute(GDHandle device, SInt16 attribute) {
  // gdFlags has 16 bits, so only 0 to 15 name one.
  if (device == nullptr || *device == nullptr || attribute < 0 || attribute > 15) return false;
  return ((*device)->gdFlags >> attribute) & 1;
}

#ifndef _WIN32
// No screens to ask: the fallback in BuildList gives the single main screen.
std::vector<ScreenDeviceInfo> SystemScreens() { return {}; }
#endif
