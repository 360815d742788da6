// The HTML Help connection: the help file beside the program, opened at its contents, its
// full-text search or its index. The viewer is bound at the first call; when it cannot be had the
// failure is remembered and every help call does nothing. A missing help file is the viewer's to
// report.
#pragma once

#include <cstdint>
#include <string>

#include "platform/toolbox/MacTypes.h"

enum : UInt32 {
  kHelpDisplayContents = 0x0001,  // HH_DISPLAY_TOC
  kHelpDisplayIndex = 0x0002,     // HH_DISPLAY_INDEX
  kHelpDisplaySearch = 0x0003,    // HH_DISPLAY_SEARCH
  kHelpInitialize = 0x001C,       // HH_INITIALIZE
  kHelpUninitialize = 0x001D,     // HH_UNINITIALIZE
};

// The viewer's full-text query record, field for field as the viewer reads it.
struct HelpSearchQuery {
  int cbStruct;
  int fUniCodeStrings;
  const char* pszSearchQuery;
  SInt32 iProximity;
  int fStemmedSearch;
  int fTitleOnly;
  int fExecute;
  const char* pszWindow;
};

// One call into the viewer: the caller's window, the help file, the command and its data.
using HtmlHelpCall = uintptr_t (*)(void* owner, const char* file, UInt32 command, uintptr_t data);
// The system's viewer (on Windows, bound at its first use; elsewhere none).
HtmlHelpCall SystemHtmlHelp();

class AppHelp {
 public:
  // `programFolder` ends with its separator; `owner` is the frame window (may be null); every
  // call goes to `viewer` (null: none, and every help call does nothing).
  AppHelp(const std::string& programFolder, void* owner, HtmlHelpCall viewer);
  ~AppHelp();
  AppHelp(const AppHelp&) = delete;
  AppHelp& operator=(const AppHelp&) = delete;

  void ShowContents();
  void ShowSearch();
  void ShowIndex();
  const std::string& GetPath() const { return mPath; }
  // Whether the help file is there: until it is shipped, the Help commands are disabled rather
  // than doing nothing.
  bool HasHelpFile() const;

 private:
  uintptr_t Call(UInt32 command, uintptr_t data);

  std::string mPath;
  void* mOwner;
  HtmlHelpCall mViewer;
  UInt32 mCookie = 0;
};
