#include "app/shell/AppHelp.h"

#include <cstdio>

namespace {

constexpr char kHelpFileName[] = "Vistrel Help.chm";
constexpr SInt32 kDefaultProximity = -1;

// One blank: the query and the keyword the search and index pages open with.
const char kBlank[] = " ";

}  // namespace

AppHelp::AppHelp(const std::string& programFolder, void* owner, HtmlHelpCall viewer)
    : mPath(programFolder + kHelpFileName), mOwner(owner), mViewer(viewer) {
  Call(kHelpInitialize, reinterpret_cast<uintptr_t>(&mCookie));
}

AppHelp::~AppHelp() { Call(kHelpUninitialize, mCookie); }

uintptr_t AppHelp::Call(UInt32 command, uintptr_t data) {
  if (mViewer == nullptr) return 0;
  // Initialising and uninitialising name no file.
  const bool withFile = command != kHelpInitialize && command != kHelpUninitialize;
  return mViewer(mOwner, withFile ? mPath.c_str() : nullptr, command, data);
}

bool AppHelp::HasHelpFile() const {
  std::FILE* file = std::fopen(mPath.c_str(), "rb");
  if (file == nullptr) return false;
  std::fclose(file);
  return true;
}

void AppHelp::ShowContents() { Call(kHelpDisplayContents, 0); }

void AppHelp::ShowSearch() {
  HelpSearchQuery query{};
  query.cbStruct = int(sizeof query);
  query.fUniCodeStrings = 0;
  query.pszSearchQuery = kBlank;
  query.iProximity = kDefaultProximity;
  query.fStemmedSearch = 0;
  query.fTitleOnly = 0;
  query.fExecute = 0;
  query.pszWindow = nullptr;
  Call(kHelpDisplaySearch, reinterpret_cast<uintptr_t>(&query));
}

void AppHelp::ShowIndex() { Call(kHelpDisplayIndex, reinterpret_cast<uintptr_t>(kBlank)); }

#ifndef _WIN32
HtmlHelpCall SystemHtmlHelp() { return nullptr; }
#endif
