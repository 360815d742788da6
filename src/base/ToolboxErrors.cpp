#include "base/ToolboxErrors.h"

#include "base/AppMessages.h"
#include "base/AppStrings.h"
#include "base/PStrings.h"
#include "platform/toolbox/Resources.h"

int FindToolboxError(SInt16 code) {
  for (int i = 0; i < kToolboxErrorCount; ++i) {
    if (kToolboxErrorCodes[i] == code) return i + 1;
  }
  return 0;
}

void GetToolboxErrorText(SInt16 code, Str255 text) {
  text[0] = 0;
  if (int position = FindToolboxError(code)) {
    GetIndString(text, kToolboxErrorStringList, SInt16(position));
  }
  // A resource file without list 140 (or with an empty item) would show an empty box; the
  // unknown-error form at least tells the user the number.
  if (text[0] != 0) return;
  Str255 number;
  PStrNumberPadded(number, code, 0);
  PStrCopy(text, GetAppString(kMsgUnknownErrorPrefix));
  PStrConcat(text, number);
  PStrConcat(text, GetAppString(kMsgUnknownErrorSuffix));
}
