// piplgen: the PiPL bytes of a table, property by property, and the errors of bad tables.
#include "tools/piplgen/PiplTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using piplgen::ParsePiplTable;
using piplgen::PiplError;

namespace {

// Takes ints so that numbers and character literals mix in one list; each value keeps only its low
// eight bits.
std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<uint8_t> out;
  for (int v : values) out.push_back(uint8_t(v));
  return out;
}

void Append(std::vector<uint8_t>& out, const std::string& s) {
  out.insert(out.end(), s.begin(), s.end());
}

TEST(PiplTable, EncodesTheElevenPropertiesOfAnEffect) {
  const char* table =
      "# comment\n"
      "resource 16000\n"
      "kind code eFKT\n"
      "name pstring \"Blur\"\n"
      "catg pstring \"Blur & Sharpen\"\n"
      "wx86 cstring \"main\"\n"
      "ePVR int16 2 0\n"
      "eSVR int16 11 0\n"
      "eVER int32 0x80600\n"
      "eINF int16 0\n"
      "eGLO int32 0x40\n"
      "eMNA pstring \"Blur\"\n"
      "aeFL int32 0\n";
  const piplgen::Pipl pipl = ParsePiplTable(table, "blur.pipl");
  EXPECT_EQ(pipl.resource_id, 16000);

  // Ten header bytes, the last four holding the property count, 11, low byte first. A property
  // added to the table changes this line too.
  std::vector<uint8_t> expected = Bytes({1, 0, 0, 0, 0, 0, 11, 0, 0, 0});
  // Appends one property to the expected bytes, so the calls below must keep the table's order.
  // The data comes already padded to a multiple of four; the length is passed apart because for
  // eINF it is smaller than the padded data.
  auto property = [&](const char* key, uint32_t length, std::vector<uint8_t> data) {
    Append(expected, "MIB8");
    // The key is stored back to front: "kind" becomes "dnik".
    Append(expected, std::string(key).substr(3, 1) + std::string(key).substr(2, 1) +
                         std::string(key).substr(1, 1) + std::string(key).substr(0, 1));
    // Two 32-bit values, low byte first: a zero, then the length.
    for (uint32_t v : {0u, length})
      for (int i = 0; i < 4; ++i) expected.push_back(uint8_t(v >> (8 * i)));
    expected.insert(expected.end(), data.begin(), data.end());
  };
  property("kind", 4, Bytes({'T', 'K', 'F', 'e'}));
  property("name", 8, Bytes({4, 'B', 'l', 'u', 'r', 0, 0, 0}));
  // The count byte and 14 characters make 15 bytes, and one zero pads them to 16. For strings the
  // length includes the padding.
  std::vector<uint8_t> category = Bytes({14});
  Append(category, "Blur & Sharpen");
  category.push_back(0);
  property("catg", 16, category);
  property("wx86", 8, Bytes({'m', 'a', 'i', 'n', 0, 0, 0, 0}));
  property("ePVR", 4, Bytes({2, 0, 0, 0}));
  property("eSVR", 4, Bytes({11, 0, 0, 0}));
  property("eVER", 4, Bytes({0x00, 0x06, 0x08, 0x00}));
  property("eINF", 2, Bytes({0, 0, 0, 0}));  // length 2, two bytes of padding
  property("eGLO", 4, Bytes({0x40, 0, 0, 0}));
  property("eMNA", 8, Bytes({4, 'B', 'l', 'u', 'r', 0, 0, 0}));
  property("aeFL", 4, Bytes({0, 0, 0, 0}));
  EXPECT_EQ(pipl.bytes, expected);

  const std::string script = piplgen::PiplResourceScript(pipl, "blur.pipl");
  // The script lists the bytes as 16-bit words, low byte first, so the count 11 appears as the
  // fourth word, 0x000b.
  EXPECT_NE(script.find("LANGUAGE 9, 1\n16000 PIPL\nBEGIN\n  0x0001, 0x0000, 0x0000, 0x000b,"),
            std::string::npos)
      << script;
  EXPECT_NE(script.find("\nEND\n"), std::string::npos);
}

TEST(PiplTable, BadTablesNameTheLineAndTheFault) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"kind code eFK\n", "blur.pipl:1: four-character code expected"},
      {"\nname pstring Blur\n", "blur.pipl:2: quoted string expected"},
      {"name pstring \"Blur\n", "string not closed"},
      {"eINF int16 70000\n", "out of range"},
      {"eVER int32 12abc\n", "number expected"},
      {"eGLO float 1\n", "unknown property type"},
      {"kinds code eFKT\n", "four-character property key expected"},
      {"kind code eFKT extra\n", "unexpected text after the value"},
      {"# nothing\n", "no properties"},
      {"resource 0\nkind code eFKT\n", "out of range"},
  };
  for (const Case& c : cases) {
    try {
      ParsePiplTable(c.text, "blur.pipl");
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const PiplError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  // The count in front of a pstring is one byte and ends at 255, so 256 characters must be
  // refused, not wrapped to 0.
  const std::string longName = "name pstring \"" + std::string(256, 'x') + "\"\n";
  EXPECT_THROW(ParsePiplTable(longName, "t"), PiplError);
}

}  // namespace
