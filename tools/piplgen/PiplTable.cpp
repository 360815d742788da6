/*
 * Turns the text table into the bytes of a PiPL resource and those bytes into resource script
 * text. The parser walks the text line by line with a LineReader and gathers finished properties
 * in a separate buffer, because the header in front of them holds their count. The script writer
 * then takes the Pipl as it is and checks nothing again. Every error in the table ends the parse
 * with a PiplError.
 */
#include "tools/piplgen/PiplTable.h"

#include <cstdio>
#include <sstream>

namespace piplgen {
namespace {

void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}

// The low half goes first, so 0x12345678 is stored as 78 56 34 12.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xffff);
  Put16(out, v >> 16);
}

// Padding counts from the start of the property's data, not of the resource, whose header is 10
// bytes long.
void PadTo4(std::vector<uint8_t>& data) {
  while (data.size() % 4 != 0) data.push_back(0);
}

// A cursor over one line: each reader skips blanks, takes its value and leaves pos just after it.
// The source name is held by reference, so a reader must not outlive it.
struct LineReader {
  const std::string& source;
  int line;
  std::string rest;
  size_t pos = 0;

  [[noreturn]] void Fail(const std::string& what) const {
    throw PiplError(source + ":" + std::to_string(line) + ": " + what);
  }

  void SkipBlanks() {
    while (pos < rest.size() && (rest[pos] == ' ' || rest[pos] == '\t' || rest[pos] == '\r')) ++pos;
    // A comment counts as the end of the line. Quoted reads its characters without coming here, so
    // a '#' inside quotes is kept.
    if (pos < rest.size() && rest[pos] == '#') pos = rest.size();
  }

  bool AtEnd() {
    SkipBlanks();
    return pos >= rest.size();
  }

  std::string Word() {
    SkipBlanks();
    const size_t start = pos;
    while (pos < rest.size() && rest[pos] != ' ' && rest[pos] != '\t' && rest[pos] != '\r' &&
           rest[pos] != '#')
      ++pos;
    if (start == pos) Fail("value missing");
    return rest.substr(start, pos - start);
  }

  uint32_t Code() {
    const std::string word = Word();
    if (word.size() != 4) Fail("four-character code expected, got \"" + word + "\"");
    uint32_t code = 0;
    // The first character ends up in the highest byte; uint8_t keeps characters above 127 from
    // being sign-extended over the others.
    for (char c : word) code = (code << 8) | uint8_t(c);
    return code;
  }

  int64_t Number(int64_t lo, int64_t hi) {
    const std::string word = Word();
    size_t used = 0;
    long long value = 0;
    try {
      // Base 0 takes the base from the prefix: 0x10 is 16 and 010 is 8.
      value = std::stoll(word, &used, 0);
    } catch (const std::exception&) {
      Fail("number expected, got \"" + word + "\"");
    }
    // stoll stops at the first character it cannot use, so "12ab" would pass as 12 without this
    // check.
    if (used != word.size()) Fail("number expected, got \"" + word + "\"");
    if (value < lo || value > hi) Fail("number " + word + " out of range");
    return value;
  }

  // There are no escapes, so a value cannot contain a double quote.
  std::string Quoted() {
    SkipBlanks();
    if (pos >= rest.size() || rest[pos] != '"') Fail("quoted string expected");
    std::string value;
    for (++pos; pos < rest.size() && rest[pos] != '"'; ++pos) value += rest[pos];
    if (pos >= rest.size()) Fail("string not closed");
    ++pos;
    return value;
  }
};

}  // namespace

Pipl ParsePiplTable(const std::string& text, const std::string& source_name) {
  Pipl pipl;
  std::vector<uint8_t> properties;
  uint32_t count = 0;
  // A vendor line changes this for the properties after it and leaves earlier ones as they were.
  uint32_t vendor = ('8' << 24) | ('B' << 16) | ('I' << 8) | 'M';
  std::istringstream lines(text);
  std::string line_text;
  for (int line = 1; std::getline(lines, line_text); ++line) {
    LineReader in{source_name, line, line_text};
    if (in.AtEnd()) continue;
    const std::string first = in.Word();
    // The two directive words are longer than four characters, so they cannot hide a property key.
    if (first == "resource") {
      pipl.resource_id = int32_t(in.Number(1, 32767));
    } else if (first == "vendor") {
      vendor = in.Code();
    } else {
      if (first.size() != 4) in.Fail("four-character property key expected, got \"" + first + "\"");
      uint32_t key = 0;
      for (char c : first) key = (key << 8) | uint8_t(c);
      const std::string type = in.Word();
      std::vector<uint8_t> data;
      uint32_t length = 0;
      if (type == "code") {
        Put32(data, in.Code());
        length = 4;
      } else if (type == "pstring") {
        const std::string s = in.Quoted();
        if (s.size() > 255) in.Fail("string longer than 255 characters");
        // "Blur" takes 1 + 4 bytes and is padded to 8, and the stored length is 8.
        data.push_back(uint8_t(s.size()));
        data.insert(data.end(), s.begin(), s.end());
        PadTo4(data);
        length = uint32_t(data.size());
      } else if (type == "cstring") {
        const std::string s = in.Quoted();
        data.insert(data.end(), s.begin(), s.end());
        // "abc" with its NUL fills 4 bytes exactly; under the key wx86 it still grows to 8.
        data.push_back(0);
        PadTo4(data);
        // The entry-point name is padded to 8 as the host's readers expect.
        if (first == "wx86" && data.size() < 8) data.resize(8, 0);
        length = uint32_t(data.size());
      } else if (type == "int16" || type == "int32") {
        const bool wide = type == "int32";
        // At least one number is required. The range covers signed and unsigned writing, so for
        // int16 both -1 and 65535 are stored as FF FF.
        do {
          const int64_t v =
              wide ? in.Number(INT32_MIN, UINT32_MAX) : in.Number(INT16_MIN, UINT16_MAX);
          if (wide)
            Put32(data, uint32_t(v));
          else
            Put16(data, uint32_t(v));
        } while (!in.AtEnd());
        // The length is taken before padding: a single int16 has length 2 but occupies 4 bytes.
        length = uint32_t(data.size());
        PadTo4(data);
      } else {
        in.Fail("unknown property type \"" + type + "\"");
      }
      if (!in.AtEnd()) in.Fail("unexpected text after the value");
      Put32(properties, vendor);
      Put32(properties, key);
      Put32(properties, 0);  // property id
      Put32(properties, length);
      properties.insert(properties.end(), data.begin(), data.end());
      ++count;
    }
    // This catches leftovers on resource and vendor lines; property lines were checked above.
    if (!in.AtEnd()) in.Fail("unexpected text after the value");
  }
  if (count == 0) throw PiplError(source_name + ": no properties");
  Put16(pipl.bytes, 1);
  Put32(pipl.bytes, 0);
  Put32(pipl.bytes, count);
  pipl.bytes.insert(pipl.bytes.end(), properties.begin(), properties.end());
  return pipl;
}

std::string PiplResourceScript(const Pipl& pipl, const std::string& source_name) {
  std::string out =
      "// Generated by piplgen from " + source_name + "; edit the table, not this file.\n";
  // Primary language 9 with sublanguage 1 is (1 << 10) | 9 = 1033.
  out += "LANGUAGE 9, 1\n";
  out += std::to_string(pipl.resource_id) + " PIPL\nBEGIN\n";
  // The header and every property have even lengths, so the data is a whole number of words.
  for (size_t i = 0; i < pipl.bytes.size(); i += 2) {
    char word[16];
    // The first byte is the low half of the word, so bytes 01 00 print as 0x0001 and come back in
    // the same order when stored little-endian.
    const unsigned v = pipl.bytes[i] | (i + 1 < pipl.bytes.size() ? pipl.bytes[i + 1] << 8 : 0);
    std::snprintf(word, sizeof word, "0x%04x", v);
    // Eight words go on a line: offset 0 of each 16 bytes starts one and offset 14 ends it.
    out += (i % 16 == 0) ? "  " : " ";
    out += word;
    if (i + 2 < pipl.bytes.size()) out += ",";
    if (i % 16 == 14 || i + 2 >= pipl.bytes.size()) out += "\n";
  }
  out += "END\n";
  return out;
}

}  // namespace piplgen
