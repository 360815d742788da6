// Every picture the window layouts name is in the program's resource file: each view hierarchy's
// panes read for the icons, colour icons and pictures their classes draw, and each looked up.
#include "base/CursorIDs.h"
#include "tools/rescomp/ArtFile.h"
#include "tools/rescomp/FileIo.h"
#include "tools/rescomp/ResourceFork.h"
#include "ui/UIControls.h"
#include "ui/curves/CurveView3.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace rescomp;

namespace {

// Loads the built resource fork once for the fixture and follows picture ids through it. ReadPanes
// cuts a 'PPob' resource into Pane records, PaneReferences picks the picture fields that a pane's
// class uses, and Missing looks the resulting type and id up among the loaded resources. The tests
// gather their gaps in text before comparing, so one run lists them together. The last test feeds
// PaneReferences hand-made panes and needs no resource file.
struct Pane {
  uint32_t classID = 0;
  int32_t paneID = 0, width = 0, height = 0;
  // What these numbers mean depends on classID: extra1 is a resource type for 'cbut', a picture id
  // for 'citb' and the first id of a run for 'pipB'. PaneReferences alone interprets them.
  int32_t value = 0, minimum = 0, maximum = 0, userCon = 0, extra1 = 0, extra2 = 0;
  std::string text;
};

// One picture a pane draws. The type 'ICN#' stands for an icon family, which Missing widens to the
// members needed; where goes into the failure text alone.
struct Reference {
  uint32_t type;
  int16_t id;
  std::string where;
  bool small = false;  // a pane of 16 or less a side, which draws an icon family's small members
};

// Reads a big-endian number of up to four bytes: 0x01 0x02 gives 258. The at() call throws on data
// that ends early, so a cut-off layout fails the test instead of yielding stray values.
uint32_t Big(const std::vector<uint8_t>& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v = v << 8 | b.at(at + size_t(i));
  return v;
}

std::string TypeText(uint32_t type) {
  std::string s;
  for (int shift = 24; shift >= 0; shift -= 8) s.push_back(char(type >> shift));
  return s;
}

// Walks records of varying length: a 16-bit count at offset 2, the first record at 4, then 51
// fixed bytes and the text for each. The offsets below count from the record's start.
std::vector<Pane> ReadPanes(const Resource& r) {
  const std::vector<uint8_t>& b = r.data;
  std::vector<Pane> panes;
  const uint32_t count = Big(b, 2, 2);
  size_t at = 4;
  for (uint32_t i = 0; i < count; ++i) {
    Pane p;
    p.classID = Big(b, at, 4);
    p.paneID = int32_t(Big(b, at + 6, 4));
    // The 16-bit cast keeps the sign: 0xFFFF becomes -1, not 65535.
    p.width = int16_t(Big(b, at + 14, 2));
    p.height = int16_t(Big(b, at + 16, 2));
    p.value = int32_t(Big(b, at + 22, 4));
    p.minimum = int32_t(Big(b, at + 26, 4));
    p.maximum = int32_t(Big(b, at + 30, 4));
    p.userCon = int32_t(Big(b, at + 38, 4));
    p.extra1 = int32_t(Big(b, at + 42, 4));
    p.extra2 = int32_t(Big(b, at + 46, 4));
    const size_t length = b.at(at + 50);
    p.text.assign(b.begin() + long(at + 51), b.begin() + long(at + 51 + length));
    // The next record begins right after the text, so a wrong length here would shift the panes
    // that follow. "In;Out" makes a record of 57 bytes.
    at += 51 + length;
    panes.push_back(p);
  }
  return panes;
}

// A pane id as the layouts write it: a four-character code when it reads as one.
std::string PaneName(int32_t id) {
  const std::string code = TypeText(uint32_t(id));
  // One byte outside space to tilde is enough to print the number instead: id 1 holds three zero
  // bytes and comes out as 1.
  for (char c : code)
    if (c < ' ' || c > '~') return std::to_string(id);
  return "'" + code + "'";
}

constexpr uint32_t kICN = rescomp::FourCC("ICN#"), kPICT = rescomp::FourCC("PICT"),
                   kCicn = rescomp::FourCC("cicn"), kICON = rescomp::FourCC("ICON");

// The pictures a pane of the layouts draws, by its class's fields (resources/FORMAT.md).
void PaneReferences(const Pane& p, const std::string& where, std::vector<Reference>& out) {
  // Ids 0 and 32767 mean no picture and are dropped here for all the classes below. One short side
  // makes a pane small, so 28 x 12 counts as small.
  auto add = [&](uint32_t type, int32_t id) {
    if (id != 0 && id != 32767)
      out.push_back({type, int16_t(id), where, p.width <= 16 || p.height <= 16});
  };
  auto graphicsType = [&] { return p.extra1 != 0 ? uint32_t(p.extra1) : kICN; };
  switch (p.classID) {
    case rescomp::FourCC("cbut"):
    case rescomp::FourCC("TGbt"):
      add(graphicsType(), p.value);
      add(graphicsType(), p.extra2);
      break;
    // The value is a base and the range gives offsets from it: 13000 with 1 to 3 names 13001,
    // 13002 and 13003, but not 13000 itself.
    case rescomp::FourCC("MulB"):
      for (int32_t v = p.minimum; v <= p.maximum; ++v) add(graphicsType(), p.value + v);
      break;
    // Counts from 0 whatever the minimum is, so 40 with a maximum of 1 names 40 and 41. A pane
    // with text shows labels and names no picture.
    case rescomp::FourCC("MMBt"):
      if (p.text.empty())
        for (int32_t v = 0; v <= p.maximum; ++v) add(graphicsType(), p.value + v);
      break;
    case rescomp::FourCC("pict"):
      add(kPICT, p.value);
      break;
    case rescomp::FourCC("cicP"):
      add(kCicn, p.value);
      break;
    case rescomp::FourCC("cicb"):
      add(kCicn, p.value);
      add(kCicn, p.extra1);
      break;
    case rescomp::FourCC("citb"):
      add(kCicn, p.value);
      add(kCicn, p.extra1);
      add(kCicn, p.extra2);
      break;
    // The items are the semicolons plus one, each with the next id: "In;Out" from 151 names 151
    // and 152. An empty text still counts as one item.
    case rescomp::FourCC("pipB"): {
      int32_t items = 1;
      for (char c : p.text) items += c == ';';
      for (int32_t i = 0; i < items; ++i) add(kPICT, p.extra1 + i);
      break;
    }
    // These two have one picture more than 'HSdr', taken from userCon, then share its other two.
    // The codes differ in case alone, so a changed letter picks another set of pictures.
    case rescomp::FourCC("Hsdr"):
    case rescomp::FourCC("SHsr"):
      add(kPICT, p.userCon);
      [[fallthrough]];
    case rescomp::FourCC("HSdr"):
      add(kPICT, p.extra1);
      add(kPICT, p.extra2);
      break;
    // Other classes may hold nonzero numbers in the same fields, as the 'pbut' case in the last
    // test does; those are not picture ids.
    default:
      break;
  }
}

class LayoutPicturesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    sResources = new std::vector<Resource>(
        ReadResourceFork(ReadWholeFile(VISTREL_RSRC_FILE), VISTREL_RSRC_FILE));
  }
  // Clearing the pointer leaves no dangling address if the suite is set up again in the same
  // process.
  static void TearDownTestSuite() {
    delete sResources;
    sResources = nullptr;
  }
  static bool Has(uint32_t type, int16_t id) {
    for (const Resource& r : *sResources)
      if (r.type == type && r.id == id) return true;
    return false;
  }
  // What drawing the reference needs: an icon family its colour pixels beside its bits.
  static std::string Missing(const Reference& ref) {
    std::string missing;
    // Adds to the list instead of stopping, so a family lacking both members reports both. An
    // empty result means nothing is missing.
    auto need = [&](uint32_t type) {
      if (!Has(type, ref.id)) missing += " '" + TypeText(type) + "' " + std::to_string(ref.id);
    };
    // A small pane is held to the small members once 'ics8' exists. Without it the pane needs the
    // large pair, even if an 'ics#' is there by itself.
    if (ref.type == kICN && ref.small && Has(rescomp::FourCC("ics8"), ref.id)) {
      need(rescomp::FourCC("ics#"));
    } else if (ref.type == kICN) {
      need(kICN);
      need(rescomp::FourCC("icl8"));
    } else {
      need(ref.type);
    }
    return missing;
  }
  static std::vector<Reference> LayoutReferences() {
    std::vector<Reference> refs;
    for (const Resource& r : *sResources) {
      if (r.type != rescomp::FourCC("PPob")) continue;
      for (const Pane& p : ReadPanes(r))
        PaneReferences(p,
                       "'PPob' " + std::to_string(r.id) + " pane " + TypeText(p.classID) + " " +
                           PaneName(p.paneID),
                       refs);
    }
    return refs;
  }

  // Null outside the span between SetUpTestSuite and TearDownTestSuite, so Has and
  // LayoutReferences must be called from this fixture's tests.
  static std::vector<Resource>* sResources;
};

std::vector<Resource>* LayoutPicturesTest::sResources = nullptr;

TEST_F(LayoutPicturesTest, EveryPictureTheLayoutsNameIsThere) {
  std::vector<Reference> refs = LayoutReferences();
  // The panes the program's code builds into its layouts: the stroke strip's four toggles, the
  // rotospline rows' eye, lock and type picture.
  for (int16_t id : {25121, 25122, 25123, 25124})
    refs.push_back({kCicn, id, "Tool Options' stroke toggles"});
  for (int16_t id : {27371, 27322, 27323}) refs.push_back({kCicn, id, "rotospline rows' toggles"});
  for (int16_t id : {18012, 18013}) refs.push_back({kPICT, id, "rotospline rows' type pictures"});
  for (int16_t id : {27360, 27361, 27362, 27363, 27364, 27365})
    refs.push_back({kCicn, id, "timeline parameter rows' drag handles"});
  // Two panes sharing a picture count once here but twice in refs.
  std::set<std::pair<uint32_t, int16_t>> distinct;
  std::ostringstream missing;
  for (const Reference& ref : refs) {
    distinct.insert({ref.type, ref.id});
    const std::string what = Missing(ref);
    if (!what.empty()) missing << ref.where << ":" << what << "\n";
  }
  EXPECT_EQ(missing.str(), "");
  // Guards against an empty pass: if the layouts yielded no panes, nothing would be missing
  // either.
  EXPECT_GE(distinct.size(), 40u);  // the tools, the player's, the stroke strip's at least
  std::printf("layouts reference %zu pictures (%zu references)\n", distinct.size(), refs.size());
}

TEST_F(LayoutPicturesTest, ToolsAndToolOptionsShowDrawnPictures) {
  // Their buttons' icons are the artwork the build renders, each at its button's size, not
  // letters or faces made by hand in resource text; the tolerance locks' colour icons fit inside
  // their toggles' frames.
  const std::vector<uint8_t> list = ReadWholeFile(VISTREL_ART_LIST);
  const std::vector<ArtEntry> art =
      ParseArtList(std::string(list.begin(), list.end()), VISTREL_ART_LIST);
  int checked = 0, locks = 0;
  for (const Resource& r : *sResources) {
    if (r.type != rescomp::FourCC("PPob") || (r.id != 5020 && r.id != 17002)) continue;
    for (const Pane& p : ReadPanes(r)) {
      std::vector<Reference> refs;
      PaneReferences(p, "", refs);
      for (const Reference& ref : refs) {
        SCOPED_TRACE(std::to_string(r.id) + " " + PaneName(p.paneID));
        const bool colour = ref.type == kCicn;
        // The kind must match as well as the id, since an icon and a colour icon may share a
        // number.
        auto drawn = std::find_if(art.begin(), art.end(), [&](const ArtEntry& e) {
          return e.kind == (colour ? ArtKind::ColorIcon : ArtKind::Icon) && e.id == ref.id;
        });
        // Stops the test here, because the lines below read through the iterator.
        ASSERT_NE(drawn, art.end())
            << "'" << TypeText(ref.type) << "' " << ref.id << " is not in the art list";
        if (colour) {
          EXPECT_LE(drawn->width, p.width);
          EXPECT_LE(drawn->height, p.height);
          ++locks;
        } else {
          EXPECT_EQ(drawn->width, p.width);
          EXPECT_EQ(drawn->height, p.height);
        }
        ++checked;
      }
    }
  }
  // Normal and pushed: the tools, the stroke strip's buttons, the two tolerance locks.
  EXPECT_EQ(checked, 2 * (26 + 4 + 2));
  // With 64 pictures checked in all, the other 60 went through the exact size comparison.
  EXPECT_EQ(locks, 2 * 2);
}

TEST_F(LayoutPicturesTest, EveryCursorTheProgramShowsIsDrawn) {
  // The ids the canvases, the curve editors, the drag captions and the palettes set; the
  // Toolbox's own (the arrow, the watch) come from the system.
  const int16_t cursors[] = {
      kCursorTarget,        kCursorHand,         kCursorCrosshair,  kCursorPencil,
      kCursorBucket,        kCursorBrush,        kCursorEyedropper, kCursorLasso,
      kCursorLine,          kCursorBackAndForth, kCursorUpAndDown,  kCursorWand,
      kCursorMoveSelection, kCursorWireSeam,     kCursorPen,        kCursorPointer,
      kCursorSplitter,      kCursorPenAdd,       kCursorPenRemove,  kCursorSwatchDelete,
      kCursorPenOverCurve,  kCursorMoveAll,      kCursorMoveArrow,  kCursorNone,
      kCursorZoomIn,        kCursorZoomOut,      kCursorZoomLimit,  kCursorCircle,
      kCursorNotAllowed,    kCursorNoPainting,   kCursorRubBoth,    kCursorRubRight,
      kCursorRubLeft,       kCursorFourWay,      kCursorCurveMove,  kCursorCurveAdd,
      kCursorCurveDelete,
  };
  std::string missing;
  for (int16_t id : cursors) {
    // A missing cursor is noted and skipped, so the rest are still checked. kCursorNone must exist
    // too, but may be blank.
    if (!Has(rescomp::FourCC("CURS"), id)) {
      missing += " " + std::to_string(id);
      continue;
    }
    for (const Resource& r : *sResources)
      if (r.type == rescomp::FourCC("CURS") && r.id == id && id != kCursorNone) {
        // Something is drawn: a mask bit set.
        bool drawn = false;
        // Looks at bytes 128 to 255 alone: bits in the first 128 bytes do not count as drawn, and
        // data of 128 bytes or less is reported as empty.
        for (size_t i = 128; i < 256 && i < r.data.size(); ++i) drawn = drawn || r.data[i] != 0;
        EXPECT_TRUE(drawn) << "'CURS' " << id << " is empty";
      }
  }
  EXPECT_EQ(missing, "") << "'CURS' missing";
}

TEST(LayoutPictureReferences, ClassFieldsName) {
  // The rows fill Pane by position, so a field added or moved in Pane shifts their numbers: after
  // the class come pane id, width, height, value, minimum, maximum, userCon, extra1, extra2 and
  // text.
  struct Case {
    Pane pane;
    std::vector<std::pair<uint32_t, int16_t>> want;
  } cases[] = {
      {{rescomp::FourCC("TGbt"), 1, 28, 28, 5101, 0, 1, 0, int32_t(kICN), 5102, ""},
       {{kICN, 5101}, {kICN, 5102}}},
      {{rescomp::FourCC("cbut"), 1, 22, 20, 7, 0, 1, 0, 0, 0, ""}, {{kICN, 7}}},  // no type: 'ICN#'
      {{rescomp::FourCC("cbut"), 1, 9, 9, 300, 0, 1, 0, int32_t(kPICT), 32767, ""}, {{kPICT, 300}}},
      {{rescomp::FourCC("MulB"), 1, 9, 9, 13000, 1, 3, 0, int32_t(kICN), 0, ""},
       {{kICN, 13001}, {kICN, 13002}, {kICN, 13003}}},
      {{rescomp::FourCC("MMBt"), 1, 9, 9, 40, 0, 1, 0, int32_t(kICON), 0, ""},
       {{kICON, 40}, {kICON, 41}}},
      {{rescomp::FourCC("MMBt"), 1, 9, 9, 40, 0, 1, 0, int32_t(kICON), 0, "A;B"}, {}},  // labels
      {{rescomp::FourCC("pict"), 1, 9, 9, 23208, 0, 0, 0, 0, 0, ""}, {{kPICT, 23208}}},
      {{rescomp::FourCC("citb"), 1, 9, 9, 10, 0, 1, 0, 11, 12, ""},
       {{kCicn, 10}, {kCicn, 11}, {kCicn, 12}}},
      {{rescomp::FourCC("pipB"), 1, 9, 9, 1, 0, 0, 0, 151, 0, "In;Out"},
       {{kPICT, 151}, {kPICT, 152}}},
      {{rescomp::FourCC("Hsdr"), 1, 9, 9, 0, 0, 9, 3202, 605, 606, ""},
       {{kPICT, 3202}, {kPICT, 605}, {kPICT, 606}}},
      {{rescomp::FourCC("HSdr"), 1, 9, 9, 0, 0, 9, 3202, 0, 0, ""}, {}},  // draws its own track
      {{rescomp::FourCC("pbut"), 1, 9, 9, 5, 0, 1, 0, 6, 7, "OK"}, {}},
  };
  // Compares the order of the references too, which is the order of the add calls.
  for (const Case& c : cases) {
    std::vector<Reference> refs;
    PaneReferences(c.pane, "here", refs);
    std::vector<std::pair<uint32_t, int16_t>> got;
    for (const Reference& r : refs) got.push_back({r.type, r.id});
    EXPECT_EQ(got, c.want) << TypeText(c.pane.classID);
  }
}

}  // namespace
