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
