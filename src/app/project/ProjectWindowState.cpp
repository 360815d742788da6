#include "app/project/ProjectWindowState.h"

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
  mZoomed = stream.ReadUInt8();
  mVisible = stream.ReadBoolean();
}

void ConstrainRectToScreen(Rect& r, const WindowScreenMetrics& m) {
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
