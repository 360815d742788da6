// The font face of a Type 1 font program carried in an effect's sequence data (its ASCII form,
// recognised by its first two characters "%!"): widths and outlines from the program's charstrings
// through a PSInterpreter that the face owns.
#pragma once

#include "plugins/single/textengine/Outline.h"
#include "plugins/single/textengine/PSInterpreter.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace text {

class Type1Face final : public FontFace {
 public:
  // Loads the program (not owned; only read while loading). A program that fails to load, or
  // loads without a font that can be drawn, is reported once to sink's ReportFontError as
  // "Line %d: %s" and leaves the face without an interpreter.
  Type1Face(const uint8_t* text, size_t size, OutlineSink& sink);
  ~Type1Face() override;

  bool HasInterpreter() const { return mInterpreter != nullptr; }

  // Both return 0 always: a character that fails reports through the sink and draws nothing.
  int32_t Advance(uint8_t ch, float size, float* advance) override;
  int32_t DrawGlyph(uint8_t ch, float size, OutlineSink& sink) override;

 private:
  std::unique_ptr<PSInterpreter> mInterpreter;
};

}  // namespace text
