// Tokens of the resource text form. Strings and type literals arrive already converted to code page
// 1252 with their escapes resolved, so the schemas only ever see stored bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace rescomp {

enum class TokenKind { End, Word, Number, String, Type, LeftBrace, RightBrace };

struct Token {
  TokenKind kind = TokenKind::End;
  int line = 0;
  std::string text;    // a word's letters, or a string's or type's 1252 bytes
  int64_t number = 0;  // a number's value, or a type's four bytes as one big-endian value
};

class TextLexer {
 public:
  TextLexer(std::string_view text, std::string fileName);

  const Token& Peek();
  Token Next();

  // Throws Error "file:line: message".
  [[noreturn]] void Fail(int line, const std::string& message) const;
  const std::string& FileName() const { return mFileName; }

 private:
  void Scan();
  void SkipBlanks();
  std::string ScanQuoted(char quote);
  void ScanNumber();

  std::string_view mText;
  std::string mFileName;
  size_t mPos = 0;
  int mLine = 1;
  Token mToken;
  bool mHaveToken = false;
};

}  // namespace rescomp
