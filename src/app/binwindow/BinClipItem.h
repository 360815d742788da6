// A clip's row in the bin window: what its columns, the comparators and the info pane read, from
// the clip or from what is costly to ask again (file size, file-type description), cached when
// the row is made and when the clip's footage or settings change.
#pragma once

#include <string>

#include "clip/Clip.h"
#include "platform/classlib/LCommander.h"
#include "ui/bin/BinRows.h"

enum : MessageT {
  msg_ClipTrackersChanged = 9902,
  msg_OpenClipRow = 9906,
  msg_BinRowSelected = 9940,
  msg_BinRowUnselected = 9941,
  msg_BinRowDeleting = 9942,
};

enum : CommandT {
  cmd_BinClipSettings = 1270,
  cmd_BinLoadFrames = 1284,
};

class CB_RowTable;

// The bin's rows announce their selection through the table's broadcaster; one row at most is
// selected.
class CB_SelectableRow : public CB_RowItem {
 public:
  void Select() override;
  void Unselect() override;
  void DrawContents(const Rect& rect) override;
  void DrawSeparator(SInt16 v, SInt16 left, SInt16 right) override;
  void DrawCell(const STableCell& cell, const Rect& rect) override;
  CB_RowTable* GetBinTable() const;
  // The colour icon before the row's name.
  virtual SInt16 TypeIcon() const = 0;
};

class CB_ClipItem : public CB_SelectableRow {
 public:
  static constexpr OSType kKind = 'CBci';
  // Reads the footage information and listens to the clip; 'nilP' for an empty reference.
  explicit CB_ClipItem(const ClipRef& clip);
  OSType GetKind() const override { return kKind; }
  const ClipRef& GetClipRef() const { return mClip; }

  OSType GetDragFlavor() const override;
  const char* GetName() const override;
  bool IsDirty() const override;
  // Whether the clip keeps trackers: read at creation and again on msg_ClipTrackersChanged.
  bool HasTracker() const override { return mHasTracker; }
  uint64_t GetFileSize() const override { return mFileSize; }
  SInt32 GetFrameCount() const override;
  int GetSourceState() const override;
  const char* GetTypeName() const override { return mTypeName.c_str(); }
  bool CanUseProxy() const override { return true; }
  bool IsProxyOn() const override;
  void GetSizeText(Str255 text) const override;
  void GetRateText(Str255 text) const override;
  // The depth of the clip's pixel format in words ("Millions (32-bit)").
  void GetDepthText(Str255 text) const override;
  // "N/A": clips keep no codec of their footage to name.
  void GetCompressorText(Str255 text) const override;
  // The frame fitted into the port, its aspect kept and centred, on black.
  bool DrawPreview(SInt32 frame, const GrPortPtr& port) override;
  // 'nilP' without a clip, -1 when its frame range is empty.
  SInt32 GetFirstFrame() const override;
  SInt32 GetLastFrame() const override;

  void ListenToMessage(MessageT message, void* ioParam) override;
  // Column 1 is the proxy button: pressed while the mouse is over it, and released there it
  // switches the proxy (the proxy settings without a proxy or with Alt held); other cells click
  // as rows do.
  void Click(const STableCell& cell, const SMouseDownEvent& event) override;
  SInt16 TypeIcon() const override { return 24008; }  // "Clip Icon"
  // After the row's cells, the proxy button's look in column 1.
  void DrawCell(const STableCell& cell, const Rect& rect) override;
  // Alt sends Load Frames first; Shift sends Clip Settings instead of opening the clip.
  void DoubleClick(const STableCell& cell, const SMouseDownEvent& event) override;
  // A drag of the clip's id under the clip-row flavour.
  void StartDrag(const STableCell& cell, const SMouseDownEvent& event) override;

  // Size of the footage file, 0 when it cannot be opened; and its type's description.
  void UpdateFootageInfo();

 private:
  Clip& TheClip() const { return *mClip.GetClip(); }
  // The proxy button's colour icon, pressed or not, by the clip's proxy.
  SInt16 ProxyIcon(bool pressed) const;
  ClipRef mClip;
  uint64_t mFileSize = 0;
  bool mHasTracker = false;
  bool mProxyPressed = false;
  std::string mTypeName;
};
