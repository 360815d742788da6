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

// The open curve editor window's state: the common window fields under a tag of its own.
class CurveEditorWindowState : public ProjectWindowState {
 public:
  static constexpr OSType kStreamTag = 'ceSt';
  using ProjectWindowState::ProjectWindowState;
  explicit CurveEditorWindowState(const ProjectWindowState& state) : ProjectWindowState(state) {}
  OSType GetStreamTag() const override { return kStreamTag; }
};

// The primary screen's measures that a restored window is kept inside.
struct WindowScreenMetrics {
  SInt32 screenWidth = 1024, screenHeight = 768;
  SInt32 frameWidth = 4, frameHeight = 4;  // the sizing frame's borders
  SInt32 menuHeight = 19, captionHeight = 18;
};

// Moves a window rectangle onto the screen without changing its size: left no further left than
// the frame width + 1, top at least 15 below menu + caption + frame height + 1; a rectangle past
// the right or bottom edge moves back by its overlap. The left and top limits are tested first.
void ConstrainRectToScreen(Rect& r, const WindowScreenMetrics& metrics);

class BinWindowState : public ProjectWindowState {
 public:
  static constexpr OSType kStreamTag = 'bwst';
  using ProjectWindowState::ProjectWindowState;
  OSType GetStreamTag() const override { return kStreamTag; }
};
