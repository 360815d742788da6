// An area of a view as an ordered list of rectangles, each added to or subtracted from the area
// built so far, with a QuickDraw region made from the list on demand. Keeping the rectangles lets
// the area move and rescale without the losses of region arithmetic.
//
// Stream form (version 1, big-endian): the record count (i32), then per record top, left,
// bottom, right (i16 each) and the add flag (u8).
#pragma once

#include <vector>

#include "base/streams/StreamableObject.h"
#include "platform/toolbox/QuickDraw.h"

class XRegion : public StreamableObject {
 public:
  enum : OSType { kStreamTag = 'xrgn' };
  enum : UInt32 { kVersion = 1 };

  struct Record {
    Rect rect;
    UInt8 add;  // 1 add, 0 subtract
  };

  XRegion() = default;
  XRegion(const XRegion&) = delete;
  XRegion& operator=(const XRegion&) = delete;
  ~XRegion() override;

  void Assign(const XRegion& other);
  void AddRect(const Rect& rect);
  void SubtractRect(const Rect& rect);
  void Offset(SInt16 dh, SInt16 dv);
  // Scales about (h, v), each rectangle relative to the area's bounding corner so that
  // neighbouring rectangles stay adjacent.
  void Scale(float factor, SInt16 h, SInt16 v);
  bool Contains(Point p) const;
  // Owned by the region, valid until its next change.
  RgnHandle GetRgn();
  void GetBounds(Rect* bounds);
  void Rebuild();
  const std::vector<Record>& GetRecords() const { return mRecords; }

  OSType GetStreamTag() const override { return kStreamTag; }
  void Write(LStream& stream, StreamWriter& writer) const override;
  void WriteData(LStream& stream, StreamWriter& writer) const override;
  // Appends the records read; -1 naming the count when it runs past the bytes.
  void ReadData(LStream& stream, UInt32 version, StreamReader& reader) override;

 private:
  void DropRegion();

  std::vector<Record> mRecords;
  RgnHandle mRgn = nullptr;
};
