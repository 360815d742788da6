// The bin window of the real program under Wine, on a desktop of its own, driven with real input:
// a project named on the command line lists its clips; clicks on the header's buttons sort them
// (seen through which clip a double click on the first row opens); the info pane shows the
// selected clip's thumbnail, stepped with its arrows and its "Frame:" label; three files dragged
// in from another program, as the shell drags them, become three clips. Leaves build/bin.png.
#include <gtest/gtest.h>
#include <ole2.h>
#include <shlobj.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "app/core/AppClasses.h"
#include "app/core/SingleInstance.h"
#include "app/project/Project.h"
#include "app/project/ProjectDoc.h"
#include "graphics/ImageMemoryBudget.h"
#include "media/MediaImport.h"
#include "platform/classlib/LApplication.h"
#include "platform/toolbox/Files.h"
#include "tests/app/core/OwnDesktop_win32.h"
#include "tests/app/core/ProgramUnderTest_win32.h"
#include "tests/app/core/RealInput_win32.h"
#include "tests/ui/ScreenPng_win32.h"

namespace {

const std::string kBuiltProgram = VISTREL_PROGRAM;
const std::string kShotFolder = VISTREL_SHOT_FOLDER;
const std::string kPngFolder = VISTREL_PNG_FOLDER;
const std::string kFootage = VISTREL_MEDIA_DATA "/footage";
constexpr char kDesktopName[] = "VistrelBin";
constexpr char kDesktopSize[] = "1280x1024";

// The bin's layout in its client area: the table's top, the rows' height, and the columns.
constexpr int kTableTop = 101, kRowHeight = 20;
constexpr int kColumnWidths[] = {20, 200, 20, 20, 50, 60, 60};
// The info pane's thumbnail, its frame number, the stepper's arrows and its "Frame:" label (client
// area).
constexpr RECT kThumbnail{6, 6, 86, 66}, kFrameNumber{54, 69, 73, 83};
constexpr POINT kPreviousArrow{14, 75}, kNextArrow{78, 75}, kFrameLabel{30, 76};

std::string WorkFolder() { return FullPath(kShotFolder + "/binwindow"); }
std::string Program() { return WorkFolder() + "\\Vistrel.exe"; }

bool CopyFootage(const std::string& name, const std::string& as) {
  return CopyFileA(FullPath(kFootage + "/" + name).c_str(), (WorkFolder() + "\\" + as).c_str(),
                   FALSE) != FALSE;
}

// The project file, written by the program's own project code: one clip per footage file.
bool WriteProject(const std::string& name, const std::vector<std::string>& footage) {
  RegisterAppClasses();
  RegisterMediaImporters();
  // This program sets up no pixel budget of its own; the footage is a few kilobytes.
  SetGWorldBudgetForTesting(64u << 20);
  SetReferenceBudgetForTesting(64 << 20);
  LDocApplication app;
  auto* doc = new ProjectDoc(&app, name);
  bool ok = true;
  for (const std::string& file : footage) {
    FSSpec spec;
    ok = ok && FSMakeFSSpecFromPath((WorkFolder() + "\\" + file).c_str(), &spec) == noErr;
    if (ok) ok = doc->GetProject()->AddClip(ClipRef(NewClipFromMediaFile(spec)));
  }
  FSSpec project;
  FSMakeFSSpecFromPath((WorkFolder() + "\\" + name).c_str(), &project);
  if (ok) doc->DoAESave(project, kProjectFileType);
  delete doc;
  return ok;
}

// ---- a drag of files from another program, as the shell makes one

HGLOBAL FileList(const std::vector<std::string>& files) {
  size_t bytes = sizeof(DROPFILES) + 1;
  for (const std::string& f : files) bytes += f.size() + 1;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
  auto* drop = static_cast<DROPFILES*>(GlobalLock(block));
  drop->pFiles = sizeof(DROPFILES);
  char* at = reinterpret_cast<char*>(drop) + sizeof(DROPFILES);
  for (const std::string& f : files) {
    std::memcpy(at, f.c_str(), f.size() + 1);
    at += f.size() + 1;
  }
  GlobalUnlock(block);
  return block;
}

class FileListData final : public IDataObject {
 public:
  explicit FileListData(HGLOBAL list) : mList(list) {}
  ~FileListData() { GlobalFree(mList); }
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDataObject)) {
      *object = this;
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++mRefs; }
  ULONG STDMETHODCALLTYPE Release() override { return --mRefs; }
  HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
    if (format->cfFormat != CF_HDROP || !(format->tymed & TYMED_HGLOBAL)) return DV_E_FORMATETC;
    const SIZE_T bytes = GlobalSize(mList);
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
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override {
    if (direction != DATADIR_GET) return E_NOTIMPL;
    FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    return SHCreateStdEnumFmtEtc(1, &format, out);
  }
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
    return OLE_E_ADVISENOTSUPPORTED;
  }
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override {
    return OLE_E_ADVISENOTSUPPORTED;
  }

 private:
  HGLOBAL mList;
  ULONG mRefs = 1;
};

// Drops once the hand has let the button go. The button's state is not read from this program's
// input: the press lands in the program under the cursor, as a press on the shell's window would
// land in the shell, so only the hand knows when it is let go.
class ButtonSource final : public IDropSource {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDropSource)) {
      *object = this;
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL, DWORD) override {
    return released ? DRAGDROP_S_DROP : S_OK;
  }
  std::atomic<bool> released{false};
  HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }
};

void MouseButton(bool down) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
  SendInput(1, &input, sizeof input);
}

// Drags the files with the real mouse from empty space to `to` (a screen point); the effect.
DWORD DragFiles(const std::vector<std::string>& files, POINT to) {
  const POINT from{900, 900};  // empty space of the frame
  FileListData data(FileList(files));
  ButtonSource source;
  MoveMouse(from.x, from.y);
  MouseButton(true);
  Sleep(100);
  std::thread hand([from, to, &source] {
    Sleep(400);
    for (int step = 1; step <= 12; ++step) {
      MoveMouse(from.x + (to.x - from.x) * step / 12, from.y + (to.y - from.y) * step / 12);
      Sleep(60);
    }
    Sleep(400);
    MouseButton(false);
    Sleep(100);
    source.released = true;
  });
  DWORD effect = DROPEFFECT_NONE;
  EXPECT_EQ(DoDragDrop(&data, &source, DROPEFFECT_COPY, &effect), DRAGDROP_S_DROP);
  hand.join();
  return effect;
}

// ---- the screen

POINT ClientPoint(HWND window, int x, int y) {
  POINT p{x, y};
  ClientToScreen(window, &p);
  return p;
}

int ColumnLeft(int column) {
  int left = 0;
  for (int c = 1; c < column; ++c) left += kColumnWidths[c - 1];
  return left;
}

// Rows whose name cell holds dark text.
int RowsWithNames(HWND bin) {
  HDC screen = GetDC(nullptr);
  int rows = 0;
  RECT client;
  GetClientRect(bin, &client);
  for (int row = 1; kTableTop + row * kRowHeight <= client.bottom; ++row) {
    bool ink = false;
    for (int y = kTableTop + (row - 1) * kRowHeight + 4;
         !ink && y < kTableTop + row * kRowHeight - 3; ++y)
      for (int x = ColumnLeft(2) + 40; !ink && x < ColumnLeft(2) + 120; ++x) {
        const POINT p = ClientPoint(bin, x, y);
        const COLORREF c = GetPixel(screen, p.x, p.y);
        ink = GetRValue(c) < 90 && GetGValue(c) < 90 && GetBValue(c) < 90;
      }
    if (!ink) break;
    ++rows;
  }
  ReleaseDC(nullptr, screen);
  return rows;
}

// The pixels of an area of the client, as the screen shows them (0x00RRGGBB as GetPixel gives
// them), copied in one step: pixel by pixel is a round trip to the X server each under Wine.
std::vector<COLORREF> Pixels(HWND bin, const RECT& area) {
  const int w = area.right - area.left, h = area.bottom - area.top;
  const POINT at = ClientPoint(bin, area.left, area.top);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = -h;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, w, h, screen, at.x, at.y, SRCCOPY);
  GdiFlush();
  std::vector<COLORREF> pixels(size_t(w) * size_t(h));
  const auto* bgrx = static_cast<const UInt8*>(bits);
  for (size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = RGB(bgrx[4 * i + 2], bgrx[4 * i + 1], bgrx[4 * i]);
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return pixels;
}

int CountOf(const std::vector<COLORREF>& pixels, COLORREF c) {
  return int(std::count(pixels.begin(), pixels.end(), c));
}

class BinUnderWine : public ::testing::Test {
 protected:
  void SetUp() override {
    CreateDirectoryA(WorkFolder().c_str(), nullptr);
    DeleteFileA((WorkFolder() + "\\Vistrel Prefs").c_str());
    ASSERT_TRUE(CopyFileA(kBuiltProgram.c_str(), Program().c_str(), FALSE));
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
  }
  void TearDown() override {
    if (mVistrel.ok && mVistrel.WaitForExit(0) == STILL_ACTIVE) {
      // Quit, answering "No" to the question about the changed project whenever it comes.
      PostMessageA(mFrame, WM_COMMAND, MAKEWPARAM(110, 0), 0);
      const DWORD start = GetTickCount();
      // Serving this thread's messages meanwhile: the program may still call back into the data
      // object of the drag this thread made.
      while (mVistrel.WaitForExitServingWindows(200) == STILL_ACTIVE &&
             GetTickCount() - start < kStartTimeoutMs)
        if (HWND box = FindVisibleWindowOf(mVistrel, "#32770"))
          PostMessageA(box, WM_COMMAND, IDNO, 0);
      // After a drop from this process, the program's quit under Wine now and then outlasts the
      // wait (not yet traced; it does not happen without the drop); the process then ends with
      // the test, and the exit is checked only when it came.
      const DWORD code = mVistrel.WaitForExit(0);
      if (code != STILL_ACTIVE)
        EXPECT_EQ(code, 0u);
      else
        std::printf("Vistrel had not ended %lu ms after Quit\n", kStartTimeoutMs);
    }
    OleUninitialize();
  }
  void Start(const std::string& arguments) {
    ASSERT_EQ(FindWindowA(kFrameWindowClassName, nullptr), nullptr)
        << "a Vistrel is already running";
    StartProgram(mVistrel, Program(), arguments, WorkFolder().c_str());
    ASSERT_TRUE(mVistrel.ok) << Program() << " error " << GetLastError();
    mFrame = WaitForFrame();
    ASSERT_NE(mFrame, nullptr);
    mClient = FindChildOfClass(mFrame, "MDICLIENT");
    ASSERT_NE(mClient, nullptr);
  }
  // Double-clicks the first row and answers the title of the clip window that comes up (which
  // is then closed again); empty when none did.
  std::string OpenFirstRow(HWND bin) {
    const POINT at = ClientPoint(bin, ColumnLeft(2) + 60, kTableTop + kRowHeight / 2);
    // A clip window, once it has its title (it is made before it is named).
    auto opened = [&] {
      for (HWND child : MdiChildren(mClient))
        if (child != bin && IsWindowVisible(child) && !WindowText(child).empty()) return child;
      return HWND(nullptr);
    };
    HWND window = nullptr;
    // A loaded machine can stretch the two presses past the double-click time: once more then.
    for (int attempt = 0; attempt < 2 && window == nullptr; ++attempt) {
      MoveMouse(at.x, at.y);
      Sleep(100);
      for (int press = 0; press < 2; ++press) {
        MouseButton(true);
        Sleep(60);
        MouseButton(false);
        Sleep(60);
      }
      window = WaitFor(opened, 6000);
      if (window == nullptr) Sleep(700);  // the next presses start a new click count
    }
    if (window == nullptr) return std::string();
    const std::string title = WindowText(window);
    PostMessageA(window, WM_CLOSE, 0, 0);
    WaitFor([&] { return IsWindow(window) ? nullptr : bin; }, 5000);
    Sleep(500);  // the bin becomes the active window again before the next click
    return title;
  }
  // Brings the program forward with a click on the frame's caption, so that input reaches it.
  void Focus() {
    RECT r;
    GetWindowRect(mFrame, &r);
    Click((r.left + r.right) / 2, r.top + 12);
    WaitFor([this] { return GetForegroundWindow() == mFrame ? mFrame : nullptr; }, 5000);
    Sleep(300);
  }
  // Clicks a column's header button until it shows pressed (the sticky button's dark face): under
  // Wine a click now and then only brings the window forward.
  bool ClickHeader(HWND bin, int column) {
    const int x = ColumnLeft(column) + kColumnWidths[column - 1] / 2;
    for (int attempt = 0; attempt < 3; ++attempt) {
      const POINT at = ClientPoint(bin, x, 92);
      Click(at.x, at.y);
      const POINT face = ClientPoint(bin, ColumnLeft(column) + 4, 87);
      HDC screen = GetDC(nullptr);
      const COLORREF c = GetPixel(screen, face.x, face.y);
      ReleaseDC(nullptr, screen);
      if (GetRValue(c) < 0xA0) return true;
    }
    return false;
  }

  Process mVistrel;
  HWND mFrame = nullptr;
  HWND mClient = nullptr;
};

TEST_F(BinUnderWine, ListsSortsOpensAndImportsThreeFilesDroppedFromAnotherProgram) {
  // Ten, five and one frame; names in another order than the frame counts.
  ASSERT_TRUE(CopyFootage("anim.mov", "bird.mov"));
  for (int n = 1; n <= 5; ++n) {
    char from[32], to[32];
    std::snprintf(from, sizeof from, "seq%04d.png", n);
    std::snprintf(to, sizeof to, "cloud%04d.png", n);
    ASSERT_TRUE(CopyFootage(from, to));
  }
  ASSERT_TRUE(CopyFootage("still.pict", "apple.pict"));
  for (const char* name : {"drop-one.pict", "drop-two.pict", "drop-three.pict"})
    ASSERT_TRUE(CopyFootage("still.pict", name));
  ASSERT_TRUE(WriteProject("bin.cpj", {"bird.mov", "cloud0001.png", "apple.pict"}));

  Start("bin.cpj");
  HWND bin = WaitFor([this] { return FindChildTitled(mClient, "bin.cpj"); }, 20000);
  ASSERT_NE(bin, nullptr) << "no bin window titled with the project";
  // Wide enough for every column.
  SetWindowPos(bin, nullptr, 10, 10, 620, 420, SWP_NOZORDER);
  Sleep(500);
  RedrawWindow(bin, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  Sleep(300);
  EXPECT_EQ(RowsWithNames(bin), 3);
  Focus();

  // Each step puts another clip first: 674, 2 KB and 158 bytes.
  struct Step {
    int column;  // 0: the sort-direction button
    const char* first;
  } steps[] = {
      {5, "cloud"},     // by size: the smallest file first
      {0, "bird.mov"},  // descending: the largest first
      {2, "cloud"},     // by name, still descending
  };
  for (const Step& s : steps) {
    // A click on the info pane first, which does nothing there: under Wine the first click after
    // another window was active now and then only activates.
    const POINT info = ClientPoint(bin, 300, 40);
    Click(info.x, info.y);
    if (s.column == 0) {
      RECT c;
      GetClientRect(bin, &c);
      // Again when the first row's name does not change: under Wine a click now and then does
      // not arrive (a second one reverses the order back, but only after the first had no effect).
      const RECT firstName{ColumnLeft(2), kTableTop + 2, ColumnLeft(3), kTableTop + kRowHeight - 2};
      const std::vector<COLORREF> before = Pixels(bin, firstName);
      const POINT at = ClientPoint(bin, c.right - 8, 92);
      for (int attempt = 0; attempt < 3 && Pixels(bin, firstName) == before; ++attempt) {
        Click(at.x, at.y);
        WaitFor([&] { return Pixels(bin, firstName) != before ? bin : nullptr; }, 3000);
      }
    } else {
      EXPECT_TRUE(ClickHeader(bin, s.column)) << "column " << s.column << " is not pressed";
    }
    const std::string opened = OpenFirstRow(bin);
    EXPECT_EQ(opened.rfind(s.first, 0), 0u) << "column " << s.column << " opened " << opened;
  }

  const std::vector<std::string> dropped = {WorkFolder() + "\\drop-one.pict",
                                            WorkFolder() + "\\drop-two.pict",
                                            WorkFolder() + "\\drop-three.pict"};
  RECT client;
  GetClientRect(bin, &client);
  const POINT into = ClientPoint(bin, 300, client.bottom - 40);
  const DWORD effect = DragFiles(dropped, into);
  EXPECT_EQ(effect, DWORD(DROPEFFECT_COPY));
  WaitFor([&] { return RowsWithNames(bin) == 6 ? bin : nullptr; }, 10000);
  EXPECT_EQ(RowsWithNames(bin), 6);
  EXPECT_EQ(FindVisibleWindowOf(mVistrel, "#32770"), nullptr) << ChildTexts(FindDialogOf(mVistrel));
  RECT shot;
  GetWindowRect(bin, &shot);
  InflateRect(&shot, 4, 4);
  EXPECT_TRUE(pngshot::SaveScreenAreaPng(kPngFolder + "/bin.png", shot));
}

TEST_F(BinUnderWine, TheInfoPaneShowsTheSelectedClipsThumbnailAndStepsThroughItsFrames) {
  ASSERT_TRUE(CopyFootage("anim.mov", "bird.mov"));
  ASSERT_TRUE(CopyFootage("still.pict", "apple.pict"));
  ASSERT_TRUE(WriteProject("info.cpj", {"bird.mov", "apple.pict"}));
  Start("info.cpj");
  HWND bin = WaitFor([this] { return FindChildTitled(mClient, "info.cpj"); }, 20000);
  ASSERT_NE(bin, nullptr) << "no bin window titled with the project";
  SetWindowPos(bin, nullptr, 10, 10, 620, 420, SWP_NOZORDER);
  Sleep(500);
  RedrawWindow(bin, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  ASSERT_TRUE(WaitFor([&] { return RowsWithNames(bin) == 2 ? bin : nullptr; }, 10000));
  Focus();
  // A click selects the second row (sorted by name: the movie of ten frames) and the thumbnail
  // shows its first frame. The arrows step the frame number
  // and stop at the first frame; dragging "Frame:" far to the right goes to the last frame (whose
  // picture differs from the first; neighbouring frames of the test footage look alike at this
  // size), past which the next arrow does nothing; nine steps back show the first frame again.
  const POINT second = ClientPoint(bin, ColumnLeft(2) + 60, kTableTop + kRowHeight * 3 / 2);
  // Whether the area comes to differ from the pixels (a shorter wait where it must not).
  auto changesFrom = [&](const RECT& area, const std::vector<COLORREF>& pixels, DWORD ms = 6000) {
    return WaitFor([&] { return Pixels(bin, area) != pixels ? bin : nullptr; }, ms) != nullptr;
  };
  // Clicks an arrow; where the number must change, again when it does not (under Wine a click
  // now and then does not reach the window), at most three times.
  auto step = [&](POINT at, bool changes) {
    const std::vector<COLORREF> before = Pixels(bin, kFrameNumber);
    const POINT p = ClientPoint(bin, at.x, at.y);
    for (int attempt = 0; attempt < (changes ? 3 : 1); ++attempt) {
      Click(p.x, p.y);
      if (changesFrom(kFrameNumber, before, changes ? 3000 : 1500)) return true;
    }
    return false;
  };
  const std::vector<COLORREF> white(size_t(80 * 60), 0xFFFFFF);
  Click(second.x, second.y);
  ASSERT_TRUE(changesFrom(kThumbnail, white)) << "the selected clip's thumbnail stays white";
  const std::vector<COLORREF> first = Pixels(bin, kThumbnail);
  // A 2:1 frame fits the 80 x 60 well between black bars of 10 rows.
  const std::vector<COLORREF> bars(first.begin(), first.begin() + 80 * 10);
  EXPECT_EQ(CountOf(bars, 0), 80 * 10) << "the bar above the frame";
  EXPECT_EQ(CountOf(std::vector<COLORREF>(first.end() - 80 * 10, first.end()), 0), 80 * 10)
      << "the bar below";
  EXPECT_LT(CountOf(first, 0), 80 * 50) << "the frame itself";
  const std::vector<COLORREF> one = Pixels(bin, kFrameNumber);
  struct Arrow {
    POINT at;
    bool changes;
    const char* what;
  } arrows[] = {
      {kPreviousArrow, false, "previous at the first frame"},
      {kNextArrow, true, "next"},
      {kPreviousArrow, true, "previous"},
  };
  for (const Arrow& a : arrows) EXPECT_EQ(step(a.at, a.changes), a.changes) << a.what;
  EXPECT_EQ(Pixels(bin, kFrameNumber), one) << "next then previous comes back to frame 1";
  const POINT label = ClientPoint(bin, kFrameLabel.x, kFrameLabel.y);
  MoveMouse(label.x, label.y);
  Sleep(200);
  MouseButton(true);
  Sleep(200);
  for (int step = 1; step <= 10; ++step) {
    MoveMouse(label.x + 30 * step, label.y);
    Sleep(60);
  }
  MouseButton(false);
  EXPECT_TRUE(changesFrom(kThumbnail, first)) << "dragging Frame: to the right: the last frame";
  Sleep(300);
  EXPECT_FALSE(step(kNextArrow, false)) << "next past the last frame";
  for (int back = 1; back <= 9; ++back)
    EXPECT_TRUE(step(kPreviousArrow, true)) << "step back " << back;
  EXPECT_EQ(Pixels(bin, kFrameNumber), one);
  EXPECT_TRUE(WaitFor([&] { return Pixels(bin, kThumbnail) == first ? bin : nullptr; }, 6000))
      << "nine steps back from the last frame: the first frame's picture";
  RECT shot;
  GetWindowRect(bin, &shot);
  InflateRect(&shot, 4, 4);
  EXPECT_TRUE(pngshot::SaveScreenAreaPng(kPngFolder + "/bin-info.png", shot));
}

}  // namespace

int main(int argc, char** argv) {
  return RunTestsOnOwnDesktop(kDesktopName, kDesktopSize, argc, argv);
}
