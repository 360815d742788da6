/*
 * Runs the save and open dialogs for a list of recorded strokes and turns library exceptions into
 * an alert plus a result code. Saving turns the list into a byte vector and hands that to the
 * settings-file writer. Loading reads the whole file into memory and then parses it, adding to the
 * caller's list.
 */
#include "app/brushes/StrokeFiles.h"

#include <string>

#include "app/shell/ToolboxHelpers.h"
#include "base/Alerts.h"
#include "base/AppStrings.h"
#include "base/FilePaths.h"
#include "base/PStrings.h"
#include "base/SettingsFiles.h"
#include "platform/classlib/LException.h"
#include "platform/movie/StandardFile.h"
#include "viewers/clip/ClipView.h"

namespace {

constexpr OSType kStrokeFileType = 0x62727320;  // 'brs '
// A Pascal string: the first byte is the length, 4 for ".brs". The hex escape ends at the dot,
// which is no hex digit.
const UInt8 kStrokeFileExtension[] = "\x04.brs";
constexpr SInt32 kMsgSavePrompt = 566, kMsgNewerFile = 567;
constexpr const char* kWhat = "brush stroke file";

}  // namespace

SInt16 SaveBrushStrokes(const std::vector<StrokeRecord>& strokes, const FSSpec& programFolder) {
  // Zeroed, so that with no clip view in front title[0] stays 0 and the default name is made
  // without a clip name.
  Str255 title{}, suggested;
  if (auto* view = dynamic_cast<ClipView*>(ClipView::GetFrontmost()))
    StdStringToPStr(view->GetClip().GetName(), title);
  MakeDefaultFileName(suggested, title[0] != 0 ? title : nullptr, kStrokeFileExtension);
  StandardFileReply reply;
  StandardPutFile(GetAppString(kMsgSavePrompt), suggested, &reply);
  if (!reply.sfGood) return 0;
  // Made whole in memory first, so a failure leaves no half-written file behind.
  const std::vector<UInt8> bytes = WriteStrokeFile(strokes, programFolder);
  try {
    WriteSettingsFileAt(reply.sfFile, reply.sfReplacing, kStrokeFileType, kStrokeFileExtension,
                        bytes.data(), bytes.size(), kWhat);
  } catch (const LException& e) {
    AlertText(std::string("The brush strokes could not be saved: ") + e.what());
    return SInt16(e.GetErrorCode());
  }
  return 0;
}

SInt16 LoadBrushStrokes(std::vector<StrokeRecord>& strokes, const FSSpec& programFolder) {
  const OSType types[] = {kStrokeFileType};
  StandardFileReply reply;
  StandardGetFile(nullptr, 1, types, &reply);
  if (!reply.sfGood) return 1;
  try {
    const std::vector<UInt8> bytes = ReadWholeSettingsFile(reply.sfFile, kWhat);
    if (ReadStrokeFile(
            bytes.data(), bytes.size(),
            [&](StrokeRecord&& stroke) { strokes.push_back(std::move(stroke)); },
            programFolder) != 0) {
      ShowAlertOnce(GetAppString(kMsgNewerFile));
      return 1;
    }
  } catch (const LException& e) {
    AlertText(std::string("The brush strokes could not be loaded: ") + e.what());
    const SInt32 code = e.GetErrorCode();
    // An exception carrying code 0 becomes -1, because 0 would tell the caller that the load
    // worked.
    return SInt16(code != 0 ? code : -1);
  }
  return 0;
}
