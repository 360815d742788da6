// Crawl Type's "Text to Display" dialog (CrawlDialog_win32.cpp; builds without windows have none).
#pragma once

#include "plugins/fx/Keystrike/KeyText.h"

namespace fx {

// settings in, the edited header (and, when a file was loaded, its text) out; loaded says whether
// the text is new. True when OK was pressed.
bool RunCrawlDialog(void* owner, TextSettings& settings, bool& loaded);

}  // namespace fx
