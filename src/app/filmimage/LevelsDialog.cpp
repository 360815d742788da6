#include "app/filmimage/LevelsDialog.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "app/filmimage/FilmCanvasAdapter.h"
#include "app/filmimage/FilmDialogPanes.h"
#include "base/Alerts.h"
#include "base/AppStrings.h"
#include "base/PStrings.h"
#include "base/SettingsFiles.h"
#include "imageops/adjust/Adjust.h"
#include "imageops/adjust/Preview.h"
#include "platform/classlib/LControl.h"
#include "platform/classlib/StDialogHandler.h"
#include "platform/movie/StandardFile.h"
#include "ui/sliders/DualHorzSlider.h"
#include "ui/sliders/HorzSlider.h"
#include "ui/sliders/SliderValueView.h"
#include "ui/text/EditFields.h"
#include "viewers/HistogramPane.h"

using filmimage::FindPane;

namespace {

// The levels of each channel, kept from one confirmed dialog to the next.
colour::LevelsSettings gLevels[imageops::kLevelsChannels];

void SetFieldText(LEditText& field, const char* text) {
  Str255 p;
  PStrFromCStr(p, text);
  field.SetDescriptor(p);
}

std::string FieldText(const LEditText& field) {
  Str255 text;
  field.GetDescriptor(text);
  return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

enum : MessageT {
  msg_LevelsInputBlack = 'out1',
  msg_LevelsInputWhite = 'out2',
  msg_LevelsGamma = 'out3',
  msg_LevelsOutputBlack = 'out4',
  msg_LevelsOutputWhite = 'out5',
  msg_LevelsLoad = 'load',
  msg_LevelsSave = 'save',
  msg_LevelsAuto = 'auto',
};
constexpr OSType kLevelsFileType = 0x4C65766C;  // 'Levl'

// The Levels dialog's controls and the settings they edit. Each of the four points is a thumb
// and a field (input black: the input slider's thumb 1 and 'edt1', input white: its thumb 0 and
// 'edt3', output black and white: the output slider's thumbs 1 and 0 with 'edt4' and 'edt5'); the
// gamma is the slider 'sld2' (0..200) and 'edt2'. The thumbs are what the points are read from;
// the gamma is kept as typed, loaded or remembered and only a moved slider sets it from its place
// (the slider's steps would lose a loaded 1.99 as 1.94). A thumb's message (while it is dragged,
// too) writes its field, reads the controls into the current channel, marks it changed and
// previews every changed channel. A field being typed into
// moves its control as it goes but is not rewritten until the caret leaves it (or at OK), so that
// typing is not changed half-way: then it shows its control's value, held to the range and
// kept from crossing.
class LevelsDialogControls : public LListener {
 public:
  LevelsDialogControls(LDialogBox& dialog, imageops::StPreviewFrame& preview,
                       colour::LevelsSettings (&edit)[5], bool (&changed)[5])
      : mPreview(preview),
        mEdit(edit),
        mChanged(changed),
        mInput(FindPane<DualHorzSlider>(dialog, 'DSl1')),
        mOutput(FindPane<DualHorzSlider>(dialog, 'DSl2')),
        mGamma(FindPane<CXHorzSlider>(dialog, 'sld2')),
        mFields{&FindPane<LEditText>(dialog, 'edt1'), &FindPane<LEditText>(dialog, 'edt2'),
                &FindPane<LEditText>(dialog, 'edt3'), &FindPane<LEditText>(dialog, 'edt4'),
                &FindPane<LEditText>(dialog, 'edt5')} {
    mInput.SetThumbMessage(msg_LevelsInputWhite, 0);
    mInput.SetThumbMessage(msg_LevelsInputBlack, 1);
    mOutput.SetThumbMessage(msg_LevelsOutputWhite, 0);
    mOutput.SetThumbMessage(msg_LevelsOutputBlack, 1);
    mOutput.SetRampTrack(true);
    mGamma.SetValueRange(0, 200);
    // While dragged and when set: the field and the preview follow either way.
    mGamma.SetLiveMessage(msg_LevelsGamma);
    mGamma.SetReleaseMessage(msg_LevelsGamma);
    // The value view keeps the slider with the typed gamma (held to 0.10..10.00) and the field
    // with the dragged slider; it hears the slider first, so that the field ends with the text
    // the settings keep (two decimals, a typed or loaded gamma as it was).
    auto& gammaView = FindPane<CGammaSliderValueView>(dialog, 'GSVV');
    auto& gammaField = FindPane<CFloatEditField>(dialog, 'edt2');
    gammaView.SetSlider(&mGamma);
    gammaView.SetFloatEditField(&gammaField);
    gammaView.SetRange(0, 200);
    gammaView.SetScale(0.01f);
    gammaView.SetOffset(-100.0f);
    mGamma.AddListener(&gammaView);
    gammaField.AddListener(&gammaView);
    mInput.AddListener(this);
    mOutput.AddListener(this);
    mGamma.AddListener(this);
  }

  SInt32 Current() const { return mCurrent; }

  // The controls show the settings; nothing is marked changed.
  void Show(const colour::LevelsSettings& l) {
    mLoading = true;
    mInput.SetThumbValue(l.inputWhite, 0);
    mInput.SetThumbValue(l.inputBlack, 1);
    mOutput.SetThumbValue(l.outputWhite, 0);
    mOutput.SetThumbValue(l.outputBlack, 1);
    mGammaValue.Take(l.gamma);
    mGamma.SetValue(mGammaValue.SliderPosition());
    mLoading = false;
    for (int i = 0; i < 5; ++i) ShowField(i);
  }

  // The controls' values into the current channel.
  void Read() {
    colour::LevelsSettings& l = mEdit[mCurrent];
    l.inputBlack = Point255(mInput.GetThumbValue(1));
    l.inputWhite = Point255(mInput.GetThumbValue(0));
    l.outputBlack = Point255(mOutput.GetThumbValue(1));
    l.outputWhite = Point255(mOutput.GetThumbValue(0));
    l.gamma = mGammaValue.Gamma();
  }

  // Each field whose text is not what it was last shown goes to its control; `leaving` takes the
  // field with the caret as done too.
  void TakeTypedFields(bool leaving) {
    for (int i = 0; i < 5; ++i) {
      LEditText& field = *mFields[i];
      const bool typing = !leaving && LCommander::GetTarget() == &field;
      const std::string text = FieldText(field);
      if (text == mShown[i] || (typing && text == mApplied[i])) continue;
      mApplied[i] = text;
      mTyping = typing ? i : -1;
      TakeField(i, text);
      mTyping = -1;
    }
  }

  // Auto: the current channel back to the identity, marked changed.
  void Reset() {
    Show(colour::LevelsSettings{});
    Read();
    mChanged[mCurrent] = true;
    Preview();
  }

  // A levels file's five channels in place of those edited; each that is not the identity is
  // marked changed, and the controls show the current one.
  void Load(const imageops::LevelsFileRecord& record) {
    for (int c = 0; c < imageops::kLevelsFileChannels; ++c) {
      const colour::LevelsSettings& l = record[size_t(c)];
      mEdit[c] = l;
      if (l.inputBlack != 0 || l.inputWhite != 255 || l.outputBlack != 0 || l.outputWhite != 255 ||
          l.gamma != 100)
        mChanged[c] = true;
    }
    Show(mEdit[mCurrent]);
    Read();
    Preview();
  }

  // A channel chosen in the popup: the one left keeps what the controls show, the chosen one is
  // shown as it was last edited (not marked changed).
  void SwitchChannel(SInt32 channel) {
    if (channel == mCurrent) return;
    TakeTypedFields(true);
    mCurrent = channel;
    Show(mEdit[mCurrent]);
    Preview();
  }

  void SetPreview(bool on) {
    if (on == mPreviewOn) return;
    mPreviewOn = on;
    Preview();
  }

  void ListenToMessage(MessageT message, void*) override {
    int field = -1;
    switch (message) {
      case msg_LevelsInputBlack:
      case msg_LevelsInputWhite: {
        SInt32 black = mInput.GetThumbValue(1), white = mInput.GetThumbValue(0);
        if (!mLoading && imageops::ConstrainLevelsInput(
                             mEdit[mCurrent], message == msg_LevelsInputBlack, black, white)) {
          mInput.SetThumbValue(white, 0);
          mInput.SetThumbValue(black, 1);
        }
        ShowField(0);
        ShowField(2);
        break;
      }
      case msg_LevelsGamma:
        if (!mLoading) mGammaValue.SliderMoved(mGamma.GetValue());
        field = 1;
        break;
      case msg_LevelsOutputBlack:
        field = 3;
        break;
      case msg_LevelsOutputWhite:
        field = 4;
        break;
      default:
        return;
    }
    if (field >= 0) ShowField(field);
    if (mLoading) return;
    Read();
    mChanged[mCurrent] = true;
    Preview();
  }

 private:
  static int16_t Point255(SInt32 v) { return int16_t(std::clamp<SInt32>(v, 0, 255)); }

  // The field's text to its control, whose message shows the value back; a control that already
  // has the value shows it at once.
  void TakeField(int i, const std::string& text) {
    Str255 p;
    PStrFromCStr(p, text.c_str());
    if (i == 1) {
      const double typed = ParseFieldDecimal(p);
      const SInt16 before = mGammaValue.Gamma();
      mGammaValue.Take(SInt32(std::clamp(typed, 0.0, 100.0) * 100.0 + 0.5));
      ShowField(1);
      if (mGammaValue.Gamma() == before) return;
      // The thumb goes to the value's place without the value being read back from it, and
      // quietly: the value view would write the place's own gamma into the field being typed.
      mGamma.StopBroadcasting();
      mGamma.SetValue(mGammaValue.SliderPosition());
      mGamma.StartBroadcasting();
      Read();
      mChanged[mCurrent] = true;
      Preview();
      return;
    }
    const SInt32 value = std::clamp<SInt32>(ParseFieldInteger(p), 0, 255);
    DualHorzSlider& slider = i <= 2 ? mInput : mOutput;
    const int thumb = i == 0 || i == 3 ? 1 : 0;
    if (value != slider.GetThumbValue(thumb))
      slider.SetThumbValue(value, thumb);
    else
      ShowField(i);
  }

  // The field shows its control's value (the gamma as the settings keep it).
  void ShowField(int i) {
    if (i == mTyping) return;
    char text[16];
    switch (i) {
      case 0:
        std::snprintf(text, sizeof text, "%d", int(mInput.GetThumbValue(1)));
        break;
      case 1: {
        const int g = mGammaValue.Gamma();
        std::snprintf(text, sizeof text, "%d.%02d", g / 100, g % 100);
        break;
      }
      case 2:
        std::snprintf(text, sizeof text, "%d", int(mInput.GetThumbValue(0)));
        break;
      case 3:
        std::snprintf(text, sizeof text, "%d", int(mOutput.GetThumbValue(1)));
        break;
      default:
        std::snprintf(text, sizeof text, "%d", int(mOutput.GetThumbValue(0)));
        break;
    }
    if (mShown[i] == text && FieldText(*mFields[i]) == text) return;
    mShown[i] = mApplied[i] = text;
    SetFieldText(*mFields[i], text);
    mFields[i]->Draw(nullptr);
  }

  void Preview() { imageops::PreviewLevelsDialog(mPreview, mEdit, mChanged, mPreviewOn); }

  imageops::StPreviewFrame& mPreview;
  colour::LevelsSettings (&mEdit)[5];
  bool (&mChanged)[5];
  DualHorzSlider& mInput;
  DualHorzSlider& mOutput;
  CXHorzSlider& mGamma;
  imageops::LevelsGammaControl mGammaValue;  // what the settings take, not the thumb's place
  LEditText* mFields[5];
  std::string mShown[5];    // what each field was last set to
  std::string mApplied[5];  // what was last taken from it while being typed into
  int mTyping = -1;         // the field being typed into, left as it is while it is taken
  SInt32 mCurrent = 0;
  bool mPreviewOn = false;
  bool mLoading = false;
};

}  // namespace

bool RunLevelsDialog(FilmClass& canvas, colour::LevelsSettings (&settings)[5], bool (&changed)[5],
                     const FilmImageContext& context) {
  FilmClassCanvas film(canvas, context);
  imageops::StPreviewFrame shown(film);
  StKeepTarget keep(context.targetFrontDocument);
  StDialogHandler handler(6005, context.SuperCommander());
  LDialogBox& dialog = *handler.GetDialog();
  auto& channel = FindPane<LPopupButton>(dialog, 'POP3');
  auto& preview = FindPane<LCheckBox>(dialog, 'PREV');
  // The histogram is of the unchanged frame, whatever the preview shows.
  auto& histogram = FindPane<HistogramPane>(dialog, 'HiPn');
  histogram.SetChannel(HistogramPane::kLuminance);
  histogram.ComputeHistogram(shown.Frame());
  colour::LevelsSettings edit[5];
  std::copy(std::begin(gLevels), std::end(gLevels), edit);
  std::fill(std::begin(changed), std::end(changed), false);
  LevelsDialogControls controls(dialog, shown, edit, changed);
  channel.SetValue(1);
  preview.SetValue(0);
  controls.Show(edit[0]);
  changed[0] = true;
  auto& first = FindPane<LEditText>(dialog, 'edt1');
  first.SelectAll();
  LCommander::SwitchTarget(&first);
  for (;;) {
    const MessageT message = handler.DoDialog();
    if (message == msg_Cancel) return false;
    controls.TakeTypedFields(message == msg_OK || message == msg_LevelsSave);
    const SInt32 chosen = std::clamp<SInt32>(channel.GetValue(), 1, 5) - 1;
    if (chosen != controls.Current()) {
      controls.SwitchChannel(chosen);
      histogram.SetChannel(chosen + 1);
      histogram.Refresh();
    }
    controls.SetPreview(preview.GetValue() != 0);
    switch (message) {
      case msg_OK:
        controls.Read();
        std::copy(std::begin(edit), std::end(edit), settings);
        std::copy(std::begin(edit), std::end(edit), gLevels);
        return true;
      case msg_LevelsAuto:
        controls.Reset();
        break;
      case msg_LevelsLoad: {
        const OSType types[] = {kLevelsFileType};
        StandardFileReply reply;
        StandardGetFile(nullptr, 1, types, &reply);
        if (!reply.sfGood) break;
        // A damaged file leaves the dialog open with its settings, saying what was wrong.
        try {
          const std::vector<uint8_t> bytes =
              ReadSettingsFileAt(reply.sfFile, imageops::kLevelsFileSize, "levels file");
          controls.Load(imageops::ReadLevelsFile(bytes.data(), bytes.size()));
        } catch (const LException& e) {
          Str255 text;
          PStrFromCStr(text, (std::string("The levels file could not be loaded: ") + e.what())
                                 .substr(0, 255)
                                 .c_str());
          ShowWarningBox(text);
        }
        break;
      }
      case msg_LevelsSave: {
        controls.Read();
        Str255 prompt, suggested;
        PStrFromCStr(prompt, "Save Levels Settings as:");
        GetAppStringCopy(130, suggested);  // "Untitled"
        StandardFileReply reply;
        StandardPutFile(prompt, suggested, &reply);
        if (!reply.sfGood) break;
        imageops::LevelsFileRecord record;
        std::copy(std::begin(edit), std::end(edit), record.begin());
        const auto bytes = imageops::WriteLevelsFile(record);
        static const UInt8 kExtension[] = "\x05.levl";
        WriteSettingsFileAt(reply.sfFile, reply.sfReplacing, kLevelsFileType, kExtension,
                            bytes.data(), bytes.size(), "levels file");
        break;
      }
      default:
        break;
    }
  }
}
