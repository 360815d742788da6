// The playback loop: plays the frames of the player's current view at the chosen rate, in one of
// three loop modes, forward or backward, by frames or by fields, until the range ends or a stop
// request arrives. It runs inside the program's one thread: after every frame the host drains the
// message queue, where clicks and keys may ask it to stop.
//
// Everything the loop touches outside itself (the view and its clip, the frame locks, the clock,
// the message drain, the rate caption) comes through PlaybackHost, so the order of frames, the
// pacing and the locking are the same in the program and in tests.
#pragma once

#include <deque>
#include <memory>
#include <vector>

#include "platform/toolbox/MacTypes.h"

enum : UInt32 {
  kPlayLoop = 1,
  kPlayPingPong = 2,
  kPlayOnce = 4,
  kPlayBackward = 8,
  kPlayInOut = 16,
  kPlayModeMask = 7,
};

// A frame's pixels held in memory while it is locked; released when destroyed.
class PlaybackLock {
 public:
  virtual ~PlaybackLock() = default;
};

struct PlaybackRange {
  SInt32 first = 0;
  SInt32 last = -1;
  bool IsEmpty() const { return last < first; }
};

class PlaybackHost {
 public:
  virtual ~PlaybackHost() = default;

  // The millisecond clock and the alertable zero sleep in which overlapped transfers complete.
  virtual UInt32 Milliseconds() = 0;
  virtual void SleepAlertable() = 0;

  // The view and its clip. A view without a clip throws 'nilP' from any of these.
  virtual PlaybackRange InOutRange() = 0;
  virtual PlaybackRange LoadedRange() = 0;
  virtual SInt32 CurrentFrame() = 0;
  // 0 shows whole frames, 1 and 2 the first or second field.
  virtual SInt32 FieldSelector() = 0;
  virtual void SetFieldSelector(SInt32 field) = 0;
  virtual bool IsCompositionView() = 0;
  // Makes a hidden composition window visible before its frames play.
  virtual void RevealWindow() = 0;
  virtual void SetCompositionPlaying(bool playing) = 0;
  // Disk play: frames come from the disk cache, which LoadFrames first fills over the range.
  virtual bool PlaysFromDisk() = 0;
  virtual void LoadFrames(const PlaybackRange& range) = 0;
  // How many frames of the clip fit in the image memory budget.
  virtual SInt32 FramesThatFitInBudget() = 0;
  virtual bool IsFrameInMemory(SInt32 frame) = 0;
  // Locks the frame's pixels (paging them in, or starting the transfer for a read-ahead lock).
  virtual std::unique_ptr<PlaybackLock> LockFrame(SInt32 frame, bool readAhead) = 0;
  // The frame's content version: it changes when its pixels are replaced.
  virtual UInt32 FrameVersion(SInt32 frame) = 0;
  // Shows the frame; redraw draws it again after its pixels changed.
  virtual void DisplayFrame(SInt32 frame, bool redraw) = 0;
  virtual void ShowFrameOnce(SInt32 frame) = 0;  // wraps into the clip's range
  virtual void UpdateClipInfo() = 0;
  virtual void UpdateChannelIndicator() = 0;

  // Lets waiting window messages run for up to 50 ms; where stop requests arrive.
  virtual void DrainMessages() = 0;
  // True when the scratch or cache disk is nearly full (the check warns by itself).
  virtual bool DiskSpaceLow() = 0;
  virtual bool IsSpaceKeyDown() = 0;

  // The transport: the stepping buttons are disabled during play; the direction's button is on.
  virtual void EnableStepButtons(bool enabled) = 0;
  virtual void SetDirectionButtons(bool forward, bool backward) = 0;
  virtual void ShowTrueRate(double framesPerSecond) = 0;
  // Stops the transport and reports the failure that ended a play.
  virtual void SetStopped() = 0;
  virtual void ReportError(SInt32 code) = 0;
};

class PlaybackLoop {
 public:
  explicit PlaybackLoop(PlaybackHost& host) : mHost(host) {}

  // Frames per second; 0 plays as fast as frames come.
  void SetRate(double framesPerSecond) { mRate = framesPerSecond; }
  double Rate() const { return mRate; }

  // Plays until the range ends (kPlayOnce), a stop request or a failure; an LException from the
  // host is reported and thrown on once the loop has finished.
  void Play(UInt32 flags);
  // Shows frames at offsets from the loaded range's first frame once, at the rate; the space bar
  // stops it.
  void PlayFrameList(const std::vector<SInt32>& offsets);

  // Waits out the rest of the frame period, measured from the end of the previous wait.
  void WaitForNextFrame();

  void RequestStop() {
    mStopRequested = true;
    mUserStopped = true;
  }
  bool IsPlaying() const { return mPlaying; }
  bool UserStopped() const { return mUserStopped; }
  // The value the true-rate caption shows for a measured rate: the rate itself within 0.05.
  double SnapToRate(double measured) const;

 private:
  struct Pass;
  void RunPasses(Pass& pass);
  void Finish(SInt32 lastShown);
  SInt32 MapAhead(SInt32 frame) const;

  PlaybackHost& mHost;
  double mRate = 30.0;
  UInt32 mLastFrameTime = 0;
  double mCarriedMs = 0;
  bool mPlaying = false;
  bool mStopRequested = true;
  bool mUserStopped = false;

  // One play's state.
  UInt32 mMode = kPlayLoop;
  SInt32 mLow = 0, mHigh = 0, mLength = 1;
  SInt32 mAheadFrames = 1;  // frames locked ahead (m)
  SInt32 mLockWindow = 1;   // most locks held (n)
  bool mDisk = false;
  std::deque<std::unique_ptr<PlaybackLock>> mLocks;
};
