#include "tools/rescomp/TextLexer.h"

#include "tools/rescomp/CodePage1252.h"
#include "tools/rescomp/Resource.h"

#include <cstdio>

namespace rescomp {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string CodePointName(uint32_t codePoint) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "U+%04X", unsigned(codePoint));
  return buffer;
}

}  // namespace

TextLexer::TextLexer(std::string_view text, std::string fileName)
    : mText(text), mFileName(std::move(fileName)) {
  if (mText.substr(0, 3) == "\xEF\xBB\xBF") mPos = 3;
}

void TextLexer::Fail(int line, const std::string& message) const {
  throw Error(mFileName + ":" + std::to_string(line) + ": " + message);
}

const Token& TextLexer::Peek() {
  if (!mHaveToken) {
    Scan();
    mHaveToken = true;
  }
  return mToken;
}

Token TextLexer::Next() {
  Peek();
  mHaveToken = false;
  return std::move(mToken);
}

void TextLexer::SkipBlanks() {
  while (mPos < mText.size()) {
    const char c = mText[mPos];
    if (c == '\n') {
      ++mLine;
      ++mPos;
    } else if (c == ' ' || c == '\t' || c == '\r') {
      ++mPos;
    } else if (c == '#') {
      while (mPos < mText.size() && mText[mPos] != '\n') ++mPos;
    } else {
      break;
    }
  }
}

void TextLexer::Scan() {
  SkipBlanks();
  mToken = Token();
  mToken.line = mLine;
  if (mPos >= mText.size()) return;
  const char c = mText[mPos];
  if (c == '{' || c == '}') {
    mToken.kind = c == '{' ? TokenKind::LeftBrace : TokenKind::RightBrace;
    ++mPos;
  } else if (c == '"') {
    mToken.kind = TokenKind::String;
    mToken.text = ScanQuoted('"');
  } else if (c == '\'') {
    mToken.kind = TokenKind::Type;
    mToken.text = ScanQuoted('\'');
    if (mToken.text.size() != 4)
      Fail(mToken.line, "a type has four characters, not " + std::to_string(mToken.text.size()));
    for (char byte : mToken.text) mToken.number = mToken.number << 8 | uint8_t(byte);
  } else if (IsDigit(c) || c == '-') {
    ScanNumber();
  } else if (IsLetter(c)) {
    mToken.kind = TokenKind::Word;
    const size_t start = mPos;
    while (mPos < mText.size() && (IsLetter(mText[mPos]) || IsDigit(mText[mPos]))) ++mPos;
    mToken.text = std::string(mText.substr(start, mPos - start));
  } else {
    uint32_t codePoint = uint8_t(c);
    size_t pos = mPos;
    DecodeUtf8(mText, pos, codePoint);
    if (codePoint > 0x20 && codePoint < 0x7F)
      Fail(mLine, std::string("unexpected character '") + c + "'");
    Fail(mLine, "unexpected character " + CodePointName(codePoint));
  }
}

void TextLexer::ScanNumber() {
  mToken.kind = TokenKind::Number;
  const size_t start = mPos;
  bool negative = false;
  if (mText[mPos] == '-') {
    negative = true;
    ++mPos;
  }
  int base = 10;
  if (mText.substr(mPos, 2) == "0x" || mText.substr(mPos, 2) == "0X") {
    base = 16;
    mPos += 2;
  }
  const size_t digitsStart = mPos;
  uint64_t value = 0;
  bool tooLarge = false;
  while (mPos < mText.size() && (IsLetter(mText[mPos]) || IsDigit(mText[mPos]))) {
    const int digit = HexValue(mText[mPos]);
    if (digit < 0 || digit >= base) {
      while (mPos < mText.size() && (IsLetter(mText[mPos]) || IsDigit(mText[mPos]))) ++mPos;
      Fail(mLine, "bad number " + std::string(mText.substr(start, mPos - start)));
    }
    value = value * base + digit;
    if (value > 0xFFFFFFFFull) tooLarge = true, value = 0;
    ++mPos;
  }
  const std::string spelling(mText.substr(start, mPos - start));
  if (mPos == digitsStart) Fail(mLine, "bad number " + spelling);
  if (tooLarge) Fail(mLine, "number " + spelling + " is too large");
  mToken.number = negative ? -int64_t(value) : int64_t(value);
}

// Resolves escapes and converts to 1252; a string ends on its line.
std::string TextLexer::ScanQuoted(char quote) {
  std::string bytes;
  ++mPos;
  while (true) {
    if (mPos >= mText.size() || mText[mPos] == '\n')
      Fail(mLine, quote == '"' ? "unterminated string" : "unterminated type");
    const char c = mText[mPos];
    if (c == quote) {
      ++mPos;
      return bytes;
    }
    if (c == '\\') {
      const char e = mPos + 1 < mText.size() ? mText[mPos + 1] : '\0';
      mPos += 2;
      switch (e) {
        case 'r':
          bytes += '\r';
          break;
        case 'n':
          bytes += '\n';
          break;
        case 't':
          bytes += '\t';
          break;
        case '\\':
          bytes += '\\';
          break;
        case '"':
          bytes += '"';
          break;
        case 'x': {
          const int high = mPos < mText.size() ? HexValue(mText[mPos]) : -1;
          const int low = mPos + 1 < mText.size() ? HexValue(mText[mPos + 1]) : -1;
          if (high < 0 || low < 0) Fail(mLine, "\\x needs two hex digits");
          bytes += char(high << 4 | low);
          mPos += 2;
          break;
        }
        default:
          if (e > 0x20 && e < 0x7F) Fail(mLine, std::string("unknown escape \\") + e);
          Fail(mLine, "unknown escape");
      }
      continue;
    }
    uint32_t codePoint;
    if (!DecodeUtf8(mText, mPos, codePoint)) Fail(mLine, "invalid UTF-8");
    if (codePoint < 0x20 && codePoint != '\t')
      Fail(mLine, "control character in a string, write it as an escape");
    if (codePoint == 0x7F) Fail(mLine, "control character in a string, write it as an escape");
    const int byte = CodePointTo1252(codePoint);
    if (byte < 0)
      Fail(mLine, "character " + CodePointName(codePoint) + " is not in code page 1252");
    bytes += char(byte);
  }
}

}  // namespace rescomp
