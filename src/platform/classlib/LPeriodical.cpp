/*
 * Holds two process-wide lists of periodicals and calls SpendTime on their entries when the
 * matching DevoteTime function runs. The lists do not own their entries, so the destructor takes
 * an object off both. An object can be in both lists at once, but only once in each.
 */
#include "platform/classlib/LPeriodical.h"

#include <algorithm>
#include <vector>

namespace {

// Removal during a pass leaves a null slot that the pass skips and compacts
// afterwards.
struct PeriodicalList {
  std::vector<LPeriodical*> items;
  // Above 1 when a SpendTime call serves the same list again; only the outermost pass may compact.
  int passDepth = 0;

  bool Contains(const LPeriodical* p) const {
    return std::find(items.begin(), items.end(), p) != items.end();
  }
  void Add(LPeriodical* p) {
    if (!Contains(p)) items.push_back(p);
  }
  void Remove(const LPeriodical* p) {
    auto it = std::find(items.begin(), items.end(), p);
    if (it == items.end()) return;
    // Erasing during a pass would shift the entries: if A in A, B, C removed itself at index 0, B
    // would move there and the loop would go on with C.
    if (passDepth > 0) {
      *it = nullptr;
    } else {
      items.erase(it);
    }
  }
  void Serve(const EventRecord& event) {
    ++passDepth;
    size_t count = items.size();  // newcomers wait for the next pass
    try {
      // Indexes rather than iterators, because an Add during the pass can reallocate the vector.
      for (size_t i = 0; i < count && i < items.size(); ++i) {
        if (items[i] != nullptr) items[i]->SpendTime(event);
      }
    } catch (...) {
      // The depth must drop on an exception too, or the null slots would never be compacted again.
      Finish();
      throw;
    }
    Finish();
  }
  void Finish() {
    if (--passDepth == 0)
      items.erase(std::remove(items.begin(), items.end(), nullptr), items.end());
  }
  size_t Count() const {
    return size_t(
        std::count_if(items.begin(), items.end(), [](LPeriodical* p) { return p != nullptr; }));
  }
};

PeriodicalList& Idlers() {
  static PeriodicalList list;
  return list;
}

PeriodicalList& Repeaters() {
  static PeriodicalList list;
  return list;
}

}  // namespace

LPeriodical::~LPeriodical() {
  Idlers().Remove(this);
  Repeaters().Remove(this);
}

void LPeriodical::StartIdling() { Idlers().Add(this); }
void LPeriodical::StopIdling() { Idlers().Remove(this); }
bool LPeriodical::IsIdling() const { return Idlers().Contains(this); }
void LPeriodical::StartRepeating() { Repeaters().Add(this); }
void LPeriodical::StopRepeating() { Repeaters().Remove(this); }
bool LPeriodical::IsRepeating() const { return Repeaters().Contains(this); }

void LPeriodical::DevoteTimeToIdlers(const EventRecord& event) { Idlers().Serve(event); }
void LPeriodical::DevoteTimeToRepeaters(const EventRecord& event) { Repeaters().Serve(event); }
size_t LPeriodical::CountIdlers() { return Idlers().Count(); }
size_t LPeriodical::CountRepeaters() { return Repeaters().Count(); }
