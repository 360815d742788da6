// A tablet library for the program tests: the six entries the program binds, answering as a pen
// with a normal-pressure axis of 0 to 1023 (press mark 20) and tilt axes of 3600 units a turn.
// While the left button is down, every packet read is one packet of the pen's tip at the cursor,
// its pressure from the script the test names in VISTREL_FAKE_TABLET: a text file
// "x0 p0 x1 p1", the pressure p0 at screen x0 rising in a line to p1 at x1 (held beyond either
// end), and "eraser" after them for the pen turned over (its eraser end: another cursor, the
// altitude below 0). Without the script, or with the button up, no packets wait.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "win32/WinTab_win32.h"

namespace {

constexpr std::int32_t kAxisMaximum = 1023;
constexpr UINT kPressMark = 20, kReleaseMark = 10;
constexpr std::uint32_t kPenCursor = 1, kEraserCursor = 2;
int gContext;  // its address is the one open context

// The pressure at screen x from the script, and whether the pen is turned over; false without a
// script.
bool ScriptedPressure(LONG x, std::uint32_t& pressure, bool& eraser) {
  const char* path = std::getenv("VISTREL_FAKE_TABLET");
  if (path == nullptr) return false;
  FILE* file = std::fopen(path, "r");
  if (file == nullptr) return false;
  long x0 = 0, p0 = 0, x1 = 0, p1 = 0;
  char end[16] = {};
  const int read = std::fscanf(file, "%ld %ld %ld %ld %15s", &x0, &p0, &x1, &p1, end);
  std::fclose(file);
  if (read < 4 || x1 == x0) return false;
  eraser = read == 5 && std::strcmp(end, "eraser") == 0;
  const double t = std::clamp((double(x) - x0) / double(x1 - x0), 0.0, 1.0);
  pressure = std::uint32_t(std::clamp(p0 + t * (p1 - p0), 0.0, double(kAxisMaximum)) + 0.5);
  return true;
}

int Packets(int max, LPVOID buffer) {
  if (buffer == nullptr || max < 1 || (GetAsyncKeyState(VK_LBUTTON) & 0x8000) == 0) return 0;
  POINT at{};
  GetCursorPos(&at);
  std::uint32_t pressure = 0;
  bool eraser = false;
  if (!ScriptedPressure(at.x, pressure, eraser)) return 0;
  const std::uint32_t packet[9] = {GetTickCount(),
                                   eraser ? kEraserCursor : kPenCursor,
                                   1u,  // the tip's button: logical button 0
                                   std::uint32_t(at.x),
                                   std::uint32_t(at.y),
                                   pressure,
                                   0,
                                   eraser ? std::uint32_t(-900) : 900u,  // upright or upside down
                                   0};
  std::memcpy(buffer, packet, sizeof packet);
  return 1;
}

template <typename T>
UINT Answer(LPVOID output, const T& value) {
  if (output != nullptr) std::memcpy(output, &value, sizeof value);
  return sizeof value;
}

}  // namespace

extern "C" {

UINT WINAPI WTInfoA(UINT category, UINT index, LPVOID output) {
  if (category == 0) return 1;  // the service is there
  if (category == wintab::kInfoDefaultSystemContext) {
    wintab::LogContext c{};
    std::strcpy(c.name, "Fake System");
    c.options = wintab::kContextSystem;
    c.buttonDownMask = 1;
    return Answer(output, c);
  }
  if (category >= wintab::kInfoCursors) {
    if (index == wintab::kCursorPressureButton) return Answer(output, std::uint8_t(0));
    if (index == wintab::kCursorButtonMap) {
      std::uint8_t map[32];
      for (int i = 0; i < 32; ++i) map[i] = std::uint8_t(i);
      return Answer(output, map);
    }
    if (index == wintab::kCursorPressureButtonMarks) {
      const UINT marks[2] = {kReleaseMark, kPressMark};
      return Answer(output, marks);
    }
    return 0;
  }
  if (category >= wintab::kInfoDevices) {
    if (index == wintab::kDeviceNormalPressure)
      return Answer(output, wintab::Axis{0, kAxisMaximum, 0, 0});
    if (index == wintab::kDeviceOrientation) {
      const wintab::Axis turn{0, 3599, 1, 3600 << 16};
      const wintab::Axis axes[3] = {turn, turn, turn};
      return Answer(output, axes);
    }
  }
  return 0;
}

wintab::Context WINAPI WTOpenA(HWND, wintab::LogContext*, BOOL) { return &gContext; }

BOOL WINAPI WTQueueSizeSet(wintab::Context, int) { return TRUE; }

BOOL WINAPI WTGetA(wintab::Context, wintab::LogContext* out) {
  if (out != nullptr) *out = wintab::LogContext{};
  return TRUE;
}

int WINAPI WTPacketsPeek(wintab::Context, int max, LPVOID buffer) { return Packets(max, buffer); }

int WINAPI WTPacketsGet(wintab::Context, int max, LPVOID buffer) { return Packets(max, buffer); }

}  // extern "C"
