// Graphics devices: one record per screen, in a list that GetDeviceList starts. The list comes
// from a source that tests can replace; on Windows it is the monitors that EnumDisplayMonitors
// reports, elsewhere a single 1024 x 768 main screen.
#pragma once

#include <vector>

#include "platform/toolbox/MacTypes.h"

// Device attribute bit numbers, as TestDeviceAttribute takes them.
enum : SInt16 {
  mainScreen = 11,
  screenDevice = 13,
  screenActive = 15,
};

struct GDevice;
using GDPtr = GDevice*;
using GDHandle = GDPtr*;

struct GDevice {
  UInt16 gdFlags;     // attribute bits
  Rect gdRect;        // bounds in global coordinates
  GDHandle gdNextGD;  // next device in the list, null at its end
};

struct ScreenDeviceInfo {
  Rect bounds;
  bool active;
  bool main;
};

struct ScreenDeviceSource {
  virtual ~ScreenDeviceSource() = default;
  // The screens in list order. An empty answer still gets one main screen (see GetMainDevice).
  virtual std::vector<ScreenDeviceInfo> Screens() = 0;
};

// nullptr puts the system's source back. Either way the list is built again on its next use, and
// handles from the old list are no longer valid. Process-wide: the Toolbox's one device list.
void SetScreenDeviceSource(ScreenDeviceSource* source);
// Forgets the current list (after a display change), as above.
void RebuildDeviceList();

GDHandle GetDeviceList();
GDHandle GetNextDevice(GDHandle device);
// The device flagged main; the first device when none is.
GDHandle GetMainDevice();
bool TestDeviceAttribute(GDHandle device, SInt16 attribute);

// The system's screens (Devices_win32.cpp on Windows).
std::vector<ScreenDeviceInfo> SystemScreens();
