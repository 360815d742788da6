// A new timeline window opens contracted (names and switches only): the program tests that work
// in its time column first expand it as a user does, with a click on Expand/Contract View.
#pragma once

#include <windows.h>

#include <vector>

#include "tests/app/core/ProgramUnderTest_win32.h"
#include "tests/app/core/RealInput_win32.h"
#include "timeline/TimelineTable.h"
#include "timeline/TimelineWindow_win32.h"

inline int TimelineClientWidth(HWND timeline) {
  RECT c{};
  GetClientRect(timeline, &c);
  return int(c.right);
}

// The divider between the names and the time column as the window draws it while the time column
// shows: the client x of the one-pixel line that runs from the ruler down to the span band; -1
// while the window is contracted.
inline int TimelineDividerX(HWND timeline) {
  RECT c{};
  GetClientRect(timeline, &c);
  const int top = TimelineWindow::kRulerHeight,
            bottom = int(c.bottom) - TimelineWindow::kSpanBandHeight;
  if (bottom <= top + 2 || c.right <= 0) return -1;
  constexpr unsigned kDivider = 0x969696;  // RGB 150, 150, 150
  std::vector<std::vector<unsigned>> lines;
  for (int y : {top, (top + bottom) / 2, bottom - 1}) {
    POINT from{0, y};
    ClientToScreen(timeline, &from);
    lines.push_back(ScreenAreaPixels(RECT{from.x, from.y, from.x + c.right, from.y + 1}));
  }
  for (int x = 0; x < int(c.right); ++x) {
    bool line = true;
    for (const auto& pixels : lines)
      line = line && size_t(x) < pixels.size() && (pixels[size_t(x)] & 0xFFFFFF) == kDivider;
    if (line) return x;
  }
  return -1;
}

// The names column's width as the window shows it: up to the divider while the time column shows,
// the client less the navigator column while contracted (the names take the window's width then).
inline int TimelineNamesWidth(HWND timeline) {
  const int divider = TimelineDividerX(timeline);
  return divider >= 0 ? divider + 1
                      : TimelineClientWidth(timeline) - CLayerTimelineTable::kNavigatorWidth;
}

// The middle of Expand/Contract View in the window's client: it keeps its place from the names
// column's right edge.
inline POINT TimelineExpandButton(HWND timeline) {
  return POINT{337 + TimelineNamesWidth(timeline) - CLayerTimelineTable::kOutlineWidth, 12};
}

// True once the timeline shows its time column: at once when it does, else after the click.
inline bool ExpandTimeline(HWND timeline) {
  auto expanded = [&] { return TimelineDividerX(timeline) >= 0; };
  for (int attempt = 0; attempt < 3 && !expanded(); ++attempt) {
    // In front of the other documents, which may cover its button.
    SetForegroundWindow(GetAncestor(timeline, GA_ROOT));
    SendMessageA(GetParent(timeline), WM_MDIACTIVATE, WPARAM(timeline), 0);
    WaitForWindowToTake(timeline);
    WaitForWindowToShow(timeline);
    ClickAt(ScreenPointOf(timeline, TimelineExpandButton(timeline)));
    WaitUntil(expanded, 5000);
  }
  return expanded();
}

// The rows as the window shows them, read once from the screen: rows have heights of their own (a
// layer's row is twice a parameter's), and each row's band ends on its separator line, drawn
// across the whole width over everything else of the row. Element i is the client y of the top
// of row i + 1; the last element is the bottom of the last row.
inline std::vector<int> TimelineRowEdges(HWND timeline) {
  RECT c{};
  GetClientRect(timeline, &c);
  POINT from{1, TimelineWindow::kRulerHeight};
  ClientToScreen(timeline, &from);
  const int rowsBottom = int(c.bottom) - TimelineWindow::kSpanBandHeight;
  const RECT column{from.x, from.y, from.x + 1, from.y + rowsBottom - TimelineWindow::kRulerHeight};
  std::vector<int> edges{TimelineWindow::kRulerHeight};
  if (column.bottom <= column.top) return edges;
  const std::vector<unsigned> pixels = ScreenAreaPixels(column);
  constexpr unsigned kSeparator = 0xC8C8C8;  // RGB 200, 200, 200
  for (size_t i = 0; i < pixels.size(); ++i)
    if ((pixels[i] & 0xFFFFFF) == kSeparator)
      edges.push_back(TimelineWindow::kRulerHeight + int(i) + 1);
  return edges;
}

// Row `row`'s top and height in the timeline's client. A row the window does not show yet (just
// opened) is waited for a while; past the last row, rows of the table's height follow it.
struct TimelineRowBand {
  int top, height;
  int Middle() const { return top + height / 2; }
};
inline TimelineRowBand TimelineRowAt(HWND timeline, int row) {
  std::vector<int> edges = TimelineRowEdges(timeline);
  if (int(edges.size()) <= row)
    WaitUntil([&] { return int((edges = TimelineRowEdges(timeline)).size()) > row; }, 3000);
  if (row >= 1 && int(edges.size()) > row)
    return {edges[size_t(row - 1)], edges[size_t(row)] - edges[size_t(row - 1)]};
  const int past = row - (int(edges.size()) - 1);
  return {edges.back() + (past - 1) * CLayerTimelineTable::kRowHeight,
          CLayerTimelineTable::kRowHeight};
}
inline int TimelineRowMiddle(HWND timeline, int row) {
  return TimelineRowAt(timeline, row).Middle();
}

// The middle of row `row`'s stopwatch in the timeline's client.
inline POINT TimelineStopwatchAt(HWND timeline, int row) {
  return POINT{TimelineWindow::StopwatchLeft(SInt16(TimelineNamesWidth(timeline))) +
                   TimelineWindow::kStopwatchSize / 2,
               TimelineRowMiddle(timeline, row)};
}

// Row `row`'s value fields as the window places them, a row of the control kind (shown as a
// percentage with `percent`).
inline std::vector<ValueFieldPlace> TimelineFieldPlaces(HWND timeline, int row, SInt32 kind,
                                                        bool percent = false) {
  const TimelineRowBand band = TimelineRowAt(timeline, row);
  return ValueFieldPlaces(kind, SInt16(TimelineNamesWidth(timeline)), SInt16(band.top),
                          SInt16(band.height), percent);
}

// The middle of row `row`'s last (rightmost) value field in the timeline's client; the window's
// top left corner for a kind without fields, a click there reaching no field.
inline POINT TimelineFieldMiddle(HWND timeline, int row, SInt32 kind, bool percent = false) {
  const std::vector<ValueFieldPlace> places = TimelineFieldPlaces(timeline, row, kind, percent);
  if (places.empty()) return POINT{0, 0};
  const Rect& r = places.back().rect;
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}
