// The crop window's sub-window file ".sbw" (type 'sbw ', creator 'ZTRP'): one crop rectangle,
// 12 bytes, little-endian:
//
//   offset  field    type
//   0       version  i32   written as 2; 1 held image pixels, 2 the crop view's units
//   4       top      i16
//   6       left     i16
//   8       bottom   i16
//   10      right    i16
#pragma once

#include <array>
#include <cstddef>

#include "platform/toolbox/MacTypes.h"

constexpr OSType kSubWindowFileType = 'sbw ';
constexpr size_t kSubWindowFileSize = 12;
constexpr SInt32 kSubWindowVersion = 2;
constexpr SInt32 kSubWindowImagePixelsVersion = 1;

struct SubWindowRecord {
  SInt32 version = kSubWindowVersion;
  SInt16 top = 0, left = 0, bottom = 0, right = 0;
};

// The crop rectangle (view units, floats) as the file stores it: each edge truncated and held to
// -32768 ... 32767.
SubWindowRecord SubWindowRecordFromCrop(float left, float top, float right, float bottom);
std::array<UInt8, kSubWindowFileSize> WriteSubWindowRecord(const SubWindowRecord& record);

// Reads a file's bytes. False for a file of another version than 1 or 2, which is to be ignored
// (out then holds its version only). LException paramErr, naming the field and value, for a file
// that is not 12 bytes or whose edges are reversed.
bool ReadSubWindowRecord(const UInt8* bytes, size_t size, SubWindowRecord& out);

// The crop rectangle a read record stands for at the crop view's scale (image pixels per view
// unit): version 1 values are image pixels, divided by the scale; version 2 values are used as
// they are. paramErr for a scale of 0 or below with a version 1 record.
void CropFromSubWindowRecord(const SubWindowRecord& record, float scale, float out[4]);
