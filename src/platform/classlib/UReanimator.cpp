/*
 * Builds a pane tree from a view resource in two passes: ParseViewRecords checks all the bytes and
 * turns them into records, then CreateFromRecords makes the panes in the same order. Records come
 * parent first with a depth, so a pane goes into the latest view one level up. ReadObjects joins
 * the passes, and ReadWindow also requires the root to be a window. Errors leave as exceptions,
 * after a partly built tree has been deleted.
 */
#include "platform/classlib/UReanimator.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/classlib/LView.h"
#include "platform/classlib/LWindow.h"
#include "platform/classlib/URegistrar.h"
#include "platform/toolbox/MacMemory.h"
#include "platform/toolbox/Resources.h"

namespace {

// Byte layout of a pane record: the fixed fields, then the text.
constexpr size_t kRecordFixedBytes = 50;
constexpr SInt16 kFormatVersion = 1;

[[noreturn]] void Fail(const char* what) {
  Str255 message;
  const int length =
      std::snprintf(reinterpret_cast<char*>(message + 1), 255, "view resource: %s", what);
  // snprintf returns the length the full text would have had, or a negative number on error. Its
  // 255 bytes include the ending zero, so at most 254 characters were written, and the length byte
  // must not claim more.
  message[0] = UInt8(length < 0 ? 0 : length > 254 ? 254 : length);
  throw LException(kViewFormatError, message);
}

[[noreturn]] void FailDepth(SInt16 depth) {
  char what[80];
  std::snprintf(what, sizeof what, "pane depth %d, at most %d allowed", int(depth),
                int(kMaxViewDepth));
  Fail(what);
}

// Reads numbers with the high byte first, so the bytes 1 and 44 give 300. Nothing here checks the
// end of the data: callers must test Remaining() before they read.
class Reader {
 public:
  Reader(const UInt8* bytes, size_t size) : mBytes(bytes), mSize(size) {}
  size_t Remaining() const { return mSize - mPos; }
  UInt32 Read(int count) {
    UInt32 value = 0;
    for (int i = 0; i < count; ++i) value = value << 8 | mBytes[mPos++];
    return value;
  }
  void ReadBytes(UInt8* to, size_t count) {
    std::memcpy(to, mBytes + mPos, count);
    mPos += count;
  }

 private:
  const UInt8* mBytes;
  size_t mSize;
  size_t mPos = 0;
};

}  // namespace

SPaneInfo SViewRecord::PaneInfo(LView* superView) const {
  SPaneInfo info;
  info.paneID = paneID;
  info.width = width;
  info.height = height;
  info.visible = (flags & viewFlag_Visible) != 0;
  info.enabled = (flags & viewFlag_Enabled) != 0;
  info.left = left;
  info.top = top;
  info.userCon = userCon;
  info.superView = superView;
  return info;
}

namespace UReanimator {

std::vector<SViewRecord> ParseViewRecords(const void* bytes, size_t size) {
  if (bytes == nullptr && size != 0) Fail("no bytes");
  Reader reader(static_cast<const UInt8*>(bytes), size);
  if (reader.Remaining() < 4) Fail("shorter than its 4-byte header");
  const SInt16 version = SInt16(reader.Read(2));
  if (version != kFormatVersion) Fail("unknown format version");
  const UInt32 count = reader.Read(2);
  if (count == 0) Fail("no panes");
  // The smallest record is the 50 fixed bytes plus an empty text's length byte, so 102 bytes hold
  // at most 2 panes. Checking first keeps a false count from sizing the vector.
  if (count > reader.Remaining() / (kRecordFixedBytes + 1)) Fail("pane count larger than the data");
  std::vector<SViewRecord> records(count);
  SInt16 previousDepth = -1;
  for (SViewRecord& record : records) {
    // Checked again for each record, because earlier texts may have used up the room that the
    // count check assumed.
    if (reader.Remaining() < kRecordFixedBytes + 1) Fail("pane record cut short");
    // The reads from here to extra2 must add up to kRecordFixedBytes; a field added or widened
    // changes that constant too.
    record.classID = reader.Read(4);
    record.depth = SInt16(reader.Read(2));
    record.paneID = SInt32(reader.Read(4));
    record.left = SInt16(reader.Read(2));
    record.top = SInt16(reader.Read(2));
    record.width = SInt16(reader.Read(2));
    record.height = SInt16(reader.Read(2));
    record.flags = reader.Read(4);
    record.value = SInt32(reader.Read(4));
    record.minValue = SInt32(reader.Read(4));
    record.maxValue = SInt32(reader.Read(4));
    record.message = SInt32(reader.Read(4));
    record.userCon = SInt32(reader.Read(4));
    record.extra1 = SInt32(reader.Read(4));
    record.extra2 = SInt32(reader.Read(4));
    const UInt32 textLength = reader.Read(1);
    if (reader.Remaining() < textLength) Fail("pane text longer than the data");
    record.text[0] = UInt8(textLength);
    reader.ReadBytes(record.text + 1, textLength);
    if (record.width < 0 || record.height < 0) Fail("negative pane size");
    // The first pane must have depth 0 and no later one may. Depths 0, 1, 2, 1 pass, while 0, 2
    // fails because a level is skipped.
    if (previousDepth < 0 ? record.depth != 0
                          : (record.depth < 1 || record.depth > previousDepth + 1))
      Fail("pane depth out of order");
    // Making, finishing and deleting the tree recurse once per level.
    if (record.depth > kMaxViewDepth) FailDepth(record.depth);
    previousDepth = record.depth;
  }
  if (reader.Remaining() != 0) Fail("bytes after the last pane");
  return records;
}

LPane* CreateFromRecords(const std::vector<SViewRecord>& records, LView* superView,
                         LCommander* superCommander) {
  if (records.empty()) Fail("no panes");
  // Every creator is looked up before anything is made, so a bad resource leaves nothing behind.
  for (const SViewRecord& record : records)
    if (URegistrar::FindCreator(record.classID) == nullptr) Fail("pane class not registered");

  std::vector<LView*> views;  // views[d]: the open view at depth d
  LPane* root = nullptr;
  LCommander* commander = superCommander;
  try {
    for (const SViewRecord& record : records) {
      // Relies on the depth order that ParseViewRecords enforces; records built in another way
      // must keep it, or the index runs past the vector.
      LView* into = record.depth == 0 ? superView : views[size_t(record.depth - 1)];
      if (record.depth > 0 && into == nullptr) Fail("pane inside a pane that is not a view");
      LPane* pane = URegistrar::FindCreator(record.classID)(record, SViewContext{into, commander});
      if (pane == nullptr) ThrowLException(kNilPointerError);
      if (root == nullptr) {
        root = pane;
        // Only the root can replace the commander. A commander deeper in the tree does not become
        // the one handed to the panes inside it.
        if (auto* rootCommander = dynamic_cast<LCommander*>(pane)) commander = rootCommander;
      }
      // Going back up drops the deeper levels: after depth 3, a pane at depth 1 leaves only
      // views[0] and views[1]. A pane that is not a view stores null, which stops a child from
      // being put in it.
      views.resize(size_t(record.depth) + 1);
      views[size_t(record.depth)] = dynamic_cast<LView*>(pane);
    }
    // Finishing may read more (the first panel of a panel view); a failure there takes the tree.
    root->FinishCreate();
  } catch (...) {
    // Still null if the first pane could not be made, and deleting null does nothing.
    delete root;
    throw;
  }
  return root;
}

LPane* ReadObjects(ResID id, LView* superView, LCommander* superCommander) {
  Handle resource = GetResource(kViewResourceType, id);
  if (resource == nullptr || *resource == nullptr) ThrowLException(kNilPointerError);
  // The records are parsed into a copy first: creators may read other resources.
  const std::vector<SViewRecord> records =
      ParseViewRecords(*resource, size_t(GetHandleSize(resource)));
  return CreateFromRecords(records, superView, superCommander);
}

LWindow* ReadWindow(ResID id, LCommander* superCommander) {
  LPane* root = ReadObjects(id, nullptr, superCommander);
  auto* window = dynamic_cast<LWindow*>(root);
  if (window == nullptr) {
    delete root;
    Fail("root pane is not a window");
  }
  return window;
}

}  // namespace UReanimator
