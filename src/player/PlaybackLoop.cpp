#include "player/PlaybackLoop.h"

#include <algorithm>
#include <cmath>

#include "platform/classlib/LException.h"

namespace {

// Frame and field of a position: positions count fields (or frames) from any origin, negative
// frames included, so the division rounds down.
SInt32 FloorDiv(SInt32 a, SInt32 b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
SInt32 FloorMod(SInt32 a, SInt32 b) { return a - FloorDiv(a, b) * b; }

}  // namespace

struct PlaybackLoop::Pass {
  SInt32 d = 1;  // direction
  SInt32 k = 1;  // positions per frame: 2 when fields are shown
  SInt32 q = 0;  // position counter
  SInt32 e = 0;  // end position
  SInt32 lastShown = 0;
  double average = 0;  // the stored true rate, kept between passes
};

void PlaybackLoop::WaitForNextFrame() {
  if (mRate != 0) {
    const double period = 1000.0 / mRate + mCarriedMs;
    const UInt32 whole = UInt32(period);
    mCarriedMs = period - whole;
    // Busy, with alertable zero sleeps so disk completions keep flowing.
    while (mHost.Milliseconds() < mLastFrameTime + whole) mHost.SleepAlertable();
  }
  mLastFrameTime = mHost.Milliseconds();
}

double PlaybackLoop::SnapToRate(double measured) const {
  if (mRate != 0 && measured >= mRate - 0.05 && measured <= mRate + 0.05) return mRate;
  return measured;
}

SInt32 PlaybackLoop::MapAhead(SInt32 frame) const {
  if ((mMode & kPlayModeMask) == kPlayLoop) return mLow + FloorMod(frame - mLow, mLength);
  return frame;  // ping-pong and once: handled by the caller
}

void PlaybackLoop::Play(UInt32 flags) {
  mMode = flags & kPlayModeMask;
  Pass pass;
  SInt32 first = 0;
  try {
    if (mHost.IsCompositionView()) mHost.RevealWindow();
    mPlaying = true;
    mLastFrameTime = 0;
    mCarriedMs = 0;
    mStopRequested = false;
    mUserStopped = false;
    mHost.EnableStepButtons(false);
    pass.d = (flags & kPlayBackward) ? -1 : 1;
    mHost.SetDirectionButtons(pass.d > 0, pass.d < 0);

    const PlaybackRange range = (flags & kPlayInOut) ? mHost.InOutRange() : mHost.LoadedRange();
    if (range.IsEmpty()) ThrowLException(-1, "playback: the play range is empty");
    mLow = range.first;
    mHigh = range.last;
    mLength = mHigh - mLow + 1;

    const SInt32 current = mHost.CurrentFrame();
    first = (current >= mLow && current <= mHigh) ? current : (pass.d > 0 ? mLow : mHigh);
    const SInt32 stop = pass.d > 0 ? mHigh : mLow;

    if (mHost.FieldSelector() == 1 || mHost.FieldSelector() == 2) {
      pass.k = 2;
      if (flags & kPlayInOut) mHost.SetFieldSelector(1);
    }

    mDisk = mHost.PlaysFromDisk();
    mLockWindow = std::min(mHost.FramesThatFitInBudget(), mLength);
    if (mDisk) {
      mLockWindow = std::min(mLockWindow, SInt32(10));
      if (!mHost.IsCompositionView()) mHost.LoadFrames(range);
    }

    // Lock what fits ahead of the play head before the first frame.
    mAheadFrames = 0;
    try {
      for (SInt32 i = 0; i < mLockWindow; ++i) {
        SInt32 f = first + i * pass.d;
        if (mMode == kPlayLoop) {
          f = MapAhead(f);
        } else if (mMode == kPlayPingPong) {
          if (f < mLow) f = first - f + mLow;
          if (f > mHigh) f = first - f + mHigh;
        } else if (f < mLow || f > mHigh) {
          break;
        }
        if (!mDisk && !mHost.IsFrameInMemory(f) && f != first) continue;
        mLocks.push_back(mHost.LockFrame(f, false));
        ++mAheadFrames;
      }
    } catch (const LException&) {
      // Play goes on with the frames locked so far.
    }
    mHost.UpdateClipInfo();

    const SInt32 field = mHost.FieldSelector();
    const SInt32 s = pass.k == 2 && field == 2 ? 1 : 0;
    const SInt32 t = pass.k == 2 && pass.d > 0 ? 1 : 0;
    pass.q = pass.k * first + s;
    pass.e = pass.k * stop + t;
    pass.lastShown = first;
    if (mHost.IsCompositionView()) mHost.SetCompositionPlaying(true);
  } catch (const LException&) {
    mLocks.clear();
    mPlaying = false;
    mHost.SetStopped();
    throw;
  }

  try {
    RunPasses(pass);
  } catch (const LException& e) {
    mLocks.clear();
    mPlaying = false;
    try {
      Finish(pass.lastShown);
    } catch (const LException&) {
      // The failure that ended the play is the one to report.
    }
    mHost.SetStopped();
    if (e.GetErrorCode() != 0) mHost.ReportError(e.GetErrorCode());
    throw;
  }
  Finish(pass.lastShown);
}

void PlaybackLoop::RunPasses(Pass& pass) {
  for (;;) {
    if (mStopRequested) return;
    WaitForNextFrame();
    const UInt32 passStart = mHost.Milliseconds();
    SInt32 shown = 0;
    SInt32 sinceDisplay = 0;
    const double displayEvery = mRate != 0 ? mRate : 30;

    while (pass.q != pass.e + pass.d) {
      const SInt32 frame = FloorDiv(pass.q, pass.k);
      if (pass.k == 2) mHost.SetFieldSelector(FloorMod(pass.q, 2) + 1);
      const UInt32 version = mHost.FrameVersion(frame);
      mHost.DisplayFrame(frame, false);
      const bool reloaded = mHost.FrameVersion(frame) != version;
      if (reloaded) mHost.DisplayFrame(frame, true);
      pass.lastShown = frame;
      ++shown;
      ++sinceDisplay;

      const SInt32 next = FloorDiv(pass.q + pass.d, pass.k);
      if (pass.d > 0 ? next > frame : next < frame) {
        SInt32 ahead = frame + (mDisk ? mAheadFrames : 1) * pass.d;
        if (mMode == kPlayLoop)
          ahead = MapAhead(ahead);
        else if (ahead < mLow || ahead > mHigh)
          ahead = frame;
        // A frame whose pixels changed under the view makes every held copy suspect.
        if (reloaded) mLocks.clear();
        if (SInt32(mLocks.size()) < mLockWindow) {
          mLocks.push_back(mHost.LockFrame(ahead, false));
        } else if (mDisk) {
          mLocks.pop_front();
          mLocks.push_back(mHost.LockFrame(ahead, true));
        }
      }

      mHost.DrainMessages();
      if (mHost.DiskSpaceLow()) mStopRequested = true;
      if (mStopRequested) break;
      pass.q += pass.d;
      WaitForNextFrame();

      if (sinceDisplay / pass.k >= displayEvery) {
        const UInt32 elapsed = mHost.Milliseconds() - passStart;
        if (elapsed != 0) {
          pass.average = shown * 1000.0 / pass.k / elapsed;
          mHost.ShowTrueRate(SnapToRate(pass.average));
        }
        sinceDisplay = 0;
      }
    }

    const UInt32 elapsed = mHost.Milliseconds() - passStart;
    if (elapsed != 0) {
      const double measured = shown * 1000.0 / pass.k / elapsed;
      mHost.ShowTrueRate(SnapToRate(pass.average != 0 ? pass.average : measured));
      pass.average = measured;
    }
    mHost.UpdateClipInfo();

    if (mMode == kPlayPingPong) pass.d = -pass.d;
    const SInt32 first = pass.d > 0 ? mLow : mHigh;
    const SInt32 stop = pass.d > 0 ? mHigh : mLow;
    // A forward pass starts on the first field, a backward one on the second.
    const SInt32 s = pass.k == 2 && pass.d < 0 ? 1 : 0;
    const SInt32 t = pass.k == 2 && pass.d > 0 ? 1 : 0;
    pass.q = pass.k * first + s;
    pass.e = pass.k * stop + t;
    mHost.DrainMessages();
    if (mMode == kPlayOnce) return;
  }
}

void PlaybackLoop::Finish(SInt32 lastShown) {
  if (mHost.IsCompositionView()) mHost.SetCompositionPlaying(false);
  mLocks.clear();
  mHost.EnableStepButtons(true);
  mHost.DisplayFrame(lastShown, true);
  mHost.UpdateChannelIndicator();
  mPlaying = false;
}

void PlaybackLoop::PlayFrameList(const std::vector<SInt32>& offsets) {
  const UInt32 start = mHost.Milliseconds();
  mLastFrameTime = 0;
  mCarriedMs = 0;
  mStopRequested = false;
  mUserStopped = false;
  mPlaying = true;
  SInt32 shown = 0;
  try {
    for (SInt32 offset : offsets) {
      mHost.ShowFrameOnce(mHost.LoadedRange().first + offset);
      WaitForNextFrame();
      if (mHost.IsSpaceKeyDown()) RequestStop();
      if (mStopRequested) break;
      ++shown;
    }
  } catch (...) {
    mPlaying = false;
    throw;
  }
  mPlaying = false;
  if (!mUserStopped) {
    const UInt32 elapsed = mHost.Milliseconds() - start;
    mHost.ShowTrueRate(SnapToRate(elapsed != 0 ? shown * 1000.0 / elapsed : 0));
  }
}
