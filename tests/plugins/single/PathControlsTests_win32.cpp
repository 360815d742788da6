// Motion Text's scrubbers drawn by its DLL with GDI: bitmap 128 of the module copied into the
// control's frame, the pressed button inverted, and the path drawn in the composition window.
#include "tests/plugins/single/SingleCases.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "tests/plugins/host/PluginDll_win32.h"

#include <cstring>
#include <string>

using namespace pftest;

namespace {

// A 32-bit top-down memory context to draw into.
struct Canvas {
  static constexpr int kW = 240, kH = 60;
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  // A GDI bitmap can't be deleted while it is selected into a context, so the original object is
  // kept here for the destructor to select back.
  HGDIOBJ previous = nullptr;
  uint32_t* bits = nullptr;
  Canvas() {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = kW;
    // The negative height makes the section top-down, so row y starts at bits[y * kW], which is
    // the indexing At uses.
    info.bmiHeader.biHeight = -kH;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    dc = CreateCompatibleDC(nullptr);
    void* p = nullptr;
    bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &p, nullptr, 0);
    bits = static_cast<uint32_t*>(p);
    previous = SelectObject(dc, bitmap);
    // Every byte becomes 0x11, so a pixel nothing has drawn on reads back as 0x111111 through At.
    std::memset(bits, 0x11, size_t(kW) * kH * 4);
  }
  ~Canvas() {
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  // GDI may batch drawing calls, so the queue is flushed before the memory is read directly. The
  // mask drops the unused top byte and leaves 0xRRGGBB.
  uint32_t At(int x, int y) {
    GdiFlush();
    return bits[y * kW + x] & 0xFFFFFF;
  }
};

TEST(PathControlsWin32, ScrubbersAreDrawnFromTheModulesBitmapAndThePressedBoxInverts) {
  HMODULE module = LoadPluginDll(std::string(VISTREL_PLUGIN_DIR) + "/DUZORIRA.aex");
  ASSERT_NE(module, nullptr);
  auto entry =
      reinterpret_cast<PF_EffectEntry>(reinterpret_cast<void*>(GetProcAddress(module, "main")));
  {
    // The host lives in an inner block so that it is destroyed before FreeLibrary unmaps the code
    // behind entry.
    TestHost host(100, 50);
    host.Call(entry, PF_Cmd_GLOBAL_SETUP);
    // The setup call leaves its global data in the output record; later commands read it from the
    // input record, so it is carried over by hand.
    host.InData().global_data = host.OutData().global_data;
    ASSERT_EQ(host.Call(entry, PF_Cmd_PARAMS_SETUP), PF_Err_NONE);
    TestWorld input(100, 50);
    host.BuildParams(input);
    Canvas canvas;
    PF_ContextRecord context{};
    context.w_type = PF_Window_EFFECT;
    context.cgrafptr = canvas.dc;
    // contextH is a pointer to a pointer, so this variable has to stay alive for as long as events
    // are sent.
    PF_ContextRecord* contextPtr = &context;
    PF_EventExtra event{};
    event.contextH = &contextPtr;
    event.effect_win.area = PF_EA_CONTROL;
    // The order is top, left, bottom, right: the frame starts at x 8, y 10, which is why the
    // samples below add 8 to x and 10 to y.
    event.effect_win.current_frame = PF_Rect{10, 8, 52, 227};
    event.e_type = PF_Event_DRAW;
    ASSERT_EQ(host.Call(entry, PF_Cmd_EVENT, nullptr, &event), PF_Err_NONE);
    EXPECT_EQ(canvas.At(8 + 1, 10 + 1), 0xC0C0C0u) << "the control's background";
    EXPECT_EQ(canvas.At(8 + 20, 10 + 12), 0xCCCCCCu) << "the Move button's face";
    EXPECT_EQ(canvas.At(8 + 150, 10 + 12), 0xCCCCCCu) << "the Scale button's face";
    EXPECT_EQ(canvas.At(4, 4), 0x111111u) << "nothing outside the frame";

    // A press on Scale.
    event.e_type = PF_Event_DO_CLICK;
    // The vertical coordinate comes first here too, so the click lands on (158, 22), the very
    // pixel sampled for the Scale face.
    event.u.do_click.screen_point = PF_Point{int16_t(10 + 12), int16_t(8 + 150)};
    event.u.do_click.modifiers = 0;
    ASSERT_EQ(host.Call(entry, PF_Cmd_EVENT, nullptr, &event), PF_Err_NONE);
    EXPECT_EQ(event.evt_out_flags, PF_EO_HANDLED_EVENT);
    // Inversion turns 0xCCCCCC into 0xFFFFFF - 0xCCCCCC = 0x333333.
    EXPECT_EQ(canvas.At(8 + 150, 10 + 12), 0x333333u) << "the pressed Scale box inverted";
    EXPECT_EQ(canvas.At(8 + 20, 10 + 12), 0xCCCCCCu);
    // The drag ends at once (the button is not down here), committing the unchanged path.
    event.e_type = PF_Event_DRAG;
    ASSERT_EQ(host.Call(entry, PF_Cmd_EVENT, nullptr, &event), PF_Err_NONE);
    EXPECT_EQ(event.u.do_click.continue_refcon[1], 0);

    // The path in a composition window, in the text colour (white by default), no view map.
    Canvas comp;
    context.w_type = PF_Window_COMP;
    context.cgrafptr = comp.dc;
    // The union still holds the click's data, so it is cleared before it is used for a draw event.
    std::memset(&event.u, 0, sizeof event.u);
    event.e_type = PF_Event_DRAW;
    // Coordinates are 16.16 fixed point. All four points share y 20, so the path is a flat line
    // and row 21 must stay untouched.
    for (int i = 10; i <= 13; ++i) host.Param(i).u.td.y_value = 20 << 16;
    host.Param(10).u.td.x_value = 10 << 16;
    host.Param(11).u.td.x_value = 20 << 16;
    host.Param(13).u.td.x_value = 30 << 16;
    // In path order the points are 10, 11, 13, 12: parameter 12 holds the far end at x 40 and 13
    // the point before it at x 30.
    host.Param(12).u.td.x_value = 40 << 16;
    ASSERT_EQ(host.Call(entry, PF_Cmd_EVENT, nullptr, &event), PF_Err_NONE);
    EXPECT_EQ(comp.At(10, 20), 0xFFFFFFu);
    EXPECT_EQ(comp.At(25, 20), 0xFFFFFFu);
    EXPECT_EQ(comp.At(40, 20), 0xFFFFFFu);
    EXPECT_EQ(comp.At(25, 21), 0x111111u);
    host.Call(entry, PF_Cmd_GLOBAL_SETDOWN);
    EXPECT_EQ(host.LiveHandles(), 0);
  }
  FreeLibrary(module);
}

}  // namespace
