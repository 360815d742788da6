#include "tools/rescomp/ResourceText.h"

#include "tools/rescomp/TextLexer.h"

#include <cstdio>

namespace rescomp {

namespace {

const char kIndent[] = "    ";
constexpr size_t kHexBytesPerLine = 16;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// `hex "..."` lines: pairs of hex digits, blanks between bytes as the writer likes.
std::vector<uint8_t> CompileHexBody(TextLexer& lexer) {
  std::vector<uint8_t> out;
  while (lexer.Peek().kind == TokenKind::Word && lexer.Peek().text == "hex") {
    lexer.Next();
    const Token token = lexer.Next();
    if (token.kind != TokenKind::String)
      lexer.Fail(token.line, "expected a string of hex digits after hex");
    int high = -1;
    for (char c : token.text) {
      if (c == ' ' || c == '\t') {
        if (high >= 0) lexer.Fail(token.line, "hex digits come in pairs");
        continue;
      }
      const int digit = HexDigit(c);
      if (digit < 0) {
        if (uint8_t(c) > 0x20 && uint8_t(c) < 0x7F)
          lexer.Fail(token.line, std::string("bad hex digit '") + c + "'");
        lexer.Fail(token.line, "bad hex digit");
      }
      if (high < 0) {
        high = digit;
      } else {
        out.push_back(uint8_t(high << 4 | digit));
        high = -1;
      }
    }
    if (high >= 0) lexer.Fail(token.line, "hex digits come in pairs");
  }
  return out;
}

Resource ParseResource(TextLexer& lexer, const SchemaTable& schemas) {
  const Token keyword = lexer.Next();
  if (keyword.kind != TokenKind::Word || keyword.text != "resource")
    lexer.Fail(keyword.line, "expected 'resource'");
  Resource resource;
  resource.origin = lexer.FileName() + ":" + std::to_string(keyword.line);

  const Token type = lexer.Next();
  if (type.kind != TokenKind::Type)
    lexer.Fail(type.line, "expected a four-character type in single quotes");
  resource.type = uint32_t(type.number);

  const Token id = lexer.Next();
  if (id.kind != TokenKind::Number) lexer.Fail(id.line, "expected a resource id");
  if (id.number < -32768 || id.number > 32767)
    lexer.Fail(id.line,
               "resource id " + std::to_string(id.number) + " out of range (-32768 to 32767)");
  resource.id = int16_t(id.number);

  if (lexer.Peek().kind == TokenKind::String) {
    const Token name = lexer.Next();
    if (name.text.size() > 255)
      lexer.Fail(name.line, "resource name of " + std::to_string(name.text.size()) +
                                " bytes, at most 255 allowed");
    resource.hasName = true;
    resource.name = name.text;
  }

  const Token open = lexer.Next();
  if (open.kind != TokenKind::LeftBrace) lexer.Fail(open.line, "expected '{'");

  const Schema* schema = FindSchema(schemas, resource.type);
  const Token& first = lexer.Peek();
  if (first.kind == TokenKind::Word && first.text == "hex") {
    resource.data = CompileHexBody(lexer);
  } else if (schema) {
    resource.data = CompileBody(*schema, lexer);
  } else {
    resource.data = CompileHexBody(lexer);
    if (lexer.Peek().kind != TokenKind::RightBrace && lexer.Peek().kind != TokenKind::End)
      lexer.Fail(lexer.Peek().line,
                 "expected hex \"...\" lines: type " + QuoteType(resource.type) + " has no schema");
  }

  const Token close = lexer.Next();
  if (close.kind != TokenKind::RightBrace)
    lexer.Fail(close.line, close.kind == TokenKind::End ? "missing '}' at the end of the file"
                                                        : "expected '}'");
  return resource;
}

void PrintHexBody(const std::vector<uint8_t>& data, std::string& out) {
  if (data.empty()) {
    out += std::string(kIndent) + "hex \"\"\n";
    return;
  }
  for (size_t start = 0; start < data.size(); start += kHexBytesPerLine) {
    out += std::string(kIndent) + "hex \"";
    for (size_t i = start; i < data.size() && i < start + kHexBytesPerLine; ++i) {
      char digits[4];
      std::snprintf(digits, sizeof digits, i == start ? "%02X" : " %02X", unsigned(data[i]));
      out += digits;
    }
    out += "\"\n";
  }
}

}  // namespace

std::vector<Resource> ParseResourceText(std::string_view text, const std::string& fileName,
                                        const SchemaTable& schemas) {
  TextLexer lexer(text, fileName);
  std::vector<Resource> resources;
  while (lexer.Peek().kind != TokenKind::End) {
    std::vector<Resource> one;
    one.push_back(ParseResource(lexer, schemas));
    MergeResources(resources, std::move(one));
  }
  return resources;
}

std::string PrintResourceText(const std::vector<Resource>& resources, const SchemaTable& schemas) {
  std::string out;
  for (const Resource& resource : resources) {
    if (!out.empty()) out += "\n";
    out += "resource " + DescribeResource(resource.type, resource.id);
    if (resource.hasName) out += " " + QuoteString(resource.name);
    out += "\n{\n";
    const Schema* schema = FindSchema(schemas, resource.type);
    if (!schema || !DecompileBody(*schema, resource.data, kIndent, out))
      PrintHexBody(resource.data, out);
    out += "}\n";
  }
  return out;
}

}  // namespace rescomp
