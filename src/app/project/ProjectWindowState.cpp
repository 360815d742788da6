/*
 * Writes and reads the saved places of the project's windows, and fits a window rectangle onto the
 * screen. Write puts the version number ahead of the fields that WriteData emits; ReadData gets
 * the version as an argument and starts at the fields. The bin and timeline states run the base's
 * field code first and then their own, so both directions must keep one order. Their own flags and
 * ranges are checked during the read, and a bad value throws with the object partly filled.
 */
#include "app/project/ProjectWindowState.h"

#include "base/streams/StreamFormat.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LStream.h"

void ProjectWindowState::Write(LStream& stream, StreamWriter& writer) const {
  stream.WriteUInt32(kStreamVersion);
  WriteData(stream, writer);
}

void ProjectWindowState::WriteData(LStream& stream, StreamWriter&) const {
  stream.WriteInt16(mBounds.left);
  stream.WriteInt16(mBounds.top);
  stream.WriteInt16(mBounds.right);
  stream.WriteInt16(mBounds.bottom);
  stream.WriteUInt8(0);
  stream.WriteUInt8(mZoomed);
  stream.WriteBoolean(mVisible);
}

void ProjectWindowState::ReadData(LStream& stream, UInt32, StreamReader&) {
  mBounds.left = stream.ReadInt16();
  mBounds.top = stream.ReadInt16();
  mBounds.right = stream.ReadInt16();
  mBounds.bottom = stream.ReadInt16();
  stream.ReadUInt8();
  // Kept as the raw byte, not reduced to 0 or 1, so WriteData gives back what was read.
  mZoomed = stream.ReadUInt8();
  mVisible = stream.ReadBoolean();
}

void ConstrainRectToScreen(Rect& r, const WindowScreenMetrics& m) {
  // Worked out in 32 bits, so that left + width can't wrap at a Rect's 16-bit range. With the
  // default metrics the limits are left 5 and top 57 (42 + 15): a window 300 wide and 200 high at
  // left 900, top 30 moves to left 724, top 57.
  const SInt32 width = r.right - r.left;
  const SInt32 height = r.bottom - r.top;
  const SInt32 minLeft = m.frameWidth + 1;
  const SInt32 topLimit = m.menuHeight + m.captionHeight + m.frameHeight + 1;
  SInt32 left = r.left, top = r.top;
  if (left < minLeft)
    left = minLeft;
  else if (left + width > m.screenWidth)
    left = m.screenWidth - width;
  // 15 pixels below the limit, so that the caption stays clear of the menu bar.
  if (top - 15 < topLimit)
    top = topLimit + 15;
  else if (top + height > m.screenHeight)
    top = m.screenHeight - height;
  r.left = SInt16(left);
  r.top = SInt16(top);
  r.right = SInt16(left + width);
  r.bottom = SInt16(top + height);
}

void BinWindowState::Write(LStream& stream, StreamWriter& writer) const {
  stream.WriteUInt32(kStreamVersion);
  WriteData(stream, writer);
}

void BinWindowState::WriteData(LStream& stream, StreamWriter& writer) const {
  ProjectWindowState::WriteData(stream, writer);
  stream.WriteInt32(mScroll[0]);
  stream.WriteInt32(mScroll[1]);
  stream.WriteInt32(mSortKey);
  stream.WriteUInt8(mReversed ? 1 : 0);
  stream.WriteUInt32(UInt32(mSelectedRow));
  for (SInt32 width : mWidths) stream.WriteUInt32(UInt32(width));
}

void BinWindowState::ResetLayout() {
  mScroll[0] = mScroll[1] = 0;
  mSortKey = kDefaultSortKey;
  mReversed = false;
  mSelectedRow = 0;
  for (int i = 0; i < kWidthCount; ++i) mWidths[i] = kDefaultWidths[i];
  mHasLayout = false;
}

void BinWindowState::ReadData(LStream& stream, UInt32 version, StreamReader& reader) {
  ProjectWindowState::ReadData(stream, version, reader);
  // Done before the short form is tested for, so that its early return leaves defaults and not an
  // earlier layout.
  ResetLayout();
  // The short form: the frame's end follows at once (no scroll value comes near that number). Its
  // bounds were a constant, never a window's place: the program places the window itself.
  if (stream.GetLength() - stream.GetMarker() >= 4) {
    const SInt32 at = stream.GetMarker();
    const bool shortForm = stream.ReadUInt32() == UInt32(kObjectBodyEnd);
    // Only a look ahead: in the long form these four bytes are the first scroll value and are read
    // again below.
    stream.SetMarker(at);
    if (shortForm) {
      SetPlace(Rect{0, 0, 0, 0}, GetZoomed() != 0, GetVisible());
      return;
    }
  }
  mScroll[0] = stream.ReadInt32();
  mScroll[1] = stream.ReadInt32();
  mSortKey = stream.ReadInt32();
  // The upper limit itself is allowed.
  if (mSortKey < 0 || mSortKey > kSortKeyCount)
    ThrowLException(kGenericError, "bin window state: sort key {}, 0 to {} allowed", mSortKey,
                    kSortKeyCount);
  const UInt8 reversed = stream.ReadUInt8();
  if (reversed > 1)
    ThrowLException(kGenericError, "bin window state: reversed flag {}, 0 or 1 allowed",
                    int(reversed));
  mReversed = reversed != 0;
  mSelectedRow = SInt32(stream.ReadUInt32());
  // A stored value of 0x80000000 or more turns negative in the cast, so this one test catches it.
  if (mSelectedRow < 0)
    ThrowLException(kGenericError, "bin window state: selected row {}, 0 or above allowed",
                    mSelectedRow);
  for (int i = 0; i < kWidthCount; ++i) {
    const UInt32 width = stream.ReadUInt32();
    // Compared unsigned, so a negative width, -1 stored as 4294967295, fails the upper limit.
    if (width < UInt32(kMinimumWidths[i]) || width > UInt32(kMaximumWidth))
      ThrowLException(kGenericError, "bin window state: column {} width {}, {} to {} allowed",
                      kWidthColumns[i], width, kMinimumWidths[i], kMaximumWidth);
    mWidths[i] = SInt32(width);
  }
  // Set last, so a read that throws leaves it false.
  mHasLayout = true;
}

void TimelineWindowState::Write(LStream& stream, StreamWriter& writer) const {
  stream.WriteUInt32(kStreamVersion);
  WriteData(stream, writer);
}

void TimelineWindowState::WriteData(LStream& stream, StreamWriter& writer) const {
  ProjectWindowState::WriteData(stream, writer);
  stream.WriteUInt8(mExpanded ? 1 : 0);
  stream.WriteInt32(mCentreV);
  stream.WriteInt32(mCentreH);
  stream.WriteInt32(mSpanStart);
  stream.WriteInt32(mSpanEnd);
  stream.WriteInt32(mCurrentFrame);
}

void TimelineWindowState::ReadData(LStream& stream, UInt32 version, StreamReader& reader) {
  ProjectWindowState::ReadData(stream, version, reader);
  const UInt8 expanded = stream.ReadUInt8();
  if (expanded > 1)
    ThrowLException(kGenericError, "timeline window state: expanded flag {}, 0 or 1 allowed",
                    int(expanded));
  mExpanded = expanded != 0;
  mCentreV = stream.ReadInt32();
  mCentreH = stream.ReadInt32();
  const SInt32 first = stream.ReadInt32();
  const SInt32 last = stream.ReadInt32();
  // Both 0 means no span and passes; 0 to 1 passes too, 5 to 5 throws. The span members are set
  // only afterwards, so a bad span leaves the old one in place.
  if ((first != 0 || last != 0) && first >= last)
    ThrowLException(kGenericError,
                    "timeline window state: span {} to {}, the first frame before the last "
                    "allowed",
                    first, last);
  mSpanStart = first;
  mSpanEnd = last;
  mCurrentFrame = stream.ReadInt32();
}
