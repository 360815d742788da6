// Panes, views, windows, controls, menus and the view reader over the headless backend: the same
// logic the Windows layer drives, checked without a screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/classlib/HeadlessViewBackend.h"
#include "platform/classlib/LControl.h"
#include "platform/classlib/LDialogBox.h"
#include "platform/classlib/LDragAndDrop.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LMenuBar.h"
#include "platform/classlib/LMultiPanelView.h"
#include "platform/classlib/LRadioGroupView.h"
#include "platform/classlib/LWindow.h"
#include "platform/classlib/StDialogHandler.h"
#include "platform/classlib/UMouseTracking.h"
#include "platform/classlib/UReanimator.h"
#include "platform/classlib/URegistrar.h"
#include "platform/classlib/UTextTraits.h"
#include "platform/classlib/UWindowLayers.h"
#include "platform/toolbox/Resources.h"
#include "tools/rescomp/ResourceFork.h"
#include "tools/rescomp/ResourceText.h"

namespace {

std::string Text(ConstStr255Param s) {
  return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

struct PStr {
  Str255 bytes;
  explicit PStr(const std::string& text) {
    bytes[0] = UInt8(text.size());
    std::memcpy(bytes + 1, text.data(), text.size());
  }
  operator ConstStr255Param() const { return bytes; }
};

class Ear : public LListener {
 public:
  std::vector<MessageT> heard;
  std::vector<void*> params;
  std::vector<SScrollTrack> tracks;  // copies: the record lives only during the broadcast
  void ListenToMessage(MessageT message, void* param) override {
    if (message == msg_BroadcasterDied) return;
    heard.push_back(message);
    params.push_back(param);
    if (message == msg_ScrollTrack) tracks.push_back(*static_cast<SScrollTrack*>(param));
  }
};

// The top of the chain: records commands and keys that nobody took.
class TopCommander : public LCommander {
 public:
  std::vector<CommandT> commands;
  std::vector<UInt32> keys;
  bool ObeyCommand(CommandT command, void*) override {
    commands.push_back(command);
    return true;
  }
  bool HandleKeyPress(const EventRecord& event) override {
    keys.push_back(UInt32(event.message));
    return true;
  }
  void FindCommandStatus(CommandT command, Boolean& outEnabled, Boolean& outUsesMark,
                         UInt16& outMark, StringPtr outName) override {
    outEnabled = command != 2101 && command != -(1 * 65536 + 0);
    if (command == 2103) {
      outUsesMark = true;
      outMark = 1;
      std::memcpy(outName, "\x07Renamed", 8);
    }
  }
};

class RecordingPane : public LPane {
 public:
  using LPane::LPane;
  int clicks = 0;
  Point local{-1, -1};
  void ClickSelf(const SMouseDownEvent& event) override {
    ++clicks;
    local = event.whereLocal;
  }
};

// The view resources of tests/data/views, compiled by the resource compiler's own functions and
// opened from memory.
class Views : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::ifstream in(std::string(VIEWS_TEST_DATA) + "/windows.rtext", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const std::vector<uint8_t> fork =
        rescomp::WriteResourceFork(rescomp::ParseResourceText(text.str(), "windows.rtext"));
    sResFile = OpenResFileFromMemory(fork.data(), fork.size());
    ASSERT_NE(sResFile, kResFileNotOpened);
  }
  static void TearDownTestSuite() { CloseResFile(sResFile); }

  void SetUp() override {
    SetDefaultViewBackend(&backend);
    URegistrar::RegisterStandardClasses();
    LCommander::SwitchTarget(&top);
    UWindowLayers::SetInBackground(false);
  }
  void TearDown() override {
    LCommander::SwitchTarget(&top);
    SetDefaultViewBackend(nullptr);
  }

  static SWindowInfo Info(WindAttrT layer) {
    SWindowInfo info;
    info.attributes = layer | windAttr_Enabled | windAttr_Targetable | windAttr_CloseBox;
    info.width = 200;
    info.height = 100;
    return info;
  }

  static SInt16 sResFile;
  HeadlessViewBackend backend;
  TopCommander top;
};
SInt16 Views::sResFile = kResFileNotOpened;

// ---- the reader

std::vector<UInt8> Record(const char* cls, SInt16 depth, UInt32 flags = 3, const char* text = "") {
  std::vector<UInt8> r;
  auto put = [&r](UInt32 v, int n) {
    for (int s = (n - 1) * 8; s >= 0; s -= 8) r.push_back(UInt8(v >> s));
  };
  for (int i = 0; i < 4; ++i) r.push_back(UInt8(cls[i]));
  put(UInt32(depth), 2);
  put(7, 4);  // pane id
  put(1, 2);
  put(2, 2);
  put(30, 2);
  put(40, 2);  // left, top, width, height
  put(flags, 4);
  for (int i = 0; i < 7; ++i) put(0, 4);  // value .. extra2
  r.push_back(UInt8(std::strlen(text)));
  r.insert(r.end(), text, text + std::strlen(text));
  return r;
}

std::vector<UInt8> Resource(std::initializer_list<std::vector<UInt8>> records, SInt16 count = -1) {
  std::vector<UInt8> bytes = {0, 1, 0, 0};
  const SInt16 n = count >= 0 ? count : SInt16(records.size());
  bytes[2] = UInt8(n >> 8);
  bytes[3] = UInt8(n);
  for (const auto& r : records) bytes.insert(bytes.end(), r.begin(), r.end());
  return bytes;
}

TEST(ViewReader, BadBytesFailWithTheReadersError) {
  const std::vector<UInt8> good = Resource({Record("view", 0), Record("pane", 1, 3, "ab")});
  ASSERT_EQ(UReanimator::ParseViewRecords(good.data(), good.size()).size(), 2u);

  std::vector<UInt8> badVersion = good;
  badVersion[1] = 2;
  std::vector<UInt8> cutText = good;
  cutText.pop_back();
  std::vector<UInt8> trailing = good;
  trailing.push_back(0);
  std::vector<UInt8> negative = Resource({Record("view", 0)});
  negative[4 + 16] = 0xFF;  // width
  struct Case {
    const char* what;
    std::vector<UInt8> bytes;
  };
  const Case cases[] = {
      {"empty", {}},
      {"header only", {0, 1}},
      {"unknown version", badVersion},
      {"no panes", Resource({}, 0)},
      {"count beyond the data", Resource({Record("view", 0)}, 3)},
      {"text cut short", cutText},
      {"bytes after the end", trailing},
      {"root not at depth 0", Resource({Record("view", 1)})},
      {"depth jumps two levels", Resource({Record("view", 0), Record("pane", 2)})},
      {"second root", Resource({Record("view", 0), Record("pane", 0)})},
      {"negative size", negative},
  };
  for (const Case& c : cases) {
    try {
      UReanimator::ParseViewRecords(c.bytes.data(), c.bytes.size());
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const LException& e) {
      EXPECT_EQ(e.GetErrorCode(), kViewFormatError) << c.what;
    }
  }
}

TEST_F(Views, UnknownClassOrPaneInsideAPaneMakesNothing) {
  URegistrar::RegisterStandardClasses();
  const auto unknown =
      UReanimator::ParseViewRecords(Resource({Record("view", 0), Record("zzzz", 1)}).data(),
                                    Resource({Record("view", 0), Record("zzzz", 1)}).size());
  EXPECT_THROW(UReanimator::CreateFromRecords(unknown, nullptr, nullptr), LException);
  const std::vector<UInt8> bytes =
      Resource({Record("view", 0), Record("pane", 1), Record("pane", 2)});
  const auto insidePane = UReanimator::ParseViewRecords(bytes.data(), bytes.size());
  EXPECT_THROW(UReanimator::CreateFromRecords(insidePane, nullptr, nullptr), LException);
  EXPECT_THROW(UReanimator::ReadObjects(31999, nullptr, nullptr), LException);  // no such resource
}

// A panel view whose first panel cannot be read fails the whole tree while it is finished; the
// window made before it goes too (the sanitizer sees a leak otherwise).
TEST_F(Views, FailureWhileFinishingTakesTheTreeWithIt) {
  std::vector<UInt8> panels = Record("mpvw", 1);
  auto put32 = [&panels](size_t at, UInt32 v) {
    for (int i = 0; i < 4; ++i) panels[at + size_t(i)] = UInt8(v >> (24 - 8 * i));
  };
  put32(22, 1);      // value: the first panel shown
  put32(42, 31000);  // extra1: a view resource that is not there
  put32(46, 2);      // extra2: two panels
  const std::vector<UInt8> bytes = Resource({Record("wind", 0, 0x20400003), panels});
  const auto records = UReanimator::ParseViewRecords(bytes.data(), bytes.size());
  try {
    delete UReanimator::CreateFromRecords(records, nullptr, &top);
    ADD_FAILURE() << "made";
  } catch (const LException& e) {
    EXPECT_EQ(e.GetErrorCode(), kNilPointerError);
  }
  EXPECT_TRUE(backend.WindowsFrontToBack().empty());
}

// Records in the reader's layout for trees too large to spell out: a view root, then n more panes,
// each nested in the one before (chain) or all beside each other in the root (flat).
std::vector<UInt8> ManyRecords(size_t n, bool chain) {
  std::vector<UInt8> bytes = {0, 1, UInt8((n + 1) >> 8), UInt8(n + 1)};
  const std::vector<UInt8> root = Record("view", 0);
  bytes.insert(bytes.end(), root.begin(), root.end());
  for (size_t i = 1; i <= n; ++i) {
    const std::vector<UInt8> r = Record(chain ? "view" : "pane", chain ? SInt16(i) : 1);
    bytes.insert(bytes.end(), r.begin(), r.end());
  }
  return bytes;
}

// Each level recurses while the tree is made, finished and deleted: 16,000 levels overflowed the
// stack, so a resource deeper than the documented limit is refused before anything is made.
TEST_F(Views, NestingDeeperThanTheLimitIsRefusedByName) {
  const std::vector<UInt8> deepest = ManyRecords(size_t(kMaxViewDepth), true);
  delete UReanimator::CreateFromRecords(
      UReanimator::ParseViewRecords(deepest.data(), deepest.size()), nullptr, nullptr);
  for (size_t levels : {size_t(kMaxViewDepth) + 1, size_t(16000)}) {
    const std::vector<UInt8> bytes = ManyRecords(levels, true);
    try {
      UReanimator::ParseViewRecords(bytes.data(), bytes.size());
      ADD_FAILURE() << levels << " levels accepted";
    } catch (const LException& e) {
      EXPECT_EQ(e.GetErrorCode(), kViewFormatError);
      EXPECT_STREQ(e.what(), "view resource: pane depth 65, at most 64 allowed");
    }
  }
}

// The most panes a resource can count, beside each other: each one leaving its view looked for
// itself from the front, so teardown took minutes; from the back it is linear.
TEST_F(Views, SixtyFiveThousandChildrenGoInLinearTime) {
  const std::vector<UInt8> bytes = ManyRecords(65534, false);
  std::unique_ptr<LPane> root(UReanimator::CreateFromRecords(
      UReanimator::ParseViewRecords(bytes.data(), bytes.size()), nullptr, nullptr));
  auto* view = dynamic_cast<LView*>(root.get());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->GetSubPanes().size(), 65534u);
  const auto start = std::chrono::steady_clock::now();
  root.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

// A popup's item text at the most a length byte holds: a counter as narrow as the length never
// ended and grew the item list without bound.
TEST_F(Views, PopupWithTwoHundredFiftyFiveBytesOfItems) {
  std::string items;
  for (int i = 0; i < 84; ++i) items += "ab;";
  items += "cde";
  ASSERT_EQ(items.size(), 255u);
  const std::vector<UInt8> bytes =
      Resource({Record("view", 0), Record("popb", 1, 3, items.c_str())});
  std::unique_ptr<LPane> root(UReanimator::CreateFromRecords(
      UReanimator::ParseViewRecords(bytes.data(), bytes.size()), nullptr, nullptr));
  auto* popup = dynamic_cast<LPopupButton*>(dynamic_cast<LView*>(root.get())->GetSubPanes().at(0));
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->CountItems(), 85);
  Str255 item;
  popup->GetItemText(85, item);
  EXPECT_EQ(Text(item), "cde");
}

TEST_F(Views, DocumentTreeComesOutWithItsClassesAndFrames) {
  std::unique_ptr<LWindow> window(UReanimator::ReadWindow(1000, &top));
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->GetTemplateID(), 1000);
  EXPECT_TRUE(window->HasAttribute(windAttr_Regular));
  EXPECT_TRUE(window->HasAttribute(windAttr_CloseBox));
  EXPECT_FALSE(window->IsModal());
  Str255 title;
  EXPECT_EQ(Text(window->GetDescriptor(title)), "Document");
  EXPECT_EQ(backend.StateOf(*window)->title, "Document");
  Rect limits;
  window->GetMinMaxSize(limits);
  EXPECT_EQ(limits.left, 100);
  EXPECT_EQ(limits.top, 80);

  struct Expect {
    PaneIDT id;
    ClassIDT cls;
    Rect frame;  // port coordinates
  };
  const Expect panes[] = {
      {10, LView::class_ID, {30, 20, 150, 220}},
      {11, LPane::class_ID, {40, 30, 90, 110}},  // nested: the view's origin plus its own
      {20, LPushButton::class_ID, {30, 240, 54, 330}},
      {22, LScrollBar::class_ID, {170, 20, 186, 220}},
      {23, LEditText::class_ID, {197, 18, 218, 122}},  // a framed field grows by its border
  };
  for (const Expect& e : panes) {
    LPane* pane = window->FindPaneByID(e.id);
    ASSERT_NE(pane, nullptr) << e.id;
    EXPECT_EQ(pane->GetClassID(), e.cls) << e.id;
    const Rect f = pane->GetFrameRect();
    EXPECT_EQ(f.top, e.frame.top) << e.id;
    EXPECT_EQ(f.left, e.frame.left) << e.id;
    EXPECT_EQ(f.bottom, e.frame.bottom) << e.id;
    EXPECT_EQ(f.right, e.frame.right) << e.id;
  }
  EXPECT_FALSE(window->FindPaneByID(12)->IsEnabled());
  // Native twins were made for the controls, hidden until the window shows.
  const auto* button = backend.StateOf(*window->FindPaneByID(20));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->text, "Apply");
  EXPECT_FALSE(button->visible);
  window->Show();
  EXPECT_TRUE(backend.StateOf(*window->FindPaneByID(20))->visible);
  EXPECT_TRUE(backend.StateOf(*window->FindPaneByID(20))->enabled);
}

// ---- clicks

TEST_F(Views, ClickGoesToTheDeepestEnabledVisiblePaneInLocalCoordinates) {
  LWindow window(Info(windAttr_Regular), &top);
  SPaneInfo viewInfo;
  viewInfo.left = 20;
  viewInfo.top = 30;
  viewInfo.width = 150;
  viewInfo.height = 60;
  viewInfo.superView = &window;
  auto* view = new LView(viewInfo);
  SPaneInfo paneInfo;
  paneInfo.width = 40;
  paneInfo.height = 20;
  paneInfo.superView = view;
  paneInfo.left = 10;
  paneInfo.top = 5;
  auto* inner = new RecordingPane(paneInfo);
  paneInfo.left = 60;
  auto* disabled = new RecordingPane(paneInfo);
  disabled->Disable();
  paneInfo.left = 100;
  auto* hidden = new RecordingPane(paneInfo);
  hidden->Hide();
  window.Show();

  struct Case {
    SInt16 h, v;
    RecordingPane* taker;
    Point local;
  };
  const Case cases[] = {
      {33, 37, inner, {2, 3}},  // v, h
      {30, 35, inner, {0, 0}},    {69, 54, inner, {19, 39}},
      {70, 36, nullptr, {0, 0}},   // just right of the inner pane: the view itself
      {85, 40, nullptr, {0, 0}},   // the disabled pane swallows nothing and passes nothing on
      {125, 40, nullptr, {0, 0}},  // under the hidden pane: the view
  };
  for (const Case& c : cases) {
    const int before[3] = {inner->clicks, disabled->clicks, hidden->clicks};
    SMouseDownEvent event{};
    event.whereWindow = Point{c.v, c.h};
    window.HandleClick(event);
    EXPECT_EQ(disabled->clicks, before[1]);
    EXPECT_EQ(hidden->clicks, before[2]);
    if (c.taker == nullptr) {
      EXPECT_EQ(inner->clicks, before[0]) << c.h << "," << c.v;
      continue;
    }
    EXPECT_EQ(inner->clicks, before[0] + 1) << c.h << "," << c.v;
    EXPECT_EQ(inner->local.h, c.local.h);
    EXPECT_EQ(inner->local.v, c.local.v);
    EXPECT_EQ(LPane::GetLastPaneClicked(), inner);
  }
  // Moving the view carries its panes.
  view->MoveBy(5, 5);
  EXPECT_EQ(inner->GetFrameRect().left, 35);
  EXPECT_EQ(inner->GetFrameRect().top, 40);
}

// Clicks count as a double click only on the window that had the first: a window that goes takes
// its click with it, though a later window may take its address.
TEST_F(Views, AWindowThatGoesEndsTheDoubleClickItsClickBegan) {
  UMouseTracking::ResetClickCount();
  SMouseDownEvent event{};
  event.whereWindow = Point{10, 10};
  event.macEvent.when = 100;
  auto* first = new LWindow(Info(windAttr_Regular), &top);
  UMouseTracking::NoteClick(first, event);
  UMouseTracking::NoteClick(first, event);
  EXPECT_EQ(UMouseTracking::GetClickCount(), 2);
  const LWindow* address = first;
  delete first;
  // The same address, as a window made now may have it, within the time and the slop.
  UMouseTracking::NoteClick(address, event);
  EXPECT_EQ(UMouseTracking::GetClickCount(), 1);
  UMouseTracking::ResetClickCount();
}

// ---- layers

TEST_F(Views, LayersKeepDocumentsUnderPalettesAndModalAboveAll) {
  LWindow doc1(Info(windAttr_Regular), &top);
  LWindow doc2(Info(windAttr_Regular), &top);
  LWindow palette(Info(windAttr_Floating), &top);
  doc1.Show();
  palette.Show();
  doc2.Show();
  // Selecting a document never puts it above a visible palette.
  doc1.Select();
  std::vector<LWindow*> order = backend.WindowsFrontToBack();
  EXPECT_EQ(order[0], &palette);
  EXPECT_EQ(order[1], &doc1);
  EXPECT_TRUE(doc1.IsWindowActive());
  EXPECT_FALSE(doc2.IsWindowActive());
  EXPECT_TRUE(palette.IsWindowActive());
  EXPECT_TRUE(doc1.IsOnDuty());
  EXPECT_TRUE(backend.StateOf(doc1)->captionActive);
  EXPECT_FALSE(backend.StateOf(doc2)->captionActive);
  EXPECT_TRUE(UWindowLayers::IsWindowFrontInLayer(doc1));
  EXPECT_TRUE(UWindowLayers::IsWindowFrontInLayer(palette));

  {
    // A modal dialog disables and deactivates everything else; clicking a document does nothing.
    LWindow dialog(Info(windAttr_Modal), &top);
    dialog.Show();
    EXPECT_TRUE(UWindowLayers::IsFrontWindowModal(backend));
    EXPECT_FALSE(backend.StateOf(doc1)->enabled);
    EXPECT_FALSE(backend.StateOf(palette)->enabled);
    EXPECT_FALSE(backend.IsFrameEnabled());
    EXPECT_FALSE(doc1.IsWindowActive());
    EXPECT_TRUE(dialog.IsWindowActive());
    EXPECT_TRUE(dialog.IsOnDuty());
    UWindowLayers::ActivateWindowInLayer(doc2);
    EXPECT_FALSE(doc2.IsWindowActive());
    SMouseDownEvent click{};
    doc1.HandleClick(click);
    EXPECT_FALSE(doc1.IsWindowActive());
    EXPECT_EQ(backend.WindowsFrontToBack()[0], &dialog);
  }
  // The dialog gone, everything is enabled and the front document and palette are active again.
  EXPECT_TRUE(backend.StateOf(doc1)->enabled);
  EXPECT_TRUE(backend.StateOf(palette)->topmost);
  EXPECT_TRUE(backend.IsFrameEnabled());
  EXPECT_TRUE(doc1.IsWindowActive());
  EXPECT_TRUE(palette.IsWindowActive());
  EXPECT_FALSE(doc2.IsWindowActive());

  // Hiding a palette activates nothing; hiding the front document activates the next one.
  palette.Hide();
  EXPECT_TRUE(doc1.IsWindowActive());
  EXPECT_FALSE(doc2.IsWindowActive());
  doc1.Hide();
  EXPECT_FALSE(doc1.IsWindowActive());
  EXPECT_TRUE(doc2.IsWindowActive());
  EXPECT_EQ(UWindowLayers::FrontRegularWindow(backend), &doc2);
}

TEST_F(Views, InTheBackgroundWindowsShowWithoutActivation) {
  LWindow doc(Info(windAttr_Regular), &top);
  LWindow palette(Info(windAttr_Floating), &top);
  doc.Show();
  UWindowLayers::Suspend(backend);
  EXPECT_FALSE(doc.IsWindowActive());
  palette.Show();
  EXPECT_TRUE(backend.IsNativeVisible(palette));
  EXPECT_FALSE(palette.IsWindowActive());
  EXPECT_FALSE(UWindowLayers::IsWindowFrontInLayer(doc));
  UWindowLayers::Resume(backend);
  EXPECT_TRUE(doc.IsWindowActive());
}

TEST_F(Views, MissingTemplateRefusesTheWindow) {
  backend.SetMissingTemplate(77);
  SWindowInfo info = Info(windAttr_Regular);
  info.templateID = 77;
  try {
    LWindow window(info, &top);
    ADD_FAILURE() << "made";
  } catch (const LException& e) {
    EXPECT_EQ(e.GetErrorCode(), kAssertFailedError);
  }
}

TEST_F(Views, CloseCommandDeletesTheWindowAndSizesStayInLimits) {
  auto* window = new LWindow(Info(windAttr_Regular), &top);
  window->SetMinMaxSize(Rect{50, 60, 300, 400});  // min height 50, width 60; max 300, 400
  struct Case {
    SInt16 w, h, expectW, expectH;
  };
  const Case sizes[] = {{10, 10, 60, 50}, {500, 500, 400, 300}, {120, 90, 120, 90}};
  for (const Case& c : sizes) {
    window->ResizeWindowTo(c.w, c.h);
    EXPECT_EQ(window->GetWidth(), c.expectW);
    EXPECT_EQ(window->GetHeight(), c.expectH);
    EXPECT_EQ(backend.StateOf(*window)->width, c.expectW);
  }
  window->Show();
  EXPECT_TRUE(window->ObeyCommand(cmd_Close, nullptr));  // deletes it
  EXPECT_TRUE(backend.WindowsFrontToBack().empty());
}

// ---- controls

TEST_F(Views, ScrollBarScalesWideRangesIntoSixteenBits) {
  LWindow window(Info(windAttr_Regular), &top);
  window.Show();
  SPaneInfo info;
  info.width = 16;
  info.height = 200;
  info.superView = &window;
  struct Case {
    SInt32 min, max, value;
    SInt32 nativeMin, nativeMax, nativePos;
    bool enabled;
  };
  const Case cases[] = {
      {0, 100000, 50000, 0, 32767, 16383, true},
      {-100, 100, 20, -100, 100, 20, true},
      {5, 5, 5, 5, 5, 5, false},  // an empty range disables the bar
      {-40000, 0, -40000, 0, 32767, 0, true},
      {100000, 120000, 110000, 0, 20000, 10000, true},  // span within 16 bits: offset only
  };
  for (const Case& c : cases) {
    LScrollBar bar(info, 0, c.min, c.min, c.max);
    bar.SetValue(c.value);
    const auto* state = backend.StateOf(bar);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->minimum, c.nativeMin) << c.max;
    EXPECT_EQ(state->maximum, c.nativeMax) << c.max;
    EXPECT_EQ(state->value, c.nativePos) << c.max;
    EXPECT_EQ(state->enabled, c.enabled) << c.max;
    EXPECT_EQ(bar.GetValue(), c.value);
  }
  // A hidden bar keeps its value and position.
  LScrollBar bar(info, 0, 10, 0, 100);
  bar.Hide();
  bar.SetValue(70);
  EXPECT_EQ(bar.GetValue(), 10);
  EXPECT_EQ(backend.StateOf(bar)->value, 10);
}

TEST_F(Views, ScrollMessagesBecomeBroadcasts) {
  LWindow window(Info(windAttr_Regular), &top);
  window.Show();
  SPaneInfo info;
  info.width = 200;
  info.height = 16;
  info.superView = &window;
  LScrollBar bar(info, 0, 0, 0, 1000);
  Ear ear;
  bar.AddListener(&ear);
  struct Case {
    SInt16 code;
    SInt32 thumb;
    std::vector<MessageT> messages;
    SInt16 part;
    SInt32 value;
  };
  const Case cases[] = {
      {LScrollBar::kLineUp, 0, {msg_ScrollStart, msg_ScrollTrack}, 20, 0},
      {LScrollBar::kPageDown, 0, {msg_ScrollStart, msg_ScrollTrack}, 23, 0},
      {LScrollBar::kThumbTrack, 321, {msg_ScrollStart, msg_ScrollTrack}, 129, 321},
      {LScrollBar::kThumbPosition, 400, {msg_ScrollStart, msg_ScrollThumbDone}, 0, 0},
      {LScrollBar::kEndScroll, 0, {msg_ScrollStart, msg_ScrollEnd}, 0, 0},
      {LScrollBar::kTop, 0, {msg_ScrollStart}, 0, 0},
  };
  for (const Case& c : cases) {
    ear.heard.clear();
    ear.tracks.clear();
    bar.HandleNativeScroll(c.code, c.thumb);
    EXPECT_EQ(ear.heard, c.messages) << c.code;
    if (c.messages.size() > 1 && c.messages[1] == msg_ScrollTrack) {
      ASSERT_EQ(ear.tracks.size(), 1u);
      const SScrollTrack& seen = ear.tracks[0];
      EXPECT_EQ(seen.scrollBar, &bar);
      EXPECT_EQ(seen.partCode, c.part) << c.code;
      EXPECT_EQ(seen.value, c.value) << c.code;
    }
  }
  // The thumb's final position became the value without a value broadcast of its own.
  EXPECT_EQ(bar.GetValue(), 400);
}

TEST_F(Views, CheckBoxesRadioGroupsAndPopups) {
  std::unique_ptr<LWindow> palette(UReanimator::ReadWindow(1001, &top));
  palette->Show();
  SPaneInfo info;
  info.width = 80;
  info.height = 20;
  info.superView = palette.get();
  const std::pair<SInt32, SInt32> toggles[] = {{0, 1}, {1, 0}, {2, 1}};
  for (const auto& [from, to] : toggles) {
    LCheckBox box(info, 0, from, PStr("x"));
    box.Toggle();
    EXPECT_EQ(box.GetValue(), to) << from;
    EXPECT_EQ(backend.StateOf(box)->value, to);
  }

  // Static text: the new text reaches the native static and the pane is redrawn.
  LStaticText label(info, PStr("Frames"));
  EXPECT_EQ(backend.StateOf(label)->kind, NativeControlKind::StaticText);
  const SInt32 invalidationsBefore = backend.StateOf(*palette)->invalidations;
  label.SetDescriptor(PStr("Fields"));
  EXPECT_EQ(backend.StateOf(label)->text, "Fields");
  Str255 labelText;
  label.GetDescriptor(labelText);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(labelText + 1), labelText[0]), "Fields");
  EXPECT_GT(backend.StateOf(*palette)->invalidations, invalidationsBefore);
  EXPECT_NE(URegistrar::FindCreator(LStaticText::class_ID), nullptr);

  auto* group = dynamic_cast<LRadioGroupView*>(palette->FindPaneByID(31));
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->GetCurrentRadioID(), 32);
  Ear ear;
  group->AddListener(&ear);
  auto* clone = dynamic_cast<LRadioButton*>(palette->FindPaneByID(34));
  clone->SimulateHotSpotClick(1);
  EXPECT_EQ(group->GetCurrentRadioID(), 34);
  const SInt32 values[] = {palette->FindPaneByID(32)->GetValue(),
                           palette->FindPaneByID(33)->GetValue(), clone->GetValue()};
  EXPECT_EQ(values[0] + values[1] + values[2], 1);
  EXPECT_EQ(clone->GetValue(), 1);
  EXPECT_EQ(ear.heard, std::vector<MessageT>{3001});
  // A control whose value message has the radios' number speaks with a number: no radio, so the
  // group keeps its own.
  SInt32 number = 34;
  group->ListenToMessage(msg_RadioTurnedOn, &number);
  EXPECT_EQ(group->GetCurrentRadio(), clone);
  EXPECT_EQ(ear.heard, std::vector<MessageT>{3001});

  auto* popup = dynamic_cast<LPopupButton*>(palette->FindPaneByID(35));
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->CountItems(), 4);
  EXPECT_EQ(backend.StateOf(*popup)->items,
            (std::vector<std::string>{"Normal", "Multiply", "-", "Screen"}));
  Str255 item;
  popup->GetItemText(2, item);
  EXPECT_EQ(Text(item), "Multiply");
  popup->SelectionChanged(3);
  EXPECT_EQ(popup->GetValue(), 4);
  popup->SetValue(9);  // clamped to the last item
  EXPECT_EQ(popup->GetValue(), 4);
  // A new text reaches the native items and keeps the choice; an item not there is left alone.
  static const UInt8 kDarken[] =
      "\x06"
      "Darken";
  popup->SetItemText(2, kDarken);
  popup->SetItemText(5, kDarken);
  popup->SetItemText(0, kDarken);
  EXPECT_EQ(backend.StateOf(*popup)->items,
            (std::vector<std::string>{"Normal", "Darken", "-", "Screen"}));
  popup->GetItemText(2, item);
  EXPECT_EQ(Text(item), "Darken");
  EXPECT_EQ(popup->GetValue(), 4);

  // Single items greyed: the native menu greys them and keeps them greyed when the items are sent
  // again; the value may still be set to one; emptied, the pop-up starts over with enabled items.
  const auto greyed = [&] { return backend.StateOf(*popup)->greyed; };
  popup->DisableItem(2);
  popup->DisableItem(9);  // no such item
  EXPECT_FALSE(popup->IsItemEnabled(2));
  EXPECT_TRUE(popup->IsItemEnabled(4));
  EXPECT_FALSE(popup->IsItemEnabled(0));
  EXPECT_EQ(greyed(), (std::vector<bool>{false, true, false, false}));
  popup->SetItemText(1, kDarken);
  EXPECT_EQ(greyed(), (std::vector<bool>{false, true, false, false}));
  popup->SetValue(2);
  EXPECT_EQ(popup->GetValue(), 2);
  popup->EnableItem(2);
  EXPECT_EQ(greyed(), (std::vector<bool>(4, false)));
  popup->DisableItem(1);
  popup->RemoveAllItems();
  popup->AppendItem(kDarken);
  EXPECT_TRUE(popup->IsItemEnabled(1));
  EXPECT_EQ(greyed(), (std::vector<bool>{false}));
}

TEST_F(Views, EditFieldKeysFiltersAndCommands) {
  LWindow window(Info(windAttr_Regular), &top);
  window.Show();
  SPaneInfo info;
  info.left = 10;
  info.top = 20;
  info.width = 100;
  info.height = 16;
  info.superView = &window;
  LEditText field(info, &window, PStr("12"), 4, 0, false, IntegerKeyFilter, 4001);
  // A framed field of 100 x 16 at (10, 20) becomes 104 x 21 at (8, 17).
  const Rect f = field.GetFrameRect();
  EXPECT_EQ(f.left, 8);
  EXPECT_EQ(f.top, 17);
  EXPECT_EQ(f.right - f.left, 104);
  EXPECT_EQ(f.bottom - f.top, 21);
  EXPECT_EQ(backend.StateOf(field)->maxChars, 4);

  LCommander::SwitchTarget(&field);
  EXPECT_EQ(backend.FocusedControl(), &field);
  Ear ear;
  field.AddListener(&ear);
  struct Case {
    UInt32 message;
    UInt16 modifiers;
    std::string text;  // the field's text afterwards
    size_t upKeys;     // keys that reached the top of the chain so far
    SInt32 beeps;      // beeps so far
  };
  const Case cases[] = {
      {'3', 0, "123", 0, 0},
      {'x', 0, "123", 0, 1},           // the integer filter rejects letters, with a beep
      {13, 0, "123", 1, 1},            // Return goes up the chain
      {0x7A7Au << 8, 0, "123", 2, 1},  // a function key's code goes up too
      {'4', 0, "1234", 2, 1},
      {'5', 0, "1234", 2, 1},       // at the limit the edit takes no more
      {'x', cmdKey, "1234", 2, 1},  // with the command key the filter is not asked
  };
  const SInt32 beepsBefore = backend.BeepCount();
  for (const Case& c : cases) {
    EventRecord event{};
    event.what = 3;
    event.message = c.message;
    event.modifiers = c.modifiers;
    LCommander::DispatchKeyPress(event);
    Str255 text;
    EXPECT_EQ(Text(field.GetDescriptor(text)), c.text) << c.message;
    EXPECT_EQ(top.keys.size(), c.upKeys) << c.message;
    EXPECT_EQ(backend.BeepCount() - beepsBefore, c.beeps) << c.message;
  }
  EXPECT_EQ(field.GetValue(), 1234);
  // Every accepted character told the listeners first.
  EXPECT_EQ(ear.heard.size(), 4u);
  EXPECT_EQ(ear.params[0], static_cast<void*>(&field));

  EXPECT_TRUE(field.ObeyCommand(cmd_SelectAll, nullptr));
  field.Hide();
  EXPECT_FALSE(field.ObeyCommand(201, nullptr));
  EXPECT_FALSE(field.IsTarget());  // a hidden field hands the keys up
  EXPECT_TRUE(window.IsOnDuty());
}

TEST_F(Views, PushButtonDefaultFlagAndHotSpot) {
  LWindow window(Info(windAttr_Regular), &top);
  window.Show();
  SPaneInfo info;
  info.width = 80;
  info.height = 20;
  info.superView = &window;
  LPushButton button(info, 900, PStr("OK"));
  Ear ear;
  button.AddListener(&ear);
  button.SetDefaultButton(true);
  EXPECT_TRUE(backend.StateOf(button)->isDefault);
  EXPECT_EQ(backend.FocusedControl(), &button);
  button.SetDefaultButton(false);
  EXPECT_FALSE(backend.StateOf(button)->isDefault);
  EXPECT_EQ(backend.StateOf(button)->text, "OK");
  button.SimulateHotSpotClick(1);
  EXPECT_EQ(ear.heard, std::vector<MessageT>{900});
  button.Disable();
  button.SimulateHotSpotClick(1);
  EXPECT_EQ(ear.heard.size(), 1u);
  EXPECT_FALSE(backend.StateOf(button)->enabled);
  // Deactivating the window disables the native twin as well.
  button.Enable();
  window.DeactivateWindow();
  EXPECT_FALSE(backend.StateOf(button)->enabled);
  window.ActivateWindow();
  EXPECT_TRUE(backend.StateOf(button)->enabled);
}

// ---- text traits

TEST(TextTraits, ParseReadsTheFieldsAndRefusesShortOrOverlongRecords) {
  const std::vector<uint8_t> good = {0x00, 0x09, 0x00, 0x01, 0xFF, 0xFF, 0x00, 0x01, 0x12, 0x34,
                                     0x56, 0x78, 0x9A, 0xBC, 0x00, 0x03, 0x03, 'A',  'b',  'c'};
  TextTraitsRecord r;
  ASSERT_TRUE(UTextTraits::ParseTextTraits(good.data(), good.size(), &r));
  EXPECT_EQ(r.size, 9);
  EXPECT_EQ(r.style, bold);
  EXPECT_EQ(r.justification, teFlushRight);
  EXPECT_EQ(r.mode, 1);
  EXPECT_EQ(r.color.red, 0x1234);
  EXPECT_EQ(r.color.blue, 0x9ABC);
  EXPECT_EQ(r.fontNumber, 3);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(r.fontName + 1), r.fontName[0]), "Abc");
  struct Case {
    size_t size;
    UInt8 nameLength;
    bool parses;
  } cases[] = {
      {20, 3, true},   // name fills the record
      {21, 3, true},   // trailing bytes are ignored
      {19, 3, false},  // name runs past the end
      {17, 0, true},   // no name
      {16, 0, false},  // no length byte
      {0, 0, false},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = good;
    bytes.resize(std::max<size_t>(c.size, 17));
    bytes[16] = c.nameLength;
    EXPECT_EQ(UTextTraits::ParseTextTraits(bytes.data(), c.size, &r), c.parses) << c.size;
    if (!c.parses) {
      EXPECT_EQ(r.justification, 0) << c.size;  // cleared
    }
  }
}

TEST_F(Views, FieldsOfFlushRightTraitsAreRightJustified) {
  TextTraitsRecord traits;
  ASSERT_TRUE(UTextTraits::LoadTextTraits(130, &traits));
  EXPECT_EQ(traits.justification, teFlushRight);
  EXPECT_FALSE(UTextTraits::LoadTextTraits(131, &traits));
  StDialogHandler::ClearQueuedMessages();
  StDialogHandler handler(1002, &top);
  auto* rate = dynamic_cast<LEditText*>(handler.GetDialog()->FindPaneByID(41));
  ASSERT_NE(rate, nullptr);
  EXPECT_EQ(rate->GetTextTraits(), 130);
  EXPECT_TRUE(rate->IsRightJustified());
  rate->SetTextTraits(131);
  EXPECT_EQ(rate->GetTextTraits(), 131);
  // Missing traits leave a new field left-aligned.
  const UInt8 empty[1] = {0};
  LEditText missing(SPaneInfo{}, &top, empty, 10, 0, true, nullptr, msg_Nothing, 131);
  EXPECT_FALSE(missing.IsRightJustified());
}

// ---- dialogs

TEST_F(Views, DialogKeysPressTheirButtonsAndPanelsSwitch) {
  StDialogHandler::ClearQueuedMessages();
  StDialogHandler handler(1002, &top);
  LDialogBox* dialog = handler.GetDialog();
  EXPECT_TRUE(dialog->IsModal());
  EXPECT_TRUE(dialog->IsWindowActive());
  EXPECT_TRUE(backend.StateOf(*dialog->FindPaneByID(1))->isDefault);
  // The integer field of a modal dialog takes the focus.
  EXPECT_EQ(backend.FocusedControl(), dialog->FindPaneByID(41));

  struct Case {
    UInt32 message;
    UInt16 modifiers;
    MessageT expected;
  };
  const Case keys[] = {
      {13, 0, msg_OK}, {3, 0, msg_OK}, {0x1B, 0, msg_Cancel}, {'.', cmdKey, msg_Cancel}};
  for (const Case& c : keys) {
    EventRecord event{};
    event.message = c.message;
    event.modifiers = c.modifiers;
    dialog->ProcessKeyPress(event);
    EXPECT_EQ(handler.DoDialog(), c.expected) << c.message;
    EXPECT_EQ(handler.DoDialog(), msg_Nothing);
  }
  // Closing a dialog cancels it rather than deleting it.
  dialog->ObeyCommand(cmd_Close, nullptr);
  EXPECT_EQ(handler.DoDialog(), msg_Cancel);

  // A script answers before the dialog is asked.
  StDialogHandler::QueueMessage(4242);
  EXPECT_EQ(handler.DoDialog(), 4242);

  auto* panels = dynamic_cast<LMultiPanelView*>(dialog->FindPaneByID(42));
  ASSERT_NE(panels, nullptr);
  EXPECT_EQ(panels->GetValue(), 1);
  EXPECT_NE(dialog->FindPaneByID(51), nullptr);
  EXPECT_EQ(dialog->FindPaneByID(61), nullptr);  // made only when first shown
  panels->SwitchToPanel(2);
  EXPECT_TRUE(dialog->FindPaneByID(61)->IsVisible());
  EXPECT_FALSE(dialog->FindPaneByID(51)->IsVisible());
  panels->SwitchToPanel(3);  // no such panel
  EXPECT_EQ(panels->GetValue(), 2);
  panels->SwitchToPanel(1);
  EXPECT_TRUE(dialog->FindPaneByID(51)->IsVisible());
}

TEST_F(Views, AClickOnARadioEndsTheRoundWithTheMessageOfTheRadioTurnedOn) {
  // A dialog loop switches on the last message of a round: it must be the radio now on, not the
  // one the group turned off, however the radio came on.
  StDialogHandler::ClearQueuedMessages();
  StDialogHandler handler(1003, &top);
  LDialogBox* dialog = handler.GetDialog();
  auto* group = dynamic_cast<LRadioGroupView*>(dialog->FindPaneByID(70));
  ASSERT_NE(group, nullptr);
  Ear ear;
  dialog->AddListener(&ear);
  struct Case {
    PaneIDT radio;
    bool click;  // else the group is told by code
    MessageT off;
    MessageT on;
  };
  const Case cases[] = {{72, true, 5001, 5002},
                        {73, true, 5002, 5003},
                        {71, false, 5003, 5001},
                        {73, false, 5001, 5003}};
  for (const Case& c : cases) {
    ear.heard.clear();
    auto* radio = dynamic_cast<LRadioButton*>(dialog->FindPaneByID(c.radio));
    ASSERT_NE(radio, nullptr);
    if (c.click)
      radio->SimulateHotSpotClick(1);
    else
      group->SetCurrentRadioID(c.radio);
    EXPECT_EQ(handler.DoDialog(), c.on) << c.radio;
    EXPECT_EQ(handler.DoDialog(), msg_Nothing) << c.radio;
    EXPECT_EQ(group->GetCurrentRadioID(), c.radio);
    SInt32 on = 0;
    for (PaneIDT id : {71, 72, 73}) on += dialog->FindPaneByID(id)->GetValue();
    EXPECT_EQ(on, 1) << c.radio;
    EXPECT_EQ(backend.StateOf(*radio)->value, 1) << c.radio;
    // The one turned off still speaks, before.
    ASSERT_FALSE(ear.heard.empty());
    EXPECT_EQ(ear.heard.back(), c.on) << c.radio;
    EXPECT_NE(std::find(ear.heard.begin(), ear.heard.end(), c.off), ear.heard.end()) << c.radio;
  }
  // A click on the radio already on says nothing.
  dynamic_cast<LRadioButton*>(dialog->FindPaneByID(73))->SimulateHotSpotClick(1);
  EXPECT_EQ(handler.DoDialog(), msg_Nothing);
}

TEST_F(Views, APendingPassHandlesTheBacklogUpToTheFirstControlMessage) {
  // Events waiting for the dialog: a pass handles them in turn and ends at the one that speaks,
  // so a caller that works between passes sees a click behind paints and mouse moves at once;
  // a plain round takes one event (its caller looks at each).
  struct Backlog : HeadlessViewBackend {
    bool ProcessOneEvent() override {
      if (events.empty()) return false;
      std::function<void()> event = std::move(events.front());
      events.pop_front();
      event();
      ++handled;
      return true;
    }
    std::deque<std::function<void()>> events;
    int handled = 0;
  } backlog;
  SetDefaultViewBackend(&backlog);
  StDialogHandler::ClearQueuedMessages();
  {
    StDialogHandler handler(1002, &top);
    LDialogBox* dialog = handler.GetDialog();
    for (int i = 0; i < 20; ++i) backlog.events.push_back([] {});
    backlog.events.push_back([dialog] {
      EventRecord escape{};
      escape.message = 0x1B;
      dialog->ProcessKeyPress(escape);
    });
    backlog.events.push_back([] {});
    backlog.events.push_back([] {});
    EXPECT_EQ(handler.DoDialogPending(50), msg_Cancel);
    EXPECT_EQ(backlog.handled, 21);
    EXPECT_EQ(handler.DoDialog(), msg_Nothing);
    EXPECT_EQ(backlog.handled, 22);
    EXPECT_EQ(handler.DoDialogPending(50), msg_Nothing);  // the rest, then nothing pending
    EXPECT_TRUE(backlog.events.empty());
  }
  SetDefaultViewBackend(&backend);
}

// ---- menus

class Menus : public Views {
 protected:
  void SetUp() override {
    Views::SetUp();
    SetMenuBackend(&menus);
  }
  void TearDown() override {
    SetMenuBackend(nullptr);
    Views::TearDown();
  }
  HeadlessMenuBackend menus;
};

TEST_F(Menus, CommandTableFillsGapsAndFindsItems) {
  LMenu menu(5);
  menu.InsertItem(PStr("One"), 0, 301);
  menu.InsertItem(PStr("Two"), 1, 302);
  for (int i = 0; i < 3; ++i) menu.InsertItem(PStr("more"), SInt16(menu.CountItems()), -1);
  ASSERT_EQ(menu.CountItems(), 5);
  menu.SetCommand(5, 305);
  EXPECT_EQ(menu.GetCommandTable(), (std::vector<CommandT>{301, 302, -1, -1, 305}));
  EXPECT_EQ(menu.IndexFromCommand(305), 5);
  EXPECT_EQ(menu.SyntheticCommand(3), -(5 * 65536 + 3));
  Str255 text;
  menu.GetItemText(302, text);
  EXPECT_EQ(Text(text), "Two");
  menu.GetItemText(999, text);
  EXPECT_EQ(text[0], 0);
  // Inserting after item 1 shifts the table.
  menu.InsertItem(PStr("-"), 1, -1);
  EXPECT_TRUE(menus.ItemAt(menu.GetNativeMenu(), 1).separator);
  EXPECT_EQ(menu.CommandFromIndex(3), 302);

  // Removing item 3 (302) closes the gap in the native menu and the table.
  menu.RemoveItem(3);
  menu.RemoveItem(0);  // out of range: nothing
  menu.RemoveItem(99);
  ASSERT_EQ(menu.CountItems(), 5);
  EXPECT_EQ(menu.GetCommandTable(), (std::vector<CommandT>{301, -1, -1, -1, 305}));
  EXPECT_EQ(menu.IndexFromCommand(305), 5);
  EXPECT_EQ(menu.IndexFromCommand(302), 0);

  menu.DisableItem(0);
  for (int item = 1; item <= menu.CountItems(); ++item)
    EXPECT_FALSE(menu.IsItemEnabled(SInt16(item)));
  menu.EnableItem(0);  // does nothing
  EXPECT_FALSE(menu.IsItemEnabled(1));
  menu.EnableItem(1);
  EXPECT_TRUE(menu.IsItemEnabled(1));
}

TEST_F(Menus, EachBarNumbersItsOwnMenusFromZero) {
  // A bar made after another finds its menus by the same ids: the ids are the bar's, not the
  // process's.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    MenuRef root = menus.NewMenu();
    MenuRef file = menus.NewMenu();
    menus.AppendItem(file, "Open", cmd_Open);
    menus.AppendSubMenu(root, "File", file);
    LMenuBar bar(root);
    ASSERT_NE(bar.FetchMenu(0), nullptr);
    EXPECT_EQ(bar.FetchMenu(0)->GetNativeMenu(), file);
    EXPECT_EQ(bar.FetchMenu(1), nullptr);
  }
}

TEST_F(Menus, EnablingPassAppliesWhatTheTargetSays) {
  MenuRef root = menus.NewMenu();
  MenuRef file = menus.NewMenu();
  MenuRef recent = menus.NewMenu();
  MenuRef empty = menus.NewMenu();
  menus.AppendItem(file, "Open", cmd_Open);
  menus.AppendSubMenu(file, "Recent", recent);
  menus.AppendItem(file, "Disabled", 2101);
  menus.AppendItem(file, "Marked", 2103);
  menus.AppendItem(recent, "a.vst", 2200);
  menus.AppendItem(empty, "Nothing", 2101);
  menus.AppendSubMenu(root, "File", file);
  menus.AppendSubMenu(root, "Empty", empty);
  menus.SetItemEnabled(file, 1, false);  // the submenu item starts grey

  LMenuBar bar(root);
  ASSERT_NE(bar.FetchMenu(0), nullptr);
  ASSERT_NE(bar.FetchMenu(1), nullptr);
  ASSERT_NE(bar.FetchMenu(2), nullptr);
  EXPECT_EQ(bar.FetchMenu(3), nullptr);
  int count = 0;
  for (LMenu* menu = nullptr; bar.FindNextMenu(menu);) ++count;
  EXPECT_EQ(count, 3);

  // Walking the commands skips the submenu item and enables it.
  LMenu* fileMenu = bar.FetchMenu(0);
  SInt16 index = -3;
  CommandT command = 0;
  std::vector<CommandT> seen;
  while (fileMenu->FindNextCommand(index, command)) seen.push_back(command);
  EXPECT_EQ(seen, (std::vector<CommandT>{cmd_Open, 2101, 2103}));
  EXPECT_TRUE(menus.ItemAt(file, 1).enabled);

  bar.UpdateMenus();
  EXPECT_TRUE(menus.ItemAt(file, 0).enabled);
  EXPECT_FALSE(menus.ItemAt(file, 2).enabled);
  EXPECT_TRUE(menus.ItemAt(file, 3).checked);
  EXPECT_EQ(menus.ItemAt(file, 3).text, "Renamed");
  EXPECT_TRUE(menus.ItemAt(recent, 0).enabled);
  // A menu with no enabled item and no enabled own command is greyed whole.
  EXPECT_FALSE(menus.ItemAt(empty, 0).enabled);
  EXPECT_FALSE(LCommander::GetUpdateCommandStatus());
}

// A menu of submenus only stays open while one of them has an enabled item; one whose
// submenus have none is greyed whole.
TEST_F(Menus, AMenuOfSubmenusFollowsTheirItems) {
  struct OnlyOpen : LCommander {
    void FindCommandStatus(CommandT command, Boolean& outEnabled, Boolean&, UInt16&,
                           StringPtr) override {
      outEnabled = command == cmd_Open;  // no menu's own command is enabled
    }
  } target;
  LCommander* before = LCommander::GetTarget();
  ASSERT_TRUE(LCommander::SwitchTarget(&target));
  MenuRef root = menus.NewMenu();
  MenuRef layer = menus.NewMenu(), modes = menus.NewMenu(), deeper = menus.NewMenu();
  MenuRef other = menus.NewMenu(), greyed = menus.NewMenu();
  menus.AppendItem(deeper, "Open", cmd_Open);
  menus.AppendSubMenu(modes, "Deeper", deeper);
  menus.AppendSubMenu(layer, "Modes", modes);
  menus.AppendItem(greyed, "Nothing", 2101);
  menus.AppendSubMenu(other, "Greyed", greyed);
  menus.AppendSubMenu(root, "Layer", layer);
  menus.AppendSubMenu(root, "Other", other);
  LMenuBar bar(root);
  bar.UpdateMenus();
  EXPECT_TRUE(menus.ItemAt(layer, 0).enabled);
  EXPECT_TRUE(menus.ItemAt(modes, 0).enabled);
  EXPECT_TRUE(menus.ItemAt(deeper, 0).enabled);
  EXPECT_FALSE(menus.ItemAt(other, 0).enabled);
  EXPECT_FALSE(menus.ItemAt(greyed, 0).enabled);
  LCommander::SwitchTarget(before);
}

// A menu whose one command is greyed keeps a submenu entry whose submenu has a live item (the
// Effects menu: Repeat Effect greyed, a category's effect enabled), at any depth; one whose
// submenus are all greyed is greyed whole.
TEST_F(Menus, AMenuIsLiveThroughItsSubmenus) {
  MenuRef root = menus.NewMenu();
  MenuRef effects = menus.NewMenu(), category = menus.NewMenu(), inner = menus.NewMenu();
  MenuRef dead = menus.NewMenu(), deadCategory = menus.NewMenu();
  menus.AppendItem(effects, "Repeat", 2101);
  menus.AppendSubMenu(effects, "Category", category);
  menus.AppendSubMenu(category, "Inner", inner);
  menus.AppendItem(inner, "Live", 2102);
  menus.AppendItem(dead, "Repeat", 2101);
  menus.AppendSubMenu(dead, "Category", deadCategory);
  menus.AppendItem(deadCategory, "Greyed", 2101);
  menus.AppendSubMenu(root, "Effects", effects);
  menus.AppendSubMenu(root, "Dead", dead);
  LMenuBar bar(root);
  // Only 2102 is live; the menus' own commands are not.
  struct OneLive : LCommander {
    void FindCommandStatus(CommandT command, Boolean& enabled, Boolean&, UInt16&,
                           StringPtr) override {
      enabled = command == 2102;
    }
  } target;
  LCommander* before = LCommander::GetTarget();
  LCommander::SwitchTarget(&target);
  for (int pass = 0; pass < 2; ++pass) {  // the second as the first: nothing stays greyed
    SCOPED_TRACE(pass);
    bar.UpdateMenus();
    EXPECT_FALSE(menus.ItemAt(effects, 0).enabled);
    EXPECT_TRUE(menus.ItemAt(effects, 1).enabled) << "the category's entry is greyed";
    EXPECT_TRUE(menus.ItemAt(category, 0).enabled);
    EXPECT_TRUE(menus.ItemAt(inner, 0).enabled);
    EXPECT_FALSE(menus.ItemAt(dead, 1).enabled) << "a menu of greyed submenus is live";
  }
  LCommander::SwitchTarget(before);
}

TEST(MenuFailures, NullNativeMenuIsRefused) {
  HeadlessMenuBackend menus;
  SetMenuBackend(&menus);
  EXPECT_THROW(LMenu(nullptr, nullptr, 0, 0), LException);
  SetMenuBackend(nullptr);
  EXPECT_THROW(LMenu(SInt16(3)), LException);
}

// ---- drag and drop interfaces

class FileDropArea : public LPane, public LDropArea {
 public:
  explicit FileDropArea(const SPaneInfo& info) : LPane(info) {}
  std::vector<std::string> received;
  LPane* GetDropPane() override { return this; }
  bool ItemIsAcceptable(const SDragItem& item) override { return item.flavor == kFlavorFiles; }
  bool ReceiveDragItems(const SDragData& drag) override {
    received = drag.FilePaths();
    return !received.empty();
  }
};

TEST(DragAndDrop, AreasRegisterAndTakeOnlyWhatTheyAccept) {
  SPaneInfo info;
  info.width = 10;
  info.height = 10;
  SDragData drag;
  for (const char* path : {"C:\\a.tif", "C:\\b.tif", "D:\\c d.mov"}) {
    SDragItem item;
    item.flavor = kFlavorFiles;
    item.data.assign(path, path + std::strlen(path));
    drag.items.push_back(item);
  }
  SDragItem other;
  other.flavor = 'TEXT';
  {
    FileDropArea area(info);
    EXPECT_EQ(LDropArea::AllDropAreas().size(), 1u);
    EXPECT_TRUE(area.DragIsAcceptable(drag));
    EXPECT_TRUE(area.ReceiveDragItems(drag));
    EXPECT_EQ(area.received, (std::vector<std::string>{"C:\\a.tif", "C:\\b.tif", "D:\\c d.mov"}));
    SDragData text;
    text.items.push_back(other);
    EXPECT_FALSE(area.DragIsAcceptable(text));
  }
  EXPECT_TRUE(LDropArea::AllDropAreas().empty());

  EventRecord event{};
  LDragTask task(event);
  task.AddFlavor('TEXT', "hi", 2);
  EXPECT_FALSE(task.DoDrag());  // no platform runner installed
  LDragTask::SetDragRunner([](LDragTask& t) { return t.GetDragData().items.size() == 1; });
  EXPECT_TRUE(task.DoDrag());
  EXPECT_TRUE(task.GetDragData().fromThisProgram);
  LDragTask::SetDragRunner(nullptr);
}

}  // namespace
