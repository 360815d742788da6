// A clip for the real-program tests under Wine: raw footage whose every channel has its own
// pattern (so a view of the wrong channel or frame shows), a project file that holds the clips and
// reopens their windows, and screenshots as PNG files.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "clip/RawFrameImporter.h"
#include "tests/app/core/ScreenCapture_win32.h"
#include "tests/base/streams/ObjectStreamBytes.h"
#include "tests/ui/ScreenPng_win32.h"

// ---- the clip: every channel its own pattern, so a view of the wrong channel or frame shows

inline UInt8 Blue(int x, int) { return UInt8(x * 3); }
inline UInt8 Green(int, int y) { return UInt8(y * 3); }
inline UInt8 Red(int x, int, int frame) { return UInt8(frame * 40 + x); }
inline UInt8 Alpha(int, int y) { return UInt8(128 + (y & 127)); }

inline std::vector<UInt8> FramePixels(int width, int height, int frame) {
  std::vector<UInt8> pixels(size_t(width) * height * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      UInt8* p = &pixels[(size_t(y) * width + x) * 4];
      p[0] = Blue(x, y);
      p[1] = Green(x, y);
      p[2] = Red(x, y, frame);
      p[3] = Alpha(x, y);
    }
  return pixels;
}

// ---- a project file holding the clip, its window to reopen (the object stream's layout)

// One clip of a project: its footage file, size, frames and in/out points; `pattern` is the
// frame number the footage's first frame draws (so two clips can differ).
struct ClipSpec {
  std::string footage;
  int width, height, frames, inPoint, outPoint, pattern;
  // Another type: footage the caller wrote itself (a numbered image run, say).
  const char* type = "VRAW";
  // The clip plays from disk: its frames go to a DurudIvoze file of its own.
  bool durudIvoze = false;
};

// Writes projects\<project> with the clips on projects\Footage; each clip reopens its window.
inline bool WriteProjectOf(const std::string& workFolder, const std::string& project,
                           const std::vector<ClipSpec>& specs) {
  const std::string folder = workFolder + "\\projects";
  CreateDirectoryA(folder.c_str(), nullptr);
  CreateDirectoryA((folder + "\\Footage").c_str(), nullptr);
  Bytes items;
  UInt32 id = 0x12345;
  for (const ClipSpec& spec : specs) {
    const std::string& footage = spec.footage;
    const int width = spec.width, height = spec.height, frames = spec.frames;
    const int inPoint = spec.inPoint, outPoint = spec.outPoint;
    RawFootageHeader header;
    header.width = UInt16(width);
    header.height = UInt16(height);
    header.frameCount = UInt32(frames);
    header.timeScale = 24000;
    std::vector<std::vector<UInt8>> pixels;
    for (int f = 1; f <= frames; ++f)
      pixels.push_back(FramePixels(width, height, f - 1 + spec.pattern));
    const bool raw = std::strcmp(spec.type, "VRAW") == 0;
    if (raw && !WriteRawFootage(folder + "\\Footage\\" + footage, header, pixels)) return false;
    Bytes record;
    record.u8(1).pstr("Footage\\" + footage);
    Bytes reference;
    reference.u32(1).u8(1).u32(UInt32(record.b.size())).add(record);
    const Bytes ioType = Frame("ioty", 1, Bytes().tag(spec.type).tag("ZTRP").pstr(""));
    Bytes clipFields;
    clipFields.u32(id++)
        .u32(7)
        .u8(1)
        .add(Frame("namB", 1, Bytes().str("").u32(0).str("")))
        .str(footage)
        .add(TimeRange(1, frames))          // loaded
        .add(TimeRange(inPoint, outPoint))  // in/out
        .add(TimeRange(1, frames))          // frames
        .tag("BGRA")
        .u16(0)
        .u16(0)
        .u16(0)
        .u16(0xFFFF)
        .rect(0, 0, height, width)
        .u16(0)
        .tag("BGRA")
        .u32(4)
        .u32(0)
        .u16(0)
        .u16(0)
        .u16(0)
        .u8(0)
        .u8(1)
        .u8(0)
        .u8(0)
        .u32(24000)
        .u32(1000)
        .f64(1.0)
        .add(ioType)
        .add(reference)
        .u8(0)
        .u32(3)
        .rect(0, 0, 0, 0)
        .f32(1.0f)
        .add(ioType)
        .rect(0, 0, 0, 0)
        .add(reference)
        .u8(spec.durudIvoze ? 1 : 0)
        .u32(0)
        .u8(0)
        .u32(1);
    const Bytes clip = Frame("clip", 2, clipFields);
    items.add(Frame("clBI", 1, Bytes().add(clip).u8(1).u32(0xFFFFFFFF)));
  }
  const Bytes bin = Frame("prBN", 1, Bytes().u32(UInt32(specs.size())).add(items));
  const Bytes proj = Frame("proj", 1, Bytes().u32(1).str(project).add(bin));
  const Bytes binWindow =
      Frame("bwst", 1, Bytes().u16(0).u16(0).u16(280).u16(288).u8(0).u8(0).u8(1));
  const Bytes pdoc =
      Frame("pdoc", 4, Bytes().add(proj).u8(0).u32(0xFFFFFFFF).u8(0).u8(0).add(binWindow).u8(0));
  // pdoc, proj, prBN, clBI, clip with namB, three TimR and two ioty, bwst
  Bytes file;
  file.u32(1).u32(UInt32(12 + pdoc.b.size())).u32(12).add(pdoc);
  FILE* out = std::fopen((folder + "\\" + project).c_str(), "wb");
  if (out == nullptr) return false;
  const bool ok = std::fwrite(file.b.data(), 1, file.b.size(), out) == file.b.size();
  return std::fclose(out) == 0 && ok;
}

// ---- screenshots as PNG: stored deflate blocks, no library needed

inline UInt32 Crc(const UInt8* data, size_t n, UInt32 crc = 0xFFFFFFFFu) {
  for (size_t i = 0; i < n; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return crc;
}

inline void Chunk(std::string& png, const char* type, const std::string& data) {
  Bytes b;
  b.u32(UInt32(data.size()));
  std::string body = std::string(type, 4) + data;
  b.b += body;
  b.u32(~Crc(reinterpret_cast<const UInt8*>(body.data()), body.size()));
  png += b.b;
}

inline bool SavePng(const std::string& path, int width, int height, const std::vector<UInt8>& rgb) {
  std::string raw;
  for (int y = 0; y < height; ++y) {
    raw += char(0);
    raw.append(reinterpret_cast<const char*>(&rgb[size_t(y) * width * 3]), size_t(width) * 3);
  }
  Bytes z;
  z.u8(0x78).u8(0x01);
  UInt32 a = 1, b = 0;
  for (size_t at = 0; at < raw.size() || at == 0;) {
    const size_t n = std::min<size_t>(65535, raw.size() - at);
    const bool last = at + n >= raw.size();
    z.u8(last ? 1 : 0).u8(unsigned(n)).u8(unsigned(n >> 8)).u8(unsigned(~n)).u8(unsigned(~n >> 8));
    z.b.append(raw, at, n);
    for (size_t i = at; i < at + n; ++i) {
      a = (a + UInt8(raw[i])) % 65521;
      b = (b + a) % 65521;
    }
    at += n;
    if (last) break;
  }
  z.u32((b << 16) | a);
  std::string png = "\x89PNG\r\n\x1a\n";
  Bytes ihdr;
  ihdr.u32(UInt32(width)).u32(UInt32(height)).u8(8).u8(2).u8(0).u8(0).u8(0);
  Chunk(png, "IHDR", ihdr.b);
  Chunk(png, "IDAT", z.b);
  Chunk(png, "IEND", "");
  FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return false;
  const bool ok = std::fwrite(png.data(), 1, png.size(), out) == png.size();
  return std::fclose(out) == 0 && ok;
}

// Without `redraw`, the screen as it is: what a program draws at once inside a tracking loop would
// be painted over by the redraw.
inline void SaveScreenShot(const std::string& pngPath, bool redraw = true) {
  if (redraw) {
    RedrawWindow(nullptr, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    // Time for Wine to copy the redraw to the screen; WaitForSettledScreen would be the wait on
    // it, left for a change run with every suite that shoots through here.
    Sleep(300);
  }
  const RECT all{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  EXPECT_TRUE(pngshot::SaveScreenAreaPng(pngPath, all)) << pngPath;
}

// The window's view as 'BGRA' rows of this size from its client area's top left, captured at once.
inline std::vector<UInt8> ViewPixels(HWND window, int width, int height) {
  return CaptureClientCorner(window, width, height).Bytes();
}

// One clip on <workFolder>\projects\Footage\<footage> (in and out 0: the clip's ends).
inline bool WriteClipProject(const std::string& workFolder, const std::string& project,
                             const std::string& footage, int width, int height, int frames,
                             int inPoint = 0, int outPoint = 0) {
  return WriteProjectOf(workFolder, project,
                        {ClipSpec{footage, width, height, frames, inPoint == 0 ? 1 : inPoint,
                                  outPoint == 0 ? frames : outPoint, 1}});
}
