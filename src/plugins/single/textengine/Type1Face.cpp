/*
 * Loads a Type 1 program into an interpreter once, then answers each width or outline request by
 * resetting its path, scaling to the size and running a one-character string.
 */
#include "plugins/single/textengine/Type1Face.h"

#include <new>

namespace text {

Type1Face::Type1Face(const uint8_t* text, size_t size, OutlineSink& sink) {
  mInterpreter.reset(new (std::nothrow) PSInterpreter(sink));
  if (!mInterpreter) {
    sink.ReportFontError(0, PSErrText(PSErr::kVMError));
    return;
  }
  mInterpreter->Load(text, size);
  if (mInterpreter->ErrorLine() != 0) {
    mInterpreter.reset();  // the loader has reported
    return;
  }
  // A program that ran cleanly but left nothing to draw with.
  if (!mInterpreter->FontUsable()) {
    sink.ReportFontError(mInterpreter->Line(), PSErrText(PSErr::kInvalidFont));
    mInterpreter.reset();
  }
}

Type1Face::~Type1Face() = default;

int32_t Type1Face::Advance(uint8_t ch, float size, float* advance) {
  *advance = 0;
  if (!mInterpreter) return 0;
  // Code 0 makes an empty string, so no charstring runs and the advance stays 0.
  const char text[2] = {char(ch), 0};
  PSPath& path = mInterpreter->Path();
  // A run leaves FontMatrix in the path's matrix, so reset before scaling. Size 12, FontMatrix
  // 0.001 and width 500 give 500 * 0.012 = 6.
  path.Reset();
  path.Scale(size, size);
  mInterpreter->RenderGlyphs(text, advance);
  return 0;
}

int32_t Type1Face::DrawGlyph(uint8_t ch, float size, OutlineSink& sink) {
  if (!mInterpreter) return 0;
  mInterpreter->SetSink(sink);
  const char text[2] = {char(ch), 0};
  PSPath& path = mInterpreter->Path();
  path.Reset();
  path.Scale(size, size);
  // With a null width the run continues past hsbw or sbw to endchar, which flushes the outline.
  mInterpreter->RenderGlyphs(text, nullptr);
  return 0;
}

}  // namespace text
