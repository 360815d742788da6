// The bin's comparators: each column's order both ways, the fallbacks and the rows of other kinds.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/classlib/LException.h"
#include "ui/bin/BinRows.h"

namespace {

// Answers every query from a public field, so a test can set up any row directly. The name and
// type pointers point into the row's own strings and hold only until those change or the row goes.
class FakeBinRow : public CB_RowItem {
 public:
  std::string name, type;
  bool proxyable = false, proxyOn = false, dirty = false, tracker = false;
  uint64_t size = 0;
  SInt32 frames = 0;
  int source = kSourceNotApplicable;

  const char* GetName() const override { return name.c_str(); }
  const char* GetTypeName() const override { return type.c_str(); }
  bool CanUseProxy() const override { return proxyable; }
  bool IsProxyOn() const override { return proxyOn; }
  bool IsDirty() const override { return dirty; }
  bool HasTracker() const override { return tracker; }
  uint64_t GetFileSize() const override { return size; }
  SInt32 GetFrameCount() const override { return frames; }
  int GetSourceState() const override { return source; }
};

// The four flags stand side by side and the compiler cannot tell them apart: proxyable, proxyOn,
// dirty, tracker, in that order.
FakeBinRow Row(const char* name, bool proxyable, bool proxyOn, bool dirty, bool tracker,
               uint64_t size, SInt32 frames, int source, const char* type) {
  FakeBinRow row;
  row.name = name;
  row.proxyable = proxyable;
  row.proxyOn = proxyOn;
  row.dirty = dirty;
  row.tracker = tracker;
  row.size = size;
  row.frames = frames;
  row.source = source;
  row.type = type;
  return row;
}

// Takes the pointers by value, so the caller's order stays as it was for the next column.
// std::sort is not stable, so a definite result needs a comparator that settles ties itself.
std::string SortedNames(std::vector<CRowItem*> rows, const CB_RIComparator& comparator) {
  // Compare takes the addresses of the stored pointers, as a C-style sort callback does, hence &a
  // and &b.
  std::sort(rows.begin(), rows.end(),
            [&](CRowItem* a, CRowItem* b) { return comparator.Compare(&a, &b) < 0; });
  std::string names;
  for (CRowItem* row : rows) {
    // A row that is no CB_RowItem has no name to show, so the cast gives null and the row appears
    // as "-".
    const CB_RowItem* bin = dynamic_cast<const CB_RowItem*>(row);
    names += bin ? bin->GetName() : "-";
  }
  return names;
}

TEST(BinComparators, EachColumnSortsBothWays) {
  FakeBinRow b = Row("b", true, false, true, false, 2048, 10, kSourceRAMPlay, "Movie");
  FakeBinRow a = Row("A", false, false, false, true, 10, 30, kSourceNotLoaded, "Composition");
  FakeBinRow c =
      Row("c", true, true, false, false, uint64_t(5) << 30, 10, kSourceDiskPlay, "Movie");
  FakeBinRow d = Row("d", false, false, false, false, 10, 0, kSourceNotApplicable, "Cineon");
  const std::vector<CRowItem*> rows{&b, &a, &c, &d};
  const struct {
    SInt16 key;
    const char* ascending;
  } cases[] = {
      {kBinColumnProxy, "cbAd"},    // usable proxies first, the one that is on before them
      {kBinColumnName, "Abcd"},     // case does not matter
      {kBinColumnDirty, "Acdb"},    // clean first, then by name
      {kBinColumnTracker, "bcdA"},  // without trackers first
      {kBinColumnSize, "Adbc"},     // equal sizes by name; past 4 GB still the largest
      {kBinColumnFrames, "dbcA"},  {kBinColumnSource, "bcAd"}, {kBinColumnType, "dAbc"},
  };
  // Inside this loop c is the case and hides the row c, which is still reached through the
  // pointers in rows.
  for (const auto& c : cases) {
    std::string descending = c.ascending;
    // Descending is the exact mirror, ties included: b and c both have 10 frames, so "dbcA" turns
    // into "Acbd" with c before b. The fallback to the name therefore follows the direction too.
    std::reverse(descending.begin(), descending.end());
    EXPECT_EQ(SortedNames(rows, *MakeBinComparator(c.key, false)), c.ascending) << c.key;
    EXPECT_EQ(SortedNames(rows, *MakeBinComparator(c.key, true)), descending) << c.key;
  }
  // Valid keys run from 1 to kBinColumnCount. The keys just outside give null, which a caller has
  // to check before using the result.
  EXPECT_EQ(MakeBinComparator(0, false), nullptr);
  EXPECT_EQ(MakeBinComparator(kBinColumnCount + 1, false), nullptr);
}

TEST(BinComparators, DifferentRowsNeverCompareEqualAndOtherRowsComeFirst) {
  FakeBinRow one = Row("same", false, false, false, false, 1, 1, 0, "t");
  // A copy, equal in each field the columns and the name fallback look at, so the comparator has
  // to find some other way to tell the two apart.
  FakeBinRow two = one;
  CRowItem plain, otherPlain;
  for (SInt16 key = 1; key <= kBinColumnCount; ++key) {
    for (bool descending : {false, true}) {
      const auto cmp = MakeBinComparator(key, descending);
      // Which of the two comes first is left open. Only a nonzero result that changes sign with
      // the arguments is required.
      const SInt32 forward = cmp->CompareRows(&one, &two);
      EXPECT_NE(forward, 0) << key;
      EXPECT_EQ(cmp->CompareRows(&two, &one), -forward) << key;
      EXPECT_EQ(cmp->CompareRows(&one, &one), 0) << key;
      // Never negated by the direction.
      EXPECT_EQ(cmp->CompareRows(&plain, &one), -1) << key;
      EXPECT_EQ(cmp->CompareRows(&one, &plain), 1) << key;
      EXPECT_EQ(cmp->CompareRows(&plain, &otherPlain), 0) << key;
    }
  }
  // Sorting by name downwards still leaves the plain row in front, which shows the rule holding
  // through a real sort.
  const auto cmp = MakeBinComparator(kBinColumnName, true);
  EXPECT_EQ(SortedNames({&one, &plain}, *cmp), "-same");
}

TEST(BinComparators, NullItemsThrowAssert) {
  FakeBinRow row;
  CRowItem* stored = &row;
  const auto cmp = MakeBinComparator(kBinColumnName, false);
  // Caught by hand because the error code matters here as well as the type; FAIL covers the case
  // where Compare simply returns.
  try {
    cmp->Compare(&stored, nullptr);
    FAIL() << "no exception";
  } catch (const LException& e) {
    EXPECT_EQ(e.GetErrorCode(), kAssertFailedError);
  }
  EXPECT_THROW(cmp->Compare(nullptr, &stored), LException);
}

TEST(BinRows, PlainRowAnswersNothing) {
  CB_RowItem row;
  // Starts as the Pascal string "abc" with length byte 3, so a length of 0 afterwards shows that
  // GetSizeText wrote to it.
  Str255 text = {3, 'a', 'b', 'c'};
  row.GetSizeText(text);
  EXPECT_EQ(text[0], 0);
  EXPECT_EQ(row.GetKind(), OSType('CBri'));
  EXPECT_EQ(row.GetDragFlavor(), OSType('rowI'));
  EXPECT_EQ(row.GetSourceState(), kSourceNotApplicable);
  EXPECT_EQ(row.GetFirstFrame(), -1);
  EXPECT_EQ(row.GetLastFrame(), -1);
  EXPECT_STREQ(row.GetName(), "");
}

}  // namespace
