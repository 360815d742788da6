// A project file written byte by byte in the object stream's layout, holding one clip on raw
// footage whose window reopens: how the tests of the real program under Wine open a clip window.
#pragma once

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "clip/RawFrameImporter.h"
#include "platform/toolbox/MacTypes.h"
#include "tests/base/streams/ObjectStreamBytes.h"

// Writes <folder>\<project> with one clip on <folder>\Footage\<footage>, raw frames of 24 a
// second, 'BGRA' rows packed (frameBytes(f) for frame f, 1-based); the clip reopens its window.
inline bool WriteClipProject(const std::string& folder, const std::string& project,
                             const std::string& footage, int width, int height, int frames,
                             const std::function<std::vector<UInt8>(int)>& frameBytes,
                             int inPoint = 0, int outPoint = 0) {
  if (inPoint == 0) inPoint = 1;
  if (outPoint == 0) outPoint = frames;
  CreateDirectoryA(folder.c_str(), nullptr);
  CreateDirectoryA((folder + "\\Footage").c_str(), nullptr);
  RawFootageHeader header;
  header.width = UInt16(width);
  header.height = UInt16(height);
  header.frameCount = UInt32(frames);
  header.timeScale = 24000;
  std::vector<std::vector<UInt8>> pixels;
  for (int f = 1; f <= frames; ++f) pixels.push_back(frameBytes(f));
  if (!WriteRawFootage(folder + "\\Footage\\" + footage, header, pixels)) return false;

  Bytes record;
  record.u8(1).pstr("Footage\\" + footage);
  Bytes reference;
  reference.u32(1).u8(1).u32(UInt32(record.b.size())).add(record);
  const Bytes ioType = Frame("ioty", 1, Bytes().tag("VRAW").tag("ZTRP").pstr(""));
  Bytes clipFields;
  clipFields.u32(0x12345)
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
      .u8(0)
      .u32(0)
      .u8(0)
      .u32(1);
  const Bytes clip = Frame("clip", 2, clipFields);
  const Bytes item = Frame("clBI", 1, Bytes().add(clip).u8(1).u32(0xFFFFFFFF));
  const Bytes bin = Frame("prBN", 1, Bytes().u32(1).add(item));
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
