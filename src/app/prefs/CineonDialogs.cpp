/*
 * Runs two modal dialogs that edit a CineonSettings record: a short one for output, and a fuller
 * import set-up with a preview, a histogram and lookup tables. Both fill their fields from the
 * caller's record, loop on the dialog's messages and write the record back on OK. The set-up keeps
 * its panes and a working copy in one helper object. Its loop first reads the fields into that
 * copy and then acts on the message, so the preview, a saved file and the confirmed result follow
 * what is typed.
 */
#include "app/prefs/CineonDialogs.h"

#include <cstdio>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/prefs/CompressionSettingsDialog.h"
#include "app/shell/SmallDialogs.h"
#include "app/shell/WindowServices.h"
#include "base/Alerts.h"
#include "base/AppStrings.h"
#include "base/ErrorPolicy.h"
#include "base/PStrings.h"
#include "media/Cineon.h"
#include "platform/classlib/LControl.h"
#include "platform/classlib/LDialogBox.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/StDialogHandler.h"
#include "platform/movie/StandardFile.h"
#include "ui/text/EditFields.h"
#include "ui/text/RubText.h"
#include "viewers/GWorldView.h"
#include "viewers/HistogramPane.h"

namespace {

// The set-up dialog's histogram channel popup.
constexpr MessageT kCineonHistogramChannelMessage = 6400;

// The cast gives null both for an absent pane and for one of another class, so a caller either
// gets a usable reference or leaves by the exception. The reference is to the dialog's own pane
// and must not outlive the dialog.
template <typename Pane>
Pane& FindCineonPane(LDialogBox& dialog, PaneIDT id) {
  auto* pane = dynamic_cast<Pane*>(dialog.FindPaneByID(id));
  if (pane == nullptr)
    ThrowLException(-1, "Cineon dialog: pane {} missing or of another class", id);
  return *pane;
}

void SetFieldText(LPane& field, const std::string& text) {
  Str255 p;
  StdStringToPStr(text, p);
  field.SetDescriptor(p);
}

// The references are shown as whole numbers, truncated as the fields hold them.
void SetFieldWhole(LPane& field, float value) {
  SetFieldText(field, std::to_string(SInt32(value)));
}

// The counterpart of SetFieldWhole. What returns to the record is the whole number shown: a
// reference of 95.7 appears as 95 and comes back as 95, even if the field was not touched.
float FieldWhole(const LPane& field) {
  Str255 text;
  field.GetDescriptor(text);
  return float(ParseFieldInteger(text));
}

// Adds the extension when the last part of the path has no dot. "my.dir\look" gets it, since its
// dot lies before the last slash; "look.txt" keeps the ending it has.
void WithSetupExtension(FSSpec& spec) {
  const std::string path = PStrToStdString(spec.name);
  const size_t slash = path.find_last_of("\\/");
  const size_t dot = path.find_last_of('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) return;
  // A Pascal string keeps its length in one byte, so 255 characters is the limit. A name too long
  // to take the four more is left as it is.
  if (path.size() + 4 <= 255) StdStringToPStr(path + ".cnf", spec.name);
}

// The words of the failure (file, field, value) when it has them, else the code's text; the
// dialog stays open.
void ReportFileFailure(const LException& e) {
  // The error string is a Pascal string: a length byte of 0 means the exception carries a code and
  // no words.
  if (e.GetErrorString()[0] == 0) {
    ReportExceptionCode(e.GetErrorCode(), FailureHandler::Command);
    return;
  }
  ShowWarningBox(e.GetErrorString());
}

}  // namespace

bool RunCineonOutputDialog(CineonSettings& settings, LCommander* superCommander) {
  // Declared before the handler and therefore destroyed after it, so its destructor runs when the
  // handler is already gone.
  StKeepTarget keep(SwitchTargetToFrontDocument);
  StDialogHandler handler(kCineonOutputDialogID, DialogSuperCommander(superCommander));
  LDialogBox& dialog = *handler.GetDialog();
  // The panes are looked up before the loop and the record is written after it, so a missing pane
  // throws with the settings unchanged.
  auto& black = FindCineonPane<LEditText>(dialog, 'BKrf');
  auto& white = FindCineonPane<LEditText>(dialog, 'WTrf');
  auto& soft = FindCineonPane<LEditText>(dialog, 'Sclp');
  auto& gamma = FindCineonPane<CFloatEditField>(dialog, 'Dgam');
  auto& values = FindCineonPane<LRadioButton>(dialog, 'VALr');
  auto& scale = FindCineonPane<LRadioButton>(dialog, 'SCLr');
  SetFieldWhole(black, settings.blackRef);
  SetFieldWhole(white, settings.whiteRef);
  SetFieldWhole(soft, settings.softClip);
  char text[32];
  // The record holds gamma as a percentage and the field shows a factor: 170 appears as 1.7000,
  // and the reading after OK multiplies by 100 again.
  std::snprintf(text, sizeof text, "%.4f", double(settings.gammaPercent) * 0.01);
  SetFieldText(gamma, text);
  values.SetValue(settings.scaleOnly ? 0 : 1);
  scale.SetValue(settings.scaleOnly ? 1 : 0);
  // Opened straight after the system's save dialog, which the program's window layers do not
  // know: in front, so the keys reach it.
  RaiseAboveSystemDialogs(dialog);
  black.SelectAll();
  LCommander::SwitchTarget(&black);
  for (;;) {
    const MessageT message = handler.DoDialog();
    if (message == msg_Cancel) return false;
    if (message == msg_OK) break;
  }
  settings.blackRef = FieldWhole(black);
  settings.whiteRef = FieldWhole(white);
  settings.softClip = FieldWhole(soft);
  // Starts at the neutral gamma, which is what counts if the call below writes nothing.
  float g = 1.0f;
  gamma.GetFloatValue(g);
  settings.gammaPercent = g * 100.0f;
  // A gamma of 0 would leave the curve flat: it stands for 1.00 here.
  if (settings.gammaPercent == 0.0f) settings.gammaPercent = 100.0f;
  settings.scaleOnly = scale.GetValue() != 0 ? 1 : 0;
  return true;
}

namespace {

// The dialog's panes and its working copy of the settings. The working copy shares the caller's
// table until a text table loads into one of its own.
class CineonSetup {
 public:
  // The panes are bound as references here, so a missing one throws before the set-up's loop
  // starts and the methods below need no null checks for them. The port is different: it may stay
  // empty.
  CineonSetup(LDialogBox& dialog, const FSSpec& footage, const CineonSettings& settings)
      : mFootage(footage),
        mWorking(settings),
        mPreview(FindCineonPane<GWorldView>(dialog, 'Pimg')),
        mHistogram(FindCineonPane<HistogramPane>(dialog, 'HiPn')),
        mChannel(FindCineonPane<LPopupButton>(dialog, 'POP3')),
        mRed(FindCineonPane<LEditText>(dialog, 'REDo')),
        mGreen(FindCineonPane<LEditText>(dialog, 'GRNo')),
        mBlue(FindCineonPane<LEditText>(dialog, 'BLUo')),
        mBlack(FindCineonPane<LEditText>(dialog, 'BKrf')),
        mWhite(FindCineonPane<LEditText>(dialog, 'WTrf')),
        mSoft(FindCineonPane<LEditText>(dialog, 'Sclp')),
        mGamma(FindCineonPane<CFloatEditField>(dialog, 'Dgam')),
        mValues(FindCineonPane<LRadioButton>(dialog, 'VALr')),
        mScale(FindCineonPane<LRadioButton>(dialog, 'SCLr')),
        mTable(FindCineonPane<LRadioButton>(dialog, 'LUTr')) {
    // These four are looked up just to be checked. They act through their messages, so without
    // this a dialog lacking one would open and simply miss a button.
    for (PaneIDT id : {'Dflt', 'Updt', 'Load', 'Save'}) FindCineonPane<LPane>(dialog, id);
    // A drag across a caption changes its field; the loop reads the fields after every round.
    const struct {
      PaneIDT caption;
      LEditText* field;
      SInt32 minimum, maximum;
    } captions[] = {{'RedT', &mRed, -1024, 1024},  {'GrnT', &mGreen, -1024, 1024},
                    {'BluT', &mBlue, -1024, 1024}, {'BlkT', &mBlack, 0, 1024},
                    {'WhtT', &mWhite, 0, 1024},    {'SofT', &mSoft, 0, 50}};
    // mCaptions has six slots, one for each row of the table above. Another row needs a larger
    // array.
    for (size_t i = 0; i < std::size(captions); ++i) {
      RubText& caption = FindCineonPane<RubText>(dialog, captions[i].caption);
      caption.SetLinkedPane(captions[i].field);
      caption.SetLimits(captions[i].minimum, captions[i].maximum);
      caption.SetScale(2.0f);
      mCaptions[i] = &caption;
    }
    CineonInfo info;
    try {
      // Empty bounds make no port either. With mPort empty, RefreshPreview returns at once and the
      // rest of the dialog works without a picture.
      if (GetCineonInfo(mFootage, info) == noErr && info.bounds.right > 0 && info.bounds.bottom > 0)
        GraphicPort::NewOffscreen(mPort, info.bounds, kPixelFormatBGRA, 0, 1);
    } catch (const LException&) {
      mPort = GrPortPtr();  // footage that cannot be read shows no preview
    }
    // The view is given the port once, here. RefreshPreview later reads new pixels into the same
    // port and just asks the view to redraw.
    mPreview.SetMainImage(mPort);
    mHistogram.SetChannel(HistogramPane::kLuminance);
  }

  // Writes the text fields and nothing else. The radios, the working copy and the preview are the
  // caller's part.
  void ShowFields(const CineonSettings& s) {
    SetFieldText(mRed, std::to_string(s.redOffset));
    SetFieldText(mGreen, std::to_string(s.greenOffset));
    SetFieldText(mBlue, std::to_string(s.blueOffset));
    SetFieldWhole(mBlack, s.blackRef);
    SetFieldWhole(mWhite, s.whiteRef);
    SetFieldWhole(mSoft, s.softClip);
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", double(s.gammaPercent) * 0.01);
    SetFieldText(mGamma, text);
  }

  // Takes the numbers from the fields but leaves the mode flags and the table of the working copy
  // alone; those change in FollowMode, Load, Defaults and the dialog's loop.
  void ReadFields() {
    mWorking.redOffset = ParseFieldInteger(Descriptor(mRed));
    mWorking.greenOffset = ParseFieldInteger(Descriptor(mGreen));
    mWorking.blueOffset = ParseFieldInteger(Descriptor(mBlue));
    mWorking.blackRef = FieldWhole(mBlack);
    mWorking.whiteRef = FieldWhole(mWhite);
    mWorking.softClip = FieldWhole(mSoft);
    float g = 1.0f;
    mGamma.GetFloatValue(g);
    mWorking.gammaPercent = g * 100.0f;
  }

  // Sets the three radios together and notes which one is on, so that FollowMode sees no change
  // when the notices arrive. The working copy's flags and the enabling of the fields have to be
  // set separately.
  void SetMode(LRadioButton& on) {
    for (LRadioButton* r : {&mValues, &mScale, &mTable}) r->SetValue(r == &on ? 1 : 0);
    mShownMode = &on;
  }

  // The offsets, references and gamma apply only to the log curve.
  void EnableValueFields(bool enable) {
    std::vector<LPane*> panes = {&mRed, &mGreen, &mBlue, &mBlack, &mWhite, &mSoft, &mGamma};
    // The captions are switched along with the fields, because a drag across a caption could
    // otherwise still change a disabled field.
    panes.insert(panes.end(), std::begin(mCaptions), std::end(mCaptions));
    for (LPane* p : panes) {
      if (enable)
        p->Enable();
      else
        p->Disable();
    }
  }

  // Reads the footage again through the working settings. The picture and the histogram are both
  // taken from the resulting port, so the histogram counts the converted pixels and not the codes
  // in the file.
  void RefreshPreview() {
    if (mPort.IsEmpty()) return;
    try {
      ReadCineonImage(mFootage, mWorking, mPort);
    } catch (const LException&) {
      // Footage gone or damaged since the dialog opened: the preview keeps what it showed; the
      // clip's own reads say what is wrong.
    }
    mPreview.Refresh();
    mHistogram.ComputeHistogram(mPort);
    mHistogram.Refresh();
  }

  void ShowChosenChannel() {
    // The pop-up's item number is used directly as the channel number, so the items must stand in
    // the order of the histogram's channels.
    mHistogram.SetChannel(mChannel.GetValue());
    mHistogram.Refresh();
  }

  // Goes through the fields instead of assigning a fresh record to the working copy. A table
  // loaded earlier therefore stays there, and the user can still go back to its radio. The caller
  // refreshes the preview.
  void Defaults() {
    EnableValueFields(true);
    ShowFields(CineonSettings());
    ReadFields();
    SetMode(mValues);
    mWorking.useLookupTable = 0;
    mWorking.scaleOnly = 0;
  }

  // The radios' notices of a mode set here arrive a round later: only a new radio changes the
  // mode (a loaded set-up keeps its scale flag while "Values" is shown).
  void FollowMode() {
    // The table is asked first, then the scale; "Values" is what remains when neither is on.
    LRadioButton* on = mTable.GetValue() != 0   ? &mTable
                       : mScale.GetValue() != 0 ? &mScale
                                                : &mValues;
    if (on == mShownMode) return;
    mShownMode = on;
    mWorking.useLookupTable = mTable.GetValue() != 0 ? 1 : 0;
    mWorking.scaleOnly = mScale.GetValue() != 0 ? 1 : 0;
    EnableValueFields(mValues.GetValue() != 0);
    RefreshPreview();
  }

  // A set-up file replaces the numbers and shows the "Values" mode; a file of another type is read
  // as a text table. An exception from the set-up reader leaves before the fields are rewritten
  // and is reported by the loop, while a table that fails to read with an error code is dealt with
  // here.
  void Load(const FSSpec& file, OSType type) {
    if (type == kCineonSetupFileType) {
      ReadCineonSetupFile(file, mWorking);
      ShowFields(mWorking);
      SetMode(mValues);
      mWorking.useLookupTable = 0;
      EnableValueFields(true);
      RefreshPreview();
      return;
    }
    // Until the first table load, the working copy points at the caller's own table. Filling that
    // one would change the caller's settings even if the user then cancels, so a new table is made
    // first.
    if (!mOwnTable) {
      mWorking.lookupTable = std::make_shared<CineonTable>();
      mOwnTable = true;
    }
    // A later load reuses the dialog's own table. Clearing it keeps entries of a longer table from
    // remaining behind those of a shorter one.
    mWorking.lookupTable->fill(0);
    UInt32 channels = 0, entries = 0;
    if (ReadFlameLookupTable(file, channels, entries, *mWorking.lookupTable) == noErr) {
      mWorking.useLookupTable = 1;
      mWorking.scaleOnly = 0;
      mWorking.tableChannels = channels;
      mWorking.tableEntries = entries;
      mTable.Enable();
      SetMode(mTable);
      EnableValueFields(false);
      RefreshPreview();
      return;
    }
    // Noted before the flag is cleared below: the preview needs a new reading just when the
    // working settings were using the table that is now dropped.
    const bool wasInUse = mWorking.useLookupTable != 0;
    mWorking.ReleaseTable();
    mOwnTable = false;
    // Tells Confirm that the table was dropped. With mOwnTable false again, this would otherwise
    // look like a dialog in which no table was loaded, and the caller's old table would stay.
    mTableLost = true;
    mWorking.useLookupTable = 0;
    // Without a table the mode cannot stay on it.
    if (mTable.GetValue() != 0) {
      SetMode(mValues);
      EnableValueFields(true);
    }
    mTable.Disable();
    Str255 message;
    GetAppStringCopy(kMsgCineonBadTable, message);
    ShowWarningBox(message);
    if (wasInUse) RefreshPreview();
  }

  // Reads the fields itself, so the file gets what is shown whether or not the caller has read
  // them before.
  void Save(const FSSpec& file) {
    ReadFields();
    WriteCineonSetupFile(file, mWorking);
  }

  // Starts from the caller's record, so that what this dialog does not edit is kept. The mode is
  // taken from the radios and not from the working flags, because a loaded set-up may carry its
  // scale flag while "Values" is shown.
  void Confirm(CineonSettings& settings) {
    ReadFields();
    CineonSettings out = settings;
    out.redOffset = mWorking.redOffset;
    out.greenOffset = mWorking.greenOffset;
    out.blueOffset = mWorking.blueOffset;
    out.blackRef = mWorking.blackRef;
    out.whiteRef = mWorking.whiteRef;
    out.softClip = mWorking.softClip;
    out.gammaPercent = mWorking.gammaPercent;
    out.useLookupTable = mTable.GetValue() != 0 ? 1 : 0;
    out.tableChannels = mWorking.tableChannels;
    out.tableEntries = mWorking.tableEntries;
    out.scaleOnly = mScale.GetValue() != 0 ? 1 : 0;
    // The table is handed over only if a load changed it. Otherwise the caller's record keeps the
    // table it came with.
    if (mOwnTable || mTableLost) out.lookupTable = mWorking.lookupTable;
    // Table mode needs a table, so the flag is cleared when the record ends up without one.
    if (!out.lookupTable) out.useLookupTable = 0;
    settings = out;
  }

  CineonSettings& Working() { return mWorking; }
  LEditText& FirstField() { return mRed; }
  LRadioButton& ValuesRadio() { return mValues; }
  LRadioButton& ScaleRadio() { return mScale; }
  LRadioButton& TableRadio() { return mTable; }

 private:
  // Returns one static buffer shared by all calls. Each text must be parsed before the next is
  // fetched, as ReadFields does; two results held at once would show the same text.
  static ConstStringPtr Descriptor(const LPane& pane) {
    static Str255 text;
    pane.GetDescriptor(text);
    return text;
  }

  FSSpec mFootage;
  CineonSettings mWorking;
  // True while the working table is one made by Load, which may then be overwritten.
  bool mOwnTable = false;
  bool mTableLost = false;
  LRadioButton* mShownMode = nullptr;
  GrPortPtr mPort;
  GWorldView& mPreview;
  HistogramPane& mHistogram;
  LPopupButton& mChannel;
  LEditText &mRed, &mGreen, &mBlue, &mBlack, &mWhite, &mSoft;
  CFloatEditField& mGamma;
  LRadioButton &mValues, &mScale, &mTable;
  RubText* mCaptions[6] = {};
};

}  // namespace

bool RunCineonSetupDialog(const FSSpec& footage, CineonSettings& settings,
                          LCommander* superCommander) {
  StKeepTarget keep(SwitchTargetToFrontDocument);
  StDialogHandler handler(kCineonSetupDialogID, DialogSuperCommander(superCommander));
  LDialogBox& dialog = *handler.GetDialog();
  CineonSetup setup(dialog, footage, settings);
  // The table radio starts disabled and is enabled just below if the record brings a table, or
  // later by a successful load.
  setup.TableRadio().Disable();
  setup.SetMode(setup.ValuesRadio());
  setup.ShowFields(settings);
  if (settings.lookupTable) {
    setup.TableRadio().Enable();
    if (settings.useLookupTable) {
      setup.Working().scaleOnly = 0;
      setup.SetMode(setup.TableRadio());
      setup.EnableValueFields(false);
    }
  }
  if (settings.scaleOnly) {
    setup.SetMode(setup.ScaleRadio());
    setup.EnableValueFields(false);
  }
  // The port has been made but not yet read into; this first reading fills it before the dialog is
  // shown.
  setup.RefreshPreview();
  setup.FirstField().SelectAll();
  LCommander::SwitchTarget(&setup.FirstField());
  dialog.Show();
  for (;;) {
    const MessageT message = handler.DoDialog();
    if (message == msg_Nothing) continue;
    // Done for Cancel too, at no cost to the caller: the working copy changes, the caller's record
    // does not.
    setup.ReadFields();
    switch (message) {
      case msg_OK:
        setup.Confirm(settings);
        return true;
      case msg_Cancel:
        return false;
      case kCineonHistogramChannelMessage:
        setup.ShowChosenChannel();
        break;
      case 'Dflt':
        setup.Defaults();
        setup.RefreshPreview();
        break;
      case 'Updt':
        setup.Working().useLookupTable = setup.TableRadio().GetValue() != 0 ? 1 : 0;
        setup.RefreshPreview();
        break;
      case 'VALr':
      case 'SCLr':
      case 'LUTr':
        setup.FollowMode();
        break;
      case 'Load': {
        const OSType types[] = {'TEXT', kCineonSetupFileType};
        StandardFileReply reply;
        StandardGetFile(nullptr, 2, types, &reply);
        if (!reply.sfGood) break;
        try {
          // The type of the chosen file goes along with it, because it decides which of the two
          // readers Load uses.
          setup.Load(reply.sfFile, reply.sfType);
        } catch (const LException& e) {
          ReportFileFailure(e);
        }
        break;
      }
      case 'Save': {
        Str255 prompt, name;
        GetAppStringCopy(kMsgCineonSavePrompt, prompt);
        GetAppStringCopy(kMsgCineonSaveName, name);
        StandardFileReply reply;
        StandardPutFile(prompt, name, &reply);
        if (!reply.sfGood) break;
        // The extension is what makes the file a set-up file on Windows.
        WithSetupExtension(reply.sfFile);
        try {
          setup.Save(reply.sfFile);
        } catch (const LException& e) {
          ReportFileFailure(e);
        }
        break;
      }
      default:
        break;
    }
  }
}
