// The keyer's PiPL table compiles to its property list: resource 16000, 11
// properties in order, the names, the version pair and the flags words.
#include "tools/piplgen/PiplTable.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

struct Reader {
  const std::vector<uint8_t>& b;
  size_t at = 0;
  uint32_t U32() {
    const uint32_t v = b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
    at += 4;
    return v;
  }
  uint16_t U16() {
    const uint16_t v = uint16_t(b[at] | b[at + 1] << 8);
    at += 2;
    return v;
  }
  // A code stored with its bytes reversed, read back in reading order.
  std::string Code() {
    std::string s(4, ' ');
    for (int i = 0; i < 4; ++i) s[3 - i] = char(b[at + i]);
    at += 4;
    return s;
  }
};

}  // namespace

TEST(ChromavelPipl, PropertiesInOrder) {
  const std::string path = std::string(VISTREL_CHROMAVEL_SOURCES) + "/Chromavel.pipl";
  std::ifstream file(path);
  ASSERT_TRUE(file.is_open()) << path;
  std::stringstream text;
  text << file.rdbuf();
  const piplgen::Pipl pipl = piplgen::ParsePiplTable(text.str(), path);
  EXPECT_EQ(pipl.resource_id, 16000);
  Reader r{pipl.bytes};
  EXPECT_EQ(r.U16(), 1);
  EXPECT_EQ(r.U32(), 0u);
  ASSERT_EQ(r.U32(), 11u);
  const char* keys[] = {"kind", "name", "catg", "wx86", "ePVR", "eSVR",
                        "eVER", "eINF", "eGLO", "eMNA", "aeFL"};
  for (const char* key : keys) {
    SCOPED_TRACE(key);
    EXPECT_EQ(r.Code(), "8BIM");
    EXPECT_EQ(r.Code(), key);
    EXPECT_EQ(r.U32(), 0u);
    const uint32_t length = r.U32();
    const size_t data = r.at;
    const std::string k = key;
    if (k == "name" || k == "eMNA") {
      EXPECT_EQ(pipl.bytes[data], 15);
      EXPECT_EQ(std::string(&pipl.bytes[data + 1], &pipl.bytes[data + 16]), "Chromavel Keyer");
    }
    if (k == "catg") {
      EXPECT_EQ(std::string(&pipl.bytes[data + 1], &pipl.bytes[data + 7]), "Keying");
    }
    if (k == "wx86") {
      EXPECT_EQ(length, 8u);
    }
    if (k == "eSVR") {
      EXPECT_EQ(r.U16(), 12);
      EXPECT_EQ(r.U16(), 1);
    }
    if (k == "eVER") {
      EXPECT_EQ(r.U32(), 0x00088600u);
    }
    if (k == "eGLO") {
      EXPECT_EQ(r.U32(), 0x00008450u);
    }
    r.at = data + ((length + 3) & ~3u);
  }
  EXPECT_EQ(r.at, pipl.bytes.size());
}
