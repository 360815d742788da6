/*
 * Reads a pen tablet through the WinTab library, which is loaded at run time so that the program
 * also starts without it. Calls go through Entry, which loads the library on first need and keeps
 * each function's address in a member. Open has to succeed before Take or Peek deliver packets;
 * until then they return 0. Close puts the object back to its initial state, from which Open can
 * start afresh.
 */
#include "win32/WinTabTablet_win32.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "paint/tools/Tablet.h"
#include "win32/WinTab_win32.h"
#include "win32/WindowProcs_win32.h"

namespace {

class WinTabSource : public TabletSource {
 public:
  bool Open() override {
    // Without the library (or its service) Windows would ask the user about the missing file.
    const UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    // This first call is what loads the library, so it has to stand between the two SetErrorMode
    // calls. It gives 0 both when the library is absent and when its service does not answer.
    const UINT present = Info(0, 0, nullptr);
    SetErrorMode(oldMode);
    if (present == 0) return false;
    wintab::LogContext context{};
    Info(wintab::kInfoDefaultSystemContext, 0, &context);
    std::snprintf(context.name, sizeof context.name, "Vistrel %llx",
                  static_cast<unsigned long long>(
                      reinterpret_cast<std::uintptr_t>(GetModuleHandleA(nullptr))));
    // The mask decides which fields a packet holds, and so the byte layout that ReadTabletPackets
    // has to expect.
    context.packetData = context.moveMask = wintab::kProgramPacket;
    context.packetMode = 0;  // every field absolute
    context.buttonUpMask = context.buttonDownMask;
    // Screen pixels, y growing downward.
    context.outOriginX = context.outOriginY = 0;
    context.outExtentX = GetSystemMetrics(SM_CXSCREEN);
    // WinTab's own y grows upward; the minus sign turns it over, so a screen 1080 high gives
    // -1080.
    context.outExtentY = -GetSystemMetrics(SM_CYSCREEN);
    auto open = Entry(mOpen, wintab::kOpenName);
    // TRUE enables the context at once. gFrameWindow has to exist by now, as it becomes the
    // context's owner.
    mContext = open != nullptr ? open(gFrameWindow, &context, TRUE) : nullptr;
    if (auto queueSize = Entry(mQueueSizeSet, wintab::kQueueSizeSetName))
      if (mContext != nullptr) queueSize(mContext, kTabletQueueSize);
    return mContext != nullptr;
  }

  TabletCalibration Calibrate(UInt32 cursor) override {
    // Room beyond what each answer should hold: the library writes what it has.
    UInt8 button[16] = {}, map[256] = {}, axis[64] = {}, marks[64] = {};
    TabletCursorAnswers a;
    a.pressureButton = button;
    a.pressureButtonSize =
        Info(wintab::kInfoCursors + cursor, wintab::kCursorPressureButton, button);
    a.buttonMap = map;
    a.buttonMapSize = Info(wintab::kInfoCursors + cursor, wintab::kCursorButtonMap, map);
    wintab::LogContext open{};
    auto get = Entry(mGet, wintab::kGetName);
    // Asks which device the context is on; if it cannot be asked, open stays zeroed and device 0
    // is used.
    if (get != nullptr && mContext != nullptr) get(mContext, &open);
    a.pressureAxis = axis;
    a.pressureAxisSize =
        Info(wintab::kInfoDevices + open.device, wintab::kDeviceNormalPressure, axis);
    a.marks = marks;
    a.marksSize = Info(wintab::kInfoCursors + cursor, wintab::kCursorPressureButtonMarks, marks);
    // The sizes are the library's own figures, so each is held to its buffer: 20 reported for
    // button becomes 16.
    a.pressureButtonSize = std::min<UInt32>(a.pressureButtonSize, sizeof button);
    a.buttonMapSize = std::min<UInt32>(a.buttonMapSize, sizeof map);
    a.pressureAxisSize = std::min<UInt32>(a.pressureAxisSize, sizeof axis);
    a.marksSize = std::min<UInt32>(a.marksSize, sizeof marks);
    return CalibrationFromAnswers(a);
  }

  SInt32 Take(TabletPacket* out, SInt32 max) override {
    return Packets(Entry(mPacketsGet, wintab::kPacketsGetName), out, max);
  }
  // Leaves the packets in the queue, where Take removes them.
  SInt32 Peek(TabletPacket* out, SInt32 max) override {
    return Packets(Entry(mPacketsPeek, wintab::kPacketsPeekName), out, max);
  }

  bool Orientation(SInt32& azimuthResolution, SInt32& altitudeResolution) override {
    wintab::Axis axes[8] = {};
    const UINT size = Info(wintab::kInfoDevices, wintab::kDeviceOrientation, axes);
    // Both axes must be there; with fewer, or no library (size 0), the caller's values stay
    // untouched.
    if (size < 2 * sizeof(wintab::Axis)) return false;
    // Resolutions are 16.16 fixed point, and the shift keeps the whole part: 0x000A8000 (10.5)
    // gives 10.
    azimuthResolution = axes[0].resolution >> 16;
    altitudeResolution = axes[1].resolution >> 16;
    return true;
  }

  // The reset also clears the cached function addresses, which point into the freed library, and
  // mLoadTried, so that a later Open may load again.
  void Close() override {
    if (mLibrary != nullptr) FreeLibrary(mLibrary);
    *this = WinTabSource();
  }

 private:
  // Tries once and remembers a failure, so repeated calls without a tablet do not search the disk
  // each time.
  bool Load() {
    if (mLibrary == nullptr && !mLoadTried) {
      mLoadTried = true;
      // Only the system folder's: a library of that name in the start folder or on PATH would
      // otherwise run inside the program.
      char folder[MAX_PATH] = {};
      const UINT n = GetSystemDirectoryA(folder, MAX_PATH);
      // 0 means the call failed, and MAX_PATH or more that the folder did not fit; neither leaves
      // a usable path.
      if (n > 0 && n < MAX_PATH)
        mLibrary = LoadLibraryA((std::string(folder, n) + "\\" + wintab::kLibraryName).c_str());
    }
    return mLibrary != nullptr;
  }
  template <typename Fn>
  Fn Entry(Fn& slot, const char* name) {
    // A function the library lacks leaves the slot null, so callers must test the result before
    // calling it.
    if (slot == nullptr && Load())
      slot = reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(mLibrary, name)));
    return slot;
  }
  UINT Info(UINT category, UINT index, void* output) {
    auto info = Entry(mInfo, wintab::kInfoName);
    return info != nullptr ? info(category, index, output) : 0;
  }
  SInt32 Packets(wintab::PacketsFn fn, TabletPacket* out, SInt32 max) {
    if (fn == nullptr || mContext == nullptr) return 0;
    UInt8 bytes[kTabletQueueSize * kTabletPacketBytes];
    // Bounds the request by the local buffer; a negative max becomes 0.
    const SInt32 room = std::clamp<SInt32>(max, 0, kTabletQueueSize);
    return ReadTabletPackets(bytes, fn(mContext, room, bytes), room, out);
  }

  HMODULE mLibrary = nullptr;
  bool mLoadTried = false;
  wintab::Context mContext = nullptr;
  wintab::InfoFn mInfo = nullptr;
  wintab::OpenFn mOpen = nullptr;
  wintab::QueueSizeSetFn mQueueSizeSet = nullptr;
  wintab::GetFn mGet = nullptr;
  wintab::PacketsFn mPacketsPeek = nullptr, mPacketsGet = nullptr;
};

}  // namespace

TabletSource& WinTabTablet() {
  static WinTabSource source;
  return source;
}
