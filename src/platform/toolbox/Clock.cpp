// Ticks, milliseconds and dates from std::chrono; keys from the system's key source. Gestalt
// answers from a table.
//
// 'qtim' answers 0x04008000, QuickTime 4.0 final (BCD version in the high word, release stage
// 0x80 = final in the low word): this layer stands in for QuickTime 4, and the program asks for at
// least 0x04006010 (4.0 beta).
//
// Key map bits follow the Toolbox: key code k is bit (k mod 8) of byte (k / 8). kKeyCodes maps the
// Toolbox key codes of a US keyboard to Windows virtual keys; Command is Ctrl and Option is Alt.

#include "platform/toolbox/Clock.h"

#include <chrono>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>

#include "platform/toolbox/ClockHost.h"

namespace {

constexpr SInt64 kSecondsFrom1904To1970 = 2082844800;

// Days from 1970-01-01 to a civil date, proleptic Gregorian (Howard Hinnant's algorithm).
SInt64 DaysFromCivil(SInt64 y, unsigned m, unsigned d) {
  y -= m <= 2;
  const SInt64 era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = unsigned(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + SInt64(doe) - 719468;
}

class SystemClock final : public ToolboxClockSource {
 public:
  SystemClock() : start_(std::chrono::steady_clock::now()) {}

  UInt32 Ticks() override { return UInt32(Elapsed<std::ratio<1, 60>>()); }
  UInt32 Milliseconds() override { return UInt32(Elapsed<std::milli>()); }

  UInt32 SecondsSince1904() override {
    std::time_t now = std::time(nullptr);
    std::tm local;
#ifdef _WIN32
    if (localtime_s(&local, &now) != 0) return UInt32(SInt64(now) + kSecondsFrom1904To1970);
#else
    if (!localtime_r(&now, &local)) return UInt32(SInt64(now) + kSecondsFrom1904To1970);
#endif
    SInt64 days = DaysFromCivil(SInt64(local.tm_year) + 1900, unsigned(local.tm_mon + 1),
                                unsigned(local.tm_mday));
    SInt64 seconds = days * 86400 + local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
    return UInt32(seconds + kSecondsFrom1904To1970);  // wraps in 2040, as the Mac clock does
  }

  SInt64 UtcSecondsSince1970() override {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
  }

 private:
  template <typename Period>
  SInt64 Elapsed() {
    return std::chrono::duration_cast<std::chrono::duration<SInt64, Period>>(
               std::chrono::steady_clock::now() - start_)
        .count();
  }

  std::chrono::steady_clock::time_point start_;
};

ToolboxClockSource& SystemClockSource() {
  static SystemClock clock;
  return clock;
}

ToolboxClockSource* gClock = nullptr;
ToolboxKeySource* gKeys = nullptr;

ToolboxClockSource& Clock() { return gClock ? *gClock : SystemClockSource(); }
ToolboxKeySource& Keys() { return gKeys ? *gKeys : SystemKeySource(); }

struct KeyCode {
  UInt8 toolbox;
  UInt8 virtualKey;
};

const KeyCode kKeyCodes[] = {
    {0x00, 'A'},  {0x01, 'S'},  {0x02, 'D'},  {0x03, 'F'},  {0x04, 'H'},  {0x05, 'G'},
    {0x06, 'Z'},  {0x07, 'X'},  {0x08, 'C'},  {0x09, 'V'},  {0x0B, 'B'},  {0x0C, 'Q'},
    {0x0D, 'W'},  {0x0E, 'E'},  {0x0F, 'R'},  {0x10, 'Y'},  {0x11, 'T'},  {0x12, '1'},
    {0x13, '2'},  {0x14, '3'},  {0x15, '4'},  {0x16, '6'},  {0x17, '5'},  {0x18, 0xBB},
    {0x19, '9'},  {0x1A, '7'},  {0x1B, 0xBD}, {0x1C, '8'},  {0x1D, '0'},  {0x1E, 0xDD},
    {0x1F, 'O'},  {0x20, 'U'},  {0x21, 0xDB}, {0x22, 'I'},  {0x23, 'P'},  {0x24, 0x0D},
    {0x25, 'L'},  {0x26, 'J'},  {0x27, 0xDE}, {0x28, 'K'},  {0x29, 0xBA}, {0x2A, 0xDC},
    {0x2B, 0xBC}, {0x2C, 0xBF}, {0x2D, 'N'},  {0x2E, 'M'},  {0x2F, 0xBE}, {0x30, 0x09},
    {0x31, 0x20}, {0x32, 0xC0}, {0x33, 0x08}, {0x35, 0x1B}, {0x37, 0x11}, {0x38, 0x10},
    {0x39, 0x14}, {0x3A, 0x12}, {0x41, 0x6E}, {0x43, 0x6A}, {0x45, 0x6B}, {0x47, 0x0C},
    {0x4B, 0x6F}, {0x4E, 0x6D}, {0x52, 0x60}, {0x53, 0x61}, {0x54, 0x62}, {0x55, 0x63},
    {0x56, 0x64}, {0x57, 0x65}, {0x58, 0x66}, {0x59, 0x67}, {0x5B, 0x68}, {0x5C, 0x69},
    {0x60, 0x74}, {0x61, 0x75}, {0x62, 0x76}, {0x63, 0x72}, {0x64, 0x77}, {0x65, 0x78},
    {0x67, 0x7A}, {0x6D, 0x79}, {0x6F, 0x7B}, {0x72, 0x2D}, {0x73, 0x24}, {0x74, 0x21},
    {0x75, 0x2E}, {0x76, 0x73}, {0x77, 0x23}, {0x78, 0x71}, {0x79, 0x22}, {0x7A, 0x70},
    {0x7B, 0x25}, {0x7C, 0x27}, {0x7D, 0x28}, {0x7E, 0x26},
};

std::mutex gGestaltMutex;

std::map<OSType, SInt32>& GestaltTable() {
  static std::map<OSType, SInt32> table = {
      {0x7174696D, 0x04008000},  // 'qtim': the QuickTime version we stand in for
  };
  return table;
}

}  // namespace

#ifndef _WIN32
namespace {
class NoKeys final : public ToolboxKeySource {
 public:
  void GetKeys(KeyMap keys) override { std::memset(keys, 0, sizeof(KeyMap)); }
  bool IsKeyDown(int) override { return false; }
};
}  // namespace

ToolboxKeySource& SystemKeySource() {
  static NoKeys keys;
  return keys;
}
#endif

void FillKeyMapFromVirtualKeys(ToolboxKeySource* source, KeyMap keys) {
  if (!keys) return;
  UInt8 bytes[sizeof(KeyMap)] = {};
  for (const KeyCode& code : kKeyCodes)
    if (source && source->IsKeyDown(code.virtualKey))
      bytes[code.toolbox / 8] = UInt8(bytes[code.toolbox / 8] | (1u << (code.toolbox % 8)));
  std::memcpy(keys, bytes, sizeof(KeyMap));
}

void SetToolboxClockSource(ToolboxClockSource* source) { gClock = source; }
void SetToolboxKeySource(ToolboxKeySource* source) { gKeys = source; }

UInt32 TickCount() { return Clock().Ticks(); }
UInt32 MillisecondCount() { return Clock().Milliseconds(); }

void GetDateTime(UInt32* secs) {
  if (secs) *secs = Clock().SecondsSince1904();
}

SInt64 GetUtcSeconds() { return Clock().UtcSecondsSince1970(); }

void GetKeys(KeyMap keys) {
  if (keys) Keys().GetKeys(keys);
}

namespace {
// Bits 0-2: Shift, Ctrl, Alt of the key being handled; -1 outside one.
int gKeyEventModifiers = -1;
}  // namespace

void DiscardQueuedKeyPresses(int virtualKey) { Keys().DiscardQueuedPresses(virtualKey); }

bool IsVirtualKeyDown(int virtualKey) {
  if (gKeyEventModifiers >= 0 && virtualKey >= 0x10 && virtualKey <= 0x12)
    return (gKeyEventModifiers >> (virtualKey - 0x10)) & 1;
  return Keys().IsKeyDown(virtualKey);
}

bool IsVirtualKeyToggled(int virtualKey) { return Keys().IsKeyToggled(virtualKey); }

StKeyEventModifiers::StKeyEventModifiers(bool shift, bool control, bool alt)
    : mSaved(gKeyEventModifiers) {
  gKeyEventModifiers = (shift ? 1 : 0) | (control ? 2 : 0) | (alt ? 4 : 0);
}

StKeyEventModifiers::~StKeyEventModifiers() { gKeyEventModifiers = mSaved; }

OSErr Gestalt(OSType selector, SInt32* response) {
  std::lock_guard<std::mutex> lock(gGestaltMutex);
  auto& table = GestaltTable();
  auto found = table.find(selector);
  if (found == table.end()) return gestaltUndefSelectorErr;
  if (response) *response = found->second;
  return noErr;
}

void SetGestaltValue(OSType selector, SInt32 value) {
  std::lock_guard<std::mutex> lock(gGestaltMutex);
  GestaltTable()[selector] = value;
}
