// Builds without a window system (Linux): the drawing routines draw nothing; a label measures six
// pixels a character, and no menu is chosen from.
#include "plugins/AELib/AEPopupMenu.h"
#include "plugins/AELib/UIDraw.h"

#include <cstring>

namespace aelib::platform {

void Rect(void*, int32_t, const PF_Rect&) {}
void Line(void*, bool, int16_t, int16_t) {}
void DrawMode(void*, int32_t) {}
void Ellipse(void*, const PF_Rect&, bool) {}
void DottedPen(void*, bool) {}
void TopicHeader(void*, const PF_Rect&, const char*) {}
int32_t TextWidth(void*, const char* text) { return 6 * int32_t(std::strlen(text)); }

}  // namespace aelib::platform

namespace aelib::platform {

int32_t TrackMenu(void*, void*, const PString*, int32_t, int32_t) { return 0; }
int32_t DrawLabel(void*, const PString label, int32_t, int32_t) { return 6 * label[0]; }
void DrawButton(void*, const PF_Rect&, const PString) {}

}  // namespace aelib::platform
