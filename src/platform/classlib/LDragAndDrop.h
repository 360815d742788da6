// Drag and drop as the class library sees it. A pane that takes drops is also an LDropArea; a drag
// that starts in the program is an LDragTask. The Windows layer carries both over OLE: it finds the
// drop area under the cursor, asks it what it accepts and hands it the items. Items are flavours:
// a four-character type with bytes, and file paths for files dropped from outside.
#pragma once

#include <string>
#include <vector>

#include "platform/toolbox/MacTypes.h"

class LPane;

using FlavorType = OSType;
constexpr FlavorType kFlavorFiles = 'hfs ';  // items are file paths (UTF-8 in the bytes)

struct SDragItem {
  FlavorType flavor = 0;
  std::vector<UInt8> data;
};

// What a drop brings: one entry per item.
struct SDragData {
  std::vector<SDragItem> items;
  bool fromThisProgram = false;
  Point dropWhere{0, 0};  // port coordinates of the drop area's window
  // The file paths of kFlavorFiles items, in order.
  std::vector<std::string> FilePaths() const;
};

class LDropArea {
 public:
  virtual ~LDropArea();
  // The pane that is the area (its frame takes the hilite).
  virtual LPane* GetDropPane() = 0;
  // Whether one item would be taken; the drag is refused when no item is.
  virtual bool ItemIsAcceptable(const SDragItem& item) = 0;
  virtual void EnterDropArea(const SDragData& /*drag*/) {}
  virtual void LeaveDropArea() {}
  virtual void InsideDropArea(Point /*portPoint*/) {}
  // The drop; answers whether anything was taken.
  virtual bool ReceiveDragItems(const SDragData& drag) = 0;

  // Default: when any item is; an area may ask for every item.
  virtual bool DragIsAcceptable(const SDragData& drag);
  // Areas register themselves so the platform layer can find the one under a point.
  static const std::vector<LDropArea*>& AllDropAreas();

 protected:
  LDropArea();
};

// A drag that starts in the program: the items to offer and how it went.
class LDragTask {
 public:
  explicit LDragTask(const EventRecord& event) : mEvent(event) {}
  virtual ~LDragTask() = default;

  void AddFlavor(FlavorType flavor, const void* bytes, size_t size);
  const SDragData& GetDragData() const { return mData; }
  const EventRecord& GetEvent() const { return mEvent; }
  // Runs the drag through the installed runner; true when the drop was taken somewhere.
  bool DoDrag();
  bool WasDropped() const { return mDropped; }

  // The platform's drag loop (OLE on Windows); without one DoDrag answers false.
  using RunnerFunc = bool (*)(LDragTask& task);
  static void SetDragRunner(RunnerFunc runner);

 private:
  EventRecord mEvent;
  SDragData mData;
  bool mDropped = false;
};
