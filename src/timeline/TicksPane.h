// A scale of evenly spaced ticks along one edge of a pane ('TKpn'; the edge is its view record's
// value: 0 left, 1 top, 2 bottom, 3 right, any other drawn as the bottom): kTickCount divisions,
// every kMajorEvery-th tick long. Along the top, ticks closer than 2 pixels are thinned to every
// s-th, each still at its own place.
#pragma once

#include <vector>

#include "platform/classlib/LPane.h"

class TicksPane : public LPane {
 public:
  static constexpr ClassIDT class_ID = 'TKpn';
  enum : SInt32 { kLeftEdge = 0, kTopEdge = 1, kBottomEdge = 2, kRightEdge = 3 };
  static constexpr SInt32 kTickCount = 100, kMajorEvery = 10;
  static constexpr SInt16 kLongTick = 10, kShortTick = 4;

  TicksPane(const SPaneInfo& info, SInt32 edge) : LPane(info), mEdge(edge) {}
  ClassIDT GetClassID() const override { return class_ID; }
  void DrawSelf() override;

  struct Line {
    SInt16 h0, v0, h1, v1;
    bool operator==(const Line& o) const {
      return h0 == o.h0 && v0 == o.v0 && h1 == o.h1 && v1 == o.v1;
    }
  };
  // What is drawn in `frame`: the base line along the edge first, then one line per tick.
  static std::vector<Line> Lines(const Rect& frame, SInt32 edge, SInt32 count = kTickCount,
                                 SInt32 majorEvery = kMajorEvery);

 private:
  SInt32 mEdge;
};

void RegisterTicksPaneClass();
