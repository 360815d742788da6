/*
 * Answers the mouse polls of tracking loops and counts clicks in a row. In the queued-release
 * source StillDown opens and closes a click, while GetMouse records what the loop was last told;
 * together they decide whether one more poll is owed. The click state is shared by the whole
 * process, and the default source reads its point.
 */
#include "platform/classlib/UMouseTracking.h"

#include <cstdlib>

namespace {

Point gLastClickPoint{0, 0};

class ButtonUpSource : public MouseSource {
 public:
  bool StillDown() override { return false; }
  Point GetMouse(const LWindow*) override { return gLastClickPoint; }
  UInt16 GetModifiers() override { return 0; }
};

ButtonUpSource gButtonUp;
MouseSource* gSource = nullptr;

const LWindow* gLastClickWindow = nullptr;
UInt32 gLastClickTime = 0;
UInt16 gClickCount = 0;

}  // namespace

void SetMouseSource(MouseSource* source) { gSource = source; }

MouseSource& GetMouseSource() { return gSource != nullptr ? *gSource : gButtonUp; }

namespace {
bool SameRelease(const QueuedReleaseMouseSource::Release& a,
                 const QueuedReleaseMouseSource::Release& b) {
  return a.when == b.when && a.where.h == b.where.h && a.where.v == b.where.v;
}
}  // namespace

bool QueuedReleaseMouseSource::StillDown() {
  Release release;
  if (QueuedRelease(release)) {
    // A release that ended a click ends every later loop too until it is taken from the queue.
    if (mEnded && SameRelease(mEndedRelease, release)) return false;
    // With a last answer of (10, 10) and a release at (14, 10), this poll answers true, GetMouse
    // then gives (14, 10), and the next StillDown finds mOwed set and ends the click.
    if (mInClick && mFollowed && !mOwed &&
        (release.where.h != mLastAnswer.h || release.where.v != mLastAnswer.v)) {
      mOwed = true;
      mOwedRelease = release;
      return true;
    }
    mEnded = true;
    mEndedRelease = release;
  } else if (ButtonHeld()) {
    if (!mInClick) {
      mInClick = true;
      mFollowed = false;
      ClickBegins();
    }
    mOwed = false;
    return true;
  }
  mInClick = false;
  mFollowed = false;
  mOwed = false;
  return false;
}

Point QueuedReleaseMouseSource::GetMouse(const LWindow* window) {
  const Point screen = mOwed ? mOwedRelease.where : CursorNow(mInClick);
  if (mInClick) {
    mFollowed = true;
    mLastAnswer = screen;
  }
  return ToPort(window, screen);
}

bool QueuedReleaseMouseSource::GetReleasePoint(const LWindow* window, Point& outWhere) {
  // Once the release was taken from the queue its point is gone, and a read of the pointer would
  // give wherever it went since: the loop's last poll stands.
  Release release;
  if (!QueuedRelease(release)) return false;
  outWhere = ToPort(window, release.where);
  return true;
}

namespace UMouseTracking {

void NoteClick(const LWindow* window, const SMouseDownEvent& event) {
  const Point at = event.whereWindow;
  // Time and distance are measured from the previous click, not the first: clicks at ticks 100,
  // 125 and 150 on one spot count 1, 2 and 3.
  const bool again = gClickCount > 0 && window == gLastClickWindow &&
                     event.macEvent.when - gLastClickTime <= kDoubleClickTicks &&
                     std::abs(at.h - gLastClickPoint.h) <= kDoubleClickSlop &&
                     std::abs(at.v - gLastClickPoint.v) <= kDoubleClickSlop;
  gClickCount = again ? UInt16(gClickCount + 1) : 1;
  gLastClickWindow = window;
  gLastClickTime = event.macEvent.when;
  gLastClickPoint = at;
}

UInt16 GetClickCount() { return gClickCount == 0 ? 1 : gClickCount; }

void ResetClickCount() {
  // The last point is kept, since the default source still answers with it.
  gClickCount = 0;
  gLastClickWindow = nullptr;
}

void ForgetWindow(const LWindow* window) {
  if (window == gLastClickWindow) ResetClickCount();
}

}  // namespace UMouseTracking
