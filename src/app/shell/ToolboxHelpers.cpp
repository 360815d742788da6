/*
 * Small helpers over the classic toolbox: filling memory, comparing handles, reaching dialog items
 * and writing a data file in one call. The dialog helpers ask HasItem first, so a missing item
 * gives an empty result or no action.
 */
#include "app/shell/ToolboxHelpers.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "base/Alerts.h"
#include "base/PStrings.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LFileStream.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/MacMemory.h"
#include "viewers/GWorldView.h"

void FillBytes(void* dst, SInt32 count, UInt8 value) {
  // Refused before the cast to size_t, which would turn -1 into an enormous count.
  if (count < 0) ThrowLException(-1, "fill bytes: count {}, at least 0 needed", count);
  UInt8* p = static_cast<UInt8*>(dst);
  size_t left = size_t(count);
  // Short fills go byte by byte; this also leaves enough bytes for the alignment loop below, which
  // takes at most 3.
  if (left < 16) {
    while (left-- > 0) *p++ = value;
    return;
  }
  // Single bytes up to a 4-byte boundary, then 64-byte runs of the value repeated in a word, then
  // words, then the tail.
  while ((reinterpret_cast<uintptr_t>(p) & 3) != 0) {
    *p++ = value;
    --left;
  }
  // 0x2A becomes 0x2A2A2A2A; with four equal bytes the byte order does not matter.
  const UInt32 word = UInt32(value) * 0x01010101u;
  // From an aligned start, 103 bytes go as one run of 64, nine words (36) and a tail of 3.
  for (; left >= 64; left -= 64, p += 64) {
    for (int i = 0; i < 16; ++i) std::memcpy(p + 4 * i, &word, 4);
  }
  for (; left >= 4; left -= 4, p += 4) std::memcpy(p, &word, 4);
  while (left-- > 0) *p++ = value;
}

void ZeroBytes(void* dst, SInt32 count) { FillBytes(dst, count, 0); }

bool HandlesEqual(Handle a, Handle b) {
  // Two null or emptied handles are not equal either.
  if (a == nullptr || b == nullptr || *a == nullptr || *b == nullptr) return false;
  const Size size = GetHandleSize(a);
  if (size != GetHandleSize(b)) return false;
  return size == 0 || std::memcmp(*a, *b, size_t(size)) == 0;
}

void GetDialogItemString(const ClassicDialogItems& dialog, SInt16 item, Str255 outText) {
  outText[0] = 0;
  if (dialog.HasItem(item)) dialog.GetItemText(item, outText);
}

void SetDialogItemString(ClassicDialogItems& dialog, SInt16 item, ConstStr255Param text) {
  if (dialog.HasItem(item)) dialog.SetItemText(item, text);
}

void GetDialogItemRect(const ClassicDialogItems& dialog, SInt16 item, Rect& outRect) {
  outRect = Rect{0, 0, 0, 0};
  if (dialog.HasItem(item)) outRect = dialog.GetItemRect(item);
}

void FrameDefaultButton(ClassicDialogItems& dialog, SInt16 item) {
  if (!dialog.HasItem(item)) return;
  Rect ring = dialog.GetItemRect(item);
  // A negative inset grows the rectangle by 4 on each side; the pen of 3 draws inside it and
  // leaves 1 pixel free around the button.
  MacInsetRect(&ring, -4, -4);
  GrafPtr saved = nullptr;
  GetPort(&saved);
  MacSetPort(dialog.GetDialogPort());
  PenSize(3, 3);
  FrameRoundRect(&ring, 16, 16);
  // Pen settings belong to the port, so they are reset before the caller's port returns.
  PenNormal();
  MacSetPort(saved);
}

void ToggleDialogPreviewFlag(GWorldView& view) {
  view.SetSecondImageShown(!view.IsSecondImageShown());
}

SInt16 WriteNewDataFile(const FSSpec& spec, OSType creator, OSType type, const void* data,
                        SInt32 length) {
  LFileStream file(spec);
  try {
    file.CreateNewDataFile(creator, type);
    file.OpenDataFork(fsRdWrPerm);
    file.SetLength(0);
    file.WriteBlock(data, length);
    file.CloseDataFork();
  } catch (const LException& e) {
    // Closed before deletion, since an open file cannot be deleted; no half-written file is left
    // under the name.
    file.CloseDataFork();
    FSSpec doomed = spec;
    FSpDelete(&doomed);
    // 0 means success to the caller, so an exception carrying code 0 is reported as kGenericError.
    return SInt16(e.GetErrorCode() != 0 ? e.GetErrorCode() : kGenericError);
  }
  return 0;
}
