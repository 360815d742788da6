/*
 * Bridges Toolbox-style types and Win32 calls for files, window geometry, outline dragging, icons
 * and colours. File helpers take the path from an FSSpec's name, a length byte followed by the
 * text, and hand it to the system. The window helpers reach the native window through a pane's
 * window or a port, then convert between port, client and screen coordinates. The icon lookup goes
 * from extension to registry to icon file and ends in two offscreen ports. The functions keep no
 * state between calls; the frame window is the one shared global read here.
 */
#include "win32/WindowUtilities_win32.h"

#include <shellapi.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "graphics/GraphicPort.h"
#include "graphics/StLockPxls.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LPane.h"
#include "platform/classlib/LWindow.h"
#include "platform/toolbox/MacMemory.h"
#include "platform/toolbox/QuickDraw.h"
#include "platform/toolbox/SystemColors.h"
#include "win32/NativeWindows_win32.h"
#include "win32/WindowProcs_win32.h"

// Skips the first two bytes, then reads top, left, bottom and right as big-endian signed words:
// bytes FF FE give -2. A handle shorter than 10 bytes leaves the output untouched, so the caller
// must preset it.
void ReadResourceRect(Handle h, Rect* out) {
  if (h == nullptr || *h == nullptr || out == nullptr || GetHandleSize(h) < 10) return;
  const auto* b = reinterpret_cast<const UInt8*>(*h) + 2;
  auto at = [&](int i) { return SInt16(UInt16((b[i * 2] << 8) | b[i * 2 + 1])); };
  *out = Rect{at(0), at(1), at(2), at(3)};
}

// Builds the path beside the scratch file: with scratch "C:\work\a.tmp" and name "x", 'cche' gives
// "C:\work\VistrelCache\x" and 'temp' gives "C:\work\x". Without a backslash in the scratch name
// the result is relative to the current directory.
OSErr GetCacheFolder(const FSSpec* scratch, ConstStr255Param fileName, OSType kind, FSSpec* out) {
  std::string path(reinterpret_cast<const char*>(scratch->name + 1), scratch->name[0]);
  size_t slash = path.find_last_of('\\');
  path = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  std::string name(reinterpret_cast<const char*>(fileName + 1), fileName[0]);
  if (kind == FourCC("cche")) {
    path += "VistrelCache";
    CreateDirectoryA(path.c_str(),
                     nullptr);  // an existing folder is fine; other failures show below
    path += "\\" + name;
  } else if (kind == FourCC("temp")) {
    path += name;
  } else {
    ThrowLException(kGenericError, "cache folder: kind {}, 'cche' or 'temp' allowed",
                    TagText(kind));
  }
  return FSMakeFSSpecFromPath(path.c_str(), out);
}

// The destination is replaced by the move itself, never deleted beforehand: a move that fails
// (missing source, full disk) leaves the file that was there.
OSErr RenameFileSpec(const FSSpec* source, const FSSpec* destination) {
  char from[256], to[256];
  FSSpecToPath(source, from, sizeof(from));
  FSSpecToPath(destination, to, sizeof(to));
  // Copying is allowed so that the move also works between volumes, where a plain rename fails.
  if (!MoveFileExA(from, to,
                   MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH | MOVEFILE_REPLACE_EXISTING))
    return ioErr;
  return noErr;
}

// A result of 0 means either an empty file or one that could not be opened.
UInt32 GetFileSpecSize(const FSSpec* file) {
  char path[256];
  FSSpecToPath(file, path, sizeof(path));
  // Sharing reads only makes the open fail while another handle has the file open for writing.
  HANDLE handle = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return 0;
  DWORD size = GetFileSize(handle, nullptr);
  CloseHandle(handle);
  return size == INVALID_FILE_SIZE ? 0 : UInt32(size);
}

// Compares bytes, so names differing only in case are unequal. The length test comes first and
// keeps memcmp within both names.
bool FileSpecNameEquals(const FSSpec* a, const FSSpec* b) {
  return a->name[0] == b->name[0] && std::memcmp(a->name + 1, b->name + 1, a->name[0]) == 0;
}

// An alertable sleep can end early, when a queued asynchronous procedure call or I/O completion
// routine runs.
void ToolboxSleep(UInt32 milliseconds, bool alertable) {
  SleepEx(milliseconds, alertable ? TRUE : FALSE);
}

// Goes through screen coordinates: x 10 in a window whose client area starts at screen x 300
// becomes 210 when the frame's starts at 100. Without a frame window the result stays in screen
// coordinates.
void GetPaneFrameInMainWindow(const LPane& pane, Rect* out) {
  const Rect frame = pane.GetFrameRect();
  POINT corners[2] = {{frame.left, frame.top}, {frame.right, frame.bottom}};
  const LWindow* window = pane.GetWindow();
  HWND native = window != nullptr ? NativeWindowOf(*window) : nullptr;
  // Port coordinates are the native window's client coordinates.
  if (native != nullptr) MapWindowPoints(native, nullptr, corners, 2);
  if (gFrameWindow != nullptr) MapWindowPoints(nullptr, gFrameWindow, corners, 2);
  *out =
      Rect{SInt16(corners[0].y), SInt16(corners[0].x), SInt16(corners[1].y), SInt16(corners[1].x)};
}

// Blocks in its own polling loop until the button is released, dispatching no messages. Axis 0
// moves both ways, 1 only horizontally, 2 only vertically. The result packs the vertical offset in
// the high word and the horizontal in the low: 5 down and 3 left is 0x0005FFFD. 0x80008000 means
// no move was accepted, and the region is then unchanged.
SInt32 TrackRectOutline(RgnHandle region, Point /*start*/, const Rect* /*limit*/, const Rect* slop,
                        SInt16 axis) {
  if (region == nullptr) return SInt32(0x80008000u);
  Rect bounds;
  GetRegionBounds(region, &bounds);
  CGrafPtr port = reinterpret_cast<CGrafPtr>(GetQDPort());
  HWND hwnd = port != nullptr ? static_cast<HWND>(GetPortNativeWindow(port)) : nullptr;
  Rect portRect{0, 0, 0, 0};
  if (port != nullptr) GetPortBounds(port, &portRect);
  // Local coordinates to the window's client coordinates: the port rectangle's top-left is the
  // client area's.
  const int dx = -portRect.left, dy = -portRect.top;
  RECT outline{bounds.left + dx, bounds.top + dy, bounds.right + dx, bounds.bottom + dy};
  HDC dc = port != nullptr ? static_cast<HDC>(GetPortHDC(port)) : nullptr;
  // Only a device context obtained here may be released below; the port's own stays with the port.
  const bool ownDC = dc == nullptr;
  if (ownDC) dc = GetDC(hwnd);
  // DrawFocusRect inverts pixels, so a second call with the same rectangle erases it. Each outline
  // drawn must therefore be drawn exactly twice.
  DrawFocusRect(dc, &outline);
  POINT last;
  GetCursorPos(&last);
  if (hwnd != nullptr) ScreenToClient(hwnd, &last);
  // GetAsyncKeyState reports physical buttons, so the primary one is the right button when they
  // are swapped.
  const int button = GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
  while (GetAsyncKeyState(button) < 0) {
    POINT now;
    GetCursorPos(&now);
    if (hwnd != nullptr) ScreenToClient(hwnd, &now);
    if (now.x != last.x || now.y != last.y) {
      const int moveX = axis == 0 || axis == 1 ? now.x - last.x : 0;
      const int moveY = axis == 0 || axis == 2 ? now.y - last.y : 0;
      RECT moved = outline;
      OffsetRect(&moved, moveX, moveY);
      DrawFocusRect(dc, &moved);
      DrawFocusRect(dc, &outline);
      outline = moved;
      last = now;
    }
    // Pausing keeps the polling from occupying a processor for the whole drag.
    Sleep(10);
  }
  DrawFocusRect(dc, &outline);
  if (ownDC) ReleaseDC(hwnd, dc);
  const Rect final{SInt16(outline.top - dy), SInt16(outline.left - dx), SInt16(outline.bottom - dy),
                   SInt16(outline.right - dx)};
  Rect meet;
  // Any overlap with the slop rectangle accepts the drop; a null slop refuses it.
  if (slop == nullptr || !SectRect(&final, slop, &meet)) return SInt32(0x80008000u);
  RectRgn(region, &final);
  // The UInt16 cast stops a negative horizontal offset from spreading its sign bits into the
  // vertical half.
  return SInt32((UInt32(UInt16(final.top - bounds.top)) << 16) | UInt16(final.left - bounds.left));
}

namespace {

// The default value of a key under HKEY_CLASSES_ROOT, up to 260 characters; empty when missing.
std::string ClassesRootDefault(const std::string& keyName) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, keyName.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
    return std::string();
  char value[261] = {};
  // One byte is held back for the terminator, since registry strings may be stored without one. A
  // value too long for the buffer fails the query and yields an empty string.
  DWORD size = sizeof value - 1, type = 0;
  const LONG status =
      RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return std::string();
  value[std::min<DWORD>(size, sizeof value - 1)] = 0;
  return value;
}

// The lock lasts until return, and GdiFlush completes batched drawing before it is released.
void DrawIconInto(const GrPortPtr& port, HICON icon, UINT part) {
  StLockPxls lock(port, kLockWrite, kLockWait);
  HDC dc = static_cast<HDC>(GetPortHDC(lock.GetColorPort()));
  if (dc == nullptr) return;
  DrawIconEx(dc, 0, 0, icon, 16, 16, 0, nullptr, part);
  GdiFlush();
}

}  // namespace

// Follows the extension's default value to a type name, then that type's DefaultIcon value, such
// as "C:\app\a.dll,3" for icon 3 of that file. Both ports are replaced whatever the outcome, and
// end up empty when no icon is found.
bool GetFileTypeIcon(GrPortPtr& iconPort, const FSSpec* file, GrPortPtr& maskPort) {
  const Rect bounds{0, 0, 16, 16};
  GraphicPort::NewOffscreen(iconPort, bounds, 8, 0, 1);
  GraphicPort::NewOffscreen(maskPort, bounds, 1, 0, 1);
  HICON large = nullptr, small = nullptr;
  const std::string path =
      file != nullptr ? std::string(reinterpret_cast<const char*>(file->name + 1), file->name[0])
                      : std::string();
  const size_t dot = path.find_last_of('.');
  const size_t slash = path.find_last_of("\\/");
  // A dot before the last slash belongs to a folder: "C:\a.b\file" has no extension.
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
    const std::string typeName = ClassesRootDefault(path.substr(dot));
    std::string iconPath =
        typeName.empty() ? std::string() : ClassesRootDefault(typeName + "\\DefaultIcon");
    int index = 0;
    const size_t comma = iconPath.find_last_of(',');
    if (comma != std::string::npos) {
      index = std::atoi(iconPath.c_str() + comma + 1);
      iconPath.resize(comma);
    }
    if (!iconPath.empty()) ExtractIconExA(iconPath.c_str(), index, &large, &small, 1);
  }
  // The small icon is preferred; the large one is scaled to 16 by 16 when it is all there is.
  if (HICON icon = small != nullptr ? small : large) {
    DrawIconInto(iconPort, icon, DI_IMAGE);
    DrawIconInto(maskPort, icon, DI_MASK);
  } else {
    iconPort = GrPortPtr();
    maskPort = GrPortPtr();
  }
  // Extracted icons belong to the caller, so both are destroyed, including the one not drawn.
  if (large != nullptr) DestroyIcon(large);
  if (small != nullptr) DestroyIcon(small);
  return iconPort.Get() != nullptr && iconPort->HoldsPixels() && maskPort.Get() != nullptr &&
         maskPort->HoldsPixels();
}

// The background colour of a port's window class.
void GetWindowClassBackColor(CGrafPtr port, RGBColor& out) {
  // White is the answer for every early return, and for a class background that is a real brush
  // handle.
  out = RGBColor{65535, 65535, 65535};
  HWND window = port ? static_cast<HWND>(GetPortNativeWindow(port)) : nullptr;
  if (window == nullptr) return;
  char name[256] = {0};
  if (GetClassNameA(window, name, sizeof(name) - 1) == 0) return;
  WNDCLASSEXA info = {};
  info.cbSize = sizeof(info);
  if (!GetClassInfoExA(GetModuleHandleA(nullptr), name, &info)) return;
  // A class background of colour number + 1 (1 to 19) names a system colour, not a brush.
  UINT_PTR brush = reinterpret_cast<UINT_PTR>(info.hbrBackground);
  // A stored value of 6, for instance, asks GetSysColor for index 5, the window background.
  if (brush >= 1 && brush <= 19) out = RGBColorFromSysColor(::GetSysColor(int(brush - 1)));
}
