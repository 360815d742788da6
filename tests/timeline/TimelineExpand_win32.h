// A new timeline window opens contracted (names and switches only): the program tests that work
// in its time column first expand it as a user does, with a click on Expand/Contract View.
#pragma once

#include <windows.h>

#include "tests/app/core/ProgramUnderTest_win32.h"
#include "tests/app/core/RealInput_win32.h"
#include "timeline/TimelineTable.h"

// The button's middle in the window's client, while the names column has its first width.
constexpr POINT kTimelineExpandButton{337, 12};

inline int TimelineClientWidth(HWND timeline) {
  RECT c{};
  GetClientRect(timeline, &c);
  return int(c.right);
}

// True once the timeline shows its time column: at once when it does, else after the click.
inline bool ExpandTimeline(HWND timeline) {
  constexpr int kContracted =
      CLayerTimelineTable::kOutlineWidth + CLayerTimelineTable::kNavigatorWidth;
  auto expanded = [&] { return TimelineClientWidth(timeline) > kContracted; };
  for (int attempt = 0; attempt < 3 && !expanded(); ++attempt) {
    // In front of the other documents, which may cover its button.
    SetForegroundWindow(GetAncestor(timeline, GA_ROOT));
    SendMessageA(GetParent(timeline), WM_MDIACTIVATE, WPARAM(timeline), 0);
    WaitForWindowToTake(timeline);
    ClickAt(ScreenPointOf(timeline, kTimelineExpandButton));
    WaitUntil(expanded, 5000);
  }
  return expanded();
}
