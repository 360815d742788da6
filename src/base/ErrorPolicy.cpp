/*
 * Turns a failure that reached a top-level handler into at most one alert. ReportCaughtException
 * rethrows the exception in flight to sort it by type, and Report then picks the wording from the
 * code, the failure's words and the handler. ReportExceptionCode enters Report directly and has no
 * words to pass.
 */
#include "base/ErrorPolicy.h"

#include <exception>

#include "base/Alerts.h"
#include "base/AppMessages.h"
#include "base/AppStrings.h"
#include "base/PStrings.h"
#include "base/ToolboxErrors.h"

namespace {

// The low half of the code as a signed number, without relying on narrowing conversions.
SInt16 LowHalf(ExceptionCode code) {
  UInt16 low = UInt16(UInt32(code) & 0xFFFF);
  // 0xFF94 is 65428, and less 65536 that gives -108.
  return low < 0x8000 ? SInt16(low) : SInt16(int(low) - 0x10000);
}

// Message 165, followed by the failure's words whole when it has some.
void ShowErrorDetected(const char* why) {
  if (why == nullptr || why[0] == 0) return ShowAlertOnce(GetAppString(kMsgErrorDetected));
  AlertText(PStrToStdString(GetAppString(kMsgErrorDetected)) + "\r\r" + why);
}

void Report(ExceptionCode code, const char* why, FailureHandler handler) {
  SInt16 low = LowHalf(code);
  switch (handler) {
    case FailureHandler::Command:
      // The whole code is compared before its low half, which for 'nilP' is just 27728 and would
      // read as an unknown error.
      if (code == kNilPointerError) {
        ReportOSErr(memFullErr);
      } else if (low == -1) {
        ShowErrorDetected(why);
      } else {
        ReportOSErr(low);
      }
      break;
    case FailureHandler::EffectCommand:
      if (code == kNilPointerError || low == -1 || why == nullptr || why[0] == 0)
        return Report(code, why, FailureHandler::Command);
      // AlertText knows nothing of codes, so the two that ReportOSErr keeps silent are filtered
      // here as well.
      if (low != noErr && low != kVistrelAlreadyReported) {
        Str255 text;
        GetToolboxErrorText(low, text);
        AlertText(PStrToStdString(text) + "\r\r" + why);
      }
      break;
    case FailureHandler::PurgeAllCaches:
      ReportOSErr(low);
      break;
    case FailureHandler::ProjectOpener:
      if (low == -1) {
        ShowErrorDetected(why);
      } else {
        ReportOSErr(low);
      }
      break;
  }
}

}  // namespace

void ReportExceptionCode(ExceptionCode code, FailureHandler handler) {
  Report(code, nullptr, handler);
}

bool ReportCaughtException(FailureHandler handler) {
  std::exception_ptr current = std::current_exception();
  if (!current) return false;
  try {
    std::rethrow_exception(current);
  } catch (const LException& e) {
    Report(e.GetErrorCode(), e.GetErrorText(), handler);
    return true;
  } catch (...) {
    // Once this inner catch ends, the caller's exception is the current one again, so its `throw;`
    // still works after false.
    if (handler != FailureHandler::Command && handler != FailureHandler::EffectCommand)
      return false;
    ShowAlertOnce(GetAppString(kMsgErrorDetected));
    return true;
  }
}
