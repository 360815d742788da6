// The clip model, as far as the project, its file and its undo need it so far:
// identity, name, footage reference, frame geometry, ranges and timing. Frames,
// caches, proxies and playback join this class with the clip subsystem; until
// then HasUnsavedFrames reports a flag that stands in for the frame map.
#pragma once

#include <string>

#include "LBroadcaster.h"
#include "MacTypes.h"
#include "ObjectID.h"
#include "StreamableObject.h"

// A frame range: a frame lies in it when it is not empty and first <= frame <=
// last.
struct ClipFrameRange {
  bool empty = true;
  SInt32 first = 0;
  SInt32 last = 0;

  bool Contains(SInt32 frame) const {
    return !empty && first <= frame && frame <= last;
  }
  bool operator==(const ClipFrameRange &o) const {
    return empty == o.empty && first == o.first && last == o.last;
  }
};

enum : SInt16 {
  kAlphaStraight = 0,
  kAlphaSetTo = 1,
  kAlphaPremultiply = 2,
};

// The clip settings that the settings dialogs change and undo puts back, as one
// plain record.
struct ClipSettingsRecord {
  SInt16 alphaMode = 0;
  double frameRate = 30.0;
  Rect frameBounds{0, 0, 240, 320};

  bool operator==(const ClipSettingsRecord &o) const {
    return alphaMode == o.alphaMode && frameRate == o.frameRate &&
           frameBounds.top == o.frameBounds.top &&
           frameBounds.left == o.frameBounds.left &&
           frameBounds.bottom == o.frameBounds.bottom &&
           frameBounds.right == o.frameBounds.right;
  }
};

class Clip : public LBroadcaster, public StreamableObject {
public:
  static constexpr OSType kStreamTag = 'clip';
  static constexpr UInt32 kStreamVersion = 1;

  // A new clip takes a fresh id from the current project ('nilP' without one).
  Clip();
  Clip(LStream &stream, StreamReader &reader);
  ~Clip() override;

  const ObjectID &GetObjectID() const { return mID; }
  const std::string &GetName() const { return mName; }
  void SetName(const std::string &name) { mName = name.substr(0, 255); }

  // The footage file (its whole path in the name) and its file type;
  // file-backed once set.
  void SetFootage(const FSSpec &spec, OSType fileType);
  const FSSpec &GetFootageSpec() const { return mFootageSpec; }
  OSType GetFootageType() const { return mFootageType; }
  bool IsFileBacked() const { return mFileBacked; }

  const Rect &GetFrameBounds() const { return mFrameBounds; }
  void SetFrameBounds(const Rect &bounds) { mFrameBounds = bounds; }
  // Sets the live frame range; the current frame is kept inside it.
  void SetFrameRange(const ClipFrameRange &range);
  const ClipFrameRange &GetFrameRange() const { return mFrameRange; }
  ClipFrameRange &GetInOutRange() { return mInOutRange; }
  ClipFrameRange &GetLoadRange() { return mLoadRange; }
  SInt32 GetCurrentFrame() const { return mCurrentFrame; }
  void SetCurrentFrame(SInt32 frame);
  double GetFrameRate() const { return mFrameRate; }
  void SetFrameRate(double rate) { mFrameRate = rate; }
  SInt16 GetAlphaMode() const { return mAlphaMode; }
  void SetAlphaMode(SInt16 mode) { mAlphaMode = mode; }

  void GetSettings(ClipSettingsRecord &out) const;
  void ApplySettings(const ClipSettingsRecord &settings);
  // Points the clip at other footage.
  void ReplaceFootage(const FSSpec &spec, OSType fileType) {
    SetFootage(spec, fileType);
  }

  bool HasUnsavedFrames() const { return mUnsavedFrames; }
  void SetUnsavedFrames(bool unsaved) { mUnsavedFrames = unsaved; }

  // With renewIDs the clip takes a fresh id (a pasted or duplicated clip).
  void Resolve(StreamableObject *parent, bool renewIDs) override;
  OSType GetStreamTag() const override { return kStreamTag; }
  void Write(LStream &stream, StreamWriter &writer) const override;
  void WriteData(LStream &stream, StreamWriter &writer) const override;
  // A footage path that could steer a later write elsewhere, a current frame
  // outside a non-empty frame range, or an alpha mode outside 0 to 2 fails with
  // LException -1.
  void ReadData(LStream &stream, UInt32 version, StreamReader &reader) override;

private:
  ObjectID mID;
  std::string mName;
  bool mFileBacked = false;
  FSSpec mFootageSpec{};
  OSType mFootageType = 0;
  Rect mFrameBounds{0, 0, 240, 320};
  ClipFrameRange mFrameRange;
  ClipFrameRange mInOutRange;
  ClipFrameRange mLoadRange;
  SInt32 mCurrentFrame = 0;
  double mFrameRate = 30.0;
  SInt16 mAlphaMode = kAlphaStraight;
  bool mUnsavedFrames = false;
};

// A reference to a clip that follows it: it listens to the clip and goes empty
// when the clip is deleted. Asking an empty reference for its clip fails with
// LException 'nilP'.
class ClipRef : public LListener {
public:
  ClipRef() = default;
  explicit ClipRef(Clip *clip) { SetClip(clip); }
  ClipRef(const ClipRef &other) : LListener() { SetClip(other.mClip); }
  ClipRef &operator=(const ClipRef &other);
  ~ClipRef() override = default;

  void SetClip(Clip *clip);
  Clip *GetClip() const;
  Clip *GetClipOrNull() const { return mClip; }
  bool HasClip() const { return mClip != nullptr; }
  bool operator==(const ClipRef &other) const { return mClip == other.mClip; }
  bool operator!=(const ClipRef &other) const { return mClip != other.mClip; }

  void ListenToMessage(MessageT message, void *ioParam) override;

private:
  Clip *mClip = nullptr;
};
