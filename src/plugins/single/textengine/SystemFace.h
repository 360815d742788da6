// The face of a state that names a font but carries no font file (a new instance, or a state the
// dialog has not filled yet): on Windows the named font through GDI's glyph outlines, elsewhere,
// and for an empty name, the built-in face.
#pragma once

#include "plugins/single/textengine/Outline.h"

#include <memory>

namespace text {

std::unique_ptr<FontFace> OpenSystemFace(const char* name);

}  // namespace text
