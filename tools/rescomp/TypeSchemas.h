// One schema per resource type: the fields of its stored bytes, in order, as a table entry. The
// same table drives the compiler (text to bytes) and the decompiler (bytes to text), so a type gets
// both directions and the round trip from one row.
//
// In the text, a body holds the fields' values in order: numbers, 'type' literals and "strings".
// A list is the last field of its container and takes items until the container's closing brace;
// an item that is a single value is written bare, any other item in braces.
#pragma once

#include "tools/rescomp/Resource.h"

#include <string>
#include <vector>

namespace rescomp {

class TextLexer;

enum class FieldKind {
  Int8,       // 1 byte; signed or unsigned values are accepted, decompiled as signed
  Int16,      // 2 bytes, big-endian
  Int32,      // 4 bytes, big-endian; a 'type' literal is accepted too
  Type,       // 4 bytes, a 'type' literal
  PString,    // a length byte then at most 255 bytes
  List16,     // a big-endian 16-bit item count, then the items
  AlignEven,  // no value in the text: a zero byte when the bytes so far are odd in number
  // A 32 x 32 one-bit picture with its mask: 128 bytes of picture then 128 of mask, rows top
  // first, each a big-endian 32-bit word whose high bit is the left pixel. In the text, 32 strings
  // of 32 characters: 'X' black, 'o' white, '.' clear, '~' the screen inverted.
  MaskedBitmap32,
};

struct Field {
  FieldKind kind;
  std::string label;        // shown as a comment by the decompiler; empty for none
  std::vector<Field> item;  // List16: the fields of one item
};

struct Schema {
  uint32_t type;
  std::vector<Field> fields;
};

using SchemaTable = std::vector<Schema>;

inline Field Int8Field(std::string label) { return {FieldKind::Int8, std::move(label), {}}; }
inline Field Int16Field(std::string label) { return {FieldKind::Int16, std::move(label), {}}; }
inline Field Int32Field(std::string label) { return {FieldKind::Int32, std::move(label), {}}; }
inline Field TypeField(std::string label) { return {FieldKind::Type, std::move(label), {}}; }
inline Field PStringField(std::string label) { return {FieldKind::PString, std::move(label), {}}; }
inline Field AlignEvenField() { return {FieldKind::AlignEven, "", {}}; }
inline Field MaskedBitmap32Field() { return {FieldKind::MaskedBitmap32, "", {}}; }
inline Field List16Field(std::vector<Field> item) {
  return {FieldKind::List16, "", std::move(item)};
}

// The program's resource types.
const SchemaTable& StandardSchemas();

const Schema* FindSchema(const SchemaTable& schemas, uint32_t type);

// Compiles the values of a body, leaving the lexer at its closing brace (not consumed).
std::vector<uint8_t> CompileBody(const Schema& schema, TextLexer& lexer);

// Appends the body's lines, each indented by `indent`; false (and `out` unchanged) when the bytes
// are not exactly what the schema describes, so the caller writes them as hex instead.
bool DecompileBody(const Schema& schema, const std::vector<uint8_t>& data,
                   const std::string& indent, std::string& out);

}  // namespace rescomp
