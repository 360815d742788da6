/*
 * Turns a caught exception into an alert whose wording depends on the kind of handler that caught
 * it. ReportCaughtException rethrows the current exception to learn its type and hands an
 * LException's code to ReportExceptionCode, which shows a general message or the system error held
 * in the low half.
 */
#include "app/base/ErrorPolicy.h"

#include <exception>

#include "app/base/Alerts.h"
#include "app/base/AppMessages.h"
#include "app/base/AppStrings.h"

namespace {

// The low half of the code as a signed number, without relying on narrowing conversions.
SInt16 LowHalf(ExceptionCode code) {
  // 0xFFFF becomes 65535 - 65536 = -1, while 0x7FFF stays 32767.
  UInt16 low = UInt16(UInt32(code) & 0xFFFF);
  return low < 0x8000 ? SInt16(low) : SInt16(int(low) - 0x10000);
}

}  // namespace

void ReportExceptionCode(ExceptionCode code, FailureHandler handler) {
  SInt16 low = LowHalf(code);
  switch (handler) {
    case FailureHandler::Command:
      // The whole code is compared, before its low half counts, so a nil pointer reads as out of
      // memory.
      if (code == kNilPointerError) {
        ReportOSErr(memFullErr);
      } else if (low == -1) {
        ShowAlertOnce(GetAppString(kMsgErrorDetected));
      } else {
        ReportOSErr(low);
      }
      break;
    case FailureHandler::PurgeAllCaches:
      ReportOSErr(low);
      break;
    case FailureHandler::ProjectOpener:
      if (low == -1) {
        ShowAlertOnce(GetAppString(kMsgErrorDetected));
      } else {
        ReportOSErr(low);
      }
      break;
  }
}

bool ReportCaughtException(FailureHandler handler) {
  std::exception_ptr current = std::current_exception();
  // Outside a catch block there is no current exception and nothing is reported.
  if (!current) return false;
  try {
    std::rethrow_exception(current);
  } catch (const LException& e) {
    ReportExceptionCode(e.GetErrorCode(), handler);
    return true;
  } catch (...) {
    // For the other handlers false tells the caller that a foreign exception went unreported.
    if (handler != FailureHandler::Command) return false;
    ShowAlertOnce(GetAppString(kMsgErrorDetected));
    return true;
  }
}
