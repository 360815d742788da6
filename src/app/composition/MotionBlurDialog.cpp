#include "app/composition/MotionBlurDialog.h"

#include <algorithm>
#include <string>

#include "app/shell/SmallDialogs.h"
#include "app/shell/WindowServices.h"
#include "base/Alerts.h"
#include "base/AppStrings.h"
#include "base/FilePaths.h"
#include "base/PStrings.h"
#include "platform/classlib/LControl.h"
#include "platform/classlib/LDialogBox.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LFileStream.h"
#include "platform/classlib/StDialogHandler.h"
#include "platform/movie/StandardFile.h"
#include "platform/toolbox/Files.h"
#include "roto/MotionBlurSettingsFile.h"
#include "ui/text/EditFields.h"
#include "ui/text/RubText.h"

namespace {

const UInt8 kMotionBlurExtension[] = "\x04.mbs";
constexpr MessageT kLoadMessage = 'LodB', kSaveMessage = 'SavB', kAutoRadio = 'ausR',
                   kSetRadio = 'masR';

template <typename Pane>
Pane& FindPane(LDialogBox& dialog, PaneIDT id) {
  auto* pane = dynamic_cast<Pane*>(dialog.FindPaneByID(id));
  if (pane == nullptr)
    ThrowLException(-1, "motion blur dialog: pane {} missing or of another class", id);
  return *pane;
}

// The file's name as an error shows it: the last part of its path.
std::string LeafName(const FSSpec& spec) {
  std::string path(reinterpret_cast<const char*>(spec.name + 1), spec.name[0]);
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

SInt32 FieldValue(const LEditText& field) {
  Str255 text;
  field.GetDescriptor(text);
  return ParseFieldInteger(text);
}

class MotionBlurDialog {
 public:
  explicit MotionBlurDialog(LDialogBox& dialog)
      : mShutter(FindPane<LEditText>(dialog, 'shae')),
        mShutterLabel(FindPane<RubText>(dialog, 'shan')),
        mStart(FindPane<LEditText>(dialog, 'stae')),
        mStartLabel(FindPane<RubText>(dialog, 'stan')),
        mAuto(FindPane<LRadioButton>(dialog, kAutoRadio)),
        mMultiplierLabel(FindPane<LCaption>(dialog, 'mult')),
        mMultiplier(FindPane<CFloatEditField>(dialog, 'mule')),
        mSet(FindPane<LRadioButton>(dialog, kSetRadio)),
        mCountLabel(FindPane<RubText>(dialog, 'maxs')),
        mCount(FindPane<LEditText>(dialog, 'mxse')) {
    mMultiplier.SetPrecision(2, 2);
    mShutterLabel.SetLimits(0, 360);
    mShutterLabel.SetLinkedPane(&mShutter);
    mStartLabel.SetLimits(0, 360);
    mStartLabel.SetLinkedPane(&mStart);
    mCountLabel.SetLimits(0, 100);
    mCountLabel.SetLinkedPane(&mCount);
  }

  void Fill(const RotosplineMotionBlurSettings& r) {
    mShutter.SetValue(r.shutterAngle);
    mStart.SetValue(r.startAngle);
    mMultiplier.SetFloatValue(r.sampleMultiplier);
    mCount.SetValue(r.sampleCount);
    mAuto.SetValue(r.automaticCount ? 1 : 0);
    mSet.SetValue(r.automaticCount ? 0 : 1);
    EnableForChoice();
  }

  // Enabled is the record's own: the dialog does not show it.
  void CopyInto(RotosplineMotionBlurSettings& r) const {
    r.shutterAngle = FieldValue(mShutter);
    r.startAngle = FieldValue(mStart);
    mMultiplier.GetFloatValue(r.sampleMultiplier);
    r.sampleCount = FieldValue(mCount);
    r.automaticCount = mAuto.GetValue() != 0 ? 1 : 0;
  }

  // The radios are not a group of their own: the one turned on turns the other off. Each change
  // of value sends the radio's message, so one turned off does nothing.
  void RadioChanged(MessageT radio) {
    LControl& changed = radio == kAutoRadio ? mAuto : mSet;
    LControl& other = radio == kAutoRadio ? mSet : mAuto;
    if (changed.GetValue() != 0) other.SetValue(0);
  }

  // After every event: the fields of the count chosen enabled, the angles held to their labels'
  // ranges. The sample count is not held: any count typed is taken.
  void Tidy() {
    EnableForChoice();
    Hold(mShutter, mShutterLabel);
    Hold(mStart, mStartLabel);
  }

 private:
  void EnableForChoice() {
    const bool automatic = mAuto.GetValue() != 0;
    mMultiplier.SetEnabled(automatic);
    mMultiplierLabel.SetEnabled(automatic);
    mCount.SetEnabled(!automatic);
    mCountLabel.SetEnabled(!automatic);
  }
  static void Hold(LEditText& field, const RubText& label) {
    const SInt32 value = FieldValue(field);
    const SInt32 held = std::clamp(value, label.GetMin(), label.GetMax());
    if (held != value) field.SetValue(held);
  }

  LEditText& mShutter;
  RubText& mShutterLabel;
  LEditText& mStart;
  RubText& mStartLabel;
  LControl& mAuto;
  LPane& mMultiplierLabel;
  CFloatEditField& mMultiplier;
  LControl& mSet;
  RubText& mCountLabel;
  LEditText& mCount;
};

// A file that cannot be read or written is told and the dialog stays, its fields as they were.
template <typename Operation>
void WithFileAlert(const char* what, Operation operation) {
  try {
    operation();
  } catch (const LException& e) {
    Str255 text;
    StdStringToPStr(std::string(what) + e.what(), text);
    ShowAlertOnce(text);
  }
}

}  // namespace

bool LoadRotosplineMotionBlur(RotosplineMotionBlurSettings& settings) {
  const OSType types[] = {kMotionBlurFileType, kMotionBlurOldFileType};
  StandardFileReply reply;
  StandardGetFile(nullptr, 2, types, &reply);
  if (!reply.sfGood) return false;
  LFileStream file(reply.sfFile);
  file.OpenDataFork(fsRdPerm);
  // A newer record leaves the settings as they were, without a word.
  ReadMotionBlurSettingsFile(file, LeafName(reply.sfFile), settings);
  file.CloseDataFork();
  return true;
}

bool SaveRotosplineMotionBlur(const RotosplineMotionBlurSettings& settings) {
  Str255 suggested;
  static const UInt8 kUntitled[] = "\x08Untitled";
  MakeDefaultFileName(suggested, kUntitled, kMotionBlurExtension);
  StandardFileReply reply;
  StandardPutFile(GetAppString(kMsgSaveMotionBlurPrompt), suggested, &reply);
  if (!reply.sfGood) return false;
  FSSpec spec = reply.sfFile;
  EnsureSpecExtension(spec, kMotionBlurExtension);
  LFileStream file(spec);
  if (!reply.sfReplacing) file.CreateNewDataFile(kMotionBlurFileCreator, kMotionBlurFileType);
  file.OpenDataFork(fsRdWrPerm);
  file.SetMarker(0);
  WriteMotionBlurSettingsFile(file, settings);
  // A longer file replaced keeps none of its old bytes after the record.
  file.SetLength(kMotionBlurFileBytes);
  file.CloseDataFork();
  return true;
}

void RunRotosplineMotionBlurDialog(RotosplineMotionBlurSettings& settings,
                                   LCommander* superCommander) {
  StKeepTarget keep(SwitchTargetToFrontDocument);
  StDialogHandler handler(kRotoMotionBlurDialogID, superCommander);
  MotionBlurDialog dialog(*handler.GetDialog());
  dialog.Fill(settings);
  for (;;) {
    const MessageT message = handler.DoDialog();
    switch (message) {
      case kLoadMessage:
        WithFileAlert("The motion blur settings could not be loaded: ", [&] {
          if (LoadRotosplineMotionBlur(settings)) dialog.Fill(settings);
        });
        break;
      case kSaveMessage:
        // Held first, so a file never keeps an angle the dialog would not show.
        dialog.Tidy();
        dialog.CopyInto(settings);
        WithFileAlert("The motion blur settings could not be saved: ",
                      [&] { SaveRotosplineMotionBlur(settings); });
        break;
      case msg_OK:
        dialog.Tidy();
        dialog.CopyInto(settings);
        return;
      case msg_Cancel:
        return;
      case kAutoRadio:
      case kSetRadio:
        dialog.RadioChanged(message);
        dialog.Tidy();
        break;
      default:
        dialog.Tidy();
        break;
    }
  }
}
