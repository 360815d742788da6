/*
 * Checks the port system from its format and mode tables up to counted handles, locks and saved
 * drawing state. The handle and lock tests run on PortTest, which wants an empty port list at the
 * start, so no handle may outlive its test. Much of what they watch is shared by all ports: the
 * list in order of last use, the pool of released worlds, the byte budget and the current Toolbox
 * port. Locks and state changes end with their scope, so the inner braces decide when something is
 * released or restored.
 */
#include <algorithm>

#include "platform/toolbox/Pictures.h"
#include "tests/graphics/GraphicPortTestSupport.h"

namespace {

// Compares addresses only and never follows the pointer, so it can be asked about a port that has
// already been deleted.
bool OnList(const GraphicPort* port) {
  auto list = GetOffscreenPortList();
  return std::find(list.begin(), list.end(), port) != list.end();
}

TEST(PixelFormatTest, DepthColorAndForDepthTables) {
  struct Row {
    PixelFormat format;
    SInt32 depth;  // 0: refused
    int color;     // -1: refused
  };
  // The two functions refuse different formats: kPixelFormatB16G and kPixelFormatB64A have no
  // depth here but still answer the colour question, while the last two rows are refused by both.
  const Row rows[] = {
      {1, 1, 0},
      {8, 8, 1},
      {16, 16, 1},
      {24, 24, 1},
      {32, 32, 1},
      {36, 4, 0},
      {40, 8, 0},
      {kPixelFormatBGRA, 32, 1},
      {kPixelFormat24BG, 24, 1},
      {kPixelFormatL555, 16, 1},
      {kPixelFormatB16G, 0, 0},
      {kPixelFormatB64A, 0, 1},
      {2, 0, -1},
      {0x41424752, 0, -1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.format);
    if (r.depth)
      EXPECT_EQ(PixelFormatDepth(r.format), r.depth);
    else
      EXPECT_EQ(ThrownCode([&] { PixelFormatDepth(r.format); }), -1);
    if (r.color >= 0)
      EXPECT_EQ(PixelFormatIsColor(r.format), r.color == 1);
    else
      EXPECT_EQ(ThrownCode([&] { PixelFormatIsColor(r.format); }), -1);
  }
  struct DepthRow {
    SInt32 depth;
    PixelFormat color, grey;
  };
  // The colour flag matters only at depths 16 and 8; the other rows give one format for both.
  // Depth 0 is taken as 32.
  const DepthRow depths[] = {{0, kPixelFormatBGRA, kPixelFormatBGRA},
                             {32, kPixelFormatBGRA, kPixelFormatBGRA},
                             {24, kPixelFormat24BG, kPixelFormat24BG},
                             {16, kPixelFormatL555, kPixelFormatB16G},
                             {8, 8, 40},
                             {4, 36, 36},
                             {1, 1, 1},
                             {64, kPixelFormatB64A, kPixelFormatB64A}};
  for (const DepthRow& d : depths) {
    EXPECT_EQ(PixelFormatForDepth(d.depth, true), d.color) << d.depth;
    EXPECT_EQ(PixelFormatForDepth(d.depth, false), d.grey) << d.depth;
  }
  for (SInt32 bad : {-1, 2, 15, 33, 128})
    EXPECT_EQ(ThrownCode([&] { PixelFormatForDepth(bad, true); }), -1);
}

TEST(PixelFormatTest, CopyAndPenModes) {
  // Indexed by copy mode. Modes 3 and 6 share 37, and modes 4 and 5 share 39, so the mapping can't
  // be undone exactly.
  const SInt16 qd[11] = {0, 2, 64, 37, 39, 39, 37, 35, 32, 36, 33};
  for (CopyMode m = 0; m <= 10; ++m) EXPECT_EQ(CopyModeToQDMode(m), qd[m]);
  EXPECT_EQ(ThrownCode([] { CopyModeToQDMode(11); }), -1);
  EXPECT_EQ(ThrownCode([] { CopyModeToQDMode(-1); }), -1);
  // The way back picks the lower of two modes sharing a value: 5 goes to 39 and returns as 4, 6
  // goes to 37 and returns as 3.
  EXPECT_EQ(QDModeToCopyMode(CopyModeToQDMode(5)), 4);
  EXPECT_EQ(QDModeToCopyMode(CopyModeToQDMode(6)), 3);
  // 2 and 64 are produced by the forward table but have no way back; 1 and 34 are not in it at
  // all.
  for (SInt16 bad : {1, 2, 64, 34})
    EXPECT_EQ(ThrownCode([&] { QDModeToCopyMode(bad); }), -1) << bad;
  // Two pen modes lead to each flag, 0 and 8 to plain, 2 and 10 to xor, but the way back gives
  // only 8 or 10.
  EXPECT_EQ(PenModeIsXor(0), 0);
  EXPECT_EQ(PenModeIsXor(8), 0);
  EXPECT_EQ(PenModeIsXor(2), 1);
  EXPECT_EQ(PenModeIsXor(10), 1);
  EXPECT_EQ(ThrownCode([] { PenModeIsXor(9); }), -1);
  EXPECT_EQ(PenModeForXorFlag(0), 8);
  EXPECT_EQ(PenModeForXorFlag(1), 10);
  EXPECT_EQ(ThrownCode([] { PenModeForXorFlag(2); }), -1);
  // Formats without channel offsets give null, not an exception, so callers have to test the
  // result.
  EXPECT_EQ(ChannelOffsetsForFormat(24), nullptr);
  EXPECT_EQ(ChannelOffsetsForFormat(40), nullptr);
}

using GrPortPtrTest = PortTest;

TEST_F(GrPortPtrTest, CopiesCountHoldersAndTheLastReleaseDeletes) {
  GrPortPtr a = NewPort(64, 64);
  GraphicPort* port = a.Get();
  EXPECT_EQ(port->GetRefCount(), 1);
  {
    GrPortPtr b(a);
    EXPECT_EQ(port->GetRefCount(), 2);
    // The port records the address of each handle holding it, not just their number.
    EXPECT_EQ(port->GetHolders().count(&b), 1u);
  }
  EXPECT_EQ(port->GetRefCount(), 1);
  // Taken before the release so the check doesn't depend on the pool's earlier size. The last
  // release takes the port off the list and leaves one more entry in the pool.
  size_t pool = GetReusePoolSize();
  a.Release();
  EXPECT_TRUE(a.IsEmpty());
  // `port` is dangling by now and serves only as an address to look for.
  EXPECT_FALSE(OnList(port));
  EXPECT_EQ(GetReusePoolSize(), pool + 1);
}

TEST_F(GrPortPtrTest, AssignmentSelfAndEmpty) {
  GrPortPtr a = NewPort(16, 16);
  GraphicPort* port = a.Get();
  GrPortPtr& alias = a;
  a = alias;  // self-assignment keeps the port
  EXPECT_EQ(a.Get(), port);
  EXPECT_EQ(port->GetRefCount(), 1);
  // Assigning the raw pointer of the port already held must not let the count reach 0 on the way,
  // which would delete the port.
  a = a.Get();
  EXPECT_EQ(port->GetRefCount(), 1);
  GrPortPtr empty1, empty2;
  EXPECT_FALSE(empty1 != empty2);
  EXPECT_TRUE(a != empty1);
  a = empty1;
  EXPECT_TRUE(a.IsEmpty());
  // Going through an empty handle throws instead of following a null pointer.
  EXPECT_EQ(ThrownCode([&] { a->GetRowBytes(); }), 'nilP');
}

// An object that owns the only handle to a port, and is itself reachable only through it.
TEST_F(GrPortPtrTest, AssigningFromAHandleOwnedByTheReleasedPortIsSafe) {
  GrPortPtr outer = NewPort(16, 16);
  GrPortPtr inner = NewPort(8, 8);
  GraphicPort* innerPort = inner.Get();
  // Drops the 16 by 16 port and makes `outer` a second holder of the inner one, hence the count of
  // 2 below.
  outer = inner;
  inner = outer;  // same port: nothing moves
  EXPECT_EQ(outer.Get(), innerPort);
  EXPECT_EQ(innerPort->GetRefCount(), 2);
}

TEST_F(GrPortPtrTest, CurrentPortValueWrapsTheToolboxPort) {
  GrPortPtr own = NewPort(32, 32);
  GWorldPtr world = nullptr;
  Rect r = MakeRect(0, 0, 10, 10);
  // Made directly by the Toolbox, so the port system doesn't know this world and has to wrap it.
  ASSERT_EQ(QTNewGWorld(&world, k32BGRAPixelFormat, &r, nullptr, nullptr, 0), noErr);
  {
    StPortChange change(world);
    // Both handles share one wrapper, which therefore counts two holders. They are declared after
    // the port change, so they are gone before the previous port returns.
    GrPortPtr a(kCurrentPortPtr), b(kCurrentPortPtr);
    EXPECT_EQ(a.Get(), b.Get());
    EXPECT_TRUE(a->IsWrapper());
    EXPECT_EQ(a->GetRefCount(), 2);
    EXPECT_EQ(a->GetPixelFormat(), kPixelFormatBGRA);
    EXPECT_EQ(a->GetChannelOffsets(), &kBGRAChannelOffsets);
    EXPECT_EQ(a->GetCleanMark(), 0u);
  }
  {
    StPortChange change(own, kLockRead);
    GrPortPtr c(kCurrentPortPtr);
    EXPECT_EQ(c.Get(), own.Get()) << "an own port's world is found as the own port";
    EXPECT_EQ(GetOffscreenPortList().front(), own.Get());
  }
  // The world belongs to this test and is disposed of once the handles wrapping it have gone.
  DisposeGWorld(world);
}

TEST_F(GrPortPtrTest, NewOffscreenReleasesTheOldPortEvenWhenItFails) {
  GrPortPtr p = NewPort(20, 20);
  GraphicPort* old = p.Get();
  SetGWorldBudgetForTesting(0);  // nothing remains and nothing can be purged
  // The old port is let go before the new one is made, so a failure leaves the handle empty
  // instead of still holding the old port.
  EXPECT_EQ(ThrownCode([&] {
              GraphicPort::NewOffscreen(p, MakeRect(0, 0, 30, 30), kPixelFormatBGRA, 0, 1);
            }),
            'nilP');
  EXPECT_TRUE(p.IsEmpty());
  EXPECT_FALSE(OnList(old));
  SetGWorldBudgetForTesting(512u << 20);
}

TEST_F(GrPortPtrTest, NewPortsHaveSerialsCountersAndTouchOrder) {
  GrPortPtr a = NewPort(16, 16), b = NewPort(16, 16);
  EXPECT_EQ(b->GetSerialNumber(), a->GetSerialNumber() + 1);
  // A new port starts with change count and clean mark both at 1, and its disk mark at 0.
  EXPECT_EQ(a->GetChangeCount(), 1u);
  EXPECT_EQ(a->GetCleanMark(), 1u);
  EXPECT_EQ(a->GetDiskMark(), 0u);
  EXPECT_TRUE(a->IsResident());
  EXPECT_EQ(a->GetPenWidth(), 1);
  EXPECT_EQ(a->GetXorFlag(), 0);
  // The list runs from most to least recently used: a new port enters at the front, and Touch
  // brings an older one back there.
  EXPECT_EQ(GetOffscreenPortList().front(), b.Get());
  a->Touch();
  EXPECT_EQ(GetOffscreenPortList().front(), a.Get());
  EXPECT_EQ(GetOffscreenPortList().back(), b.Get());
}

TEST_F(GrPortPtrTest, PooledWorldIsReusedForTheSameFormatAndSizeOnly) {
  GrPortPtr a = NewPort(640, 480);
  {
    StPortChange c(a, kLockWrite);
    // Colours left in the world on purpose, so that the checks below can tell whether reuse resets
    // them to black on white.
    RGBColor red = {65535, 0, 0};
    ::RGBForeColor(&red);
    ::RGBBackColor(&red);
  }
  GWorldPtr world = a->GetColorPort();
  a.Release();
  // Read after the release, while the world waits in the pool, so that taking it out again should
  // add nothing.
  UInt32 inUse = GetGWorldBytesInUse();
  GrPortPtr grey;
  GraphicPort::NewOffscreen(grey, MakeRect(0, 0, 480, 640), kPixelFormatGrey, 0, 1);
  EXPECT_NE(grey->GetColorPort(), world);
  GrPortPtr b;
  // 580 - 100 = 480 high and 690 - 50 = 640 wide: the size matches the pooled world although the
  // origin differs, and the world is moved to the new bounds.
  GraphicPort::NewOffscreen(b, MakeRect(100, 50, 580, 690), kPixelFormatBGRA, 0, 1);
  EXPECT_EQ(b->GetColorPort(), world);
  // 640 * 480 * 4 = 1228800 bytes: the grey world is counted at four bytes a pixel, even with
  // 8-bit pixels.
  EXPECT_EQ(GetGWorldBytesInUse(), inUse + 640u * 480 * 4) << "only the grey world was charged";
  Rect expect = MakeRect(100, 50, 580, 690);
  EXPECT_TRUE(MacEqualRect(&b->Bounds(), &expect));
  EXPECT_TRUE(MacEqualRect(&world->portRect, &expect));
  RGBColor fore, back;
  b->GetForeColor(&fore);
  b->GetBackColor(&back);
  EXPECT_EQ(fore.red, 0);
  EXPECT_EQ(back.green, 65535);
  Rect clip;
  GetRegionBounds(world->clipRgn, &clip);
  // Reuse also opens the clip to the full 16-bit range, so no clip of the previous user carries
  // over.
  EXPECT_EQ(clip.left, -32768);
  EXPECT_EQ(clip.right, 32767);
}

TEST_F(GrPortPtrTest, ChangePixelFormatKeepsIdentityAndPoolsTheOldWorld) {
  GrPortPtr p = NewPort(50, 40);
  // The port takes ownership of the tag.
  p->SetTag(new PortClipTag(nullptr, 7));
  GrPortPtr other(p);
  SInt32 serial = p->GetSerialNumber();
  GWorldPtr oldWorld = p->GetColorPort();
  // Only the world is exchanged. Serial number, holders and tags stay, so `other` sees the new
  // format as well, and the old world goes to the back of the pool.
  p->ChangePixelFormat(kPixelFormatGrey);
  EXPECT_EQ(p->GetPixelFormat(), kPixelFormatGrey);
  EXPECT_EQ(p->GetSerialNumber(), serial);
  EXPECT_EQ(p->GetRefCount(), 2);
  EXPECT_NE(p->GetTag(kPortClipTagKind), nullptr);
  EXPECT_EQ(p->GetChannelOffsets(), nullptr);
  EXPECT_EQ(p->GetPixelDepth(), 8);
  ASSERT_NE(GetReusePoolBack(), nullptr);
  EXPECT_EQ(GetReusePoolBack()->mWorld, oldWorld);
  {
    StLockPxls lock(p, kLockRead, kLockWait);
    EXPECT_EQ(ThrownCode([&] { p->ChangePixelFormat(kPixelFormatBGRA); }), -1)
        << "locked by someone else";
  }
}

// The engines take a port's bounds for its pixel map's rectangle: bounds larger than the pixels
// let them write past the pixels, so new bounds move the coordinates and keep the size.
TEST_F(GrPortPtrTest, SetBoundsKeepsTheBoundsOnThePixels) {
  GrPortPtr port = NewPort(32, 24);
  try {
    // MakeRect takes height before width, so this is 320 wide and 240 high, in the order the
    // message gives them.
    port->SetBounds(MakeRect(0, 0, 240, 320));
    ADD_FAILURE() << "bounds larger than the pixels taken";
  } catch (const LException& e) {
    EXPECT_EQ(e.GetErrorCode(), paramErr);
    EXPECT_STREQ(e.what(), "graphic port: bounds 320 by 240, the pixel map is 32 by 24");
  }
  // A refused call must leave the old bounds in place.
  Rect bounds = MakeRect(0, 0, 24, 32);
  EXPECT_TRUE(MacEqualRect(&port->Bounds(), &bounds));

  // 34 - 10 = 24 high and 27 - (-5) = 32 wide, the size of the pixels, so only the origin moves.
  // The pixel map's own rectangle has to follow, as checked below.
  const Rect moved = MakeRect(10, -5, 34, 27);
  port->SetBounds(moved);
  EXPECT_TRUE(MacEqualRect(&port->Bounds(), &moved));
  EXPECT_TRUE(MacEqualRect(&(**GetGWorldPixMap(port->GetColorPort())).bounds, &moved));
  port->EraseRect(moved);  // the whole of the new bounds is the whole of the pixels
}

TEST_F(GrPortPtrTest, SetTagReplacesTheSameKindAtTheBack) {
  GrPortPtr p = NewPort(16, 16);
  p->SetTag(new PortFileTag(nullptr, 0));
  p->SetTag(new PortClipTag(nullptr, 1));
  auto* replacement = new PortClipTag(nullptr, 2);
  // One tag of each kind is kept: the earlier clip tag is dropped, and the new one goes in at the
  // end, after the file tag.
  p->SetTag(replacement);
  ASSERT_EQ(p->GetTags().size(), 2u);
  EXPECT_EQ(p->GetTags()[0]->GetKind(), kPortFileTagKind);
  EXPECT_EQ(p->GetTags()[1].get(), replacement);
}

TEST_F(GrPortPtrTest, ShutdownEmptiesHandlesAndLaterReleasesAreHarmless) {
  GrPortPtr p = NewPort(64, 64);
  GrPortPtr copy(p);
  // Empties handles that are still in scope, so their later destruction has nothing left to
  // release.
  ShutdownPortSystem();
  EXPECT_TRUE(p.IsEmpty());
  EXPECT_TRUE(copy.IsEmpty());
  EXPECT_FALSE(IsPortSystemAlive());
  copy = p;
  // Needed before the test ends: the fixture's tear-down and the tests after it use the port
  // system.
  InitPortSystem();
  EXPECT_TRUE(IsPortSystemAlive());
}

using LockTest = PortTest;

TEST_F(LockTest, WriteLockRaisesTheChangeCountOnce) {
  GrPortPtr p = NewPort(32, 32);
  {
    // Reading leaves the count at its starting value of 1, even when the pixels are taken.
    StLockPxls lock(p, kLockRead, kLockWait);
    lock.GetBaseAddr();
  }
  EXPECT_EQ(p->GetChangeCount(), 1u);
  {
    StLockPxls lock(p, kLockWrite, kLockWait);
    lock.GetBaseAddr();
    lock.GetPixMap();
    EXPECT_EQ(p->GetChangeCount(), 2u);
  }
  {
    // Without kLockWait the count doesn't move until the pixels are first asked for; a second
    // request under the same lock adds nothing.
    StLockPxls lazy(p, kLockWrite, 0);
    EXPECT_EQ(p->GetChangeCount(), 2u);
    lazy.GetBaseAddr();
    lazy.GetBaseAddr();
    EXPECT_EQ(p->GetChangeCount(), 3u);
  }
}

TEST_F(LockTest, EmptyLockAndNesting) {
  // A lock on an empty handle can be made; only asking it for pixels throws.
  StLockPxls empty(EmptyGrPortPtr(), kLockRead, kLockWait);
  EXPECT_EQ(ThrownCode([&] { empty.GetPixMap(); }), 'asrt');
  GrPortPtr a = NewPort(64, 64), b = NewPort(64, 64);
  {
    StLockPxls outer(a, kLockRead, kLockWait);
    {
      StLockPxls inner(a, kLockRead, kLockWait);
      EXPECT_EQ(a->GetLockCount(), 2);
      // Puts b in front, so that the list shows when a is touched: not as the inner lock ends,
      // only as the last one does.
      b->Touch();
    }
    EXPECT_EQ(GetOffscreenPortList().front(), b.Get()) << "not the last lock yet";
  }
  EXPECT_EQ(a->GetLockCount(), 0);
  EXPECT_EQ(GetOffscreenPortList().front(), a.Get());
}

TEST_F(LockTest, MovingALockReleasesThePreviousPort) {
  GrPortPtr a = NewPort(64, 64), b = NewPort(64, 64);
  StLockPxls lock(a, kLockRead, 0);
  EXPECT_EQ(a->GetLockCount(), 1);
  // One lock object holds one port at a time, so taking b first lets a go. b is in front merely
  // because it was created last.
  lock.Lock(b, kLockRead, 0);
  EXPECT_EQ(a->GetLockCount(), 0);
  EXPECT_EQ(GetOffscreenPortList().front(), b.Get())
      << "a's pixels were never taken, so a is not touched";
}

TEST_F(LockTest, PortChangesNestAndRestore) {
  GrPortPtr a = NewPort(16, 16), b = NewPort(16, 16);
  CGrafPtr before = GetQDPort();
  {
    StPortChange ca(a, kLockRead);
    {
      StPortChange cb(b, kLockRead);
      EXPECT_EQ(GetQDPort(), b->GetColorPort());
    }
    EXPECT_EQ(GetQDPort(), a->GetColorPort());
  }
  EXPECT_EQ(GetQDPort(), before);
  { StPortChange none(EmptyGrPortPtr(), kLockRead); }
  EXPECT_EQ(GetQDPort(), before);
}

TEST_F(LockTest, ClipChangeComputesFromTheSavedClip) {
  GrPortPtr p = NewPort(100, 100);
  RgnHandle a = NewRgn(), b = NewRgn(), now = NewRgn(), saved = NewRgn();
  Rect ra = MakeRect(0, 0, 50, 50), rb = MakeRect(10, 10, 20, 20);
  RectRgn(a, &ra);
  RectRgn(b, &rb);
  {
    // The clip as it stands before any change, the base for both comparisons below.
    StPortChange c(p, kLockRead);
    GetClip(saved);
  }
  {
    StGrClipChange clip(p, MakeRect(0, 0, 80, 80));
    clip.ClipToIntersection(a);
    // Replaces the intersection instead of narrowing it further: the expected clip is the saved
    // one minus b. Were the calls cumulative, the clip would end at a's edge, 50.
    clip.ClipToDifference(b);
    StPortChange c(p, kLockRead);
    GetClip(now);
    RgnHandle expect = NewRgn();
    DiffRgn(saved, b, expect);
    EXPECT_TRUE(MacEqualRgn(now, expect));
    DisposeRgn(expect);
  }
  {
    StPortChange c(p, kLockRead);
    GetClip(now);
  }
  // The end of the clip change's scope brings the original clip back, whatever was set in between.
  EXPECT_TRUE(MacEqualRgn(now, saved));
  for (RgnHandle r : {a, b, now, saved}) DisposeRgn(r);
}

TEST_F(LockTest, ColorAndPenStatesRestore) {
  GrPortPtr p = NewPort(16, 16);
  RGBColor red = {65535, 0, 0}, blue = {0, 0, 65535};
  p->RGBForeColor(red);
  p->RGBBackColor(blue);
  p->PenSize(4);
  // Flag 1 is xor, which shows up as patXor when the Toolbox pen is read at the end.
  p->PenMode(1);
  {
    StGrColorPenState state(p);
    state.SetNormalColorsAndPen();
    RGBColor f;
    p->GetForeColor(&f);
    EXPECT_EQ(f.red, 0);
    EXPECT_EQ(p->GetXorFlag(), 0);
    EXPECT_EQ(p->GetPenWidth(), 1);
  }
  RGBColor f, b;
  p->GetForeColor(&f);
  p->GetBackColor(&b);
  EXPECT_EQ(f.red, 65535);
  EXPECT_EQ(b.blue, 65535);
  // Read from the Toolbox port itself, since the port's own record can differ from it: the pen
  // mode comes back as patXor while the recorded flag stays 0.
  PenState pen;
  {
    StPortChange c(p, kLockRead);
    GetPenState(&pen);
  }
  EXPECT_EQ(pen.pnSize.h, 4);
  EXPECT_EQ(pen.pnMode, patXor);
  EXPECT_EQ(p->GetXorFlag(), 0) << "the recorded flag is not restored";
}

TEST_F(LockTest, DrawingOperationsCountAsChangesStateOperationsDoNot) {
  GrPortPtr p = NewPort(16, 16);
  // Snapshot for the counts below: colour, pen and position calls add nothing, and the three
  // drawing calls add one each.
  UInt32 c0 = p->GetChangeCount();
  p->MoveTo(1, 1);
  p->RGBForeColor(kBlackColor);
  p->PenSize(2);
  EXPECT_EQ(p->GetChangeCount(), c0);
  p->LineTo(5, 5);
  p->Line(1, 1);
  p->PaintRect(MakeRect(0, 0, 4, 4));
  EXPECT_EQ(p->GetChangeCount(), c0 + 3);
  // A refused width must leave the pen as it was, hence the 2 below.
  EXPECT_EQ(ThrownCode([&] { p->PenSize(0); }), -1);
  EXPECT_EQ(ThrownCode([&] { p->PenMode(2); }), -1);
  EXPECT_EQ(p->GetPenWidth(), 2);
  // Copy modes end at 10, so 11 is the first one refused.
  EXPECT_EQ(ThrownCode([&] { p->TextMode(11); }), -1);
  RgnHandle none = nullptr;
  EXPECT_EQ(ThrownCode([&] { p->CloseRgn(none); }), 'nilP');
  EXPECT_EQ(ThrownCode([&] {
              p->DrawTextInBox(reinterpret_cast<ConstStr255Param>("\001x"), MakeRect(0, 0, 10, 10),
                               3, true);
            }),
            -1);
  // Taken again because drawing has moved the count since the first snapshot. Making a picture
  // reads the port and must not count as a change.
  UInt32 c1 = p->GetChangeCount();
  PicHandle pic = p->MakePicture();
  ASSERT_NE(pic, nullptr);
  EXPECT_EQ(p->GetChangeCount(), c1);
  // The picture is the caller's to dispose of.
  KillPicture(pic);
}

}  // namespace
