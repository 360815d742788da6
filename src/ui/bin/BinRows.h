// The clip bin's row base and its column comparators.
//
// A bin row answers what its columns show, what the info pane lists and what the comparators sort
// by; a plain bin row answers "nothing" to all of them, the clip and composition rows (built above
// the clip layer) answer from their objects. Each sortable column has a comparator; the bin table
// makes a new one whenever its sort key or direction changes.
#pragma once

#include <cstdint>
#include <memory>

#include "graphics/GraphicPort.h"
#include "platform/toolbox/MacTypes.h"
#include "ui/bin/BinRowText.h"
#include "ui/rows/RowTable.h"

// The bin's columns; a column's number is also its sort key.
enum BinColumn : SInt16 {
  kBinColumnProxy = 1,
  kBinColumnName = 2,
  kBinColumnDirty = 3,
  kBinColumnTracker = 4,
  kBinColumnSize = 5,
  kBinColumnFrames = 6,
  kBinColumnSource = 7,
  kBinColumnType = 8,
  kBinColumnCount = 8,
};

class CB_RowItem : public CRowItem {
 public:
  static constexpr OSType kKind = 'CBri';
  OSType GetKind() const override { return kKind; }

  virtual OSType GetDragFlavor() const { return 'rowI'; }
  virtual const char* GetName() const { return ""; }
  virtual bool IsDirty() const { return false; }
  virtual bool HasTracker() const { return false; }
  // Bytes of the footage file; 64-bit so that files past 2 GB keep their size.
  virtual uint64_t GetFileSize() const { return 0; }
  virtual SInt32 GetFrameCount() const { return 0; }
  virtual int GetSourceState() const { return kSourceNotApplicable; }
  virtual const char* GetTypeName() const { return ""; }
  virtual bool CanUseProxy() const { return false; }
  virtual bool IsProxyOn() const { return false; }
  // Lines of the info pane, length-prefixed (a length byte, up to 255 characters).
  virtual void GetSizeText(Str255 text) const { text[0] = 0; }
  virtual void GetRateText(Str255 text) const { text[0] = 0; }
  virtual void GetDepthText(Str255 text) const { text[0] = 0; }
  virtual void GetCompressorText(Str255 text) const { text[0] = 0; }
  // Frames the info pane's stepper may show; -1 when there are none.
  virtual SInt32 GetFirstFrame() const { return -1; }
  virtual SInt32 GetLastFrame() const { return -1; }
  // Draws that frame of the row's object into the port (the info pane's thumbnail); false when
  // it drew nothing.
  virtual bool DrawPreview(SInt32 /*frame*/, const GrPortPtr& /*port*/) { return false; }
};

// Orders two entries of a row list, each a pointer to a stored row pointer. Rows that are not bin
// rows sort before bin rows in both directions; equal keys fall back on the names (but for the name
// comparator itself) and then on the rows' addresses, so two different rows never compare equal.
class CB_RIComparator {
 public:
  explicit CB_RIComparator(bool descending) : mDescending(descending) {}
  virtual ~CB_RIComparator() = default;

  // -1, 0 or +1; a null item throws 'asrt'.
  SInt32 Compare(const void* itemOne, const void* itemTwo, UInt32 sizeOne = sizeof(void*),
                 UInt32 sizeTwo = sizeof(void*)) const;
  // The same for two rows.
  SInt32 CompareRows(const CRowItem* one, const CRowItem* two) const;
  bool IsDescending() const { return mDescending; }

 protected:
  // The column's own key, ascending: -1 when one comes first, +1 when two does, 0 when equal.
  virtual int CompareKeys(const CB_RowItem& one, const CB_RowItem& two) const = 0;
  virtual bool FallsBackOnNames() const { return true; }

 private:
  bool mDescending;
};

#define VISTREL_BIN_COMPARATOR(Name)                                              \
  class Name : public CB_RIComparator {                                           \
   public:                                                                        \
    using CB_RIComparator::CB_RIComparator;                                       \
                                                                                  \
   protected:                                                                     \
    int CompareKeys(const CB_RowItem& one, const CB_RowItem& two) const override; \
  };
VISTREL_BIN_COMPARATOR(CB_RIProxyComparator)
VISTREL_BIN_COMPARATOR(CB_RIIsDirtyComparator)
VISTREL_BIN_COMPARATOR(CB_RIHasTrackerComparator)
VISTREL_BIN_COMPARATOR(CB_RISizeComparator)
VISTREL_BIN_COMPARATOR(CB_RIFramesComparator)
VISTREL_BIN_COMPARATOR(CB_RISourceComparator)
VISTREL_BIN_COMPARATOR(CB_RITypeComparator)
#undef VISTREL_BIN_COMPARATOR

class CB_RINameComparator : public CB_RIComparator {
 public:
  using CB_RIComparator::CB_RIComparator;

 protected:
  int CompareKeys(const CB_RowItem& one, const CB_RowItem& two) const override;
  bool FallsBackOnNames() const override { return false; }
};

// The comparator of a sort key (a BinColumn); null for any other key.
std::unique_ptr<CB_RIComparator> MakeBinComparator(SInt16 sortKey, bool descending);
