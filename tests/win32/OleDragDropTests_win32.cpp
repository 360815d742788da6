// The OLE drop target and data object, driven as OLE drives them, under Wine.
#include <gtest/gtest.h>

#include <ole2.h>
#include <shlobj.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "win32/OleDragDrop_win32.h"

namespace {

// A DROPFILES block holding the paths, as the shell puts it on a drag.
HGLOBAL MakeFileList(const std::vector<std::string>& paths) {
  // Room for the header, each path with its terminating zero, and one more zero that ends the
  // list. "C:\a.mov" alone needs 8 + 1 + 1 = 10 bytes after the header.
  size_t bytes = sizeof(DROPFILES) + 1;
  for (const std::string& p : paths) bytes += p.size() + 1;
  // GMEM_ZEROINIT supplies the closing zero of the list, which the copy loop never writes.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
  auto* drop = static_cast<DROPFILES*>(GlobalLock(block));
  // pFiles is the offset from the start of the block to the first path, and fWide FALSE marks the
  // paths as single-byte characters.
  drop->pFiles = sizeof(DROPFILES);
  drop->fWide = FALSE;
  char* at = reinterpret_cast<char*>(drop) + sizeof(DROPFILES);
  for (const std::string& p : paths) {
    std::memcpy(at, p.c_str(), p.size() + 1);
    at += p.size() + 1;
  }
  GlobalUnlock(block);
  return block;
}

// The system's own data object of the clipboard, holding one format.
IDataObject* ClipboardDataObject(UINT format, HGLOBAL data) {
  if (!OpenClipboard(nullptr)) return nullptr;
  EmptyClipboard();
  // Once this succeeds the system owns the block, so the tests never free what they pass in.
  SetClipboardData(format, data);
  CloseClipboard();
  IDataObject* object = nullptr;
  // The caller receives a counted reference and has to release it. Several tests use the count
  // returned by that Release to see whether the target kept a reference.
  if (OleGetClipboard(&object) != S_OK) return nullptr;
  return object;
}

struct Window final : DropTargetWindow {
  HWND hwnd = nullptr;
  CGrafPtr port = reinterpret_cast<CGrafPtr>(0x1234);  // compared only
  HWND GetDropNativeWindow() const override { return hwnd; }
  CGrafPtr GetDropMacPort() const override { return port; }
};

// Drop areas: one that accepts whatever reaches it (or refuses when told), and records what the
// receiver read from the drag through the Drag-Manager-style calls.
struct Areas final : DragTrackingHooks {
  // accept is what the test sets; current is the state that follows from it at the next TrackDrag.
  // Changing accept alone therefore has no effect until the drag is tracked again.
  bool accept = true;
  bool current = false;
  int tracks = 0, leaves = 0, clears = 0;
  CGrafPtr trackedPort = nullptr;
  Point lastMouse{0, 0};
  Point receivedAt{-1, -1};  // the mouse last tracked when the drop was received
  UInt16 items = 0;
  std::vector<std::string> paths;
  std::vector<FileFlavorFields> records;

  void TrackDrag(CGrafPtr port, DragReference, Point globalMouse) override {
    ++tracks;
    trackedPort = port;
    lastMouse = globalMouse;
    current = accept;
  }
  bool HasCurrentDropArea() override { return current; }
  void LeaveDrag(DragReference) override {
    ++leaves;
    current = false;
  }
  OSErr ReceiveDrag(CGrafPtr, void*, DragReference drag) override {
    // A drop with no current area is refused before anything is read, so receivedAt, paths and
    // records keep their earlier values.
    if (!current) return -1;
    receivedAt = lastMouse;
    DragCountItems(drag, &items);
    for (UInt32 i = 1; i <= items; ++i) {  // a counter as narrow as the count never passes 65,535
      DragItemRef item = 0;
      // Items are asked for by an index that starts at 1, and the reference returned is what the
      // flavour calls take. The cast loses nothing, since i never exceeds a 16-bit count.
      DragGetItemReferenceNumber(drag, UInt16(i), &item);
      std::vector<UInt8> record(kFileFlavorRecordSize);
      Size size = kFileFlavorRecordSize;
      if (DragGetFlavorData(drag, item, kFlavorTypeHFS, record.data(), &size, 0) != noErr)
        return -1;
      FileFlavorFields f;
      ReadFileFlavorRecord(record.data(), size, &f);
      records.push_back(f);
      // The name is a Pascal string: its first byte is the length and the characters start at
      // index 1, so the length is passed instead of relying on a terminating zero.
      paths.emplace_back(reinterpret_cast<const char*>(f.name + 1), f.name[0]);
    }
    return noErr;
  }
  void ClearCurrentDropArea() override {
    ++clears;
    current = false;
  }
};

class OleDropTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // OLE must be initialised on this thread before a window can be registered as a drop target,
    // and each successful call needs its OleUninitialize.
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    window.hwnd = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(window.hwnd, nullptr);
    SetDragTrackingHooks(&areas);
  }
  void TearDown() override {
    // The hooks point at a member of this fixture, so they are cleared before the fixture goes
    // away.
    SetDragTrackingHooks(nullptr);
    DestroyWindow(window.hwnd);
    OleUninitialize();
  }
  Window window;
  Areas areas;
};

TEST_F(OleDropTest, ThreeFilesFromTheShellGiveThreePaths) {
  const std::vector<std::string> files = {"C:\\clips\\one.mov", "C:\\clips\\two.tif",
                                          "D:\\three.cin"};
  IDataObject* data = ClipboardDataObject(CF_HDROP, MakeFileList(files));
  if (data == nullptr) GTEST_SKIP() << "no clipboard data object under this display";
  TWin32DragDrop target(&window);
  EXPECT_TRUE(target.IsRegistered());
  // The effect is read and written: it comes in as what the source allows and goes out as what the
  // target chose. Copy and move are offered, and copy alone comes back.
  DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
  POINTL at{40, 30};
  ASSERT_EQ(target.DragEnter(data, MK_LBUTTON, at, &effect), S_OK);
  EXPECT_EQ(effect, DWORD(DROPEFFECT_COPY));
  EXPECT_EQ(areas.trackedPort, window.port);
  EXPECT_EQ(areas.lastMouse.h, 40);
  EXPECT_EQ(areas.lastMouse.v, 30);
  EXPECT_EQ(target.GetCurrentData(), data);

  // Between the callbacks the receiver asks about the drag.
  UInt16 count = 0;
  // The data object itself serves as the drag reference. These calls depend on the target still
  // holding the drag, which lasts from DragEnter to the drop.
  EXPECT_EQ(DragCountItems(data, &count), noErr);
  EXPECT_EQ(count, 3);
  FlavorFlags flags = 99;
  EXPECT_EQ(DragGetFlavorFlags(data, 2, kFlavorTypeHFS, &flags), noErr);
  EXPECT_EQ(flags, 0u);
  EXPECT_EQ(DragGetFlavorFlags(data, 2, FourCC("TEXT"), &flags), badDragFlavorErr);
  // A file record takes 272 bytes, so a buffer of 271 is refused outright, not filled in part. The
  // 0xEE pattern shows that no byte was written.
  std::vector<UInt8> small(271, 0xEE);
  Size size = 271;
  EXPECT_EQ(DragGetFlavorData(data, 1, kFlavorTypeHFS, small.data(), &size, 0), kDragParamErr);
  EXPECT_EQ(small, std::vector<UInt8>(271, 0xEE));
  std::vector<UInt8> record(272);
  size = 272;
  // The drag has three items, so item 4 is out of range even with a buffer of the right size.
  EXPECT_EQ(DragGetFlavorData(data, 4, kFlavorTypeHFS, record.data(), &size, 0), kDragParamErr);
  FlavorType type = 0;
  EXPECT_EQ(DragGetFlavorType(data, 1, 1, &type), kDragParamErr);  // not one of ours

  // The variable still holds the target's last answer, so it is set again to what the source
  // allows before the next call.
  effect = DROPEFFECT_COPY;
  ASSERT_EQ(target.Drop(data, 0, at, &effect), S_OK);
  EXPECT_EQ(effect, DWORD(DROPEFFECT_COPY));
  EXPECT_EQ(areas.items, 3);
  EXPECT_EQ(areas.paths, files);
  ASSERT_EQ(areas.records.size(), 3u);
  // Volume and directory are both zero because the whole path travels in the record's name field.
  EXPECT_EQ(areas.records[1].vRefNum, 0);
  EXPECT_EQ(areas.records[1].parID, 0);
  EXPECT_EQ(target.GetCurrentData(), nullptr);  // nothing held after a drop
  // A count of zero shows that the target gave back every reference it took; a forgotten one would
  // leave the count above zero.
  EXPECT_EQ(data->Release(), 0u);
}

TEST_F(OleDropTest, DragsWithoutOurFormatOrFilesAreRefused) {
  // Six bytes are "hello" and its terminating zero.
  HGLOBAL text = GlobalAlloc(GMEM_MOVEABLE, 6);
  std::memcpy(GlobalLock(text), "hello", 6);
  GlobalUnlock(text);
  IDataObject* data = ClipboardDataObject(CF_TEXT, text);
  if (data == nullptr) GTEST_SKIP() << "no clipboard data object under this display";
  TWin32DragDrop target(&window);
  DWORD effect = DROPEFFECT_COPY;
  target.DragEnter(data, MK_LBUTTON, POINTL{5, 5}, &effect);
  EXPECT_EQ(effect, DWORD(DROPEFFECT_NONE));
  // Resetting the effect makes DragOver prove that it writes NONE itself. It receives no data
  // object, so it can only go by what DragEnter decided.
  effect = DROPEFFECT_COPY;
  target.DragOver(MK_LBUTTON, POINTL{6, 6}, &effect);
  EXPECT_EQ(effect, DWORD(DROPEFFECT_NONE));
  EXPECT_EQ(areas.tracks, 0);  // no drop area ever entered
  EXPECT_EQ(target.GetCurrentData(), nullptr);
  // No area was entered, so leaving must not reach the hooks either.
  target.DragLeave();
  EXPECT_EQ(areas.leaves, 0);
  data->Release();
}

TEST_F(OleDropTest, ARefusingAreaLeavesTheEffectNoneAndNothingHeld) {
  IDataObject* data = ClipboardDataObject(CF_HDROP, MakeFileList({"C:\\a.mov"}));
  if (data == nullptr) GTEST_SKIP() << "no clipboard data object under this display";
  // The format is right and the area is asked, but it does not become current. This differs from
  // the text drag, which never gets as far as the hooks.
  areas.accept = false;
  TWin32DragDrop target(&window);
  DWORD effect = DROPEFFECT_COPY;
  target.DragEnter(data, MK_LBUTTON, POINTL{5, 5}, &effect);
  EXPECT_EQ(effect, DWORD(DROPEFFECT_NONE));
  EXPECT_EQ(areas.tracks, 1);
  effect = DROPEFFECT_MOVE;  // the source allows no copy
  target.DragOver(0, POINTL{5, 5}, &effect);
  EXPECT_EQ(effect, DWORD(DROPEFFECT_NONE));
  // The count is still 1: an effect without copy is turned down before the drop areas are asked.
  EXPECT_EQ(areas.tracks, 1);
  effect = DROPEFFECT_COPY;
  target.Drop(data, 0, POINTL{5, 5}, &effect);
  EXPECT_EQ(effect, DWORD(DROPEFFECT_NONE));
  EXPECT_EQ(target.GetCurrentData(), nullptr);
  EXPECT_EQ(data->Release(), 0u);
}

// The drop is tracked at the point the button went up, which the last DragOver may not have seen:
// the area there takes it, or refuses it when none is there.
TEST_F(OleDropTest, TheDropIsTrackedWhereTheButtonWentUp) {
  for (const bool areaAtDrop : {true, false}) {
    SCOPED_TRACE(areaAtDrop ? "an area at the drop point" : "none at the drop point");
    IDataObject* data = ClipboardDataObject(CF_HDROP, MakeFileList({"C:\\a.mov"}));
    if (data == nullptr) GTEST_SKIP() << "no clipboard data object under this display";
    areas.accept = true;
    // The areas object is shared by both passes, so the point recorded in the first has to be
    // wiped before the second.
    areas.receivedAt = Point{-1, -1};
    TWin32DragDrop target(&window);
    DWORD effect = DROPEFFECT_COPY;
    target.DragEnter(data, MK_LBUTTON, POINTL{40, 30}, &effect);
    EXPECT_EQ(effect, DWORD(DROPEFFECT_COPY));
    // DragEnter made the area current at (40, 30). Changing accept now only shows if Drop tracks
    // again at (70, 60); a Drop that trusted the earlier state would accept in both passes.
    areas.accept = areaAtDrop;
    effect = DROPEFFECT_COPY;
    target.Drop(data, 0, POINTL{70, 60}, &effect);
    EXPECT_EQ(effect, DWORD(areaAtDrop ? DROPEFFECT_COPY : DROPEFFECT_NONE));
    EXPECT_EQ(areas.receivedAt.h, areaAtDrop ? 70 : -1);
    EXPECT_EQ(areas.receivedAt.v, areaAtDrop ? 60 : -1);
    EXPECT_EQ(data->Release(), 0u);
  }
}

TEST(PrivateDragFormat, IsRegisteredUnderTheProgramsNameNotAFixedNumber) {
  CLIPFORMAT format = PrivateDragFormat();
  EXPECT_GE(format, 0xC000);  // the range of registered formats
  EXPECT_NE(format, 525);
  // The system picks the number, and registering the same name again returns the same one, so the
  // name is what identifies the format.
  EXPECT_EQ(format, CLIPFORMAT(RegisterClipboardFormatA(kPrivateDragFormatName)));
  char name[128] = {0};
  ASSERT_GT(GetClipboardFormatNameA(format, name, sizeof(name)), 0);
  EXPECT_STREQ(name, kPrivateDragFormatName);
  FORMATETC f = PrivateDragFormatEtc();
  EXPECT_EQ(f.cfFormat, format);
  EXPECT_EQ(f.ptd, nullptr);
  EXPECT_EQ(f.dwAspect, DWORD(DVASPECT_CONTENT));
  EXPECT_EQ(f.lindex, -1);
  EXPECT_EQ(f.tymed, DWORD(TYMED_HGLOBAL));
}

TEST(CalvetDataObject, OffersItsOneFlavourOnlyUnderTheExactDescriptor) {
  TCalvetDataObject object;
  FORMATETC own = PrivateDragFormatEtc();
  // Even the right descriptor is answered with E_UNEXPECTED until SetFlavor has supplied data, a
  // different error from the one for a wrong descriptor.
  EXPECT_EQ(object.QueryGetData(&own), E_UNEXPECTED);  // no data yet
  const char payload[] = "layer 7";
  // sizeof counts the terminating zero, so 8 bytes are stored and the copy can later be compared
  // as a string.
  object.SetFlavor(FourCC("LAYR"), payload, sizeof(payload), 0x0100);
  EXPECT_EQ(object.QueryGetData(&own), S_OK);
  struct Bad {
    const char* what;
    FORMATETC f;
  };
  // Apart from the file list, each row changes a single field of the accepted descriptor. The
  // medium is normally a set of bits, but here it must match exactly, so offering a stream as well
  // is refused.
  const Bad bad[] = {
      {"file list", FileListFormatEtc()},
      {"other aspect", FORMATETC{own.cfFormat, nullptr, DVASPECT_ICON, -1, TYMED_HGLOBAL}},
      {"other index", FORMATETC{own.cfFormat, nullptr, DVASPECT_CONTENT, 0, TYMED_HGLOBAL}},
      {"two media",
       FORMATETC{own.cfFormat, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL | TYMED_ISTREAM}},
      {"the old fixed number", FORMATETC{525, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}},
  };
  for (const Bad& b : bad) {
    FORMATETC f = b.f;
    EXPECT_EQ(object.QueryGetData(&f), DV_E_FORMATETC) << b.what;
    STGMEDIUM m = {};
    EXPECT_EQ(object.GetData(&f, &m), DV_E_FORMATETC) << b.what;
  }
  STGMEDIUM medium = {};
  ASSERT_EQ(object.GetData(&own, &medium), S_OK);
  EXPECT_EQ(medium.tymed, DWORD(TYMED_HGLOBAL));
  // With no object to release through, the receiver owns the memory block, and ReleaseStgMedium
  // frees it.
  EXPECT_EQ(medium.pUnkForRelease, nullptr);
  EXPECT_STREQ(static_cast<const char*>(GlobalLock(medium.hGlobal)), payload);
  GlobalUnlock(medium.hGlobal);
  ReleaseStgMedium(&medium);
  // GetDataHere fills a medium that the caller provides and still owns, so the 8-byte payload
  // cannot fit in 2 bytes and the caller frees the block itself.
  STGMEDIUM tooSmall = {};
  tooSmall.tymed = TYMED_HGLOBAL;
  tooSmall.hGlobal = GlobalAlloc(GMEM_MOVEABLE, 2);
  EXPECT_EQ(object.GetDataHere(&own, &tooSmall), STG_E_MEDIUMFULL);
  GlobalFree(tooSmall.hGlobal);
  // The pointer starts out non-null so that the check can tell a cleared result from an untouched
  // one.
  IEnumSTATDATA* advise = reinterpret_cast<IEnumSTATDATA*>(1);
  EXPECT_EQ(object.EnumDAdvise(&advise), OLE_E_ADVISENOTSUPPORTED);
  EXPECT_EQ(advise, nullptr);
  EXPECT_EQ(object.SetData(&own, &medium, FALSE), E_NOTIMPL);
  FORMATETC canon = {};
  EXPECT_EQ(object.GetCanonicalFormatEtc(&own, &canon), DATA_S_SAMEFORMATETC);
  EXPECT_EQ(canon.cfFormat, own.cfFormat);
  // The object lives on the stack here, so a Release that deleted it at zero would destroy memory
  // that was never allocated with new.
  EXPECT_EQ(object.AddRef(), 1u);
  EXPECT_EQ(object.Release(), 0u);  // counting only; the drag task owns it
}

TEST(CalvetDataObject, DragManagerCallsAnswerFromTheProgramsOwnDrag) {
  TCalvetDataObject object;
  const char payload[] = "0123456789";
  // The length is 10, not sizeof, so the terminating zero is left out and the results are compared
  // with memcmp.
  object.SetFlavor(FourCC("LAYR"), payload, 10, 0x0100);
  DragReference drag = static_cast<IDataObject*>(&object);
  UInt16 count = 0;
  EXPECT_EQ(DragCountItems(drag, &count), noErr);
  EXPECT_EQ(count, 1);
  FlavorType type = 0;
  EXPECT_EQ(DragGetFlavorType(drag, 1, 1, &type), noErr);
  EXPECT_EQ(type, FourCC("LAYR"));
  EXPECT_EQ(DragGetFlavorType(drag, 1, 2, &type), kDragParamErr);

  // asked is the size passed in and given the size expected after the call, including after a
  // failed one.
  struct Case {
    const char* what;
    DragItemRef item;
    FlavorType type;
    Size asked;
    OSErr flagsErr, dataErr;
    Size given;
  };
  // Unlike the file record, this flavour is cut to a smaller buffer: 4 asked, 4 given. A wrong
  // type leaves the size alone, while a wrong item sets it to 0. The last row claims 272 bytes for
  // a 64-byte buffer, which works only because the call is refused before it writes.
  const Case cases[] = {
      {"whole flavour", 1, FourCC("LAYR"), 64, noErr, noErr, 10},
      {"smaller buffer gives that many", 1, FourCC("LAYR"), 4, noErr, noErr, 4},
      {"other type", 1, FourCC("TEXT"), 64, badDragFlavorErr, cantGetFlavorErr, 64},
      {"item 2", 2, FourCC("LAYR"), 64, kDragParamErr, kDragParamErr, 0},
      {"file flavour of our drag", 1, kFlavorTypeHFS, 272, badDragFlavorErr, cantGetFlavorErr, 272},
  };
  for (const Case& c : cases) {
    FlavorFlags flags = 7;
    EXPECT_EQ(DragGetFlavorFlags(drag, c.item, c.type, &flags), c.flagsErr) << c.what;
    char buffer[64];
    std::memset(buffer, '#', sizeof(buffer));
    Size size = c.asked;
    // The last argument is 3, yet the bytes are compared from the start of the payload and all 10
    // are expected, so that argument does not shift the data.
    EXPECT_EQ(DragGetFlavorData(drag, c.item, c.type, buffer, &size, 3), c.dataErr) << c.what;
    EXPECT_EQ(size, c.given) << c.what;
    if (c.dataErr == noErr) {
      EXPECT_EQ(std::memcmp(buffer, payload, size_t(c.given)), 0) << c.what;
      // The byte just after the copied ones must still be the filler. The condition keeps the
      // index inside the 64-byte buffer.
      if (c.given < 64) {
        EXPECT_EQ(buffer[c.given], '#') << c.what;
      }
    }
  }
  Size dataSize = 0;
  // The size is given for a type the drag does not carry: only the item number is checked here,
  // and a wrong one gives an error and sets the size to 0.
  EXPECT_EQ(DragGetFlavorDataSize(drag, 1, FourCC("TEXT"), &dataSize), noErr);
  EXPECT_EQ(dataSize, 10);
  EXPECT_EQ(DragGetFlavorDataSize(drag, 2, FourCC("LAYR"), &dataSize), kDragParamErr);
  EXPECT_EQ(dataSize, 0);
  DragAttributes attributes = 9;
  EXPECT_EQ(DragGetAttributes(drag, &attributes), noErr);
  EXPECT_EQ(attributes, 0u);
}

TEST(CalvetDataObject, StartDragWithNoButtonDownDropsAtOnceAndAnswersTrue) {
  ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
  Areas areas;
  SetDragTrackingHooks(&areas);
  GWorldPtr sender = nullptr;
  Rect bounds{0, 0, 4, 4};
  ASSERT_EQ(QTNewGWorld(&sender, k32BGRAPixelFormat, &bounds, nullptr, nullptr, 0), noErr);
  // Makes this world the current port before the drag starts, since the sender port checked below
  // is the one that was current then.
  SetGWorld(sender, nullptr);
  TDragDropSource source;
  TCalvetDataObject object;
  const char payload[] = "abc";
  // With no mouse button held, the drag loop ends at its first look at the buttons, so the call
  // returns without any input.
  EXPECT_TRUE(object.StartDrag(&source, FourCC("LAYR"), payload, 3, 0));
  EXPECT_EQ(areas.clears, 2);  // around the drag
  EXPECT_EQ(GetDragSenderPort(), sender);
  EXPECT_EQ(object.GetDataSize(), 3);
  // Escape cancels whatever the button state is, and the default-cursors answer leaves the drawing
  // of the cursor to OLE.
  EXPECT_EQ(source.QueryContinueDrag(TRUE, 0), DRAGDROP_S_CANCEL);
  EXPECT_EQ(source.GiveFeedback(DROPEFFECT_COPY), DRAGDROP_S_USEDEFAULTCURSORS);
  SetDragTrackingHooks(nullptr);
  DisposeGWorld(sender);
  OleUninitialize();
}

}  // namespace

// The class library's own drop areas behind the drop target of a class-library window.
#include "platform/classlib/HeadlessViewBackend.h"
#include "platform/classlib/LDragAndDrop.h"
#include "platform/classlib/LWindow.h"
#include "win32/DropAreaBridge_win32.h"

namespace {

// A pane that is its own drop area. It takes file items only and notes the paths it was given and
// how often it was entered and left.
class FileArea final : public LPane, public LDropArea {
 public:
  explicit FileArea(const SPaneInfo& info) : LPane(info) {}
  LPane* GetDropPane() override { return this; }
  bool ItemIsAcceptable(const SDragItem& item) override { return item.flavor == kFlavorFiles; }
  void EnterDropArea(const SDragData&) override { ++enters; }
  void LeaveDropArea() override { ++leaves; }
  bool ReceiveDragItems(const SDragData& drag) override {
    paths = drag.FilePaths();
    fromUs = drag.fromThisProgram;
    return true;
  }
  int enters = 0, leaves = 0;
  // Starts as true, so the later check for false also shows that ReceiveDragItems ran and stored
  // its answer.
  bool fromUs = true;
  std::vector<std::string> paths;
};

TEST(DropAreaBridge, AClassLibraryAreaReceivesThePathsOfAShellDrop) {
  ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
  InstallOleDragAndDrop();
  HeadlessViewBackend headless;
  SWindowInfo info;
  info.width = 100;
  info.height = 100;
  info.backend = &headless;
  LWindow window(info, nullptr);
  HWND hwnd = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                              nullptr);
  ASSERT_NE(hwnd, nullptr);
  // The class-library window gets a plain STATIC window as its native handle, which must be set
  // before AttachDropTarget looks for a window to register.
  window.SetNativeWindow(hwnd);
  Rect bounds{0, 0, 100, 100};
  CGrafPtr port = NewWindowPort(hwnd, &bounds);
  window.Show();
  SPaneInfo paneInfo;
  paneInfo.width = 40;
  paneInfo.height = 30;
  paneInfo.left = 10;
  paneInfo.top = 20;
  paneInfo.superView = &window;
  {
    // The inner scope destroys the area while the window that contains it still exists.
    FileArea area(paneInfo);
    TWin32DragDrop* target = AttachDropTarget(&window);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(AttachDropTarget(&window), target);  // one per window
    const std::vector<std::string> files = {"C:\\a\\one.mov", "C:\\a\\two.mov", "C:\\b\\three.tif"};
    IDataObject* data = ClipboardDataObject(CF_HDROP, MakeFileList(files));
    if (data == nullptr) {
      // The skip returns from the function, so the target is detached here first, as at the end of
      // the block.
      DetachDropTarget(&window);
      GTEST_SKIP() << "no clipboard data object under this display";
    }
    // The pane covers x from 10 to 50 and y from 20 to 50, so (25, 30) lies inside and (80, 80)
    // outside. OLE passes screen coordinates, hence the conversions.
    POINT inside{25, 30}, outside{80, 80};
    ClientToScreen(hwnd, &inside);
    ClientToScreen(hwnd, &outside);
    DWORD effect = DROPEFFECT_COPY;
    // No area lies under this point, but the files are acceptable, so the target must keep the
    // data: the DragOver that follows brings only a new position.
    target->DragEnter(data, MK_LBUTTON, POINTL{outside.x, outside.y}, &effect);
    EXPECT_EQ(effect, DWORD(DROPEFFECT_NONE));
    EXPECT_EQ(area.enters, 0);
    effect = DROPEFFECT_COPY;
    target->DragOver(MK_LBUTTON, POINTL{inside.x, inside.y}, &effect);
    EXPECT_EQ(effect, DWORD(DROPEFFECT_COPY));
    EXPECT_EQ(area.enters, 1);
    EXPECT_EQ(CurrentDropArea(), &area);
    effect = DROPEFFECT_COPY;
    target->Drop(data, 0, POINTL{inside.x, inside.y}, &effect);
    EXPECT_EQ(effect, DWORD(DROPEFFECT_COPY));
    EXPECT_EQ(area.paths, files);
    EXPECT_FALSE(area.fromUs);
    // The drop also ends the area's entered state, so one enter is matched by one leave and no
    // area stays current.
    EXPECT_EQ(area.leaves, 1);
    EXPECT_EQ(CurrentDropArea(), nullptr);
    data->Release();
    DetachDropTarget(&window);
  }
  DisposeWindowPort(port);
  window.SetNativeWindow(nullptr);
  DestroyWindow(hwnd);
  SetDragTrackingHooks(nullptr);
  OleUninitialize();
}

// A drag source that offers one file list and nothing else, answering as the shell does.
class FileListSource final : public IDataObject {
 public:
  explicit FileListSource(HGLOBAL list) : mList(list) {}
  // The source owns the block passed to its constructor and frees it here.
  ~FileListSource() { GlobalFree(mList); }
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDataObject)) {
      *object = this;
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // The counts are fixed because the object belongs to the test's stack frame and must outlive its
  // users; no Release ever deletes it.
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
    if (format->cfFormat != CF_HDROP || !(format->tymed & TYMED_HGLOBAL)) return DV_E_FORMATETC;
    const SIZE_T bytes = GlobalSize(mList);
    // Each call hands out a fresh copy, since the receiver frees the medium when pUnkForRelease is
    // null. Handing out mList itself would let it be freed twice.
    HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, bytes);
    std::memcpy(GlobalLock(copy), GlobalLock(mList), bytes);
    GlobalUnlock(mList);
    GlobalUnlock(copy);
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = copy;
    medium->pUnkForRelease = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
    return format->cfFormat == CF_HDROP ? S_OK : DV_E_FORMATETC;
  }
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }

 private:
  HGLOBAL mList;
};

// The drop's item count is 16 bits: cut to it, 65,536 files read as none, and a 16-bit counter up
// to 65,535 never ended. Every file of both drops arrives, and the 16-bit count stops at 65,535.
TEST(DropAreaBridge, DropsOfSixtyFiveThousandFilesArriveWhole) {
  for (size_t count : {size_t(65535), size_t(65536)}) {
    SCOPED_TRACE(count);
    std::vector<std::string> files(count);
    // Each path carries its own number, so the check of the last one would notice a list that
    // wrapped round or stopped early.
    for (size_t i = 0; i < count; ++i) files[i] = "C:\\" + std::to_string(i);
    FileListSource source(MakeFileList(files));
    UInt16 items = 0;
    DragCountItems(&source, &items);
    // The same number is right for both sizes: it is the exact count in the first pass and the
    // upper limit in the second.
    EXPECT_EQ(items, 65535);
    SDragData drag;
    ReadDragData(&source, &drag);
    // ReadDragData has to find the files without relying on the 16-bit count, or the second pass
    // would come out one short.
    ASSERT_EQ(drag.items.size(), count);
    const SDragItem& last = drag.items.back();
    // The item's data is the path without a terminating zero; an extra byte would make the strings
    // differ.
    EXPECT_EQ(std::string(last.data.begin(), last.data.end()), files.back());
    EXPECT_FALSE(drag.fromThisProgram);
  }
}

}  // namespace
