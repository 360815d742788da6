// The view-hierarchy reader. A 'PPob' resource holds one pane tree as a list of records in depth
// order (resources/FORMAT.md has the byte layout). Every record is checked against the bytes before
// use; a bad resource fails with LException, never a half-made tree left behind.
#pragma once

#include <vector>

#include "platform/classlib/LException.h"
#include "platform/classlib/LPane.h"

class LCommander;
class LWindow;

constexpr ResType kViewResourceType = 'PPob';
// The deepest pane a view resource may hold (the root is at 0): making, finishing and deleting a
// tree recurse once per level, and a window nests a handful.
constexpr SInt16 kMaxViewDepth = 64;

// One pane record, as read.
struct SViewRecord {
  ClassIDT classID = 0;
  SInt16 depth = 0;
  PaneIDT paneID = 0;
  SInt16 left = 0, top = 0, width = 0, height = 0;
  UInt32 flags = 0;  // bit 0 visible, bit 1 enabled; higher bits by class
  SInt32 value = 0, minValue = 0, maxValue = 0;
  SInt32 message = 0;
  SInt32 userCon = 0;
  SInt32 extra1 = 0, extra2 = 0;
  Str255 text = {0};

  SPaneInfo PaneInfo(LView* superView) const;
};

enum : UInt32 {
  viewFlag_Visible = 1u << 0,
  viewFlag_Enabled = 1u << 1,
  viewFlag_Default = 1u << 8,    // push button: the default button
  viewFlag_Frameless = 1u << 8,  // edit field: no border
};

enum : ExceptionCode { kViewFormatError = 'PPob' };

namespace UReanimator {

// Parses the bytes of a view resource into its records; throws LException kViewFormatError with
// a message naming the field for bytes that do not hold a valid tree.
std::vector<SViewRecord> ParseViewRecords(const void* bytes, size_t size);

// Makes the tree; the root is returned. FinishCreate runs once over the whole tree. A missing
// resource throws 'nilP'; a class without a creator throws kViewFormatError.
LPane* CreateFromRecords(const std::vector<SViewRecord>& records, LView* superView,
                         LCommander* superCommander);
LPane* ReadObjects(ResID id, LView* superView, LCommander* superCommander);
LWindow* ReadWindow(ResID id, LCommander* superCommander);

}  // namespace UReanimator
