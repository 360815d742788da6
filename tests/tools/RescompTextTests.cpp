// The text form: parse errors, 1252 text, the schema table and the text-bytes-text round trip.
#include "tools/rescomp/CodePage1252.h"
#include "tools/rescomp/ResourceFork.h"
#include "tools/rescomp/ResourceText.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace rescomp;

namespace {

// The file name passed here is the prefix of the expected messages, so the two must change
// together. Text that parses gives "(no error)", which no case expects.
std::string ParseError(const std::string& text, const SchemaTable& schemas = StandardSchemas()) {
  try {
    ParseResourceText(text, "t.rtext", schemas);
  } catch (const Error& error) {
    return error.what();
  }
  return "(no error)";
}

// Takes ints so that characters and numbers above 127 can share one list without narrowing errors.
// The cast keeps the low eight bits.
std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<uint8_t> bytes;
  for (int value : values) bytes.push_back(uint8_t(value));
  return bytes;
}

// Binary mode keeps line ends as they are on disk. A file that cannot be opened gives an empty
// string and no error, so the caller has to check for that.
std::string ReadFixture(const std::string& name) {
  std::ifstream in(std::string(RESCOMP_TEST_DATA) + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(ResourceText, ParseErrorsNameFileLineAndFault) {
  // One byte more than the length byte in front of a string can express.
  const std::string longItem(256, 'x');
  const std::string cases[][2] = {
      {"rsrc 'STR#' 1 {}", "t.rtext:1: expected 'resource'"},
      {"resource STR# 1 {}", "t.rtext:1: expected a four-character type in single quotes"},
      {"resource 'STR' 1 {}", "t.rtext:1: a type has four characters, not 3"},
      {"resource 'STR#\\x00' 1 {}", "t.rtext:1: a type has four characters, not 5"},
      {"resource 'STR#' x {}", "t.rtext:1: expected a resource id"},
      {"resource 'STR#' 32768 {}", "t.rtext:1: resource id 32768 out of range (-32768 to 32767)"},
      {"resource 'STR#' -32769 {}", "t.rtext:1: resource id -32769 out of range (-32768 to 32767)"},
      {"resource 'STR#' 99999999999 {}", "t.rtext:1: number 99999999999 is too large"},
      {"resource 'STR#' 12a {}", "t.rtext:1: bad number 12a"},
      {"resource 'STR#' 1 \"n\" (", "t.rtext:1: unexpected character '('"},
      {"resource 'STR#' 1 \"n\"\n\n  \xC3\xA9", "t.rtext:3: unexpected character U+00E9"},
      {"resource 'STR#' 1 \"" + std::string(256, 'n') + "\" {}",
       "t.rtext:1: resource name of 256 bytes, at most 255 allowed"},
      {"resource 'STR#' 1 {\n  \"a\"\n", "t.rtext:3: missing '}' at the end of the file"},
      {"resource 'STR#' 1 {\n  \"a\"\n  12\n}", "t.rtext:3: expected a string"},
      {"resource 'STR#' 1 {\n  \"" + longItem + "\"\n}",
       "t.rtext:2: string of 256 bytes, at most 255 allowed"},
      {"resource 'STR#' 1 { \"a\\q\" }", "t.rtext:1: unknown escape \\q"},
      {"resource 'STR#' 1 { \"a\\x4\" }", "t.rtext:1: \\x needs two hex digits"},
      {"resource 'STR#' 1 { \"a\\xg0\" }", "t.rtext:1: \\x needs two hex digits"},
      {"resource 'STR#' 1 { \"open\n\" }", "t.rtext:1: unterminated string"},
      {"resource 'STR#' 1 { \"bell\x07\" }",
       "t.rtext:1: control character in a string, write it as an escape"},
      {"resource 'STR#' 1 { \"\xC4\x80\" }",
       "t.rtext:1: character U+0100 is not in code page 1252"},
      {"resource 'STR#' 1 { \"\xC2\x81\" }",
       "t.rtext:1: character U+0081 is not in code page 1252"},
      {"resource 'STR#' 1 { \"\xF0\x9F\x8E\xA5\" }",
       "t.rtext:1: character U+1F3A5 is not in code page 1252"},
      {"resource 'STR#' 1 { \"\xC3\" }", "t.rtext:1: invalid UTF-8"},
      {"resource 'STR#' 1 { \"\xC0\xAF\" }", "t.rtext:1: invalid UTF-8"},      // overlong '/'
      {"resource 'STR#' 1 { \"\xED\xA0\x80\" }", "t.rtext:1: invalid UTF-8"},  // a surrogate
      {"resource 'abcd' 1 {\n  \"x\"\n}",
       "t.rtext:2: expected hex \"...\" lines: type 'abcd' has no schema"},
      {"resource 'abcd' 1 { hex \"0\" }", "t.rtext:1: hex digits come in pairs"},
      {"resource 'abcd' 1 { hex \"0 1\" }", "t.rtext:1: hex digits come in pairs"},
      {"resource 'abcd' 1 { hex \"zz\" }", "t.rtext:1: bad hex digit 'z'"},
      {"resource 'abcd' 1 { hex 12 }", "t.rtext:1: expected a string of hex digits after hex"},
      {"resource 'STR#' 1 { hex \"00 00\" \"x\" }", "t.rtext:1: expected '}'"},
      {"resource 'STR#' 7 {}\n# between\nresource 'STR#' 7 {}",
       "t.rtext:3: duplicate resource 'STR#' 7, first defined at t.rtext:1"},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseError(c[0]), c[1]) << c[0];
}

TEST(ResourceText, DuplicatesAcrossFilesNameBothDefinitions) {
  std::vector<Resource> all = ParseResourceText("resource 'STR#' 9 {}", "a.rtext");
  std::vector<Resource> more = ParseResourceText("\nresource 'STR#' 9 {}", "b.rtext");
  try {
    // Each text is valid alone, as duplicates within one text are caught by the parser; only the
    // merge sees both definitions.
    MergeResources(all, std::move(more));
    // Without this, a merge that accepted the duplicate would let the test pass.
    FAIL() << "no error";
  } catch (const Error& error) {
    EXPECT_STREQ(error.what(),
                 "b.rtext:2: duplicate resource 'STR#' 9, first defined at a.rtext:1");
  }
}

TEST(ResourceText, StringListStoresCountThenPascalStrings) {
  const std::vector<Resource> resources = ParseResourceText(
      "\xEF\xBB\xBF# a BOM and a comment first\n"
      "resource 'STR#' -2 \"N\\x41me\" {\n  \"ab\"  # a comment\n  \"\"\n  \"#\\\"\\\\\"\n}\n",
      "t.rtext");
  // Stops here on a wrong count, because the lines below index the first resource.
  ASSERT_EQ(resources.size(), 1u);
  EXPECT_EQ(resources[0].type, FourCC("STR#"));
  EXPECT_EQ(resources[0].id, -2);
  EXPECT_TRUE(resources[0].hasName);
  EXPECT_EQ(resources[0].name, "NAme");
  // The count 3 comes first as two bytes, high byte first. Then each string follows its own length
  // byte: 2 for "ab", 0 for the empty string, 3 for the last. The # in that one is data, since a
  // comment starts only outside quotes.
  EXPECT_EQ(resources[0].data, Bytes({0, 3, 2, 'a', 'b', 0, 3, '#', '"', '\\'}));
}

TEST(ResourceText, StringListItemOf255BytesIsAllowed) {
  const std::vector<Resource> resources =
      ParseResourceText("resource 'STR#' 1 { \"" + std::string(255, 'y') + "\" }", "t.rtext");
  // Two count bytes, one length byte and the 255 characters: 258 in all.
  ASSERT_EQ(resources[0].data.size(), 2u + 1 + 255);
  EXPECT_EQ(resources[0].data[2], 255);
}

TEST(ResourceText, TextIsConvertedTo1252) {
  // The escapes are spelled out with a doubled backslash, so the parser decodes them and not the
  // C++ compiler. That also keeps \x00 from ending the const char* early. A raw tab is accepted,
  // unlike the other control character tried in the error cases.
  const std::pair<const char*, std::vector<uint8_t>> cases[] = {
      {"\xE2\x82\xAC", {0x80}},  // euro sign
      {"\xE2\x80\x9A", {0x82}},  // single low quote
      {"\xC6\x92", {0x83}},      // f with hook
      {"\xCB\x86", {0x88}},      // modifier circumflex
      {"\xC5\xA0", {0x8A}},      // S caron
      {"\xC5\xBD", {0x8E}},      // Z caron
      {"\xE2\x80\x98", {0x91}},  // left single quote
      {"\xE2\x80\x94", {0x97}},  // em dash
      {"\xE2\x84\xA2", {0x99}},  // trade mark
      {"\xC5\xBE", {0x9E}},      // z caron
      {"\xC5\xB8", {0x9F}},      // Y diaeresis
      {"\xC2\xA0", {0xA0}},      // no-break space: from here on as Latin-1
      {"\xC3\xA9", {0xE9}},      // e acute
      {"\xC3\xBF", {0xFF}},      // y diaeresis
      {"\\x81\\x8D\\x8F\\x90\\x9D", {0x81, 0x8D, 0x8F, 0x90, 0x9D}},  // undefined: by escape only
      {"\\r\\n\\t\\x00", {0x0D, 0x0A, 0x09, 0x00}},
      {"\t", {0x09}},
  };
  for (const auto& [text, bytes] : cases) {
    const std::vector<Resource> resources =
        ParseResourceText(std::string("resource 'STR#' 1 { \"") + text + "\" }", "t.rtext");
    // The length byte counts converted bytes, not UTF-8 ones: the euro sign takes three bytes in
    // the text but is stored with length 1.
    std::vector<uint8_t> expected = {0, 1, uint8_t(bytes.size())};
    expected.insert(expected.end(), bytes.begin(), bytes.end());
    EXPECT_EQ(resources[0].data, expected) << text;
  }
}

TEST(CodePage1252, EveryDefinedByteMapsBackToItself) {
  int undefined = 0;
  for (int byte = 0; byte < 256; ++byte) {
    const uint32_t codePoint = CodePointOf1252(uint8_t(byte));
    // CodePointOf1252 gives 0 for a byte without a character. Byte 0 really does map to code point
    // 0, so it must be left out of this test.
    if (codePoint == 0 && byte != 0) {
      ++undefined;
      continue;
    }
    EXPECT_EQ(CodePointTo1252(codePoint), byte) << byte;
  }
  // The five are 0x81, 0x8D, 0x8F, 0x90 and 0x9D, the same bytes that the conversion test can
  // write by escape only.
  EXPECT_EQ(undefined, 5);
  // In this range code page 1252 holds other characters or none, so the code points U+0080 to
  // U+009F have no byte. Passing them through as Latin-1 would silently store a different
  // character.
  for (uint32_t codePoint = 0x80; codePoint < 0xA0; ++codePoint)
    EXPECT_EQ(CodePointTo1252(codePoint), -1) << codePoint;
}

TEST(ResourceText, DecompiledTextReadsAsWritten) {
  // Names and data are held as 1252 bytes: 0xE9 must come out as the UTF-8 for e acute and 0x80 as
  // the euro sign, while 0x81 has no character and needs an escape.
  Resource list{
      FourCC("STR#"), 128, true, "Caf\xE9", Bytes({0, 2, 3, 'a', '"', 0x81, 1, 0x80}), ""};
  // The quote within the type would end the quoted type early, so it is printed as \x27.
  Resource raw{FourCC("ab'c"), -1, false, "", Bytes({0, 1, 2}), ""};
  Resource odd{FourCC("STR#"), 2, false, "", Bytes({0, 1}), ""};  // count 1, no string
  EXPECT_EQ(PrintResourceText({list, raw, odd}),
            "resource 'STR#' 128 \"Caf\xC3\xA9\"\n"
            "{\n"
            "    \"a\\\"\\x81\"\n"
            "    \"\xE2\x82\xAC\"\n"
            "}\n"
            "\n"
            "resource 'ab\\x27c' -1\n"
            "{\n"
            "    hex \"00 01 02\"\n"
            "}\n"
            "\n"
            "resource 'STR#' 2\n"
            "{\n"
            "    hex \"00 01\"\n"
            "}\n");
}

// Text to bytes to text to bytes: the bytes agree, and the printed text is stable.
void ExpectRoundTrip(const std::string& text, const SchemaTable& schemas) {
  // Parsing and writing the original text gives the reference bytes for everything below.
  const std::vector<uint8_t> fork = WriteResourceFork(ParseResourceText(text, "in.rtext", schemas));
  // Goes through the reader, so names, ids and types must survive the fork format as well as the
  // text.
  const std::string printed = PrintResourceText(ReadResourceFork(fork, "in.rsrc"), schemas);
  const std::vector<uint8_t> again =
      WriteResourceFork(ParseResourceText(printed, "printed.rtext", schemas));
  // The printed text is attached because a byte difference alone would not show which field went
  // wrong.
  EXPECT_EQ(again, fork) << printed;
  // Compared with the first printout and not with the input, which may carry comments and spacing
  // that printing does not keep.
  EXPECT_EQ(PrintResourceText(ReadResourceFork(again, "again.rsrc"), schemas), printed);
}

TEST(ResourceText, RoundTripKeepsEveryByte) {
  const std::string fixture = ReadFixture("roundtrip.rtext");
  // An unreadable fixture comes back empty, and an empty text could make the round trip pass
  // without testing anything.
  ASSERT_FALSE(fixture.empty());
  ExpectRoundTrip(fixture, StandardSchemas());

  // Every byte value, in a string list and in a name.
  std::string all;
  // Position i holds the value i + 1, so the ranges below are one off from the byte values they
  // select.
  for (int byte = 1; byte < 256; ++byte) all += char(byte);
  // Count 2, then the length of the first string. It takes the values 1 to 127, and the second
  // takes the remaining 128, from 128 to 255.
  std::vector<uint8_t> data = {0, 2, 127};
  data.insert(data.end(), all.begin(), all.begin() + 127);
  data.push_back(128);
  data.insert(data.end(), all.begin() + 127, all.end());
  // The name takes the values 101 to 255, which is 155 bytes and so within the 255 allowed.
  Resource everything{FourCC("STR#"), 1, true, all.substr(100, 155), data, ""};
  const std::vector<uint8_t> fork = WriteResourceFork({everything});
  const std::string printed = PrintResourceText(ReadResourceFork(fork, "in.rsrc"));
  // The hex form would also give the same bytes back, so without this check a failure to print the
  // data as strings would go unnoticed.
  EXPECT_EQ(printed.find("hex"), std::string::npos) << printed;
  EXPECT_EQ(WriteResourceFork(ParseResourceText(printed, "p.rtext")), fork) << printed;
}

// A table row is all a new type needs: here one with every kind of field and a list of records.
const SchemaTable& TestSchemas() {
  // Built on first use and kept, so the returned reference stays valid for every test. The order
  // of the fields is their order both in the text and in the bytes, and a field's name is printed
  // after its value as a comment; an empty name prints none.
  static const SchemaTable table = {
      {FourCC("TEST"),
       {Int16Field("width"), TypeField("kind"), Int32Field("flags"), Int8Field("style"),
        PStringField("title"),
        List16Field({Int8Field(""), PStringField(""), List16Field({Int16Field("")})})}},
      {FourCC("LIST"), {List16Field({Int16Field(""), PStringField("")})}},
  };
  return table;
}

TEST(TypeSchemas, FieldsCompileInOrderBigEndian) {
  const std::vector<Resource> resources = ParseResourceText(
      "resource 'TEST' 1 {\n"
      "  -2 'PICT' 'abcd' 255 \"T\"\n"
      "  { 7 \"x\" 1 0x102 }\n"
      "  { -1 \"\" }\n"
      "}\n"
      "resource 'LIST' 2 { { 65535 \"a\" } { -32768 \"b\" } }\n",
      "t.rtext", TestSchemas());
  ASSERT_EQ(resources.size(), 2u);
  // A four-character code is accepted for the 32-bit flags and stored as its bytes. After the
  // title comes the outer count 0 2. The first record is 7, then 1 'x', then the inner count 0 2
  // with 0 1 and 1 2; the second is 0xFF, an empty string and an inner count of 0. The counts are
  // never written in the text.
  EXPECT_EQ(resources[0].data,
            Bytes({0xFF, 0xFE, 'P', 'I', 'C', 'T', 'a', 'b', 'c', 'd', 0xFF, 1, 'T', 0,
                   2,    7,    1,   'x', 0,   2,   0,   1,   1,   2,   0xFF, 0, 0,   0}));
  // A 16-bit field takes signed and unsigned values: 65535 becomes FF FF and -32768 becomes 80 00.
  EXPECT_EQ(resources[1].data, Bytes({0, 2, 0xFF, 0xFF, 1, 'a', 0x80, 0, 1, 'b'}));
}

TEST(TypeSchemas, FieldErrors) {
  const SchemaTable& schemas = TestSchemas();
  // The limits join the signed and unsigned ranges: -32768 to 65535 for 16 bits, -128 to 255 for
  // 8. 4294967296 is refused already while the number is read, so its message names no field
  // width. The record with "b" after "a" fails for want of a number, because the inner list takes
  // numbers until the closing brace.
  const char* const cases[][2] = {
      {"resource 'TEST' 1 { 65536 }", "t.rtext:1: value 65536 does not fit in 16 bits"},
      {"resource 'TEST' 1 { -32769 }", "t.rtext:1: value -32769 does not fit in 16 bits"},
      {"resource 'TEST' 1 { 0 12 }", "t.rtext:1: expected a four-character type in single quotes"},
      {"resource 'TEST' 1 { 0 'a b ' \"x\" }", "t.rtext:1: expected a number"},
      {"resource 'TEST' 1 { 0 'abcd' 0 256 }", "t.rtext:1: value 256 does not fit in 8 bits"},
      {"resource 'TEST' 1 { 0 'abcd' 0 -129 }", "t.rtext:1: value -129 does not fit in 8 bits"},
      {"resource 'TEST' 1 { 0 'abcd' 4294967296 }", "t.rtext:1: number 4294967296 is too large"},
      {"resource 'TEST' 1 { 0 'abcd' 0 0 \"t\" 1 }", "t.rtext:1: expected '{'"},
      {"resource 'TEST' 1 { 0 'abcd' 0 0 \"t\" { 1 \"a\" \"b\" } }",
       "t.rtext:1: expected a number"},
      {"resource 'TEST' 1 { 0 'abcd' 0 0 }", "t.rtext:1: expected a string"},
      {"resource 'LIST' 1 {\n { 1 \"a\" 2 }\n}", "t.rtext:2: expected '}'"},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseError(c[0], schemas), c[1]) << c[0];
}

TEST(TypeSchemas, RecordsRoundTripAndPrintReadably) {
  const std::string text =
      "resource 'TEST' 1\n"
      "{\n"
      "    -2  # width\n"
      "    'PICT'  # kind\n"
      "    -1  # flags\n"
      "    -1  # style\n"
      "    \"T\"  # title\n"
      "    {\n"
      "        7\n"
      "        \"x\"\n"
      "        1\n"
      "        258\n"
      "    }\n"
      "    {\n"
      "        -1\n"
      "        \"\"\n"
      "    }\n"
      "}\n"
      "\n"
      "resource 'LIST' 2\n"
      "{\n"
      "    { -1 \"a\" }\n"
      "    { 1 \"b\" }\n"
      "}\n";
  // The text is already in printed form, so it must come back character for character. Records
  // with a list inside put each value on its own line, while flat records stay on one line.
  EXPECT_EQ(PrintResourceText(ParseResourceText(text, "t.rtext", TestSchemas()), TestSchemas()),
            text);
  // The names given for TEST are absent from the bytes; they return as comments because the same
  // table is used for printing.
  ExpectRoundTrip(text, TestSchemas());

  // Bytes the schema does not describe (a truncated record, a byte left over) fall back to hex.
  Resource truncated{FourCC("LIST"), 3, false, "", Bytes({0, 1, 0, 5, 3, 'a'}), ""};
  // Count 0 ends the list after two bytes, which leaves the 9 unexplained.
  Resource extra{FourCC("LIST"), 4, false, "", Bytes({0, 0, 9}), ""};
  EXPECT_EQ(PrintResourceText({truncated, extra}, TestSchemas()),
            "resource 'LIST' 3\n{\n    hex \"00 01 00 05 03 61\"\n}\n\n"
            "resource 'LIST' 4\n{\n    hex \"00 00 09\"\n}\n");
}

// Window templates pad the title to an even length; the pad is implied by the text, never written.
TEST(TypeSchemas, WindowTemplatePadsTitleToEvenLength) {
  const struct {
    const char* title;
    std::vector<uint8_t> tail;  // title bytes, pad, position code
  } cases[] = {
      {"", {0, 0, 0x28, 0x0A}},     // length byte alone: odd, padded
      {"A", {1, 'A', 0x28, 0x0A}},  // even: no pad
      {"Ab", {2, 'A', 'b', 0, 0x28, 0x0A}},
  };
  // The length byte and title together must be even: "" takes 1 byte and gets a pad, "A" takes 2
  // and gets none, "Ab" takes 3 and gets one. The 10250 in the text is 0x280A, the two bytes that
  // end each tail.
  for (const auto& c : cases) {
    const std::string text =
        std::string("resource 'WIND' 5 { 40 20 240 320 8 1 1 0 \"") + c.title + "\" 10250 }\n";
    const std::vector<Resource> resources = ParseResourceText(text, "t.rtext");
    // The part before the title: seven 16-bit numbers, where 320 is stored as 1 64, and a final 0
    // that takes four bytes.
    std::vector<uint8_t> expected =
        Bytes({0, 40, 0, 20, 0, 240, 1, 64, 0, 8, 0, 1, 0, 1, 0, 0, 0, 0});
    expected.insert(expected.end(), c.tail.begin(), c.tail.end());
    EXPECT_EQ(resources[0].data, expected) << c.title;
    ExpectRoundTrip(text, StandardSchemas());
  }
  // A pad byte that is not zero is not what the schema describes: the decompiler keeps hex.
  Resource badPad{FourCC("WIND"),
                  1,
                  false,
                  "",
                  Bytes({0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0}),
                  ""};
  // The data has 18 bytes before the title, a length of 0 and then 7 as the pad. The field form
  // has nowhere to show that 7, so printing it would lose the byte.
  EXPECT_NE(PrintResourceText({badPad}).find("hex"), std::string::npos);
}

// A view hierarchy prints one line per pane and compiles back to the same bytes.
TEST(TypeSchemas, ViewHierarchyRecordsRoundTrip) {
  // Written just as the printer lays it out, since it is compared with the output below. The large
  // negative number has its top bit set as a 32-bit value and must be printed signed.
  const std::string text =
      "resource 'PPob' 1000\n{\n    1  # version\n"
      "    { 'wind' 0 1000 0 0 300 200 -1610612733 1000 0 0 0 0 0 0 \"Doc\" }\n"
      "    { 'pbut' 1 1 10 10 80 20 259 0 0 0 900 0 0 0 \"OK\" }\n}\n";
  const std::vector<Resource> resources = ParseResourceText(text, "t.rtext");
  ASSERT_EQ(resources.size(), 1u);
  // Four bytes come before the records, and each record has 51 bytes plus its title's characters,
  // 3 for "Doc" and 2 for "OK": 111 in all.
  EXPECT_EQ(resources[0].data.size(), 4u + 2 * 51 + 3 + 2);
  EXPECT_EQ(PrintResourceText(resources), text);
  ExpectRoundTrip(text, StandardSchemas());
}

// A cursor's picture and mask come from one grid of pixel characters and print back as it.
TEST(TypeSchemas, CursorBitmapsCompileToPictureAndMask) {
  std::string rows;
  for (int row = 0; row < 32; ++row) {
    std::string pixels(32, '.');
    // The first four pixels cover all four characters: X sets the bit in both picture and mask, o
    // in the mask only, ~ in the picture only, and the dot in neither.
    if (row == 0) pixels.replace(0, 4, "Xo~.");
    // Sets the very last bit of both bitmaps, so a wrong row order or row width would show.
    if (row == 31) pixels[31] = 'X';
    rows += "    \"" + pixels + "\"\n";
  }
  const std::string text = "resource 'CURS' 137 \"eyedropper\"\n{\n" + rows +
                           "    30  # hot spot v\n    1  # hot spot h\n}\n";
  const std::vector<Resource> resources = ParseResourceText(text, "t.rtext");
  ASSERT_EQ(resources.size(), 1u);
  const std::vector<uint8_t>& d = resources[0].data;
  // Two bitmaps of 32 rows with 4 bytes each make 256 bytes, and the two hot spot numbers add 2
  // bytes each.
  ASSERT_EQ(d.size(), 260u);
  // The leftmost pixel is the highest bit, so "Xo~." gives 1010 in the picture and 1100 in the
  // mask, which starts at 128.
  EXPECT_EQ(d[0], 0xA0);    // picture: X and ~
  EXPECT_EQ(d[128], 0xC0);  // mask: X and o
  EXPECT_EQ(d[127], 0x01);  // the last row's last pixel
  EXPECT_EQ(d[255], 0x01);
  // The low byte of each big-endian hot spot number, vertical first.
  EXPECT_EQ(d[257], 30);
  EXPECT_EQ(d[259], 1);
  EXPECT_EQ(PrintResourceText(resources), text);
  ExpectRoundTrip(text, StandardSchemas());

  const std::string row32 = "    \"" + std::string(32, '.') + "\"\n";
  std::string shortRow = "resource 'CURS' 1 {\n";
  for (int i = 0; i < 31; ++i) shortRow += row32;
  shortRow += "    \"...\"\n 0 0 }";
  EXPECT_EQ(ParseError(shortRow), "t.rtext:33: bitmap row 32: 3 pixels, 32 needed");
  // The row has the full 32 characters, so the fault found is the lower-case x and not the length.
  const std::string badPixel = "resource 'CURS' 1 {\n    \"" + std::string(31, '.') + "x\"\n}";
  EXPECT_EQ(ParseError(badPixel), "t.rtext:2: bitmap row 1: pixel 'x', one of X o . ~ allowed");
  EXPECT_EQ(ParseError("resource 'CURS' 1 { 0 0 }"),
            "t.rtext:1: bitmap row 1: expected a string of 32 pixels");
}

}  // namespace
