// While a pane follows a click (a drag, a pressed button) it polls the mouse instead of taking
// events: the button, the position in its window's port and the modifier keys, as they are now.
// The source is the platform's (the Windows layer installs one over the asynchronous key state);
// without one the button reads as up, so a click ends at once. Tests install scripted sources.
//
// The click count (2 for the second click of a double click) is kept here from the clicks the
// windows hand to their panes.
#pragma once

#include "platform/classlib/LPane.h"
#include "platform/toolbox/MacTypes.h"

class LWindow;

class MouseSource {
 public:
  virtual ~MouseSource() = default;
  virtual bool StillDown() = 0;
  // The mouse in the port coordinates of `window`.
  virtual Point GetMouse(const LWindow* window) = 0;
  // The Toolbox modifier flags (shiftKey, cmdKey, optionKey, controlKey) of the keys held now.
  virtual UInt16 GetModifiers() = 0;
  // As GetModifiers, with the keys of `atPress` (those the click was pressed with) held until the
  // source has word of their release: a source whose key state can be set back without one (Wine's)
  // counts them on.
  virtual UInt16 GetModifiersSincePress(UInt16 atPress) {
    (void)atPress;
    return GetModifiers();
  }
  // Between two polls of a tracking loop: lets time pass without spinning.
  virtual void Pause() {}
  // Once StillDown has answered false: where the button came up, in the port coordinates of
  // `window`. The pointer can move on and the button come up between two polls (a quick drag, a
  // busy machine); a loop that stops at its last poll would end short of the release. False when
  // the source cannot tell (the loop's last poll stands).
  virtual bool GetReleasePoint(const LWindow* window, Point& outWhere) {
    (void)window;
    (void)outWhere;
    return false;
  }
  // Drops the button presses and releases still queued for the windows (their frames too): a
  // loop that waits for a second press, has followed one, or takes a click anywhere on the screen
  // (an eyedropper) takes them itself.
  virtual void DiscardClicks() {}
};

// A source over a system that queues each button change with the point where it happened (as
// Windows does). The pointer can move on and the button come up between two polls of a loop that
// follows the pointer (a quick drag, a busy machine): the button then reads as held for one more
// poll, and that poll's pointer is the point where it came up, so every such loop ends at the
// release, not at its last poll. A loop that polled no pointer during the click, or whose last
// poll already stood at the release, ends at once.
class QueuedReleaseMouseSource : public MouseSource {
 public:
  // The button's release waiting in the queue: its screen point and its time stamp (which, with
  // the point, tells one release from the next).
  struct Release {
    Point where;
    UInt32 when;
  };
  bool StillDown() final;
  Point GetMouse(const LWindow* window) final;
  bool GetReleasePoint(const LWindow* window, Point& outWhere) final;

 protected:
  // The button held as the system's state has it now.
  virtual bool ButtonHeld() = 0;
  // The release not yet taken from the queue; false when none waits.
  virtual bool QueuedRelease(Release& outRelease) = 0;
  // The pointer now, on the screen; `followingClick` while a loop follows a held button (the
  // source may then take the moves queued for the program as its own).
  virtual Point CursorNow(bool followingClick) = 0;
  // A screen point in the port coordinates of `window` (null: the screen's).
  virtual Point ToPort(const LWindow* window, Point screen) = 0;
  // StillDown has found the button held after it was up: a new click is followed.
  virtual void ClickBegins() {}

 private:
  bool mInClick = false;   // StillDown has answered true and not yet false
  bool mFollowed = false;  // GetMouse answered during the click
  Point mLastAnswer{0, 0};
  bool mOwed = false;  // the poll at the release point is under way
  Release mOwedRelease{};
  bool mEnded = false;  // mEndedRelease ended a click
  Release mEndedRelease{};
};

// Null puts the default back (button up, the mouse where the last click was). Process-wide as the
// one pointer is: every tracking loop and the plug-ins' glue read it.
void SetMouseSource(MouseSource* source);
MouseSource& GetMouseSource();

namespace UMouseTracking {

// Two clicks count as one double click when the second comes within this many ticks of the first
// and within this many pixels of it, in the same window.
constexpr UInt32 kDoubleClickTicks = 30;
constexpr SInt16 kDoubleClickSlop = 4;

// Called by the window for every click it hands out, before the pane takes it.
void NoteClick(const LWindow* window, const SMouseDownEvent& event);
// 1 for a single click, 2 for the second of a double click, and so on.
UInt16 GetClickCount();
void ResetClickCount();
// Called by a window as it goes: a click on it cannot begin a double click on another.
void ForgetWindow(const LWindow* window);

}  // namespace UMouseTracking
