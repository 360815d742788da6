// Every effect plug-in's PiPL table, classic and single-file, compiles to the bytes its row of the
// deliverable table calls for: eleven 8BIM properties in their order, strings length-prefixed and
// zero-padded to 4, the entry "main" padded to 8, the versions and flags of the row.
#include "plugins/frame/Deliverables.h"
#include "tests/plugins/host/PiplBytes.h"
#include "tools/piplgen/PiplTable.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

using pftest::ExpectedPipl;

TEST(SinglePipl, EachTableGivesItsRowsBytes) {
  int found = 0;
  for (const frame::DeliverableInfo& d : frame::kDeliverables) {
    std::string path;
    std::ifstream file;
    for (const char* family : {"/classic/", "/single/", "/fx/", "/"}) {
      path = std::string(VISTREL_PLUGIN_SOURCES) + family + d.deliverable + "/" + d.deliverable +
             ".pipl";
      file.open(path);
      if (file) break;
      file.clear();
    }
    if (!file.is_open()) continue;  // a deliverable not yet in the tree
    ++found;
    std::stringstream text;
    text << file.rdbuf();
    const piplgen::Pipl pipl = piplgen::ParsePiplTable(text.str(), path);
    EXPECT_EQ(pipl.resource_id, 16000) << d.deliverable;
    EXPECT_EQ(pipl.bytes, ExpectedPipl(d)) << d.deliverable;
  }
  EXPECT_EQ(found, int(std::size(frame::kDeliverables)));
}

TEST(SinglePipl, VersionWordsArePacked) {
  EXPECT_EQ(frame::Deliverable("invert").piplVersion, PF_VersionWord(1, 0));
  EXPECT_EQ(frame::Deliverable("Primarytrim").myVersion, PF_VersionWord(1, 1));
  EXPECT_EQ(frame::Deliverable("levels").myVersion, PF_VersionWord(3, 0));
  EXPECT_EQ(frame::Deliverable("DUZORIRA").myVersion, PF_VersionWord(1, 5));
}

}  // namespace
