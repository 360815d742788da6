#include "plugins/single/textengine/SystemFace.h"

#include "plugins/single/textengine/BuiltInFace.h"

namespace text {

#if !defined(_WIN32)
std::unique_ptr<FontFace> OpenSystemFace(const char*) { return std::make_unique<BuiltInFace>(); }
#endif

}  // namespace text
