#include "win32/DropAreaBridge_win32.h"

#include <map>
#include <memory>

#include "platform/classlib/LDragAndDrop.h"
#include "platform/classlib/LPane.h"
#include "platform/classlib/LWindow.h"

namespace {

class WindowTarget final : public DropTargetWindow {
 public:
  explicit WindowTarget(LWindow* window) : mWindow(window) {}
  HWND GetDropNativeWindow() const override {
    return static_cast<HWND>(mWindow->GetNativeWindow());
  }
  CGrafPtr GetDropMacPort() const override {
    return GetNativeWindowPort(mWindow->GetNativeWindow());
  }

 private:
  LWindow* mWindow;
};

struct Attached {
  std::unique_ptr<WindowTarget> window;
  std::unique_ptr<TWin32DragDrop> target;
};

std::map<LWindow*, Attached>& Targets() {
  static std::map<LWindow*, Attached> targets;
  return targets;
}

// The drag the program runs now (its task's items stand behind its data object).
const SDragData* gRunningTask = nullptr;
bool gRunningTaskDropped = false;

class Tracker final : public DragTrackingHooks {
 public:
  void TrackDrag(CGrafPtr port, DragReference drag, Point global) override {
    if (drag != mDrag) {
      mData = SDragData();
      ReadDragData(drag, &mData);
      mDrag = drag;
    }
    LDropArea* found = nullptr;
    Point portPoint{0, 0};
    HWND window = port ? static_cast<HWND>(GetPortNativeWindow(port)) : nullptr;
    if (window != nullptr) {
      POINT p{global.h, global.v};
      ScreenToClient(window, &p);
      portPoint = Point{SInt16(p.y + port->portRect.top), SInt16(p.x + port->portRect.left)};
      // An area may take a drag at some points only (the bin's composition rows).
      mData.dropWhere = portPoint;
      const std::vector<LDropArea*>& areas = LDropArea::AllDropAreas();
      for (auto it = areas.rbegin(); it != areas.rend() && found == nullptr; ++it) {
        LPane* pane = (*it)->GetDropPane();
        LWindow* owner = pane ? pane->GetWindow() : nullptr;
        if (owner && owner->GetNativeWindow() == window && pane->IsVisible() &&
            pane->PointIsInFrame(portPoint.h, portPoint.v) && (*it)->DragIsAcceptable(mData))
          found = *it;
      }
    }
    if (found != mCurrent) {
      if (mCurrent) mCurrent->LeaveDropArea();
      mCurrent = found;
      if (mCurrent) mCurrent->EnterDropArea(mData);
    }
    mData.dropWhere = portPoint;
    if (mCurrent) mCurrent->InsideDropArea(portPoint);
  }
  bool HasCurrentDropArea() override { return mCurrent != nullptr; }
  void LeaveDrag(DragReference) override {
    if (mCurrent) mCurrent->LeaveDropArea();
    mCurrent = nullptr;
    mDrag = nullptr;
  }
  OSErr ReceiveDrag(CGrafPtr, void*, DragReference drag) override {
    if (mCurrent == nullptr) return -1;
    if (drag != mDrag) {
      mData = SDragData();
      ReadDragData(drag, &mData);
    }
    bool taken = mCurrent->ReceiveDragItems(mData);
    if (taken && TCalvetDataObject::FromDrag(drag)) gRunningTaskDropped = true;
    return taken ? OSErr(noErr) : OSErr(-1);
  }
  void ClearCurrentDropArea() override {
    mCurrent = nullptr;
    mDrag = nullptr;
  }
  LDropArea* Current() const { return mCurrent; }

 private:
  LDropArea* mCurrent = nullptr;
  DragReference mDrag = nullptr;
  SDragData mData;
};

Tracker& TheTracker() {
  static Tracker tracker;
  return tracker;
}

// LDragTask's runner: the task's first flavour rides in the data object for other programs' sake;
// the program's own drop areas read the whole task.
bool RunDragTask(LDragTask& task) {
  // OLE only calls a window registered as a drop target; windows whose drop areas take only the
  // program's own drags (the composition window's clip rows) have none until now.
  for (LDropArea* area : LDropArea::AllDropAreas()) {
    LPane* pane = area->GetDropPane();
    LWindow* owner = pane ? pane->GetWindow() : nullptr;
    if (owner && owner->GetNativeWindow()) AttachDropTarget(owner);
  }
  const SDragData& data = task.GetDragData();
  TCalvetDataObject object;
  TDragDropSource source;
  FlavorType type = data.items.empty() ? 0 : data.items[0].flavor;
  const void* bytes = data.items.empty() ? nullptr : data.items[0].data.data();
  Size size = data.items.empty() ? 0 : Size(data.items[0].data.size());
  gRunningTask = &data;
  gRunningTaskDropped = false;
  object.StartDrag(&source, type, bytes, size, 0);
  gRunningTask = nullptr;
  return gRunningTaskDropped;
}

}  // namespace

void ReadDragData(DragReference drag, SDragData* out) {
  out->items.clear();
  out->fromThisProgram = false;
  if (TCalvetDataObject* own = TCalvetDataObject::FromDrag(drag)) {
    out->fromThisProgram = true;
    if (gRunningTask != nullptr) {
      out->items = gRunningTask->items;
      return;
    }
    SDragItem item;
    item.flavor = own->GetFlavorType();
    item.data.resize(size_t(own->GetDataSize()));
    Size size = own->GetDataSize();
    own->CopyData(item.flavor, item.data.data(), &size);
    item.data.resize(size_t(size));
    out->items.push_back(std::move(item));
    return;
  }
  // Every file, past the 16-bit item count too; a path longer than a file record's Pascal string
  // is left out, as the record would refuse it.
  for (const std::string& path : DragFilePaths(drag)) {
    if (path.empty() || path.size() > 255) continue;
    SDragItem item;
    item.flavor = kFlavorFiles;
    item.data.assign(path.begin(), path.end());
    out->items.push_back(std::move(item));
  }
}

LDropArea* CurrentDropArea() { return TheTracker().Current(); }

void InstallOleDragAndDrop() {
  SetDragTrackingHooks(&TheTracker());
  LDragTask::SetDragRunner(RunDragTask);
}

TWin32DragDrop* AttachDropTarget(LWindow* window) {
  if (window == nullptr) return nullptr;
  Attached& a = Targets()[window];
  // One made before its window could be registered is made again.
  if (!a.target || !a.target->IsRegistered()) {
    a.target.reset();
    a.window = std::make_unique<WindowTarget>(window);
    a.target = std::make_unique<TWin32DragDrop>(a.window.get());
  }
  return a.target.get();
}

void DetachDropTarget(LWindow* window) { Targets().erase(window); }
