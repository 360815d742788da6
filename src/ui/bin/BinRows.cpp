/*
 * Sorts the bin's rows by one column. The table hands Compare two pointers to its items,
 * CompareRows sorts out rows of other kinds, and the comparator made for the column supplies
 * CompareKeys. Ties fall to the name, where the comparator allows it, and then to the row's
 * address, so two different bin rows never compare equal. The direction is applied once, at the
 * end, so CompareKeys is written for ascending order.
 */
#include "ui/bin/BinRows.h"

#include <functional>

#include "platform/classlib/LException.h"

namespace {

// Uses only <, so large sizes cannot overflow as a subtraction could, and its -1, 0 or 1 can be
// negated.
template <class T>
int Order(T one, T two) {
  return one < two ? -1 : (two < one ? 1 : 0);
}

// false before true.
int OrderFlags(bool one, bool two) { return Order(int(one), int(two)); }

}  // namespace

// The items are the table's slots, each holding a CRowItem*, not the rows themselves; hence the
// cast to a pointer to a pointer.
SInt32 CB_RIComparator::Compare(const void* itemOne, const void* itemTwo, UInt32, UInt32) const {
  if (itemOne == nullptr || itemTwo == nullptr) ThrowLException(kAssertFailedError);
  return CompareRows(*static_cast<CRowItem* const*>(itemOne),
                     *static_cast<CRowItem* const*>(itemTwo));
}

SInt32 CB_RIComparator::CompareRows(const CRowItem* one, const CRowItem* two) const {
  const CB_RowItem* binOne = dynamic_cast<const CB_RowItem*>(one);
  const CB_RowItem* binTwo = dynamic_cast<const CB_RowItem*>(two);
  // Final, never negated: other rows before bin rows whichever the direction.
  if (binOne == nullptr && binTwo == nullptr) return 0;
  if (binOne == nullptr) return -1;
  if (binTwo == nullptr) return 1;
  // A row must equal itself; without this the address step below would return 1 for it.
  if (binOne == binTwo) return 0;
  int result = CompareKeys(*binOne, *binTwo);
  if (result == 0 && FallsBackOnNames())
    result = CompareBinText(binOne->GetName(), binTwo->GetName());
  // std::less gives a total order over unrelated pointers, which the built-in < does not promise.
  // The order among full ties follows the addresses, so it can differ from one run to the next.
  if (result == 0) result = std::less<const CB_RowItem*>()(binOne, binTwo) ? -1 : 1;
  // Negates the tie-breaks too, so a descending list of bin rows is the exact reverse of the
  // ascending one.
  return mDescending ? -result : result;
}

// The arguments are swapped to put true first: if only `one` can use a proxy, OrderFlags(false,
// true) gives -1. Whether the proxy is on counts only between rows equal in that.
int CB_RIProxyComparator::CompareKeys(const CB_RowItem& one, const CB_RowItem& two) const {
  // true first for both flags.
  const int proxy = OrderFlags(two.CanUseProxy(), one.CanUseProxy());
  return proxy != 0 ? proxy : OrderFlags(two.IsProxyOn(), one.IsProxyOn());
}

int CB_RINameComparator::CompareKeys(const CB_RowItem& one, const CB_RowItem& two) const {
  return CompareBinText(one.GetName(), two.GetName());
}

int CB_RIIsDirtyComparator::CompareKeys(const CB_RowItem& one, const CB_RowItem& two) const {
  return OrderFlags(one.IsDirty(), two.IsDirty());
}

int CB_RIHasTrackerComparator::CompareKeys(const CB_RowItem& one, const CB_RowItem& two) const {
  return OrderFlags(one.HasTracker(), two.HasTracker());
}

int CB_RISizeComparator::CompareKeys(const CB_RowItem& one, const CB_RowItem& two) const {
  return Order(one.GetFileSize(), two.GetFileSize());
}

int CB_RIFramesComparator::CompareKeys(const CB_RowItem& one, const CB_RowItem& two) const {
  return Order(one.GetFrameCount(), two.GetFrameCount());
}

int CB_RISourceComparator::CompareKeys(const CB_RowItem& one, const CB_RowItem& two) const {
  // Follows the enum's numbers: RAM, disk, not loaded, then not applicable.
  return Order(one.GetSourceState(), two.GetSourceState());
}

int CB_RITypeComparator::CompareKeys(const CB_RowItem& one, const CB_RowItem& two) const {
  return CompareBinText(one.GetTypeName(), two.GetTypeName());
}

// Null for a key without a comparator, so the caller has to check before sorting. The caller owns
// the result.
std::unique_ptr<CB_RIComparator> MakeBinComparator(SInt16 sortKey, bool descending) {
  switch (sortKey) {
    case kBinColumnProxy:
      return std::make_unique<CB_RIProxyComparator>(descending);
    case kBinColumnName:
      return std::make_unique<CB_RINameComparator>(descending);
    case kBinColumnDirty:
      return std::make_unique<CB_RIIsDirtyComparator>(descending);
    case kBinColumnTracker:
      return std::make_unique<CB_RIHasTrackerComparator>(descending);
    case kBinColumnSize:
      return std::make_unique<CB_RISizeComparator>(descending);
    case kBinColumnFrames:
      return std::make_unique<CB_RIFramesComparator>(descending);
    case kBinColumnSource:
      return std::make_unique<CB_RISourceComparator>(descending);
    case kBinColumnType:
      return std::make_unique<CB_RITypeComparator>(descending);
    default:
      return nullptr;
  }
}
