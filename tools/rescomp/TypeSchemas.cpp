#include "tools/rescomp/TypeSchemas.h"

#include "tools/rescomp/TextLexer.h"

namespace rescomp {

const SchemaTable& StandardSchemas() {
  static const SchemaTable table = {
      // String list: a 16-bit count, then one Pascal string per item.
      {FourCC("STR#"), {List16Field({PStringField("")})}},
      // Window template: content bounds, definition (kind), visible, close box, reference constant,
      // title, a pad byte to an even length, auto-position code.
      {FourCC("WIND"),
       {Int16Field("top"), Int16Field("left"), Int16Field("bottom"), Int16Field("right"),
        Int16Field("kind"), Int16Field("visible"), Int16Field("close box"), Int32Field("refcon"),
        PStringField("title"), AlignEvenField(), Int16Field("position")}},
      // View hierarchy: format version, then one record per pane in depth order
      // (resources/FORMAT.md).
      {FourCC("PPob"),
       {Int16Field("version"),
        List16Field({TypeField(""), Int16Field(""), Int32Field(""), Int16Field(""), Int16Field(""),
                     Int16Field(""), Int16Field(""), Int32Field(""), Int32Field(""), Int32Field(""),
                     Int32Field(""), Int32Field(""), Int32Field(""), Int32Field(""), Int32Field(""),
                     PStringField("")})}},
      // Cursor: the 32 x 32 picture and mask, then the hot spot (resources/FORMAT.md).
      {FourCC("CURS"), {MaskedBitmap32Field(), Int16Field("hot spot v"), Int16Field("hot spot h")}},
  };
  return table;
}

const Schema* FindSchema(const SchemaTable& schemas, uint32_t type) {
  for (const Schema& schema : schemas) {
    if (schema.type == type) return &schema;
  }
  return nullptr;
}

namespace {

using Bytes = std::vector<uint8_t>;

bool IsScalar(const Field& field) {
  return field.kind != FieldKind::List16 && field.kind != FieldKind::MaskedBitmap32;
}
bool HasValue(const Field& field) { return field.kind != FieldKind::AlignEven; }

bool ItemNeedsBraces(const std::vector<Field>& item) {
  return !(item.size() == 1 && IsScalar(item[0]));
}

void PutBigEndian(Bytes& out, uint32_t value, int bytes) {
  for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8) out.push_back(uint8_t(value >> shift));
}

void ExpectBrace(TextLexer& lexer, TokenKind kind) {
  const Token token = lexer.Next();
  if (token.kind != kind)
    lexer.Fail(token.line, kind == TokenKind::LeftBrace ? "expected '{'" : "expected '}'");
}

void CompileInteger(const Field& field, TextLexer& lexer, Bytes& out) {
  const Token token = lexer.Next();
  const bool isType = token.kind == TokenKind::Type;
  if (token.kind != TokenKind::Number && !(isType && field.kind == FieldKind::Int32))
    lexer.Fail(token.line, "expected a number");
  const int bits = field.kind == FieldKind::Int8 ? 8 : field.kind == FieldKind::Int16 ? 16 : 32;
  const int64_t lowest = -(int64_t(1) << (bits - 1));
  const int64_t highest = (int64_t(1) << bits) - 1;
  if (token.number < lowest || token.number > highest)
    lexer.Fail(token.line, "value " + std::to_string(token.number) + " does not fit in " +
                               std::to_string(bits) + " bits");
  PutBigEndian(out, uint32_t(token.number), bits / 8);
}

constexpr int kBitmapSide = 32;
constexpr size_t kBitmapPlaneBytes = kBitmapSide * kBitmapSide / 8;

// Picture and mask bits of one pixel character: black is both set, white the mask alone, inverted
// the picture alone.
bool BitmapPixel(char c, bool& picture, bool& mask) {
  switch (c) {
    case 'X':
      picture = true, mask = true;
      return true;
    case 'o':
      picture = false, mask = true;
      return true;
    case '.':
      picture = false, mask = false;
      return true;
    case '~':
      picture = true, mask = false;
      return true;
    default:
      return false;
  }
}

char BitmapCharacter(bool picture, bool mask) {
  return mask ? (picture ? 'X' : 'o') : (picture ? '~' : '.');
}

void CompileBitmap(TextLexer& lexer, Bytes& out) {
  Bytes planes(2 * kBitmapPlaneBytes, 0);
  for (int row = 0; row < kBitmapSide; ++row) {
    const Token token = lexer.Next();
    if (token.kind != TokenKind::String)
      lexer.Fail(token.line, "bitmap row " + std::to_string(row + 1) + ": expected a string of " +
                                 std::to_string(kBitmapSide) + " pixels");
    if (token.text.size() != size_t(kBitmapSide))
      lexer.Fail(token.line, "bitmap row " + std::to_string(row + 1) + ": " +
                                 std::to_string(token.text.size()) + " pixels, " +
                                 std::to_string(kBitmapSide) + " needed");
    for (int column = 0; column < kBitmapSide; ++column) {
      bool picture, mask;
      if (!BitmapPixel(token.text[column], picture, mask))
        lexer.Fail(token.line, "bitmap row " + std::to_string(row + 1) + ": pixel '" +
                                   token.text[column] + "', one of X o . ~ allowed");
      const size_t at = size_t(row) * 4 + size_t(column) / 8;
      const uint8_t bit = uint8_t(0x80 >> (column % 8));
      if (picture) planes[at] |= bit;
      if (mask) planes[kBitmapPlaneBytes + at] |= bit;
    }
  }
  out.insert(out.end(), planes.begin(), planes.end());
}

void CompileFields(const std::vector<Field>& fields, TextLexer& lexer, Bytes& out) {
  for (const Field& field : fields) {
    switch (field.kind) {
      case FieldKind::Int8:
      case FieldKind::Int16:
      case FieldKind::Int32:
        CompileInteger(field, lexer, out);
        break;
      case FieldKind::Type: {
        const Token token = lexer.Next();
        if (token.kind != TokenKind::Type)
          lexer.Fail(token.line, "expected a four-character type in single quotes");
        PutBigEndian(out, uint32_t(token.number), 4);
        break;
      }
      case FieldKind::PString: {
        const Token token = lexer.Next();
        if (token.kind != TokenKind::String) lexer.Fail(token.line, "expected a string");
        if (token.text.size() > 255)
          lexer.Fail(token.line, "string of " + std::to_string(token.text.size()) +
                                     " bytes, at most 255 allowed");
        out.push_back(uint8_t(token.text.size()));
        out.insert(out.end(), token.text.begin(), token.text.end());
        break;
      }
      case FieldKind::AlignEven:
        if (out.size() % 2 != 0) out.push_back(0);
        break;
      case FieldKind::MaskedBitmap32:
        CompileBitmap(lexer, out);
        break;
      case FieldKind::List16: {
        const size_t countAt = out.size();
        PutBigEndian(out, 0, 2);
        uint32_t count = 0;
        while (lexer.Peek().kind != TokenKind::RightBrace && lexer.Peek().kind != TokenKind::End) {
          const int line = lexer.Peek().line;
          if (++count > 0xFFFF) lexer.Fail(line, "more than 65535 items in a list");
          if (ItemNeedsBraces(field.item)) {
            ExpectBrace(lexer, TokenKind::LeftBrace);
            CompileFields(field.item, lexer, out);
            ExpectBrace(lexer, TokenKind::RightBrace);
          } else {
            CompileFields(field.item, lexer, out);
          }
        }
        out[countAt] = uint8_t(count >> 8);
        out[countAt + 1] = uint8_t(count);
        break;
      }
    }
  }
}

// Reads the stored bytes back, field by field; every read is checked against the end.
class Decoder {
 public:
  explicit Decoder(const Bytes& data) : mData(data) {}

  bool AtEnd() const { return mPos == mData.size(); }

  // Skips the pad byte an odd position has; false when it is missing or not zero.
  bool AlignEven() {
    if (mPos % 2 == 0) return true;
    uint32_t pad;
    return Read(1, pad) && pad == 0;
  }

  bool Read(int bytes, uint32_t& value) {
    if (mData.size() - mPos < size_t(bytes)) return false;
    value = 0;
    for (int i = 0; i < bytes; ++i) value = value << 8 | mData[mPos++];
    return true;
  }

  bool ReadBytes(size_t count, std::string& bytes) {
    if (mData.size() - mPos < count) return false;
    bytes.assign(reinterpret_cast<const char*>(mData.data()) + mPos, count);
    mPos += count;
    return true;
  }

 private:
  const Bytes& mData;
  size_t mPos = 0;
};

bool DecodeScalar(const Field& field, Decoder& decoder, std::string& value) {
  uint32_t raw;
  switch (field.kind) {
    case FieldKind::Int8:
      if (!decoder.Read(1, raw)) return false;
      value = std::to_string(int8_t(raw));
      return true;
    case FieldKind::Int16:
      if (!decoder.Read(2, raw)) return false;
      value = std::to_string(int16_t(raw));
      return true;
    case FieldKind::Int32:
      if (!decoder.Read(4, raw)) return false;
      value = std::to_string(int32_t(raw));
      return true;
    case FieldKind::Type:
      if (!decoder.Read(4, raw)) return false;
      value = QuoteType(raw);
      return true;
    case FieldKind::PString: {
      std::string bytes;
      if (!decoder.Read(1, raw) || !decoder.ReadBytes(raw, bytes)) return false;
      value = QuoteString(bytes);
      return true;
    }
    case FieldKind::AlignEven:
    case FieldKind::List16:
    case FieldKind::MaskedBitmap32:
      break;
  }
  return false;
}

bool DecodeBitmap(Decoder& decoder, const std::string& indent, std::string& out) {
  std::string planes;
  if (!decoder.ReadBytes(2 * kBitmapPlaneBytes, planes)) return false;
  for (int row = 0; row < kBitmapSide; ++row) {
    std::string pixels;
    for (int column = 0; column < kBitmapSide; ++column) {
      const size_t at = size_t(row) * 4 + size_t(column) / 8;
      const uint8_t bit = uint8_t(0x80 >> (column % 8));
      pixels += BitmapCharacter((uint8_t(planes[at]) & bit) != 0,
                                (uint8_t(planes[kBitmapPlaneBytes + at]) & bit) != 0);
    }
    out += indent + "\"" + pixels + "\"\n";
  }
  return true;
}

bool DecodeFields(const std::vector<Field>& fields, Decoder& decoder, const std::string& indent,
                  std::string& out);

bool DecodeItem(const std::vector<Field>& item, Decoder& decoder, const std::string& indent,
                std::string& out) {
  if (!ItemNeedsBraces(item)) {
    std::string value;
    if (!DecodeScalar(item[0], decoder, value)) return false;
    out += indent + value + "\n";
    return true;
  }
  bool allScalar = true;
  for (const Field& field : item) allScalar = allScalar && IsScalar(field);
  if (allScalar) {
    out += indent + "{";
    for (const Field& field : item) {
      std::string value;
      if (!HasValue(field)) {
        if (!decoder.AlignEven()) return false;
        continue;
      }
      if (!DecodeScalar(field, decoder, value)) return false;
      out += " " + value;
    }
    out += " }\n";
    return true;
  }
  out += indent + "{\n";
  if (!DecodeFields(item, decoder, indent + "    ", out)) return false;
  out += indent + "}\n";
  return true;
}

bool DecodeFields(const std::vector<Field>& fields, Decoder& decoder, const std::string& indent,
                  std::string& out) {
  for (const Field& field : fields) {
    if (!HasValue(field)) {
      if (!decoder.AlignEven()) return false;
      continue;
    }
    if (field.kind == FieldKind::MaskedBitmap32) {
      if (!DecodeBitmap(decoder, indent, out)) return false;
      continue;
    }
    if (field.kind == FieldKind::List16) {
      uint32_t count;
      if (!decoder.Read(2, count)) return false;
      for (uint32_t i = 0; i < count; ++i) {
        if (!DecodeItem(field.item, decoder, indent, out)) return false;
      }
      continue;
    }
    std::string value;
    if (!DecodeScalar(field, decoder, value)) return false;
    out += indent + value;
    if (!field.label.empty()) out += "  # " + field.label;
    out += "\n";
  }
  return true;
}

}  // namespace

std::vector<uint8_t> CompileBody(const Schema& schema, TextLexer& lexer) {
  Bytes out;
  CompileFields(schema.fields, lexer, out);
  // The resource's parser reports a missing brace at the end of the file.
  if (lexer.Peek().kind != TokenKind::RightBrace && lexer.Peek().kind != TokenKind::End)
    lexer.Fail(lexer.Peek().line, "expected '}'");
  return out;
}

bool DecompileBody(const Schema& schema, const std::vector<uint8_t>& data,
                   const std::string& indent, std::string& out) {
  Decoder decoder(data);
  std::string text;
  if (!DecodeFields(schema.fields, decoder, indent, text) || !decoder.AtEnd()) return false;
  out += text;
  return true;
}

}  // namespace rescomp
