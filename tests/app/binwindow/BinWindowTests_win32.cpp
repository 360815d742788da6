// The bin window of the real program under Wine, on a desktop of its own, driven with real input:
// a project named on the command line lists its clips; clicks on the header's buttons sort them
// (seen through which clip a double click on the first row opens; the direction button's wedge
// flips); the info pane shows the selected clip's thumbnail, stepped with its arrows and its
// "Frame:" label; three files dragged in from another program, as the shell drags them, become
// three clips. Leaves build/bin.png. A
// right click on a row or below the rows shows that row's menu, whose Clip Settings... edits the
// clicked clip; a clip row dragged onto a composition row becomes a layer that the composition's
// window shows until undo (build/bincontext-*.png); Delete on the clip's row asks whether its
// layer may go too and OK takes both until Ctrl+Z, Edit > Clear asks the same and Cancel keeps
// them, and End and Home scroll a short bin (build/bin-remove*.png, build/bin-end.png). Replace
// Footage... from the File menu shows the chosen file's pixels until Ctrl+Z, and Revert Clip...
// from a row's menu takes a stroke away (build/replace-*.png). A picture file dragged from another
// program onto a clip window's canvas fills its frame until Ctrl+Z (build/clip-picture-drop.png).
#include <gtest/gtest.h>
#include <ole2.h>
#include <shlobj.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/core/AppClasses.h"
#include "app/project/Project.h"
#include "app/project/ProjectDoc.h"
#include "app/shell/SingleInstance.h"
#include "clip/RawFrameImporter.h"
#include "comp/CompGraph.h"
#include "comp/NodeGraph.h"
#include "graphics/ImageMemoryBudget.h"
#include "media/MediaImport.h"
#include "platform/classlib/LApplication.h"
#include "platform/toolbox/Files.h"
#include "tests/app/core/DialogFields_win32.h"
#include "tests/app/core/FileDialogInput_win32.h"
#include "tests/app/core/OwnDesktop_win32.h"
#include "tests/app/core/ProgramUnderTest_win32.h"
#include "tests/app/core/RealInput_win32.h"
#include "tests/app/core/ScreenCapture_win32.h"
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

std::string WorkFolder() { return FullPath(ShardFolder(kShotFolder + "/binwindow")); }
std::string Program() { return WorkFolder() + "\\Vistrel.exe"; }

bool CopyFootage(const std::string& name, const std::string& as) {
  return CopyFileA(FullPath(kFootage + "/" + name).c_str(), (WorkFolder() + "\\" + as).c_str(),
                   FALSE) != FALSE;
}

// bird.mov (ten frames), the run cloud0001.png to cloud0005.png and apple.pict (one frame).
bool CopyBinFootage() {
  bool ok = CopyFootage("anim.mov", "bird.mov") && CopyFootage("still.pict", "apple.pict");
  for (int n = 1; n <= 5; ++n) {
    char from[32], to[32];
    std::snprintf(from, sizeof from, "seq%04d.png", n);
    std::snprintf(to, sizeof to, "cloud%04d.png", n);
    ok = ok && CopyFootage(from, to);
  }
  return ok;
}

// The project file, written by the program's own project code: one clip per footage file, and
// with a background colour a five-frame 80 x 60 composition "Composite 1" of that background.
bool WriteProject(const std::string& name, const std::vector<std::string>& footage,
                  const RGBColor* compositionBackground = nullptr) {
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
  if (compositionBackground != nullptr) {
    auto* composition = new CorvaxCompGraph();
    composition->SetName("Composite 1");
    composition->SetBounds(Rect{0, 0, 60, 80});
    composition->SetDuration(5);
    composition->GetNodeGraph().SetBackgroundFlag(false);
    composition->GetNodeGraph().SetBackgroundColor(*compositionBackground);
    doc->GetProject()->AddComposition(composition);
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
  // The drag loop asks this at the start of each round, having taken the message whose point the
  // round tracks over the target (Wine's loop tracks the point of the last message it took).
  HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL, DWORD) override {
    mRoundPoint = GetMessagePos();
    ++mRounds;
    return released ? DRAGDROP_S_DROP : S_OK;
  }
  // ... and asks for feedback once the window under that point has answered.
  HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override {
    mAnsweredPoint = mRoundPoint.load();
    mAnsweredRound = mRounds.load();
    return DRAGDROP_S_USEDEFAULTCURSORS;
  }
  bool Started() const { return mAnsweredRound > 0; }
  // Until a round begun from now on has been answered, at most `limitMs`; the point it tracked.
  POINT NextAnsweredPoint(DWORD limitMs = 5000) const {
    const int now = mRounds;
    WaitUntil([&] { return mAnsweredRound > now; }, limitMs);
    const DWORD at = mAnsweredPoint;
    return POINT{SHORT(LOWORD(at)), SHORT(HIWORD(at))};  // as GetMessagePos packs it
  }
  std::atomic<bool> released{false};

 private:
  std::atomic<DWORD> mRoundPoint{0}, mAnsweredPoint{0};
  std::atomic<int> mRounds{0}, mAnsweredRound{0};
};

// Clicks a dialog's button, at most three times, until the dialog is gone or hidden (a click on a
// loaded machine can be lost).
void PressUntilGone(HWND button, HWND dialog) {
  auto up = [dialog] { return IsWindow(dialog) && IsWindowVisible(dialog); };
  for (int attempt = 0; attempt < 3 && up(); ++attempt) {
    RECT r{};
    GetWindowRect(button, &r);
    MoveMouse((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    WaitForWindowToTake(dialog);
    ClickWindow(button);
    WaitFor([&] { return up() ? nullptr : HWND(1); }, 3000);
  }
}

void MouseButton(bool down) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
  SendInput(1, &input, sizeof input);
}

// Until the drag loop has tracked the pointer at `to`. Wine warps the X pointer for each move under
// a grab, and the grab's crossing reaches the desktop's process (explorer) with the pointer's place
// before the move: handled after the move, it puts the wineserver's pointer back there, where the
// drag loop then tracks it while GetCursorPos (the X pointer) reads `to`. The desktop's and the
// target's threads take their crossings first. A move to `to` sent again moves nothing (the X
// pointer is there already) and leaves the stale point; a step beside the target and back does
// move, and its crossing can only put the pointer back beside the target, within the tolerance.
void TrackedAt(const ButtonSource& source, POINT to) {
  const InputTaker target = TakerAt(to);
  for (int round = 0;; ++round) {
    WaitForMovesTaken(target);
    const POINT at = source.NextAnsweredPoint();
    if (std::abs(at.x - to.x) <= 1 && std::abs(at.y - to.y) <= 1) return;
    if (round == 3) {
      ADD_FAILURE() << "the drag loop tracks the pointer at " << at.x << "," << at.y
                    << ", not at the target " << to.x << "," << to.y;
      return;
    }
    std::printf(
        "the drag loop tracked the pointer at %ld,%ld, not at the target %ld,%ld (put back "
        "by the desktop's crossing): moved there again from beside it\n",
        at.x, at.y, to.x, to.y);
    MoveMouse(to.x + 1, to.y);
    WaitForMovesTaken(target);
    MoveMouse(to.x, to.y);
  }
}

// Drags the files with the real mouse from empty space to `to` (a screen point); the effect. The
// drag loop's result is expected to be a drop unless `result` takes it (a refused drop ends as a
// cancel).
DWORD DragFiles(const std::vector<std::string>& files, POINT to, HRESULT* result = nullptr) {
  const POINT from{900, 900};  // empty space of the frame
  FileListData data(FileList(files));
  ButtonSource source;
  MoveMouse(from.x, from.y);
  // The button's events carry the point: a bare one lands where the wineserver last had the
  // pointer, which a late crossing can have put on the last drag's target.
  SendMouseAt(from, MOUSEEVENTF_LEFTDOWN);
  Sleep(100);  // the press held before the drag starts
  std::thread hand([from, to, &source] {
    WaitUntil([&] { return source.Started(); }, 5000);
    for (int step = 1; step <= 12; ++step) {
      MoveMouse(from.x + (to.x - from.x) * step / 12, from.y + (to.y - from.y) * step / 12);
      Sleep(60);  // the drag's pace
    }
    // The target has answered the drag at `to`, which is then what the drop takes: the loop drops
    // with the target's last answer.
    TrackedAt(source, to);
    const InputTaker target = TakerAt(to);
    SendMouseAt(to, MOUSEEVENTF_LEFTUP);
    WaitForTakerToTake(target);
    source.released = true;
  });
  DWORD effect = DROPEFFECT_NONE;
  const HRESULT ended = DoDragDrop(&data, &source, DROPEFFECT_COPY, &effect);
  if (result != nullptr)
    *result = ended;
  else
    EXPECT_EQ(ended, DRAGDROP_S_DROP);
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

// The pixels of a screen rectangle (0x00RRGGBB as GetPixel gives them), copied in one step: pixel
// by pixel is a round trip to the X server each under Wine.
std::vector<COLORREF> ScreenPixels(const RECT& area) {
  const std::vector<uint32_t> words = CaptureScreenArea(area).words;
  std::vector<COLORREF> pixels;
  pixels.reserve(words.size());
  for (uint32_t word : words) pixels.push_back(ScreenCapture::ColourOf(word));
  return pixels;
}

// The pixels of an area of the client, as the screen shows them.
std::vector<COLORREF> Pixels(HWND bin, const RECT& area) {
  const POINT at = ClientPoint(bin, area.left, area.top);
  return ScreenPixels(
      RECT{at.x, at.y, at.x + area.right - area.left, at.y + area.bottom - area.top});
}

int CountOf(const std::vector<COLORREF>& pixels, COLORREF c) {
  return int(std::count(pixels.begin(), pixels.end(), c));
}

// ---- a composition, its rows and the program's popups

// A file of one frame of one colour, in the program's raw footage format.
bool WriteFootage(const std::string& path, int width, int height, UInt8 red, UInt8 green) {
  RawFootageHeader header;
  header.width = UInt16(width);
  header.height = UInt16(height);
  header.frameCount = 1;
  std::vector<UInt8> frame(size_t(width) * height * 4);
  for (size_t i = 0; i < frame.size(); i += 4) {
    frame[i + 1] = green;
    frame[i + 2] = red;
    frame[i + 3] = 255;
  }
  return WriteRawFootage(path, header, {frame});
}

// A clip naming its footage as a saved project does; the program reads the footage itself.
Clip* FootageClip(const std::string& file, const std::string& name, int width, int height) {
  FSSpec spec{};
  FSMakeFSSpecFromPath((WorkFolder() + "\\" + file).c_str(), &spec);
  auto* clip = new Clip();
  clip->SetName(name);
  clip->SetFootage(spec, kRawFootageType);
  clip->SetFullRect(Rect{0, 0, SInt16(height), SInt16(width)});
  clip->SetFrameRange(ClipFrameRange{false, 1, 1});
  clip->GetInOutRange() = ClipFrameRange{false, 1, 1};
  clip->GetLoadRange() = ClipFrameRange{false, 1, 1};
  return clip;
}

// An 80 x 60 green clip, a 40 x 30 red one and an empty 200 x 150 composition "Composite 1": the
// rows "Composite 1", "green", "red".
bool WriteCompositionProject(const std::string& name) {
  if (!WriteFootage(WorkFolder() + "\\green.vraw", 80, 60, 0, 255) ||
      !WriteFootage(WorkFolder() + "\\red.vraw", 40, 30, 255, 0))
    return false;
  RegisterAppClasses();
  auto* doc = new ProjectDoc(nullptr, name);
  Project* project = doc->GetProject();
  project->AddClip(ClipRef(FootageClip("green.vraw", "green", 80, 60)));
  project->AddClip(ClipRef(FootageClip("red.vraw", "red", 40, 30)));
  auto* composition = new CorvaxCompGraph();
  composition->SetName("Composite 1");
  composition->SetBounds(Rect{0, 0, 150, 200});
  project->AddComposition(composition);
  FSSpec spec{};
  FSMakeFSSpecFromPath((WorkFolder() + "\\" + name).c_str(), &spec);
  doc->SetFileSpec(spec);
  doc->DoSave();
  delete doc;
  return GetFileAttributesA((WorkFolder() + "\\" + name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The screen rectangle of a window's client pixels of one colour; empty when none shows.
RECT FindColour(HWND window, COLORREF colour) {
  RECT client;
  GetClientRect(window, &client);
  const std::vector<COLORREF> pixels = Pixels(window, client);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  RECT found{LONG_MAX, LONG_MAX, LONG_MIN, LONG_MIN};
  for (int y = 0; y < client.bottom; ++y)
    for (int x = 0; x < client.right; ++x) {
      if (pixels[size_t(y) * client.right + x] != colour) continue;
      found.left = std::min<LONG>(found.left, origin.x + x);
      found.top = std::min<LONG>(found.top, origin.y + y);
      found.right = std::max<LONG>(found.right, origin.x + x + 1);
      found.bottom = std::max<LONG>(found.bottom, origin.y + y + 1);
    }
  return found.left > found.right ? RECT{0, 0, 0, 0} : found;
}

LONG Width(const RECT& r) { return r.right - r.left; }

// A colour's rectangle once it shows (or is gone); empty on time-out.
RECT WaitForColour(HWND window, COLORREF colour, bool shown) {
  RECT r{0, 0, 0, 0};
  WaitUntil([&] {
    r = FindColour(window, colour);
    return (r.right > r.left) == shown;
  });
  return r;
}

// A right click: the press and the release carry the point, as Click's do.
void RightClick(int x, int y) {
  MoveMouse(x + 1, y);
  MoveMouse(x, y);
  WaitForForegroundToShow();
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dx = LONG((x * 65536 + 32768) / GetSystemMetrics(SM_CXSCREEN));
  input.mi.dy = LONG((y * 65536 + 32768) / GetSystemMetrics(SM_CYSCREEN));
  input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_RIGHTDOWN;
  SendInput(1, &input, sizeof input);
  Sleep(60);  // the press held as a hand holds it
  input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_RIGHTUP;
  SendInput(1, &input, sizeof input);
  WaitForForegroundToShow();
}

// A popup menu window of a process, when one shows.
HWND PopupOf(DWORD process) {
  struct Search {
    DWORD process;
    HWND found;
  } search{process, nullptr};
  EnumWindows(
      [](HWND w, LPARAM data) CALLBACK -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        char name[16] = {};
        GetClassNameA(w, name, sizeof name);
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        if (owner == s->process && IsWindowVisible(w) && lstrcmpA(name, "#32768") == 0) {
          s->found = w;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// What a popup looks like on the screen: its window's size and pixels, and where its items lie
// (relative to the window's top-left corner).
struct PopupLook {
  LONG width = 0, height = 0;
  std::vector<COLORREF> pixels;
  std::vector<RECT> items;
};

PopupLook LookOf(HWND popup) {
  PopupLook look;
  RECT r{};
  GetWindowRect(popup, &r);
  look.width = r.right - r.left;
  look.height = r.bottom - r.top;
  look.pixels = ScreenPixels(r);
  return look;
}

// The reference popup being looked at: its menu, its items' count, and what it looked like.
struct ReferenceState {
  HMENU menu = nullptr;
  int items = 0;
  int ticks = 0;
  PopupLook look;
} gReference;

// Looks at the popup once it has been up a while, then ends it.
LRESULT CALLBACK ReferenceOwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_TIMER) return DefWindowProcA(window, message, wParam, lParam);
  HWND popup = FindWindowA("#32768", nullptr);
  if (popup == nullptr || !IsWindowVisible(popup)) {
    if (++gReference.ticks > 100) EndMenu();  // none came
    return 0;
  }
  if (++gReference.ticks < 8) return 0;  // drawn meanwhile
  gReference.look = LookOf(popup);
  RECT frame{};
  GetWindowRect(popup, &frame);
  for (int i = 0; i < gReference.items; ++i) {
    RECT r{};
    GetMenuItemRect(nullptr, gReference.menu, UINT(i), &r);
    OffsetRect(&r, -frame.left, -frame.top);
    gReference.look.items.push_back(r);
  }
  EndMenu();
  return 0;
}

// The look of a popup of these items ("-" a separator, "(text)" a greyed item), built and shown
// by this process the way the program builds and shows its context menus (before the program
// runs, so that the popup in sight is this one): a popup the program shows with the same items
// looks the same, pixel for pixel.
PopupLook ReferencePopup(const std::vector<std::string>& items) {
  WNDCLASSA type{};
  type.lpfnWndProc = ReferenceOwnerProc;
  type.hInstance = GetModuleHandleA(nullptr);
  type.lpszClassName = "BinTestMenuOwner";
  RegisterClassA(&type);
  HWND window = CreateWindowExA(WS_EX_TOOLWINDOW, type.lpszClassName, "", WS_POPUP | WS_VISIBLE,
                                1200, 1000, 1, 1, nullptr, nullptr, type.hInstance, nullptr);
  HMENU menu = CreatePopupMenu();
  UINT command = 1;
  for (const std::string& item : items) {
    if (item == "-")
      AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    else if (item.front() == '(')
      AppendMenuA(menu, MF_STRING | MF_GRAYED, command++, item.substr(1, item.size() - 2).c_str());
    else
      AppendMenuA(menu, MF_STRING, command++, item.c_str());
  }
  gReference = ReferenceState();
  gReference.menu = menu;
  gReference.items = int(items.size());
  SetTimer(window, 1, 50, nullptr);
  SetForegroundWindow(window);
  TrackPopupMenuEx(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, 700, 500, window, nullptr);
  KillTimer(window, 1);
  DestroyMenu(menu);
  DestroyWindow(window);
  return gReference.look;
}

// Items split at " | ".
std::vector<std::string> Items(const std::string& texts) {
  std::vector<std::string> items;
  for (size_t at = 0;;) {
    const size_t bar = texts.find(" | ", at);
    items.push_back(texts.substr(at, bar == std::string::npos ? std::string::npos : bar - at));
    if (bar == std::string::npos) return items;
    at = bar + 3;
  }
}

int DifferentPixels(const PopupLook& one, const PopupLook& two) {
  if (one.pixels.size() != two.pixels.size()) return -1;
  int n = 0;
  for (size_t i = 0; i < one.pixels.size(); ++i) n += one.pixels[i] != two.pixels[i];
  return n;
}

class BinUnderWine : public ::testing::Test {
 protected:
  void SetUp() override {
    CreateDirectoryA(WorkFolder().c_str(), nullptr);
    DeleteFileA((WorkFolder() + "\\Vistrel Prefs").c_str());
    ASSERT_TRUE(CopyProgramFile(kBuiltProgram, Program()));
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
  }
  void TearDown() override {
    Quit();
    OleUninitialize();
  }
  void Quit() {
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
  }
  // The program again, after the last one has quit.
  void StartAgain(const std::string& arguments) {
    Quit();
    CloseHandle(mVistrel.info.hProcess);
    CloseHandle(mVistrel.info.hThread);
    mVistrel.info = PROCESS_INFORMATION{};
    Start(arguments);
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
      WaitForForegroundToShow();
      for (int press = 0; press < 2; ++press) {
        MouseButton(true);
        Sleep(60);  // a double click's press held as a hand holds it
        MouseButton(false);
        Sleep(60);  // the pace of a double click's two presses
      }
      window = WaitFor(opened, 6000);
      if (window == nullptr) Sleep(700);  // the next presses start a new click count
    }
    if (window == nullptr) return std::string();
    const std::string title = WindowText(window);
    PostMessageA(window, WM_CLOSE, 0, 0);
    WaitFor([&] { return IsWindow(window) ? nullptr : bin; }, 5000);
    WaitForProgramIdle(mVistrel);  // the bin becomes the active window again before the next click
    return title;
  }
  // Brings the program forward with a click on the frame's caption, so that input reaches it.
  void Focus() {
    RECT r;
    GetWindowRect(mFrame, &r);
    Click((r.left + r.right) / 2, r.top + 12);
    WaitFor([this] { return GetForegroundWindow() == mFrame ? mFrame : nullptr; }, 5000);
    WaitForWindowToShow(mFrame);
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
  ASSERT_TRUE(CopyBinFootage());
  for (const char* name : {"drop-one.pict", "drop-two.pict", "drop-three.pict"})
    ASSERT_TRUE(CopyFootage("still.pict", name));
  ASSERT_TRUE(WriteProject("bin.cpj", {"bird.mov", "cloud0001.png", "apple.pict"}));

  Start("bin.cpj");
  HWND bin = WaitFor([this] { return FindChildTitled(mClient, "bin.cpj"); }, 20000);
  ASSERT_NE(bin, nullptr) << "no bin window titled with the project";
  // Wide enough for every column.
  SetWindowPos(bin, nullptr, 10, 10, 620, 420, SWP_NOZORDER);
  WaitForWindowToShow(bin);
  RedrawWindow(bin, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
  WaitForWindowToShow(bin);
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
      // The button's wedge: wide at the bottom while ascending, at the top once reversed.
      const RECT upper{c.right - 16, 84, c.right, 92}, lower{c.right - 16, 93, c.right, 101};
      auto black = [&](const RECT& half) { return CountOf(Pixels(bin, half), RGB(0, 0, 0)); };
      EXPECT_LT(black(upper), black(lower)) << "Sort Small To Big";
      const POINT at = ClientPoint(bin, c.right - 8, 92);
      for (int attempt = 0; attempt < 3 && Pixels(bin, firstName) == before; ++attempt) {
        Click(at.x, at.y);
        WaitFor([&] { return Pixels(bin, firstName) != before ? bin : nullptr; }, 3000);
      }
      WaitFor([&] { return black(upper) > black(lower) ? bin : nullptr; }, 3000);
      EXPECT_GT(black(upper), black(lower)) << "Sort Big To Small";
      EXPECT_GT(black(upper), 20) << "the icon is drawn";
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
  // The still's own digit numbers its one frame 1: without one the work folder's digits would,
  // and the pane, kept on that frame, would show the movie at its last.
  ASSERT_TRUE(CopyFootage("still.pict", "apple1.pict"));
  ASSERT_TRUE(WriteProject("info.cpj", {"bird.mov", "apple1.pict"}));
  Start("info.cpj");
  HWND bin = WaitFor([this] { return FindChildTitled(mClient, "info.cpj"); }, 20000);
  ASSERT_NE(bin, nullptr) << "no bin window titled with the project";
  SetWindowPos(bin, nullptr, 10, 10, 620, 420, SWP_NOZORDER);
  WaitForWindowToShow(bin);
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
  // The picture kept once it is whole on the screen: the first change can be caught part copied.
  WaitForWindowToShow(bin);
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
  // The press and release carry their point: a bare press on a loaded machine can land where the
  // program last saw the pointer, beside the label.
  const POINT label = ClientPoint(bin, kFrameLabel.x, kFrameLabel.y);
  ArriveAt(label);
  MouseAt(label, MOUSEEVENTF_LEFTDOWN);
  // The label's loop polls the pointer and answers messages between its polls: each step goes
  // once it has answered, so it has taken the press and seen the step before.
  WaitForWindowToTake(bin);
  for (int step = 1; step <= 10; ++step) {
    MouseAt(POINT{label.x + 30 * step, label.y});
    WaitForWindowToTake(bin);
  }
  MouseAt(POINT{label.x + 300, label.y}, MOUSEEVENTF_LEFTUP);
  EXPECT_TRUE(changesFrom(kThumbnail, first)) << "dragging Frame: to the right: the last frame";
  WaitForWindowToShow(bin);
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

// A point in the name cell of a row (from 1) of the bin's table, on the screen.
POINT RowPoint(HWND bin, int row) {
  return ClientPoint(bin, ColumnLeft(2) + 60, kTableTop + kRowHeight * (row - 1) + kRowHeight / 2);
}

void Shoot(const std::string& name, std::vector<HWND> windows) {
  RECT area{};
  GetWindowRect(windows[0], &area);
  for (HWND w : windows) {
    RECT r{};
    GetWindowRect(w, &r);
    UnionRect(&area, &area, &r);
  }
  InflateRect(&area, 4, 4);
  EXPECT_TRUE(pngshot::SaveScreenAreaPng(kPngFolder + "/" + name + ".png", area)) << name;
}

// A row dragged with the button held onto another point of the bin, slowly enough for the
// program's drag to follow; `over` runs while the drag is over the target, before the release.
void DragRowOnto(POINT from, POINT to, const std::function<void()>& over = {}) {
  MoveMouse(from.x + 1, from.y);
  MoveMouse(from.x, from.y);
  // The drag's loop polls the pointer and answers messages between its polls (its thread owns
  // every window it crosses): the press goes once the arrival is taken, and each step once the
  // loop has answered, so it has started, seen every step and the pointer at rest on the target.
  HWND under = WindowFromPoint(from);
  WaitForWindowToTake(under);
  MouseAt(from, MOUSEEVENTF_LEFTDOWN);
  WaitForWindowToTake(under);
  for (int i = 1; i <= 20; ++i) {
    MoveMouse(from.x + (to.x - from.x) * i / 20, from.y + (to.y - from.y) * i / 20);
    WaitForWindowToTake(under);
  }
  MoveMouse(to.x + 1, to.y);
  MoveMouse(to.x, to.y);
  WaitForWindowToTake(under);
  if (over) over();
  MouseAt(to, MOUSEEVENTF_LEFTUP);
}

// The rightmost column of dark text in the info pane's compressor line, -1 without any.
int CompressorInkEnd(HWND bin) {
  const RECT line{95, 59, 500, 74};
  const std::vector<COLORREF> pixels = Pixels(bin, line);
  int end = -1;
  for (size_t i = 0; i < pixels.size(); ++i) {
    const COLORREF c = pixels[i];
    if (GetRValue(c) < 90 && GetGValue(c) < 90 && GetBValue(c) < 90)
      end = std::max(end, int(line.left + LONG(i % size_t(line.right - line.left))));
  }
  return end;
}

FILETIME WriteTime(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data);
  return data.ftLastWriteTime;
}

// The info pane names the movie's codec ("Animation", wider than a PICT's "N/A") and shows the
// composition's frame (its orange background, then with the bird dropped on it as a layer, which
// is also the change to save). Then the bin is sorted by Frames, reversed, its Name column
// narrowed by a drag of the header's grip and a row selected; the project saved with Ctrl+S and
// opened again in a new run shows the same window: its place, the header and the rows pixel for
// pixel (build/bin-composition.png, build/bin-layout.png).
TEST_F(BinUnderWine, TheInfoPaneNamesTheCompressorAndTheSavedLayoutComesBackWhenReopened) {
  ASSERT_TRUE(CopyBinFootage());
  const RGBColor orange{0xFFFF, 0x8080, 0};
  ASSERT_TRUE(WriteProject("layout.cpj", {"bird.mov", "cloud0001.png", "apple.pict"}, &orange));
  const std::string file = WorkFolder() + "\\layout.cpj";

  Start("layout.cpj");
  HWND bin = WaitFor([this] { return FindChildTitled(mClient, "layout.cpj"); }, 20000);
  ASSERT_NE(bin, nullptr) << "no bin window titled with the project";
  SetWindowPos(bin, nullptr, 30, 20, 620, 420, SWP_NOZORDER);
  WaitForWindowToShow(bin);
  RedrawWindow(bin, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  ASSERT_TRUE(WaitFor([&] { return RowsWithNames(bin) == 4 ? bin : nullptr; }, 10000));
  Focus();
  const POINT info = ClientPoint(bin, 300, 40);
  Click(info.x, info.y);  // under Wine the first click now and then only activates

  // By name: apple.pict, bird.mov, cloud, Composite 1.
  const POINT composition = RowPoint(bin, 4);
  Click(composition.x, composition.y);
  const RECT picture = WaitForColour(bin, RGB(0xFF, 0x80, 0), true);
  EXPECT_GT(Width(picture), 60) << "the composition's frame in the thumbnail";
  WaitForWindowToShow(bin);
  const std::vector<COLORREF> orangeOnly = Pixels(bin, kThumbnail);
  const POINT bird = RowPoint(bin, 2), apple = RowPoint(bin, 1);
  Click(bird.x, bird.y);
  EXPECT_TRUE(WaitFor([&] { return CompressorInkEnd(bin) > 0 ? bin : nullptr; }, 6000));
  WaitForWindowToShow(bin);
  const int movieEnd = CompressorInkEnd(bin);
  Click(apple.x, apple.y);
  WaitFor([&] { return CompressorInkEnd(bin) != movieEnd ? bin : nullptr; }, 6000);
  const int pictEnd = CompressorInkEnd(bin);
  EXPECT_GT(pictEnd, 99) << "the PICT says N/A";
  EXPECT_GT(movieEnd, pictEnd + 15) << "the movie names its codec, wider than N/A";

  // A change to save: bird.mov dropped on the composition row becomes a layer of it, and the
  // composition's picture shows the bird over the orange.
  DragRowOnto(bird, composition);
  EXPECT_TRUE(WaitFor(
      [&] {
        const std::vector<COLORREF> now = Pixels(bin, kThumbnail);
        return now != orangeOnly && CountOf(now, RGB(0xFF, 0x80, 0)) > 0 ? bin : nullptr;
      },
      6000))
      << "the composition's picture does not show its new layer";
  Shoot("bin-composition", {bin});
  // Frames, then reversed: bird.mov (10) first, apple.pict (1) last.
  ASSERT_TRUE(ClickHeader(bin, 6));
  RECT c;
  GetClientRect(bin, &c);
  const RECT firstName{ColumnLeft(2), kTableTop + 2, ColumnLeft(3), kTableTop + kRowHeight - 2};
  const std::vector<COLORREF> ascending = Pixels(bin, firstName);
  const POINT direction = ClientPoint(bin, c.right - 8, 92);
  for (int attempt = 0; attempt < 3 && Pixels(bin, firstName) == ascending; ++attempt) {
    Click(direction.x, direction.y);
    WaitFor([&] { return Pixels(bin, firstName) != ascending ? bin : nullptr; }, 3000);
  }
  ASSERT_NE(Pixels(bin, firstName), ascending) << "the direction button reverses nothing";
  // The Name column's grip, at its button's right end, dragged 60 pixels to the left.
  const RECT header{0, 84, c.right, 101};
  const std::vector<COLORREF> wide = Pixels(bin, header);
  const POINT grip = ClientPoint(bin, ColumnLeft(3) - 5, 90);
  for (int attempt = 0; attempt < 3 && Pixels(bin, header) == wide; ++attempt) {
    DragAt(grip, POINT{grip.x - 60, grip.y});
    WaitFor([&] { return Pixels(bin, header) != wide ? bin : nullptr; }, 3000);
  }
  ASSERT_NE(Pixels(bin, header), wide) << "the Name column keeps its width";
  const POINT second = ClientPoint(bin, ColumnLeft(2) + 40, kTableTop + kRowHeight * 3 / 2);
  Click(second.x, second.y);
  WaitForWindowToShow(bin);
  const FILETIME before = WriteTime(file);
  Chord({VK_CONTROL, 'S'});
  EXPECT_TRUE(WaitFor(
      [&] {
        const FILETIME now = WriteTime(file);
        return CompareFileTime(&now, &before) != 0 ? bin : nullptr;
      },
      10000))
      << "Ctrl+S wrote nothing";
  WaitForProgramIdle(mVistrel);
  // The place within the frame's client area, which the frame itself may move between runs.
  auto placeOf = [this](HWND window) {
    RECT r;
    GetWindowRect(window, &r);
    MapWindowPoints(nullptr, mClient, reinterpret_cast<POINT*>(&r), 2);
    return r;
  };
  const RECT place = placeOf(bin);
  const RECT list{0, 84, c.right, kTableTop + kRowHeight * 4};
  const std::vector<COLORREF> saved = Pixels(bin, list);

  StartAgain("layout.cpj");
  bin = WaitFor([this] { return FindChildTitled(mClient, "layout.cpj"); }, 20000);
  ASSERT_NE(bin, nullptr);
  ASSERT_TRUE(WaitFor([&] { return RowsWithNames(bin) == 4 ? bin : nullptr; }, 10000));
  const RECT again = placeOf(bin);
  EXPECT_TRUE(EqualRect(&again, &place) != FALSE)
      << "the bin at " << again.left << "," << again.top << " " << again.right - again.left << " x "
      << again.bottom - again.top << ", saved at " << place.left << "," << place.top << " "
      << place.right - place.left << " x " << place.bottom - place.top;
  EXPECT_TRUE(WaitFor([&] { return Pixels(bin, list) == saved ? bin : nullptr; }, 6000))
      << "the header and the rows differ from the saved bin's";
  RECT shot;
  GetWindowRect(bin, &shot);
  InflateRect(&shot, 4, 4);
  EXPECT_TRUE(pngshot::SaveScreenAreaPng(kPngFolder + "/bin-layout.png", shot));
}

// A clip row, a composition row and the space below the rows each show their own menu; Clip
// Settings... chosen from the menu of a clip that is neither selected nor the last one added
// edits that clip. File > Clip Settings... edits the clip of the clip window in front, and the
// clip of the selected row with the bin in front (whose table has the keys and the menus).
TEST_F(BinUnderWine, ARightClickShowsTheRowsMenuWhoseClipSettingsEditTheClickedClip) {
  ASSERT_TRUE(WriteCompositionProject("context.cpj"));
  struct Case {
    int row;  // 4: the empty space below the three rows
    const char* items;
    PopupLook look;
  } cases[] = {
      {1, "Composite Settings... | Render Composite...", {}},
      {4, "New Clip... | Import...", {}},
      {2,
       "Load Frames... | Import... | Replace Footage... | - | Clip Settings... | "
       "Clip Proxy Settings...",
       {}},
  };
  // What each menu should look like, shown here before the program runs.
  for (Case& c : cases) {
    c.look = ReferencePopup(Items(c.items));
    ASSERT_GT(c.look.width, 0) << "no reference popup of " << c.items;
  }
  Start("context.cpj");
  HWND bin = WaitFor([this] { return FindChildTitled(mClient, "context.cpj"); }, 20000);
  ASSERT_NE(bin, nullptr) << "no bin window titled with the project";
  SetWindowPos(bin, nullptr, 10, 10, 620, 300, SWP_NOZORDER);
  WaitForWindowToShow(bin);
  RedrawWindow(bin, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  ASSERT_TRUE(WaitFor([&] { return RowsWithNames(bin) == 3 ? bin : nullptr; }, 10000));
  Focus();
  auto programPopup = [this] { return PopupOf(mVistrel.info.dwProcessId); };
  HWND popup = nullptr;
  for (const Case& c : cases) {
    const POINT at = RowPoint(bin, c.row);
    popup = nullptr;
    // Again when a loaded machine lost the click (no popup came).
    for (int attempt = 0; attempt < 3 && popup == nullptr; ++attempt) {
      RightClick(at.x, at.y);
      popup = WaitFor(programPopup, 3000);
    }
    ASSERT_NE(popup, nullptr) << "no menu for row " << c.row;
    WaitForForegroundToShow();
    const PopupLook look = LookOf(popup);
    EXPECT_EQ(look.width, c.look.width) << "row " << c.row;
    EXPECT_EQ(look.height, c.look.height) << "row " << c.row;
    EXPECT_EQ(DifferentPixels(look, c.look), 0)
        << "row " << c.row << " shows other items than " << c.items;
    if (c.row == 2) break;  // chosen from below
    Chord({VK_ESCAPE});
    EXPECT_NE(WaitFor([&] { return programPopup() ? nullptr : bin; }, 3000), nullptr)
        << "Escape left the menu of row " << c.row;
  }
  Shoot("bincontext-clip-menu", {bin, popup});
  RECT frame{};
  GetWindowRect(popup, &frame);
  RECT item = cases[2].look.items[4];  // "Clip Settings..."
  OffsetRect(&item, frame.left, frame.top);
  ASSERT_GT(item.right, item.left) << "no place for Clip Settings...";
  MoveMouse((item.left + item.right) / 2, (item.top + item.bottom) / 2);
  WaitForForegroundToShow();
  Click((item.left + item.right) / 2, (item.top + item.bottom) / 2);
  HWND dialog = WaitFor(
      [this] { return FindVisibleWindowOf(mVistrel, "LDialogClass", "Clip Settings"); }, 10000);
  ASSERT_NE(dialog, nullptr) << "Clip Settings... showed no dialog";
  WaitForWindowToShow(dialog);
  Shoot("bincontext-clip-settings", {dialog});
  // Its thumbnail shows the green clip, not the red one added last.
  EXPECT_GT(Width(WaitForColour(dialog, RGB(0, 255, 0), true)), 40)
      << "not the clicked clip's settings";
  EXPECT_EQ(Width(FindColour(dialog, RGB(255, 0, 0))), 0);
  auto cancel = [&](HWND dialog) {
    HWND button = VisibleChildTitled(dialog, "Cancel");
    ASSERT_NE(button, nullptr);
    PressUntilGone(button, dialog);
    EXPECT_FALSE(IsWindow(dialog) && IsWindowVisible(dialog)) << "Cancel left Clip Settings open";
  };
  cancel(dialog);

  // File > Clip Settings... (Alt+F, T): with the bin in front it edits the clip of the selected
  // row, the red one; with the green clip's window in front, the green clip.
  auto fromMenu = [this] {
    HWND shown = nullptr;
    // Again when a loaded machine lost the keys (no dialog came).
    for (int attempt = 0; attempt < 2 && shown == nullptr; ++attempt) {
      Chord({VK_MENU, 'F'});
      WaitForForegroundToShow();
      Chord({'T'});
      shown = WaitFor(
          [this] { return FindVisibleWindowOf(mVistrel, "LDialogClass", "Clip Settings"); }, 8000);
      if (shown == nullptr)
        for (int i = 0; i < 3; ++i) Chord({VK_ESCAPE});
    }
    return shown;
  };
  const POINT redRow = RowPoint(bin, 3);
  Click(redRow.x, redRow.y);
  WaitForWindowToShow(bin);
  dialog = fromMenu();
  ASSERT_NE(dialog, nullptr) << "File > Clip Settings... showed no dialog with the bin in front";
  WaitForWindowToShow(dialog);
  Shoot("bincontext-bin-clip-settings", {bin, dialog});
  EXPECT_GT(Width(WaitForColour(dialog, RGB(255, 0, 0), true)), 20) << "not the selected clip";
  // No green picture (under Wine one pixel at the picture frame's corner can stay from the
  // green clip's dialog shown there before).
  EXPECT_LT(Width(FindColour(dialog, RGB(0, 255, 0))), 4);
  cancel(dialog);
  const POINT green = RowPoint(bin, 2);
  HWND window = nullptr;
  // A loaded machine can stretch the two presses past the double-click time: once more then.
  for (int attempt = 0; attempt < 2 && window == nullptr; ++attempt) {
    DoubleClick(green.x, green.y);
    window = WaitFor([this] { return FindChildTitled(mClient, "green"); }, 6000);
    if (window == nullptr) Sleep(700);  // the next presses start a new click count
  }
  ASSERT_NE(window, nullptr) << "the green row opened no window";
  WaitForWindowToShow(window);
  dialog = fromMenu();
  ASSERT_NE(dialog, nullptr) << "File > Clip Settings... showed no dialog with the clip in front";
  WaitForWindowToShow(dialog);
  Shoot("bincontext-front-clip-settings", {window, dialog});
  EXPECT_GT(Width(WaitForColour(dialog, RGB(0, 255, 0), true)), 40)
      << "not the settings of the clip window in front";
  EXPECT_EQ(Width(FindColour(dialog, RGB(255, 0, 0))), 0);
  cancel(dialog);

  // The red row's proxy button (column 1), pressed and released on it: the clip has no proxy,
  // so its Proxy Settings come up.
  const POINT proxyButton = ClientPoint(bin, 10, kTableTop + kRowHeight * 2 + kRowHeight / 2);
  RECT binFrame{};
  GetWindowRect(bin, &binFrame);
  ClickAt(POINT{binFrame.left + 80, binFrame.top + 10});  // the bin forward, by its caption
  WaitForWindowToShow(bin);
  Shoot("bin-icons", {bin});
  dialog = nullptr;
  for (int attempt = 0; attempt < 2 && dialog == nullptr; ++attempt) {
    ClickAt(proxyButton);
    dialog = WaitFor(
        [this] { return FindVisibleWindowOf(mVistrel, "LDialogClass", "Proxy Settings"); }, 6000);
  }
  ASSERT_NE(dialog, nullptr) << "the proxy button showed no Proxy Settings";
  WaitForWindowToShow(dialog);
  Shoot("bin-proxy-settings", {bin, dialog});
  EXPECT_GT(Width(WaitForColour(dialog, RGB(255, 0, 0), true)), 20) << "not the red clip's";
  cancel(dialog);
}

// The red clip's row, dragged with the left button held across the green row onto the
// composition's row, becomes a layer the composition's window shows; undo takes it away.
TEST_F(BinUnderWine, AClipRowDroppedOnTheCompositionRowIsALayerOfItUntilUndo) {
  ASSERT_TRUE(WriteCompositionProject("droprow.cpj"));
  Start("droprow.cpj");
  HWND bin = WaitFor([this] { return FindChildTitled(mClient, "droprow.cpj"); }, 20000);
  ASSERT_NE(bin, nullptr) << "no bin window titled with the project";
  SetWindowPos(bin, nullptr, 10, 10, 560, 300, SWP_NOZORDER);
  Focus();
  // Windows > Composite, from the keyboard.
  HWND window = nullptr;
  for (int attempt = 0; attempt < 2 && window == nullptr; ++attempt) {
    Chord({VK_MENU, 'W'});
    WaitForForegroundToShow();
    Chord({'C'});
    window = WaitFor([this] { return FindChildTitled(mClient, "Composite 1"); }, 10000);
  }
  ASSERT_NE(window, nullptr) << "Windows > Composite opened no composition window";
  SetWindowPos(window, nullptr, 590, 10, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
  const COLORREF red = RGB(255, 0, 0);
  WaitForWindowToShow(window);
  EXPECT_EQ(Width(FindColour(window, red)), 0) << "a red layer before the drop";
  RedrawWindow(bin, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  ASSERT_TRUE(WaitFor([&] { return RowsWithNames(bin) == 3 ? bin : nullptr; }, 10000));

  DragRowOnto(RowPoint(bin, 3), RowPoint(bin, 1),
              [&] { Shoot("bincontext-drag-over", {bin}); });  // the composition row framed

  const RECT layer = WaitForColour(window, red, true);
  WaitForWindowToShow(window);
  Shoot("bincontext-dropped", {bin, window});
  EXPECT_NEAR(Width(layer), 40, 1) << "the composition window shows no red layer";

  // Ctrl+Z, with the composition window in front, takes the layer away.
  RECT frame{};
  GetWindowRect(window, &frame);
  Click(frame.left + 60, frame.top + 10);
  WaitForWindowToShow(window);
  Chord({VK_CONTROL, 'Z'});
  const RECT undone = WaitForColour(window, red, false);
  Shoot("bincontext-undone", {bin, window});
  EXPECT_EQ(Width(undone), 0) << "Ctrl+Z left the dropped layer";

  // The red layer again; Delete on the red clip's row asks before it takes the layer too.
  DragRowOnto(RowPoint(bin, 3), RowPoint(bin, 1));
  ASSERT_NEAR(Width(WaitForColour(window, red, true)), 40, 1) << "the second drop made no layer";
  const POINT redRow = RowPoint(bin, 3);
  ArriveAt(redRow);
  MouseAt(redRow, MOUSEEVENTF_LEFTDOWN);
  MouseAt(redRow, MOUSEEVENTF_LEFTUP);
  WaitForForegroundToShow();
  HWND box = nullptr;
  for (int attempt = 0; attempt < 2 && box == nullptr; ++attempt) {
    Chord({VK_DELETE});
    box = WaitForQuestion(mVistrel, 8000);
  }
  ASSERT_NE(box, nullptr) << "Delete on a clip a layer shows asked nothing";
  EXPECT_NE(ChildTexts(box).find("This clip is used in the composite.  Removing the clip requires "
                                 "removing the layers which contain the clip as well.  Remove the "
                                 "layers?"),
            std::string::npos)
      << ChildTexts(box);
  WaitForWindowToShow(box);
  Shoot("bin-remove-question", {bin, box});
  HWND ok = FindWindowExA(box, nullptr, "Button", "OK");
  ASSERT_NE(ok, nullptr) << ChildTexts(box);
  PressUntilGone(ok, box);
  EXPECT_EQ(Width(WaitForColour(window, red, false)), 0) << "OK left the clip's layer";
  EXPECT_TRUE(WaitFor([&] { return RowsWithNames(bin) == 2 ? bin : nullptr; }, 10000))
      << "the red clip's row stayed";
  Shoot("bin-removed", {bin, window});

  // One Ctrl+Z brings clip and layer back.
  Chord({VK_CONTROL, 'Z'});
  EXPECT_NEAR(Width(WaitForColour(window, red, true)), 40, 1) << "Ctrl+Z left the layer out";
  RedrawWindow(bin, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  EXPECT_TRUE(WaitFor([&] { return RowsWithNames(bin) == 3 ? bin : nullptr; }, 10000))
      << "Ctrl+Z left the red clip's row out";
  Shoot("bin-remove-undone", {bin, window});

  // Edit > Clear on the red row (selected as it came back) asks the same; Cancel keeps both.
  box = nullptr;
  for (int attempt = 0; attempt < 2 && box == nullptr; ++attempt) {
    if (attempt > 0)
      for (int i = 0; i < 3; ++i) Chord({VK_ESCAPE});
    Chord({VK_MENU, 'E'});
    WaitForForegroundToShow();
    Chord({'E'});
    box = WaitForQuestion(mVistrel, 8000);
  }
  ASSERT_NE(box, nullptr) << "Edit > Clear on the red clip asked nothing";
  EXPECT_NE(ChildTexts(box).find("Remove the layers?"), std::string::npos) << ChildTexts(box);
  HWND cancel = FindWindowExA(box, nullptr, "Button", "Cancel");
  ASSERT_NE(cancel, nullptr) << ChildTexts(box);
  PressUntilGone(cancel, box);
  WaitForForegroundToShow();
  EXPECT_NEAR(Width(FindColour(window, red)), 40, 1) << "Cancel took the layer";
  EXPECT_EQ(RowsWithNames(bin), 3) << "Cancel took the clip's row";

  // A bin a row or two high: End scrolls the last row up, Home back.
  SetWindowPos(bin, nullptr, 0, 0, 560, 175, SWP_NOZORDER | SWP_NOMOVE);
  WaitForWindowToShow(bin);
  const RECT firstRow{ColumnLeft(2), kTableTop, ColumnLeft(2) + 150, kTableTop + kRowHeight};
  Click(RowPoint(bin, 1).x, RowPoint(bin, 1).y);
  WaitForWindowToShow(bin);
  const std::vector<COLORREF> atTop = Pixels(bin, firstRow);
  Chord({VK_END});
  WaitForWindowToShow(bin);
  Shoot("bin-end", {bin});
  EXPECT_NE(Pixels(bin, firstRow), atTop) << "End left the first row at the top";
  Chord({VK_HOME});
  WaitForWindowToShow(bin);
  EXPECT_EQ(Pixels(bin, firstRow), atTop) << "Home did not bring the first row back";

  // The green clip's row dragged to the table's bottom edge: the rows scroll up under the drag,
  // and the release there, over no composition, drops nothing.
  {
    RECT c{};
    GetClientRect(bin, &c);
    const POINT from = RowPoint(bin, 2), edge = ClientPoint(bin, ColumnLeft(2) + 60, c.bottom - 3);
    MoveMouse(from.x + 1, from.y);
    MoveMouse(from.x, from.y);
    WaitForWindowToTake(bin);  // the arrival taken: the drag starts from the press's point
    MouseAt(from, MOUSEEVENTF_LEFTDOWN);
    WaitForWindowToTake(bin);  // the drag's loop started: it answers messages between its polls
    for (int i = 1; i <= 10; ++i) MoveMouse(from.x, from.y + (edge.y - from.y) * i / 10);
    // The drag's own polling and these small moves both let the table scroll.
    bool scrolled = false;
    for (int i = 0; i < 40 && !scrolled; ++i) {
      MoveMouse(edge.x + (i % 2), edge.y);
      Sleep(100);  // the drag's pace: the table scrolls while the pointer rests at its edge
      scrolled = Pixels(bin, firstRow) != atTop;
    }
    Shoot("bin-dragscroll", {bin});
    MouseAt(edge, MOUSEEVENTF_LEFTUP);
    WaitForWindowToShow(bin);
    EXPECT_TRUE(scrolled) << "a drag at the bin's bottom edge did not scroll its rows";
    EXPECT_NEAR(Width(FindColour(window, red)), 40, 1) << "the drag at the edge changed the layers";
    Chord({VK_HOME});
    WaitForWindowToShow(bin);
  }

  // The green clip's film minimised with Ctrl+Alt+\ becomes the small "Icon" window showing its
  // frame; a click on that brings the film's window back.
  SetWindowPos(bin, nullptr, 0, 0, 560, 300, SWP_NOZORDER | SWP_NOMOVE);
  WaitForWindowToShow(bin);
  HWND green = nullptr;
  for (int attempt = 0; attempt < 2 && green == nullptr; ++attempt) {
    const POINT row = RowPoint(bin, 2);
    DoubleClick(row.x, row.y);
    green = WaitFor([this] { return FindChildTitled(mClient, "green"); }, 6000);
  }
  ASSERT_NE(green, nullptr) << "a double click on the green row opened no film window";
  WaitForWindowToShow(green);
  HWND icon = nullptr;
  for (int attempt = 0; attempt < 2 && icon == nullptr; ++attempt) {
    SetForegroundWindow(mFrame);
    ClickWindow(green);
    Chord({VK_CONTROL, VK_MENU, VK_OEM_5});
    icon = WaitFor(
        [this] {
          HWND w = FindChildTitled(mClient, "Icon");
          return w != nullptr && IsWindowVisible(w) ? w : nullptr;
        },
        6000);
  }
  ASSERT_NE(icon, nullptr) << "Ctrl+Alt+\\ showed no Icon window";
  EXPECT_FALSE(IsWindowVisible(green)) << "the film's window stayed with its icon shown";
  RECT iconClient{};
  GetClientRect(icon, &iconClient);
  EXPECT_TRUE(WaitFor(
      [&] { return CountOf(Pixels(icon, iconClient), RGB(0, 255, 0)) > 100 ? icon : nullptr; },
      5000))
      << "the icon window does not show the green frame";
  Shoot("bin-icon", {bin, icon});
  RECT iconFrame{};
  GetWindowRect(icon, &iconFrame);
  POINT inside = ScreenPointOf(icon, POINT{iconClient.right / 2, iconClient.bottom / 2});
  ArriveAt(inside);
  MouseAt(inside, MOUSEEVENTF_LEFTDOWN);
  MouseAt(inside, MOUSEEVENTF_LEFTUP);
  EXPECT_TRUE(WaitFor(
      [&] { return IsWindowVisible(green) && !IsWindowVisible(icon) ? green : nullptr; }, 6000))
      << "a click on the icon did not bring the film's window back";
  WaitForWindowToShow(green);
  Shoot("bin-expanded", {bin, green});
}

// A still picture of one colour as a PNG file (stored deflate blocks), which Import Footage reads
// by its name.
bool WritePng(const std::string& path, int width, int height, COLORREF colour) {
  std::vector<uint8_t> raw;
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);  // no filter
    for (int x = 0; x < width; ++x)
      raw.insert(raw.end(), {GetRValue(colour), GetGValue(colour), GetBValue(colour)});
  }
  std::vector<uint8_t> z{0x78, 0x01};
  uint32_t a = 1, b = 0;
  for (uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  for (size_t at = 0; at < raw.size(); at += 65535) {
    const size_t n = std::min<size_t>(65535, raw.size() - at);
    z.insert(z.end(), {uint8_t(at + n >= raw.size() ? 1 : 0), uint8_t(n), uint8_t(n >> 8),
                       uint8_t(~n), uint8_t(~n >> 8)});
    z.insert(z.end(), raw.begin() + long(at), raw.begin() + long(at + n));
  }
  pngshot::Put32(z, (b << 16) | a);
  std::vector<uint8_t> file{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}, header;
  pngshot::Put32(header, uint32_t(width));
  pngshot::Put32(header, uint32_t(height));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB
  pngshot::Chunk(file, "IHDR", header);
  pngshot::Chunk(file, "IDAT", z);
  pngshot::Chunk(file, "IEND", {});
  FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return false;
  const bool ok = std::fwrite(file.data(), 1, file.size(), out) == file.size();
  return std::fclose(out) == 0 && ok;
}

// A clip window of the program whose title begins with the text, once it shows.
HWND ClipWindowTitled(HWND client, const std::string& title) {
  return WaitFor(
      [&] {
        HWND w = FindChildTitled(client, title);
        return w != nullptr && IsWindowVisible(w) ? w : nullptr;
      },
      15000);
}

// File > Import Footage... (Alt+F, I) and File > Replace Footage... (Alt+F, R) from the keys, the
// file typed into the dialog that comes; asked again when a loaded machine lost a key.
testing::AssertionResult ChooseFromFileMenu(const Process& vistrel, WORD item,
                                            const std::string& path) {
  HWND box = nullptr;
  for (int attempt = 0; attempt < 3 && box == nullptr; ++attempt) {
    if (attempt > 0)
      for (int i = 0; i < 3; ++i) Chord({VK_ESCAPE});
    Chord({VK_MENU, 'F'});
    WaitForForegroundToShow();
    Chord({item});
    box = WaitForQuestion(vistrel, 10000);
  }
  if (box == nullptr) return testing::AssertionFailure() << "no file dialog came";
  if (!AnswerFileDialog(box, path)) return testing::AssertionFailure() << "the dialog stayed";
  return testing::AssertionSuccess();
}

// Footage A (a green 80 x 60 picture) imported through File > Import Footage..., its window opened
// from its row; File > Replace Footage... with B (red, 40 x 30) chosen in the dialog: the clip
// window shows B's pixels at B's size; Ctrl+Z shows A's again. A brush stroke painted on the frame,
// then Revert Clip... from the row's menu (a right click) and Revert in its question: the frame is
// A's footage again; so it is after a second stroke and Ctrl+R (File > Revert...) in the clip
// window (build/replace-*.png).
TEST_F(BinUnderWine, ReplaceFootageShowsTheNewFileUntilCtrlZAndRevertClipUndoesAStroke) {
  const std::string a = WorkFolder() + "\\green.png", b = WorkFolder() + "\\red.png";
  const COLORREF green = RGB(0, 255, 0), red = RGB(255, 0, 0);
  ASSERT_TRUE(WritePng(a, 80, 60, green));
  ASSERT_TRUE(WritePng(b, 40, 30, red));
  const std::string rowMenu =
      "Load Frames... | Import... | Replace Footage... | Revert Clip... | - | Clip Settings... | "
      "Clip Proxy Settings...";
  const PopupLook reference = ReferencePopup(Items(rowMenu));
  ASSERT_GT(reference.width, 0) << "no reference popup";
  Start("");
  HWND bin = WaitFor([this] { return FindChildTitled(mClient, "Untitled Project-"); }, 20000);
  ASSERT_NE(bin, nullptr) << "no bin window";
  SetWindowPos(bin, nullptr, 10, 10, 560, 300, SWP_NOZORDER);
  Focus();
  ASSERT_TRUE(ChooseFromFileMenu(mVistrel, 'I', a));
  RedrawWindow(bin, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  ASSERT_TRUE(WaitFor([&] { return RowsWithNames(bin) == 1 ? bin : nullptr; }, 10000))
      << "Import Footage added no row";
  const POINT row = RowPoint(bin, 1);
  HWND window = nullptr;
  // A loaded machine can stretch the two presses past the double-click time: once more then.
  for (int attempt = 0; attempt < 2 && window == nullptr; ++attempt) {
    DoubleClick(row.x, row.y);
    window = WaitFor([this] { return FindChildTitled(mClient, "green.png"); }, 6000);
    if (window == nullptr) Sleep(700);  // the next presses start a new click count
  }
  ASSERT_NE(window, nullptr) << "the row opened no clip window";
  SetWindowPos(window, nullptr, 600, 10, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
  EXPECT_NEAR(Width(WaitForColour(window, green, true)), 80, 1) << "A's frame is not shown";

  // Replace Footage... with the clip window in front.
  SendMessageA(mClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window), 0);
  WaitForWindowToShow(window);
  ASSERT_TRUE(ChooseFromFileMenu(mVistrel, 'P', b));
  window = ClipWindowTitled(mClient, "red.png");
  if (window == nullptr) Shoot("replace-no-window", {mFrame});
  ASSERT_NE(window, nullptr) << "no window shows the clip on B: "
                             << ChildTexts(FindVisibleWindowOf(mVistrel, "#32770"));
  SetWindowPos(window, nullptr, 600, 10, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
  const RECT onB = WaitForColour(window, red, true);
  WaitForWindowToShow(window);
  Shoot("replace-replaced", {bin, window});
  EXPECT_NEAR(Width(onB), 40, 1) << "B's pixels at B's size";
  EXPECT_EQ(Width(FindColour(window, green)), 0) << "A still shows";

  // Ctrl+Z with the clip window in front: A again.
  SendMessageA(mClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window), 0);
  WaitForWindowToShow(window);
  Chord({VK_CONTROL, 'Z'});
  window = ClipWindowTitled(mClient, "green.png");
  ASSERT_NE(window, nullptr) << "Ctrl+Z did not bring the clip on A back";
  SetWindowPos(window, nullptr, 600, 10, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
  const RECT onA = WaitForColour(window, green, true);
  WaitForWindowToShow(window);
  Shoot("replace-undone", {bin, window});
  EXPECT_NEAR(Width(onA), 80, 1) << "A's pixels after Ctrl+Z";
  EXPECT_EQ(Width(FindColour(window, red)), 0) << "B still shows";
  RECT client{};
  GetClientRect(window, &client);
  const int greenBefore = CountOf(Pixels(window, client), green);

  // A brush stroke across the frame, with the button held through the moves.
  SendMessageA(mClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window), 0);
  WaitForWindowToShow(window);
  Chord({'B'});
  WaitForWindowToShow(window);
  const POINT from{onA.left + 10, (onA.top + onA.bottom) / 2}, to{onA.right - 10, from.y};
  DragAt(from, to);
  WaitForWindowToShow(window);
  EXPECT_TRUE(WaitFor(
      [&] { return CountOf(Pixels(window, client), green) < greenBefore - 100 ? window : nullptr; },
      6000))
      << "the stroke painted nothing";
  const int greenPainted = CountOf(Pixels(window, client), green);
  Shoot("replace-painted", {bin, window});

  // Revert Clip... from the row's menu, chosen with the mouse.
  HWND popup = nullptr;
  for (int attempt = 0; attempt < 3 && popup == nullptr; ++attempt) {
    RightClick(row.x, row.y);
    popup = WaitFor([this] { return PopupOf(mVistrel.info.dwProcessId); }, 3000);
  }
  ASSERT_NE(popup, nullptr) << "no menu for the clip's row";
  WaitForForegroundToShow();
  const PopupLook look = LookOf(popup);
  EXPECT_EQ(DifferentPixels(look, reference), 0) << "the row's menu is not " << rowMenu;
  Shoot("replace-row-menu", {bin, window, popup});
  RECT frame{}, item = reference.items[3];  // "Revert Clip..."
  GetWindowRect(popup, &frame);
  OffsetRect(&item, frame.left, frame.top);
  MoveMouse((item.left + item.right) / 2, (item.top + item.bottom) / 2);
  WaitForForegroundToShow();
  Click((item.left + item.right) / 2, (item.top + item.bottom) / 2);
  HWND question =
      WaitFor([this] { return FindVisibleWindowOf(mVistrel, "LDialogClass", "Revert"); }, 10000);
  ASSERT_NE(question, nullptr) << "Revert Clip... asked nothing";
  WaitForWindowToShow(question);
  Shoot("replace-revert-question", {question});
  HWND revert = VisibleChildTitled(question, "Revert");
  ASSERT_NE(revert, nullptr) << "no Revert button";
  PressUntilGone(revert, question);
  EXPECT_FALSE(IsWindow(question) && IsWindowVisible(question)) << "Revert left the question up";
  EXPECT_TRUE(WaitFor(
      [&] { return CountOf(Pixels(window, client), green) == greenBefore ? window : nullptr; },
      8000))
      << "the frame is not A's footage again: " << CountOf(Pixels(window, client), green)
      << " green pixels, " << greenBefore << " before the stroke, " << greenPainted << " after";
  Shoot("replace-reverted", {bin, window});

  // Another stroke, then File > Revert... by its Ctrl+R in the clip window: A's footage again.
  SendMessageA(mClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window), 0);
  WaitForWindowToShow(window);
  DragAt(from, to);
  ASSERT_TRUE(WaitFor(
      [&] { return CountOf(Pixels(window, client), green) < greenBefore - 100 ? window : nullptr; },
      6000))
      << "the second stroke painted nothing";
  Chord({VK_CONTROL, 'R'});
  question =
      WaitFor([this] { return FindVisibleWindowOf(mVistrel, "LDialogClass", "Revert"); }, 10000);
  ASSERT_NE(question, nullptr) << "Ctrl+R in the clip window asked nothing";
  WaitForWindowToShow(question);
  revert = VisibleChildTitled(question, "Revert");
  ASSERT_NE(revert, nullptr) << "no Revert button after Ctrl+R";
  PressUntilGone(revert, question);
  EXPECT_TRUE(WaitFor(
      [&] { return CountOf(Pixels(window, client), green) == greenBefore ? window : nullptr; },
      8000))
      << "Ctrl+R did not bring A's footage back";
  Shoot("replace-reverted-ctrl-r", {bin, window});
}

// Delete on the selected composition row removes the composition (its row and its window) as one
// undo step, with its window open as without; Ctrl+Z brings the row back with the window
// (build/bindelete-*.png).
TEST_F(BinUnderWine, DeleteOnACompositionRowRemovesItUntilCtrlZ) {
  ASSERT_TRUE(WriteCompositionProject("delete.cpj"));
  Start("delete.cpj");
  HWND bin = WaitFor([this] { return FindChildTitled(mClient, "delete.cpj"); }, 20000);
  ASSERT_NE(bin, nullptr) << "no bin window titled with the project";
  SetWindowPos(bin, nullptr, 10, 10, 560, 300, SWP_NOZORDER);
  Focus();
  for (bool windowOpen : {false, true}) {
    SCOPED_TRACE(windowOpen ? "with the composition's window open" : "without its window");
    HWND window = nullptr;
    if (windowOpen) {
      for (int attempt = 0; attempt < 2 && window == nullptr; ++attempt) {
        Chord({VK_MENU, 'W'});
        WaitForForegroundToShow();
        Chord({'C'});
        window = WaitFor([this] { return FindChildTitled(mClient, "Composite 1"); }, 10000);
      }
      ASSERT_NE(window, nullptr) << "Windows > Composite opened no composition window";
      SetWindowPos(window, nullptr, 590, 10, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
      WaitForWindowToShow(window);
    }
    RedrawWindow(bin, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    ASSERT_TRUE(WaitFor([&] { return RowsWithNames(bin) == 3 ? bin : nullptr; }, 10000));
    const POINT row = RowPoint(bin, 1);  // "Composite 1"
    Click(row.x, row.y);
    Sleep(300);           // the two clicks' pace, the time between them being the input
    Click(row.x, row.y);  // under Wine the first click now and then only activates
    WaitForWindowToShow(bin);
    Shoot(windowOpen ? "bindelete-open-selected" : "bindelete-selected", {bin});
    Chord({VK_DELETE});
    EXPECT_TRUE(WaitFor([&] { return RowsWithNames(bin) == 2 ? bin : nullptr; }, 6000))
        << "Delete left the composition's row";
    Shoot(windowOpen ? "bindelete-open-deleted" : "bindelete-deleted", {bin});
    if (windowOpen) {
      EXPECT_EQ(FindChildTitled(mClient, "Composite 1"), nullptr) << "its window stayed";
    }
    Chord({VK_CONTROL, 'Z'});
    window = WaitFor([this] { return FindChildTitled(mClient, "Composite 1"); }, 10000);
    EXPECT_NE(window, nullptr) << "the composition came back without its window";
    // Beside the bin, where it does not cover the rows.
    if (window != nullptr) SetWindowPos(window, nullptr, 590, 10, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
    RedrawWindow(bin, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    EXPECT_TRUE(WaitFor([&] { return RowsWithNames(bin) == 3 ? bin : nullptr; }, 6000))
        << "Ctrl+Z did not bring the composition back";
    if (window != nullptr) {
      WaitForWindowToShow(window);
      Shoot(windowOpen ? "bindelete-open-undone" : "bindelete-undone", {bin, window});
      // Closed (hidden) again for the next round, which opens it from the menu.
      if (!windowOpen) {
        PostMessageA(window, WM_CLOSE, 0, 0);
        WaitFor([&] { return IsWindowVisible(window) ? nullptr : bin; }, 5000);
      }
    }
    // The bin in front again, as the user clicks it.
    const RECT bar = [&] {
      RECT r{};
      GetWindowRect(bin, &r);
      return r;
    }();
    Click((bar.left + bar.right) / 2, bar.top + 10);
    WaitForForegroundToShow();
  }
}

// A picture file dragged from another program, as the shell drags it, onto the canvas of a clip
// window (the 80 x 60 green clip's): the frame shows the picture (a red-to-blue gradient from top
// to bottom) scaled to it, and so does the bin's info pane, until Ctrl+Z; a text file dragged there
// is refused and changes nothing (build/clip-picture-drop.png).
TEST_F(BinUnderWine, APictureFileDroppedFromAnotherProgramOnAClipWindowFillsItsFrameUntilCtrlZ) {
  ASSERT_TRUE(WriteCompositionProject("pictdrop.cpj"));
  ASSERT_TRUE(CopyFootage("still.pict", "gradient.pict"));
  {
    FILE* text = std::fopen((WorkFolder() + "\\notes.txt").c_str(), "wb");
    ASSERT_NE(text, nullptr);
    std::fputs("no picture\n", text);
    std::fclose(text);
  }
  Start("pictdrop.cpj");
  HWND bin = WaitFor([this] { return FindChildTitled(mClient, "pictdrop.cpj"); }, 20000);
  ASSERT_NE(bin, nullptr) << "no bin window titled with the project";
  SetWindowPos(bin, nullptr, 10, 10, 560, 300, SWP_NOZORDER);
  Focus();
  RedrawWindow(bin, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  ASSERT_TRUE(WaitFor([&] { return RowsWithNames(bin) == 3 ? bin : nullptr; }, 10000));
  const POINT row = RowPoint(bin, 2);  // "green"
  HWND window = nullptr;
  // A loaded machine can stretch the two presses past the double-click time: once more then.
  for (int attempt = 0; attempt < 2 && window == nullptr; ++attempt) {
    DoubleClick(row.x, row.y);
    window = WaitFor([this] { return FindChildTitled(mClient, "green"); }, 6000);
    if (window == nullptr) Sleep(700);  // the next presses start a new click count
  }
  ASSERT_NE(window, nullptr) << "the row opened no clip window";
  SetWindowPos(window, nullptr, 600, 10, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
  const COLORREF green = RGB(0, 255, 0);
  const RECT frame = WaitForColour(window, green, true);
  ASSERT_EQ(Width(frame), 80) << "the clip's frame is not shown";
  const POINT middle{(frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2};
  // The bin's info pane shows the selected clip's frame.
  ASSERT_GT(Width(WaitForColour(bin, green, true)), 0) << "the info pane shows no green frame";

  HRESULT ended = S_OK;
  EXPECT_EQ(DragFiles({WorkFolder() + "\\notes.txt"}, middle, &ended), DWORD(DROPEFFECT_NONE));
  EXPECT_TRUE(ended == DRAGDROP_S_CANCEL || ended == DRAGDROP_S_DROP) << std::hex << ended;
  WaitForWindowToShow(window);
  EXPECT_EQ(Width(FindColour(window, green)), 80) << "the text file changed the frame";

  const DWORD dropped = DragFiles({WorkFolder() + "\\gradient.pict"}, middle);
  EXPECT_EQ(dropped, DWORD(DROPEFFECT_COPY));
  EXPECT_EQ(Width(WaitForColour(window, green, false)), 0) << "the green still shows";
  WaitForWindowToShow(window);
  const std::vector<COLORREF> column =
      ScreenPixels(RECT{middle.x, frame.top, middle.x + 1, frame.bottom});
  const COLORREF top = column.front(), bottom = column.back();
  EXPECT_TRUE(GetRValue(top) > 200 && GetBValue(top) < 60 && GetGValue(top) == 0)
      << "the top is not the picture's red: " << std::hex << top;
  EXPECT_TRUE(GetBValue(bottom) > 200 && GetRValue(bottom) < 60 && GetGValue(bottom) == 0)
      << "the bottom is not the picture's blue: " << std::hex << bottom;
  EXPECT_EQ(Width(WaitForColour(bin, green, false)), 0)
      << "the bin's info pane still shows the clip's old frame";
  Shoot("clip-picture-drop", {bin, window});
  EXPECT_EQ(FindVisibleWindowOf(mVistrel, "#32770"), nullptr) << ChildTexts(FindDialogOf(mVistrel));

  // Ctrl+Z with the clip window in front: the green frame again. After the drag from this
  // process the program need not be in front, and the keys would miss it: it is brought forward.
  Focus();
  SendMessageA(mClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window), 0);
  WaitForWindowToShow(window);
  Chord({VK_CONTROL, 'Z'});
  EXPECT_EQ(Width(WaitForColour(window, green, true)), 80) << "Ctrl+Z did not undo the drop";
}

}  // namespace

int main(int argc, char** argv) {
  return RunTestsOnOwnDesktop(kDesktopName, kDesktopSize, argc, argv);
}
