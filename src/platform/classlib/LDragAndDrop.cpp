#include "platform/classlib/LDragAndDrop.h"

#include <algorithm>

namespace {
std::vector<LDropArea*>& Areas() {
  static std::vector<LDropArea*> areas;
  return areas;
}
LDragTask::RunnerFunc gRunner = nullptr;
}  // namespace

std::vector<std::string> SDragData::FilePaths() const {
  std::vector<std::string> paths;
  for (const SDragItem& item : items)
    if (item.flavor == kFlavorFiles) paths.emplace_back(item.data.begin(), item.data.end());
  return paths;
}

LDropArea::LDropArea() { Areas().push_back(this); }

LDropArea::~LDropArea() {
  auto& areas = Areas();
  areas.erase(std::remove(areas.begin(), areas.end(), this), areas.end());
}

const std::vector<LDropArea*>& LDropArea::AllDropAreas() { return Areas(); }

bool LDropArea::DragIsAcceptable(const SDragData& drag) {
  for (const SDragItem& item : drag.items)
    if (ItemIsAcceptable(item)) return true;
  return false;
}

void LDragTask::AddFlavor(FlavorType flavor, const void* bytes, size_t size) {
  SDragItem item;
  item.flavor = flavor;
  const auto* begin = static_cast<const UInt8*>(bytes);
  if (size > 0) item.data.assign(begin, begin + size);
  mData.items.push_back(std::move(item));
}

bool LDragTask::DoDrag() {
  mData.fromThisProgram = true;
  mDropped = gRunner != nullptr && gRunner(*this);
  return mDropped;
}

void LDragTask::SetDragRunner(RunnerFunc runner) { gRunner = runner; }
