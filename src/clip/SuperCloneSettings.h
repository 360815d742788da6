// The super clone's sources of one clip: up to four places to paint from (a clip, or a layer of
// the project's composition when the clip is shown in a composition window), each with the frame
// it gives while the clip shows a frame and the offset in pixels from a painted pixel to the pixel
// it copies. One of the four, the master, is the source strokes use. Kept while the program runs,
// never saved.
#pragma once

#include <array>

#include "clip/Clip.h"

class CompLayer;

// How a number typed for a source's frame is taken.
enum SuperCloneFrameMode : SInt32 {
  kSuperCloneFrameAbsolute = 0,
  kSuperCloneFrameRelativeToSource = 1,
  kSuperCloneFrameRelativeToMaster = 2,
};

// How whole numbers typed for a source's offset are taken.
enum SuperCloneOffsetMode : SInt32 { kSuperCloneOffsetAbsolute = 0, kSuperCloneOffsetRelative = 1 };

struct SuperCloneSource {
  ClipRef clip;                // gives the pixels when the target is a clip
  CompLayer* layer = nullptr;  // gives them when the target is a composition; not owned
  bool frameLocked = false;    // always the fixed frame
  SInt32 frameOffset = 0;      // added to the target's current frame when not locked
  SInt32 fixedFrame = 1;       // the frame while locked
  SInt32 frameMode = kSuperCloneFrameRelativeToSource;  // the frame dialog's last choice
  float x = 0.0f;  // painted pixel (h, v) copies the source's (h + x, v + y)
  float y = 0.0f;
  SInt32 offsetMode = kSuperCloneOffsetAbsolute;  // the offset dialog's last choice
};

struct SuperCloneSettings {
  static constexpr SInt32 kSourceCount = 4;

  bool initialised = false;
  bool composition = false;    // the target is shown in a composition window: sources are layers
  bool overlayShown = false;   // "Display Source Overlay"
  bool grayOverlay = false;    // "Gray overlay mode"
  SInt32 overlayOpacity = 25;  // per cent
  SInt32 master = 0;           // 0 to 3
  std::array<SuperCloneSource, kSourceCount> sources;

  // The first-use state, marked initialised.
  void Reset();
  // Every source back to no clip or layer, unlocked, offset 0 in frames and pixels; the fixed
  // frames stay.
  void ClearSources();

  // The source's frame while the target shows `current` (not yet wrapped into its clip).
  SInt32 SourceFrameFor(SInt32 index, SInt32 current) const;

  // The frame dialog's number n in the given mode; the lock is unchanged.
  void ApplyFrameEdit(SInt32 index, SInt32 n, SInt32 mode, SInt32 current);
  // The offset dialog's whole numbers in the given mode.
  void ApplyOffsetEdit(SInt32 index, SInt32 x, SInt32 y, SInt32 mode);
  // Locks (or unlocks) the source on the frame it shows at `current`, so the toggle never changes
  // the frame shown. Unlocking a source that names no clip or layer throws 'nilP'.
  void SetFrameLocked(SInt32 index, bool locked, SInt32 current);
  // The source row's double click: offset (0, 0), taken as relative from now on.
  void ResetOffset(SInt32 index);

  SuperCloneSource& Source(SInt32 index);
  const SuperCloneSource& Source(SInt32 index) const;
  SuperCloneSource& Master() { return Source(master); }
  const SuperCloneSource& Master() const { return Source(master); }
};

// A frame outside [first, last] wrapped into it, so a source loops; a frame of an empty range as
// given.
SInt32 WrapSuperCloneFrame(const ClipFrameRange& range, SInt32 frame);
