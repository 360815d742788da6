#include "plugins/frame/ToolboxGlue.h"

namespace frame {

namespace {

// The source of the build's platform: the Windows one comes from ToolboxGlue_win32.cpp.
MouseSource* gSource = nullptr;

}  // namespace

MouseSource& SystemMouseSource();

void SetMouseSource(MouseSource* source) { gSource = source; }

Point GlueGetMouse(void* drawing_context) {
  return (gSource ? *gSource : SystemMouseSource()).Mouse(drawing_context);
}

bool GlueStillDown() { return (gSource ? *gSource : SystemMouseSource()).ButtonDown(); }

#if !defined(_WIN32)
MouseSource& SystemMouseSource() {
  struct Still : MouseSource {
    Point Mouse(void*) override { return Point{0, 0}; }
    bool ButtonDown() override { return false; }
  };
  static Still still;
  return still;
}
#endif

}  // namespace frame
