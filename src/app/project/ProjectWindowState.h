// The saved place of a project window: bounds, zoomed, visible. The bin
// window's state ('bwst') is stored in every project file; the timeline, curve
// editor and effect controls windows add their own fields with their
// subsystems. Until windows exist, a state is a plain record that the project
// document keeps and writes back.
#pragma once

#include "app/streams/StreamableObject.h"
#include "platform/toolbox/MacTypes.h"

class ProjectWindowState : public StreamableObject {
 public:
  static constexpr OSType kStreamTag = 'wdst';
  static constexpr UInt32 kStreamVersion = 1;

  ProjectWindowState() = default;
  ProjectWindowState(const Rect& bounds, bool zoomed, bool visible)
      : mBounds(bounds), mZoomed(zoomed ? 1 : 0), mVisible(visible) {}

  const Rect& GetBounds() const { return mBounds; }
  UInt8 GetZoomed() const { return mZoomed; }
  bool GetVisible() const { return mVisible; }

  OSType GetStreamTag() const override { return kStreamTag; }
  void Write(LStream& stream, StreamWriter& writer) const override;
  // left, top, right, bottom (16-bit each), a reserved 0 byte, zoomed, visible.
  void WriteData(LStream& stream, StreamWriter& writer) const override;
  // The reserved byte is not looked at.
  void ReadData(LStream& stream, UInt32 version, StreamReader& reader) override;

 private:
  Rect mBounds{0, 0, 0, 0};
  UInt8 mZoomed = 0;
  bool mVisible = false;
};

class BinWindowState : public ProjectWindowState {
 public:
  static constexpr OSType kStreamTag = 'bwst';
  using ProjectWindowState::ProjectWindowState;
  OSType GetStreamTag() const override { return kStreamTag; }
};
