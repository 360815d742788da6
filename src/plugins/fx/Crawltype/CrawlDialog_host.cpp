#include "plugins/fx/Crawltype/CrawlDialog.h"

namespace fx {

bool RunCrawlDialog(void*, TextSettings&, bool& loaded) {
  loaded = false;
  return false;
}

}  // namespace fx
