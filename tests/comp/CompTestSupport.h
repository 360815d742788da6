// Small compositions for engine tests: solid and patterned clips, scripted services and an id
// source, all in a 30 frames a second base.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "comp/CompNodes.h"
#include "comp/NodeGraph.h"

namespace comptest {

inline Time Frames(SInt64 frames) { return Time(frames * 1000, 1000, 30000); }

// Lent to a test's graph (NodeGraph::SetIDSource), as a project lends itself to its compositions.
struct CountingIDs : ObjectIDSource {
  void NewObjectID(ObjectID* id) override {
    id->stamp = 7;
    id->serial = next++;
  }
  UInt32 next = 1;
};

// A graph lent a test's id source, as a project lends its compositions its own: what joins it
// without an id takes one.
struct IdGraph : NodeGraph {
  template <typename... Args>
  explicit IdGraph(ObjectIDSource& ids, Args&&... args) : NodeGraph(std::forward<Args>(args)...) {
    SetIDSource(&ids);
  }
};

// A clock that moves a second on every read, so every check reads the key; the key and the
// player are scripted.
struct ScriptedServices : EvalServices {
  UInt32 GetTicks() override { return ticks += 60; }
  bool IsEscapeDown() override { return escape; }
  void StopPlayer() override { ++stops; }
  UInt32 ticks = 1000;
  bool escape = false;
  int stops = 0;
};

// Frames made by a pattern function of (frame, x, y) -> B, G, R, A; counts the frames handed out.
struct PatternClip : ClipFrameSource {
  using Pattern = void (*)(SInt32 frame, SInt32 x, SInt32 y, UInt8* bgra);
  PatternClip(ObjectID id, SInt32 width, SInt32 height, Pattern pattern, SInt32 count = 100)
      : mID(id), mWidth(width), mHeight(height), mPattern(pattern), mCount(count) {}
  SInt32 GetFrameCount() const override { return mCount; }
  ObjectID GetClipID() const override { return mID; }
  std::string GetClipName() const override { return name; }
  void GetFrameSize(SInt32* w, SInt32* h) const override {
    *w = mWidth;
    *h = mHeight;
  }
  CompFramePtr GetClipFrame(SInt32 frame) override {
    ++served;
    if (keep && kept.count(frame)) return kept[frame];
    auto f = std::make_shared<CompFrame>(Rect{0, 0, SInt16(mHeight), SInt16(mWidth)});
    for (SInt32 y = 0; y < mHeight; ++y)
      for (SInt32 x = 0; x < mWidth; ++x) mPattern(frame, x, y, f->Pixel(x, y));
    if (keep) kept[frame] = f;
    return f;
  }
  ObjectID mID;
  SInt32 mWidth, mHeight;
  Pattern mPattern;
  SInt32 mCount;
  int served = 0;
  std::string name;
  // Keeps the frames made, as a clip in memory would (benchmarks time the composition alone).
  bool keep = false;
  std::map<SInt32, CompFramePtr> kept;
};

inline void Solid(SInt32, SInt32, SInt32, UInt8* p) {
  p[0] = 40;
  p[1] = 80;
  p[2] = 200;
  p[3] = 255;
}

}  // namespace comptest
