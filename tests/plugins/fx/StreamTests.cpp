// Sequence-data streams: the bytes of each value, alignment, growth, and reads past the end.
#include "plugins/AELib/HandleReadStream.h"
#include "plugins/AELib/HandleWriteStream.h"
#include "tests/plugins/fx/ProbeEffect.h"

using namespace pftest;
using aelib::HandleReadStream;
using aelib::HandleWriteStream;

namespace {

TEST_F(ProbeTest, StreamBytesAndAlignment) {
  std::vector<uint8_t> bytes;
  int32_t length = 0;
  PF_HandleSize capacity = 0;
  ASSERT_EQ(RenderWith([&](Probe&) {
              HandleWriteStream w(host.Utils().host_new_handle(4));
              w.WriteByte(0xAB);                    // 0
              w.WriteLong(1);                       // 4..7
              w.WriteShort(-2);                     // 8..9
              w.WriteDouble(1.0);                   // 12..19
              w.WriteByte(7);                       // 20
              w.WritePixel(Px(255, 1, 2, 3));       // 21..24, unaligned
              w.WriteRect(PF_Rect{1, -1, 300, 4});  // 26..33
              w.WriteBool(true);                    // 34
              length = w.Length();
              PF_Handle h = w.Detach();
              capacity = host.Utils().host_get_handle_size(h);
              bytes = host.HandleBytes(h);
              host.Utils().host_dispose_handle(h);
            }),
            PF_Err_NONE);
  EXPECT_EQ(length, 35);
  EXPECT_EQ(capacity, 64u);  // 4 doubled until it held what came
  bytes.resize(size_t(length));
  const std::vector<uint8_t> want = {0xAB, 0,    0,    0,    0x00, 0x00, 0x00, 0x01, 0xFF,
                                     0xFE, 0,    0,    0x3F, 0xF0, 0x00, 0x00, 0x00, 0x00,
                                     0x00, 0x00, 0x07, 0xFF, 0x01, 0x02, 0x03, 0,    0x00,
                                     0x01, 0xFF, 0xFF, 0x01, 0x2C, 0x00, 0x04, 0x01};
  for (size_t k : {1u, 2u, 3u, 10u, 11u, 25u}) bytes[k] = 0;  // padding is not defined
  EXPECT_EQ(bytes, want);
}

TEST_F(ProbeTest, StreamOffsetsAndGrowth) {
  std::vector<int32_t> ends;
  std::vector<PF_HandleSize> capacities;
  ASSERT_EQ(RenderWith([&](Probe&) {
              HandleWriteStream w(host.Utils().host_new_handle(64));
              w.WriteLong(5);
              w.WriteShort(6);
              w.WriteDouble(7);
              ends.push_back(w.Length());  // 0, 4, 8: 16
              HandleWriteStream g(host.Utils().host_new_handle(8));
              const uint8_t twenty[40] = {};
              g.WriteBytes(twenty, 20);
              PF_Handle h = g.Detach();
              capacities.push_back(host.Utils().host_get_handle_size(h));
              HandleWriteStream g2(h);
              g2.WriteBytes(twenty, 20);
              g2.WriteBytes(twenty, 40);
              capacities.push_back(host.Utils().host_get_handle_size(g2.Detach()));
            }),
            PF_Err_NONE);
  EXPECT_EQ(ends, (std::vector<int32_t>{16}));
  EXPECT_EQ(capacities, (std::vector<PF_HandleSize>{32, 64}));
}

TEST_F(ProbeTest, StreamReadsBackAndStopsAtTheEnd) {
  struct Read {
    double d = 0;
    int32_t l = 0;
    int16_t s = 0;
    uint8_t b = 0;
    bool t = false;
    PF_Pixel p{};
    PF_Rect r{};
  } got;
  PF_Handle kept = nullptr;
  ASSERT_EQ(RenderWith([&](Probe&) {
              HandleWriteStream w(host.Utils().host_new_handle(16));
              w.WriteDouble(-2.5);
              w.WriteLong(-70000);
              w.WriteShort(-300);
              w.WriteByte(9);
              w.WriteBool(true);
              w.WritePixel(Px(1, 2, 3, 4));
              w.WriteRect(PF_Rect{-5, 6, 7, 8});
              kept = w.Detach();
              HandleReadStream r(kept);
              got.d = r.ReadDouble();
              got.l = r.ReadLong();
              got.s = r.ReadShort();
              got.b = r.ReadByte();
              got.t = r.ReadBool();
              got.p = r.ReadPixel();
              r.ReadRect(got.r);
            }),
            PF_Err_NONE);
  EXPECT_EQ(got.d, -2.5);
  EXPECT_EQ(got.l, -70000);
  EXPECT_EQ(got.s, -300);
  EXPECT_EQ(got.b, 9);
  EXPECT_TRUE(got.t);
  EXPECT_EQ(got.p, Px(1, 2, 3, 4));
  EXPECT_EQ(got.r.top, -5);
  EXPECT_EQ(got.r.right, 8);

  // One long too many in a handle of exactly four bytes: nothing is read, the command fails.
  PF_Handle four = host.NewHandleHolding({0, 0, 0, 1});
  int32_t first = 0;
  EXPECT_EQ(RenderWith([&](Probe&) {
              HandleReadStream r(four);
              first = r.ReadLong();
              r.ReadLong();
            }),
            512);
  EXPECT_EQ(first, 1);
  EXPECT_NE(Message().find("Assert Failed in Wide Soften\rFile: AELib/HandleReadStream"),
            std::string::npos)
      << Message();
  // A reader of an empty handle is a fatal error.
  PF_Handle empty = host.NewHandleHolding({});
  EXPECT_EQ(RenderWith([&](Probe&) { HandleReadStream r(empty); }), 512);
  EXPECT_EQ(Message(), "Fatal Internal Error in Wide Soften");
  host.DisposeHeld(four);
  host.DisposeHeld(empty);
  host.DisposeHeld(kept);
}

TEST_F(ProbeTest, AWriterAbandonedByAnErrorFreesItsHandle) {
  const int before = host.LiveHandles();
  EXPECT_EQ(RenderWith([&](Probe&) {
              HandleWriteStream w(host.Utils().host_new_handle(8));
              w.WriteLong(1);
              throw PF_Err(517);
            }),
            517);
  EXPECT_EQ(host.LiveHandles(), before);
  EXPECT_EQ(RenderWith([&](Probe&) { HandleWriteStream w(nullptr); }), 512);
  EXPECT_NE(Message().find("AELib/HandleWriteStream"), std::string::npos);
  // Growing without memory: out of memory, and the old block still goes.
  host.FailAllocation(2);
  EXPECT_EQ(RenderWith([&](Probe&) {
              HandleWriteStream w(host.Utils().host_new_handle(4));
              w.WriteDouble(1);
            }),
            PF_Err_OUT_OF_MEMORY);
  EXPECT_EQ(host.LiveHandles(), before);
}

}  // namespace
