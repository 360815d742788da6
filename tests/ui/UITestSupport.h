// What the control tests share: a scripted mouse, a settable clock, a listener that keeps what it
// heard, and a headless window with a port to draw into.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "graphics/GraphicPort.h"
#include "platform/classlib/HeadlessViewBackend.h"
#include "platform/classlib/LBroadcaster.h"
#include "platform/classlib/LWindow.h"
#include "platform/classlib/UMouseTracking.h"
#include "platform/toolbox/Clock.h"
#include "platform/toolbox/QuickDraw.h"
#include "ui/buttons/PictureButtons.h"

namespace uitest {

// The mouse held down through `samples` (port points with their modifiers), then released. A
// tracking loop reads one sample per pass.
class ScriptedMouse : public MouseSource {
 public:
  struct Sample {
    SInt16 h, v;
    UInt16 modifiers;
  };
  explicit ScriptedMouse(std::vector<Sample> samples) : mSamples(std::move(samples)) {
    SetMouseSource(this);
  }
  ~ScriptedMouse() override { SetMouseSource(nullptr); }
  bool StillDown() override { return mAt < mSamples.size(); }
  Point GetMouse(const LWindow*) override {
    const Sample& s = mSamples[std::min(mAt, mSamples.size() - 1)];
    return Point{s.v, s.h};
  }
  UInt16 GetModifiers() override {
    return mSamples.empty() ? 0 : mSamples[std::min(mAt, mSamples.size() - 1)].modifiers;
  }
  void Pause() override { ++mAt; }

 private:
  std::vector<Sample> mSamples;
  size_t mAt = 0;
};

class ManualClock : public ToolboxClockSource {
 public:
  ManualClock() { SetToolboxClockSource(this); }
  ~ManualClock() override { SetToolboxClockSource(nullptr); }
  UInt32 Ticks() override { return ticks; }
  UInt32 Milliseconds() override { return ticks * 1000 / 60; }
  UInt32 SecondsSince1904() override { return 0; }
  SInt64 UtcSecondsSince1970() override { return 0; }
  UInt32 ticks = 1000;
};

struct Heard {
  MessageT message;
  SInt32 value;  // the first 32 bits the parameter points to (0 for none)
  bool hasParam;
};

class Ear : public LListener {
 public:
  std::vector<Heard> heard;
  void ListenToMessage(MessageT message, void* param) override {
    if (message == msg_BroadcasterDied) return;
    SInt32 value = 0;
    if (param != nullptr) std::memcpy(&value, param, sizeof value);
    heard.push_back({message, value, param != nullptr});
  }
  std::vector<SInt32> ValuesOf(MessageT message) const {
    std::vector<SInt32> values;
    for (const Heard& h : heard)
      if (h.message == message) values.push_back(h.value);
    return values;
  }
  size_t Count(MessageT message) const { return ValuesOf(message).size(); }
};

struct PStr {
  Str255 bytes;
  PStr(const std::string& text) {  // NOLINT: converts like a literal
    bytes[0] = UInt8(text.size());
    std::memcpy(bytes + 1, text.data(), text.size());
  }
  operator ConstStr255Param() const { return bytes; }
};

inline std::string Text(ConstStr255Param s) {
  return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

inline SMouseDownEvent Down(SInt16 h, SInt16 v, UInt16 modifiers = 0, UInt32 when = 0) {
  SMouseDownEvent event{};
  event.whereWindow = Point{v, h};
  event.whereLocal = event.whereWindow;
  event.macEvent.what = 1;  // mouse down
  event.macEvent.modifiers = modifiers;
  event.macEvent.when = when;
  return event;
}

// A headless window over a 'BGRA' port that is current while the test runs.
class ControlsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    static const bool ports = (InitPortSystem(), true);  // the offscreens of picture buttons
    (void)ports;
    SetDefaultViewBackend(&backend);
    SWindowInfo info;
    info.attributes = windAttr_Enabled | windAttr_Targetable | windAttr_Regular;
    info.width = 320;
    info.height = 200;
    window = new LWindow(info, nullptr);
    window->Show();
    const Rect bounds{0, 0, 200, 320};
    ASSERT_EQ(QTNewGWorld(&world, k32BGRAPixelFormat, &bounds, nullptr, nullptr, 0), noErr);
    GetGWorld(&savedPort, &savedDevice);
    SetGWorld(world, nullptr);
    UMouseTracking::ResetClickCount();
  }
  void TearDown() override {
    SetGWorld(savedPort, savedDevice);
    DisposeGWorld(world);
    delete window;
    // The buttons' drawn images are ports the cache keeps: a later case counts every port.
    CButton::PurgeImageCache();
    SetDefaultViewBackend(nullptr);
  }
  SPaneInfo Info(SInt32 left, SInt32 top, SInt16 width, SInt16 height, PaneIDT id = 0) {
    SPaneInfo info;
    info.paneID = id;
    info.left = left;
    info.top = top;
    info.width = width;
    info.height = height;
    info.superView = window;
    return info;
  }
  SInt32 Invalidations() const {
    const HeadlessViewBackend::WindowState* state = backend.StateOf(*window);
    return state != nullptr ? state->invalidations : 0;
  }
  // The pixel of the port at (h, v) as 0xRRGGBB.
  UInt32 PixelAt(SInt16 h, SInt16 v) {
    RGBColor c{};
    GetCPixel(h, v, &c);
    return UInt32(c.red >> 8) << 16 | UInt32(c.green >> 8) << 8 | UInt32(c.blue >> 8);
  }

  HeadlessViewBackend backend;
  LWindow* window = nullptr;
  GWorldPtr world = nullptr;
  CGrafPtr savedPort = nullptr;
  GDHandle savedDevice = nullptr;
};

}  // namespace uitest
