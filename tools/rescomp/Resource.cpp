/*
 * Writes resource types and strings in their quoted text form, names resources for messages, and
 * merges resource lists. Types and strings go through one escaping routine that differs only by
 * quote character, and the duplicate error in MergeResources is built on the quoted type.
 */
#include "tools/rescomp/Resource.h"

#include "tools/rescomp/CodePage1252.h"

#include <cstdio>

namespace rescomp {

namespace {

void AppendQuoted(std::string& out, const std::string& bytes, char quote) {
  out += quote;
  for (char c : bytes) {
    const uint8_t byte = uint8_t(c);
    const uint32_t codePoint = CodePointOf1252(byte);
    // A double quote is escaped with a backslash only inside double quotes. A single quote inside
    // a type falls through to the hex form below, as \x27.
    if (c == '\\' || (c == '"' && quote == '"')) {
      out += '\\';
      out += c;
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (byte < 0x20 || byte == 0x7F || codePoint == 0 || c == quote) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", unsigned(byte));
      out += escape;
    } else {
      AppendUtf8(out, codePoint);
    }
  }
  out += quote;
}

}  // namespace

std::string QuoteType(uint32_t type) {
  std::string bytes;
  // The high byte comes first, so 0x53545223 reads 'STR#'.
  for (int shift = 24; shift >= 0; shift -= 8) bytes += char(type >> shift);
  std::string out;
  AppendQuoted(out, bytes, '\'');
  return out;
}

std::string QuoteString(const std::string& bytes) {
  std::string out;
  AppendQuoted(out, bytes, '"');
  return out;
}

std::string DescribeResource(uint32_t type, int16_t id) {
  return QuoteType(type) + " " + std::to_string(id);
}

void MergeResources(std::vector<Resource>& all, std::vector<Resource> more) {
  for (Resource& resource : more) {
    // `all` grows as the loop runs, so two equal entries within `more` are caught too. After a
    // throw, `all` keeps the resources added before the clash.
    for (const Resource& existing : all) {
      if (existing.type == resource.type && existing.id == resource.id) {
        std::string message;
        if (!resource.origin.empty()) message = resource.origin + ": ";
        message += "duplicate resource " + DescribeResource(resource.type, resource.id);
        if (!existing.origin.empty()) message += ", first defined at " + existing.origin;
        throw Error(message);
      }
    }
    all.push_back(std::move(resource));
  }
}

}  // namespace rescomp
