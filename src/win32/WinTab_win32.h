// The tablet library's interface ("Wintab32.dll"), as much of it as the program calls: the
// context record, the axis record, the categories and indices of the information query, the
// packet fields, and the six entries the program binds by name. Written for the program; the
// library's own header is not used. Every record is of 32-bit fields, the same on both builds.
#pragma once

#include <windows.h>

#include <cstdint>

namespace wintab {

using Context = HANDLE;  // an open context; null: none
using PacketFields = std::uint32_t;
using Fixed = std::int32_t;  // 16.16 fixed point

constexpr int kContextNameLength = 40;

struct LogContext {
  char name[kContextNameLength];
  std::uint32_t options, status, locks, messageBase, device, packetRate;
  PacketFields packetData, packetMode, moveMask;
  std::uint32_t buttonDownMask, buttonUpMask;
  std::int32_t inOriginX, inOriginY, inOriginZ, inExtentX, inExtentY, inExtentZ;
  std::int32_t outOriginX, outOriginY, outOriginZ, outExtentX, outExtentY, outExtentZ;
  Fixed sensitivityX, sensitivityY, sensitivityZ;
  std::int32_t systemMode;
  std::int32_t systemOriginX, systemOriginY, systemExtentX, systemExtentY;
  Fixed systemSensitivityX, systemSensitivityY;
};
static_assert(sizeof(LogContext) == 172, "the library's context record");

struct Axis {
  std::int32_t minimum, maximum;
  std::uint32_t units;
  Fixed resolution;
};
static_assert(sizeof(Axis) == 16, "the library's axis record");

// Information categories and their indices.
constexpr UINT kInfoDefaultSystemContext = 4;
constexpr UINT kInfoDevices = 100;  // + device number
constexpr UINT kInfoCursors = 200;  // + cursor number
constexpr UINT kCursorButtonMap = 7;
constexpr UINT kCursorPressureButton = 9;
constexpr UINT kCursorPressureButtonMarks = 10;
constexpr UINT kDeviceNormalPressure = 15;
constexpr UINT kDeviceOrientation = 17;

// Context options.
constexpr std::uint32_t kContextSystem = 0x0001;

// Packet fields, in the order a packet holds them.
constexpr PacketFields kPacketTime = 0x0004;
constexpr PacketFields kPacketCursor = 0x0020;
constexpr PacketFields kPacketButtons = 0x0040;
constexpr PacketFields kPacketX = 0x0080;
constexpr PacketFields kPacketY = 0x0100;
constexpr PacketFields kPacketNormalPressure = 0x0400;
constexpr PacketFields kPacketOrientation = 0x1000;
// The program's packet: time, cursor, buttons, x, y, normal pressure, orientation (36 bytes).
constexpr PacketFields kProgramPacket = kPacketTime | kPacketCursor | kPacketButtons | kPacketX |
                                        kPacketY | kPacketNormalPressure | kPacketOrientation;
static_assert(kProgramPacket == 0x15E4, "the packet the program reads");

// The entries, by the names the library exports.
using InfoFn = UINT(WINAPI*)(UINT category, UINT index, LPVOID output);
using OpenFn = Context(WINAPI*)(HWND window, LogContext* context, BOOL enable);
using QueueSizeSetFn = BOOL(WINAPI*)(Context context, int packets);
using GetFn = BOOL(WINAPI*)(Context context, LogContext* out);
using PacketsFn = int(WINAPI*)(Context context, int max, LPVOID buffer);  // peek and get
constexpr char kLibraryName[] = "Wintab32.dll";
constexpr char kInfoName[] = "WTInfoA";
constexpr char kOpenName[] = "WTOpenA";
constexpr char kQueueSizeSetName[] = "WTQueueSizeSet";
constexpr char kGetName[] = "WTGetA";
constexpr char kPacketsPeekName[] = "WTPacketsPeek";
constexpr char kPacketsGetName[] = "WTPacketsGet";

}  // namespace wintab
