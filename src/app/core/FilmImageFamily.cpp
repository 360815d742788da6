#include "app/core/FilmImageFamily.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/filmimage/AdjustmentSliders.h"
#include "app/core/CZoetropeApp.h"
#include "app/core/ClipCommands.h"
#include "app/core/ColorSettings.h"
#include "app/core/CompositeDialog.h"
#include "app/core/CompositeToDisk.h"
#include "app/core/DifferenceMatteDialog.h"
#include "app/core/DuplicateDialog.h"
#include "app/core/FrameInsertDelete.h"
#include "app/core/FrameTimeCommand.h"
#include "app/core/KeyState.h"
#include "app/core/LookupTableDialog.h"
#include "app/core/PrefsSettings.h"
#include "app/core/PulldownCommand.h"
#include "app/core/RotosplineTool.h"
#include "app/core/SaveMattes.h"
#include "app/core/SmallDialogs.h"
#include "app/core/StSetCursor.h"
#include "app/core/TrackingFamily.h"
#include "app/project/PaintUndo.h"
#include "app/tools/RecordedStrokes.h"
#include "app/tools/RotosplineStrokes.h"
#include "app/tracking/ApplyTrackerDialog.h"
#include "base/Alerts.h"
#include "base/AppStrings.h"
#include "base/CursorIDs.h"
#include "base/FilePaths.h"
#include "base/PStrings.h"
#include "base/SettingsFiles.h"
#include "base/undo/UndoCommander.h"
#include "comp/CompLayer.h"
#include "comp/RotoMatteNode.h"
#include "graphics/PixelFormat.h"
#include "graphics/PortUtilities.h"
#include "imageops/adjust/Adjust.h"
#include "imageops/adjust/LevelsFiles.h"
#include "imageops/adjust/Preview.h"
#include "imageops/composite/CompositeRecordStream.h"
#include "imageops/driver/ApplyChangeIter.h"
#include "imageops/driver/UndoFilmAction.h"
#include "imageops/effects/VideoEffects.h"
#include "imageops/fields/FieldCommands.h"
#include "imageops/filters/DirtRemoval.h"
#include "imageops/filters/Filters.h"
#include "imageops/filters/PanePreviews.h"
#include "imageops/frameops/BrushReplay.h"
#include "imageops/frameops/ChannelCopies.h"
#include "imageops/frameops/CombineOps.h"
#include "imageops/frameops/Fill.h"
#include "imageops/frameops/FrameOps.h"
#include "imageops/frameops/StabilizeFrames.h"
#include "imageops/mattes/DifferenceMatte.h"
#include "imageops/mattes/MatteBlur.h"
#include "imageops/mattes/RotosplineMattes.h"
#include "pixel/rank/RankFilter.h"
#include "platform/classlib/LControl.h"
#include "platform/classlib/LDialogBox.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LFile.h"
#include "platform/classlib/LWindow.h"
#include "platform/classlib/StDialogHandler.h"
#include "platform/classlib/UMouseTracking.h"
#include "platform/movie/StandardFile.h"
#include "platform/toolbox/Clock.h"
#include "platform/toolbox/Cursors.h"
#include "roto/MultiCurves.h"
#include "ui/buttons/SimpleControls.h"
#include "ui/color/ColorPaletteViews.h"
#include "ui/color/ColorSwatch.h"
#include "ui/sliders/DualHorzSlider.h"
#include "ui/sliders/HorzSlider.h"
#include "ui/sliders/SliderValueView.h"
#include "ui/text/EditFields.h"
#include "ui/text/RubText.h"
#include "viewers/GWorldView.h"
#include "viewers/HistogramPane.h"
#include "viewers/clip/ClipView.h"
#include "viewers/clip/ClipViewModes.h"
#include "viewers/clip/FilmDoc.h"
#include "viewers/comp/CompView.h"

namespace {

constexpr SInt32 kMsgPauseBrushRecording = 296;
constexpr SInt32 kMsgContinueBrushRecording = 297;

// A frame's paint undo step: the paint action a brush stroke posts, finished and posted as the
// stroke's is; a program without an undo stack drops it.
class FilmPaintUndo : public FramePaintUndo {
 public:
  FilmPaintUndo(Clip& clip, SInt32 frame)
      : mAction(std::make_unique<NewUndoPaintAction>(&clip, frame)) {}
  void BackupRect(const GrPortPtr& frame, const Rect& rect) override {
    if (mAction) mAction->BackupRect(frame, rect);
  }
  void Post() override {
    if (!mAction) return;
    std::unique_ptr<NewUndoPaintAction> action = std::move(mAction);
    action->FinishStroke();
    try {
      PostUndoAction(action.get());
      action.release();
    } catch (const LException&) {
    }
  }

 private:
  std::unique_ptr<NewUndoPaintAction> mAction;
};

// The driver's view of a film window's canvas, over the driver's canvas or one that extends it.
template <typename Base>
class FilmClassCanvasOf : public Base {
 public:
  explicit FilmClassCanvasOf(FilmClass& canvas) : mCanvas(canvas) {}

  Clip* GetClip() override { return mCanvas.HasClip() ? &mCanvas.GetClip() : nullptr; }
  SInt32 GetCurrentFrame() override { return mCanvas.GetCurrentFrame(); }
  void ShowFrame(SInt32 frame) override { mCanvas.ShowFrame(frame, 0); }
  void GoToFrame(SInt32 frame, bool updateControls, bool drawNow, bool) override {
    mCanvas.SetCurrentFrame(frame, updateControls, drawNow);
  }
  void DrawNow() override { mCanvas.DrawNow(); }
  void InvalidateAll() override { mCanvas.Refresh(); }
  // The committed selection: fills, erasing and the commands that run through the selection keep
  // to it (a floating one is dropped by the commands that need it first).
  GrPortPtr GetSelectionPort() override { return mCanvas.GetSelection().GetMask(); }
  bool IsAutoLoadSelection() override { return mCanvas.IsAutoLoadSelection(); }
  SInt16 GetPaintChannel() override { return SInt16(mCanvas.GetPaintChannel()); }
  RGBColor GetPaintColor() override {
    const CZoetropeApp* app = GetZoetropeApp();
    if (app != nullptr && app->GetColorSettings() != nullptr)
      return app->GetColorSettings()->GetForeColor();
    return FilmCanvas::GetPaintColor();
  }
  RGBColor GetEraseColor() override {
    const CZoetropeApp* app = GetZoetropeApp();
    if (app != nullptr && app->GetColorSettings() != nullptr)
      return app->GetColorSettings()->GetBackColor();
    return FilmCanvas::GetEraseColor();
  }
  bool IsPreserveTransparencyOn() override {
    const CZoetropeApp* app = GetZoetropeApp();
    LWindow* options = app != nullptr ? app->ToolOptionsWindow() : nullptr;
    const auto* box =
        options != nullptr ? dynamic_cast<LControl*>(options->FindPaneByID('PrvT')) : nullptr;
    return box != nullptr && box->GetValue() != 0;
  }
  SInt32 GetPaintTargetKind() override {
    return mCanvas.HasClip()
               ? PaintTargetKind(mCanvas.GetFieldMode(), mCanvas.GetClip().GetFieldDominance())
               : 0;
  }
  std::unique_ptr<FramePaintUndo> NewPaintUndo(SInt32 frame) override {
    if (!mCanvas.HasClip()) return nullptr;
    return std::make_unique<FilmPaintUndo>(mCanvas.GetClip(), frame);
  }

 protected:
  FilmClass& mCanvas;
};
using FilmClassCanvas = FilmClassCanvasOf<FilmCanvas>;

// The brush replay's view: each frame of the range gets the recorded strokes, with no undo step of
// their own (the command keeps one for the range).
class FilmBrushCanvas : public FilmClassCanvasOf<BrushReplayCanvas> {
 public:
  using FilmClassCanvasOf::FilmClassCanvasOf;
  SInt16 ReplayRecordedStrokes(const GrPortPtr& port, SInt32 frameOffset, bool useCurrent,
                               const TrackerSignature* placement, bool wiggle) override {
    return ReplayStrokesForFrame(mCanvas, port, frameOffset, useCurrent, wiggle, placement);
  }
  SInt16 ReplayRecordedSamples(const GrPortPtr& port, SInt32 sampleCount, bool useCurrent,
                               const TrackerSignature* placement, bool wiggle) override {
    return RenderRecordedStrokes(mCanvas, port, ReplayMask(mCanvas), RecordedStrokes(), useCurrent,
                                 sampleCount, wiggle, false, placement);
  }
  SInt32 GetRecordedSampleCount() override { return CountStrokePoints(RecordedStrokes()); }
};

// The mirror and rotation commands take 8- to 32-bit frames.
bool Depth8To32(const Clip& clip) {
  const SInt32 depth = PixelFormatDepth(clip.GetPixelFormat());
  return depth == 8 || depth == 16 || depth == 32;
}

// The canvas's display channel as the filters' channel: the first six agree; others filter RGB.
SInt32 ChannelOfDisplay(const FilmClass& canvas) {
  const SInt32 display = canvas.GetDisplayChannel();
  return display >= 0 && display <= 5 ? display : 0;
}

// A filter's dialog values, kept from one use to the next, one record per filter; the channel is
// the display channel's at the filter's first use.
imageops::FilterDialogRecord& FilterSettings(const FilmClass& canvas, CommandT command) {
  struct Filter {
    CommandT command;
    const char* title;
    SInt32 kind, blurType;
  };
  static const Filter kFilters[] = {
      {cmd_BlurFilter, "Blur Filter", 4, 1},
      {cmd_GaussianFilter, "Gaussian Filter", 4, 2},
      {cmd_SharpenFilter, "Sharpen Filter", 4, 3},
      {cmd_MinimumFilter, "Minimum Filter", rank::kMinimum, 0},
      {cmd_MaximumFilter, "Maximum Filter", rank::kMaximum, 0},
      {cmd_MedianFilter, "Median Filter", rank::kMedian, 0},
  };
  static std::map<CommandT, imageops::FilterDialogRecord> records;
  if (command == cmd_GaussianFilterToo) command = cmd_GaussianFilter;
  auto found = records.find(command);
  if (found != records.end()) return found->second;
  imageops::FilterDialogRecord r;
  for (const Filter& filter : kFilters)
    if (filter.command == command) {
      r.title = filter.title;
      r.kind = filter.kind;
      r.blurType = filter.blurType;
    }
  r.horizontal = r.vertical = 1;
  r.strength = command == cmd_BlurFilter ? 10 : 5;
  r.showStrength = command == cmd_BlurFilter || command == cmd_SharpenFilter;
  r.channel = ChannelOfDisplay(canvas);
  return records.emplace(command, r).first->second;
}

template <typename Pane>
Pane& FindPane(LDialogBox& dialog, PaneIDT id) {
  auto* pane = dynamic_cast<Pane*>(dialog.FindPaneByID(id));
  if (pane == nullptr) ThrowLException(-1, "filter dialog: pane {} missing", id);
  return *pane;
}

// The preview pane's buttons of the filter dialogs: zoom in and out, and "Full", which turns the
// pane between the processed copy and the untouched frame; a zoom shows the processed copy.
void FollowPreviewButtons(GWorldView& preview, MessageT message) {
  switch (message) {
    case 'ZMin':
      preview.SetSecondImageShown(false);
      preview.ZoomIn();
      break;
    case 'ZOut':
      preview.SetSecondImageShown(false);
      preview.ZoomOut();
      break;
    case 'Full':
      preview.SetSecondImageShown(!preview.IsSecondImageShown());
      break;
    default:
      break;
  }
}

SInt32 FieldValue(const LEditText& field) {
  Str255 text;
  field.GetDescriptor(text);
  return ParseFieldInteger(text);
}

}  // namespace

bool RunFilterRadiusDialog(ResID viewID, imageops::FilterDialogRecord& record, FilmClass& canvas) {
  StKeepTarget keep;
  StDialogHandler handler(viewID, GetZoetropeApp());
  LDialogBox& dialog = *handler.GetDialog();
  auto& preview = FindPane<GWorldView>(dialog, 'PVew');
  auto& horizontal = FindPane<LEditText>(dialog, 'Horz');
  auto& vertical = FindPane<LEditText>(dialog, 'Vert');
  auto& verticalCaption = FindPane<RubText>(dialog, 'VrtR');
  // Dragging a caption changes its field; the loop reads the fields at every turn.
  FindPane<RubText>(dialog, 'HorR').SetLinkedPane(&horizontal);
  verticalCaption.SetLinkedPane(&vertical);
  auto& constrain = FindPane<LCheckBox>(dialog, 'Cnst');
  auto& lock = FindPane<CColorIconPane>(dialog, 'Lock');
  auto& channel = FindPane<LPopupButton>(dialog, 'Chan');
  auto& strengthCaption = FindPane<LPane>(dialog, 'StrC');
  auto& strengthView = FindPane<SliderValueView>(dialog, 'svw1');
  auto& strengthSlider = FindPane<CXHorzSlider>(dialog, 'sld1');
  auto& strength = FindPane<LimitLEditField>(dialog, 'edt1');
  // The slider and the field follow each other; the field's value is the strength.
  strengthView.SetSlider(&strengthSlider);
  strengthView.SetEditField(&strength);
  // From 0, so that a field emptied to be retyped is not rewritten under the caret (the slider
  // holds itself at 1); the strength counts once the field is in range.
  strengthView.SetRange(0, 10);
  strengthSlider.AddListener(&strengthView);
  strength.AddListener(&strengthView);

  // The preview filters a copy of the current frame; the frame itself is shown while "Full" is
  // off in the pane.
  Clip& clip = canvas.GetClip();
  const GrPortPtr source = clip.GetFrame(clip.GetCurrentFrame());
  if (!source) ThrowLException(kNilPointerError, "filter dialog: the current frame has no port");
  GrPortPtr work;
  GraphicPort::NewOffscreen(work, source->Bounds(), source->GetPixelFormat(), 0, 0);
  preview.SetMainImage(work);
  preview.SetSecondImage(source);

  FindPane<LControl>(dialog, 'ZMin');
  FindPane<LControl>(dialog, 'ZOut');
  FindPane<LControl>(dialog, 'Full');

  imageops::FilterDialogRecord edit = record;
  // A new preview shows the filtered copy again, wherever "Full" had turned the pane; only the
  // part shown is filtered, so a zoom or a drag computes it again.
  const auto recompute = [&] { imageops::PreviewFilter(preview, edit, source, false); };
  const auto followConstrain = [&] {
    lock.SetIconID(edit.constrain ? 15021 : 15022);  // "Lock on", "Lock off"
    lock.Refresh();
    if (edit.constrain) {
      vertical.Disable();
      verticalCaption.Disable();
      vertical.SetValue(FieldValue(horizontal));
    } else {
      vertical.Enable();
      verticalCaption.Enable();
    }
  };

  Str255 title;
  PStrFromCStr(title, edit.title.c_str());
  dialog.SetDescriptor(title);
  horizontal.SetValue(edit.horizontal);
  vertical.SetValue(edit.vertical);
  constrain.SetValue(edit.constrain ? 1 : 0);
  channel.SetValue(imageops::PopupItemFromChannel(edit.channel));
  if (edit.showStrength) {
    strengthSlider.SetValue(edit.strength);
    strength.SetValue(edit.strength);
  } else {
    strengthCaption.Hide();
    strengthView.Hide();
  }
  followConstrain();
  recompute();
  horizontal.SelectAll();
  LCommander::SwitchTarget(&horizontal);

  for (;;) {
    const MessageT message = handler.DoDialog();
    if (message == msg_Cancel) return false;
    FollowPreviewButtons(preview, message);
    bool again = preview.TakeSourceChanged() || message == 'ZMin' || message == 'ZOut';
    if (message == 'Cnst') {
      edit.constrain = constrain.GetValue() != 0;
      followConstrain();
    }
    if (edit.constrain && FieldValue(vertical) != FieldValue(horizontal))
      vertical.SetValue(FieldValue(horizontal));
    // The field's value counts once in range.
    const SInt32 typedStrength = edit.showStrength ? FieldValue(strength) : edit.strength;
    if (imageops::ReadFilterRadiusFields(edit, channel.GetValue(), FieldValue(horizontal),
                                         FieldValue(vertical), typedStrength))
      again = true;
    if (again) recompute();
    if (message == msg_OK) {
      record = edit;
      return true;
    }
  }
}

// The adjustment dialogs (Brightness/Contrast, Hue/Saturation, Color Balance - RGB): a slider and
// a field per setting, each opening at its row's start, previewed on the canvas through a copy of
// the current frame that the clip shows while the dialog is open (while the Preview box is on,
// where the dialog has one). True on OK with the sliders' values in `values`.
bool RunAdjustmentDialog(ResID viewID, const AdjustmentSlider* rows, size_t count,
                         MessageT previewMessage, FilmClass& canvas,
                         void (*rule)(imageops::StPreviewFrame&, const std::vector<SInt32>&),
                         std::vector<SInt32>& values) {
  FilmClassCanvas film(canvas);
  imageops::StPreviewFrame shown(film);
  StKeepTarget keep;
  StDialogHandler handler(viewID, GetZoetropeApp());
  LDialogBox& dialog = *handler.GetDialog();
  const bool hasBox = previewMessage != 0;
  AdjustmentSliders controls(dialog, rows, count, hasBox ? kAdjustmentPreviewBox : 0,
                             previewMessage, hasBox,
                             {[&](const std::vector<SInt32>& v) {
                                rule(shown, v);
                                shown.Redraw();
                              },
                              [&] { shown.Restart(); }});
  LimitLEditField& first = controls.FirstField();
  first.SelectAll();
  LCommander::SwitchTarget(&first);
  for (;;) {
    const MessageT message = handler.DoDialog();
    if (message == msg_Cancel) return false;
    if (message == msg_OK) {
      values = controls.Values();
      return true;
    }
  }
}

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

// The Levels dialog (view 6005): the channel popup ("RGB", "Red", "Green", "Blue", "Matte"), the
// histogram of the channel, its thumbs and fields, and Preview, which shows on the canvas what OK
// would make of the frame (every changed channel) while the dialog is open; Load... and Save...
// read and write the five channels in a levels file, Auto puts the channel back to the identity.
// Channel 0 is always applied as shown; another channel once it was edited or loaded. True on OK
// with settings and changed set; the frame itself is never changed here.
bool RunLevelsDialog(FilmClass& canvas, colour::LevelsSettings (&settings)[5], bool (&changed)[5]) {
  FilmClassCanvas film(canvas);
  imageops::StPreviewFrame shown(film);
  StKeepTarget keep;
  StDialogHandler handler(6005, GetZoetropeApp());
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

namespace {

enum : MessageT { msg_HistogramChannel = 6004 };
enum : ResID { kHistogramDialogID = 6004, kHistogramPictureID = 23208 };

// The open Histogram dialog, for its popup's listener (one at a time: the dialog is modal).
LDialogBox* gHistogramDialog = nullptr;

void ShowCaptionNumber(LPane& caption, SInt64 value) {
  char text[32];
  std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
  Str255 p;
  PStrFromCStr(p, text);
  caption.SetDescriptor(p);
}

void ShowCaptionDecimal(LPane& caption, float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", double(value));
  Str255 p;
  PStrFromCStr(p, text);
  caption.SetDescriptor(p);
}

void ShowHistogramChannelStatistics(LDialogBox& dialog, SInt32 channel) {
  auto& mean = FindPane<LCaption>(dialog, 'mean');
  auto& deviation = FindPane<LCaption>(dialog, 'stdd');
  auto& median = FindPane<LCaption>(dialog, 'mdn_');
  auto& pixels = FindPane<LCaption>(dialog, 'pxls');
  auto& pane = FindPane<HistogramPane>(dialog, 'HiPn');
  if (const colour::HistogramChannel* h = pane.GetChannelHistogram(channel)) {
    ShowCaptionDecimal(mean, h->mean);
    ShowCaptionDecimal(deviation, h->deviation);
    ShowCaptionNumber(median, h->median);
    ShowCaptionNumber(pixels, h->total);
  }
  pane.SetChannel(channel);
  pane.Refresh();
}

// The gradient under the bars runs from black to the channel's colour.
RGBColor HistogramChannelColor(SInt32 channel) {
  switch (channel) {
    case HistogramPane::kRed:
      return RGBColor{65535, 0, 0};
    case HistogramPane::kGreen:
      return RGBColor{0, 65535, 0};
    case HistogramPane::kBlue:
      return RGBColor{0, 0, 65535};
    default:
      return RGBColor{65535, 65535, 65535};
  }
}

class ListenToMessageFromHistogramDialog : public LListener {
 public:
  void ListenToMessage(MessageT message, void* ioParam) override {
    if (message != msg_HistogramChannel || gHistogramDialog == nullptr || ioParam == nullptr)
      return;
    LDialogBox& dialog = *gHistogramDialog;
    const SInt32 channel = *static_cast<SInt32*>(ioParam);
    ShowHistogramChannelStatistics(dialog, channel);
    for (PaneIDT id : {'lvl_', '%%%%', 'cnt_'})
      ShowCaptionNumber(FindPane<LCaption>(dialog, id), 0);
    FindPane<CGradientSwatch>(dialog, 'GClr')
        .SetColors(RGBColor{0, 0, 0}, HistogramChannelColor(channel), true);
  }
};

}  // namespace

void RunHistogramDialog(FilmClass& canvas) {
  Clip& clip = canvas.GetClip();
  const GrPortPtr frame = clip.GetFrame(clip.GetCurrentFrame());
  if (!frame) ThrowLException(kNilPointerError, "histogram: the current frame has no port");
  StKeepTarget keep;
  StDialogHandler handler(kHistogramDialogID, GetZoetropeApp());
  LDialogBox& dialog = *handler.GetDialog();
  gHistogramDialog = &dialog;
  ListenToMessageFromHistogramDialog listener;
  FindPane<LPopupButton>(dialog, 'POP3').AddListener(&listener);
  // The illustration, unless the display preference hides the dialogs' pictures.
  auto& picture = FindPane<LPicture>(dialog, 'Orvn');
  picture.SetPictureID(kHistogramPictureID);
  if (LiveDisplaySettings().showMascot)
    picture.Show();
  else
    picture.Hide();
  auto& pane = FindPane<HistogramPane>(dialog, 'HiPn');
  pane.SetReadouts(&FindPane<LCaption>(dialog, 'lvl_'), &FindPane<LCaption>(dialog, '%%%%'),
                   &FindPane<LCaption>(dialog, 'cnt_'));
  pane.ComputeHistogram(frame);
  ShowHistogramChannelStatistics(dialog, HistogramPane::kLuminance);
  FindPane<CGradientSwatch>(dialog, 'GClr')
      .SetColors(RGBColor{0, 0, 0}, RGBColor{65535, 65535, 65535}, false);
  dialog.Show();
  for (;;) {
    const MessageT message = handler.DoDialog();
    if (message == msg_OK || message == msg_Cancel) return;
  }
}

namespace {

enum : MessageT { msg_LoadKernel = 503128, msg_SaveKernel = 503129 };
constexpr OSType kKernelFileType = 0x3842434B;  // '8BCK'
constexpr OSType kProgramCreator = 0x5A545250;  // 'ZTRP'

// The first 54 bytes of a kernel file; every failure of the file throws with its error.
imageops::KernelFileRecord ReadKernelFileAt(const FSSpec& spec) {
  LFile file(spec);
  const SInt16 ref = file.OpenDataFork(fsRdPerm);
  uint8_t bytes[imageops::kKernelFileSize];
  SInt32 count = SInt32(sizeof bytes);
  OSErr error = SetFPos(ref, fsFromStart, 0);
  if (error == noErr) error = FSRead(ref, &count, bytes);
  file.CloseDataFork();
  if (error != noErr && error != eofErr)
    ThrowLException(error, "kernel file: reading failed with error {}", error);
  return imageops::ReadKernelFile(bytes, size_t(std::max<SInt32>(count, 0)));
}

void WriteKernelFileAt(FSSpec spec, bool replacing, const imageops::KernelFileRecord& kernel) {
  static const UInt8 kExtension[] = "\x05.8BCK";
  EnsureSpecExtension(spec, kExtension);
  if (replacing) FSpDelete(&spec);
  LFile file(spec);
  file.CreateNewDataFile(kProgramCreator, kKernelFileType, 0);
  const SInt16 ref = file.OpenDataFork(fsWrPerm);
  const auto bytes = imageops::WriteKernelFile(kernel);
  SInt32 count = SInt32(bytes.size());
  OSErr error = SetFPos(ref, fsFromStart, 0);
  if (error == noErr) error = FSWrite(ref, &count, bytes.data());
  file.CloseDataFork();
  if (error != noErr) ThrowLException(error, "kernel file: writing failed with error {}", error);
}

// A field's value as a signed 16-bit number (an empty field is 0).
SInt16 Int16Field(const LEditText& field) {
  return SInt16(std::clamp<SInt32>(FieldValue(field), -32768, 32767));
}

}  // namespace

bool RunCustomKernelDialog(imageops::KernelFileRecord& kernel) {
  StKeepTarget keep;
  StDialogHandler handler(22009, GetZoetropeApp());
  LDialogBox& dialog = *handler.GetDialog();
  auto& scale = FindPane<LEditText>(dialog, 26);
  auto& offset = FindPane<LEditText>(dialog, 27);
  LEditText* cells[25];
  for (PaneIDT n = 1; n <= 25; ++n) cells[n - 1] = &FindPane<LEditText>(dialog, n);
  kernel.scale = 1;
  kernel.offset = 0;
  const auto show = [&](const imageops::KernelFileRecord& shown) {
    for (size_t i = 0; i < 25; ++i) cells[i]->SetValue(shown.weights[i]);
    scale.SetValue(shown.scale);
    offset.SetValue(shown.offset);
  };
  const auto read = [&] {
    imageops::KernelFileRecord typed;
    for (size_t i = 0; i < 25; ++i) typed.weights[i] = Int16Field(*cells[i]);
    typed.scale = Int16Field(scale);
    typed.offset = Int16Field(offset);
    return typed;
  };
  show(kernel);
  cells[0]->SelectAll();
  LCommander::SwitchTarget(cells[0]);
  for (;;) {
    switch (handler.DoDialog()) {
      case msg_OK:
        kernel = read();
        return true;
      case msg_Cancel:
        return false;
      case msg_LoadKernel: {
        const OSType types[] = {kKernelFileType};
        StandardFileReply reply;
        StandardGetFile(nullptr, 1, types, &reply);
        if (reply.sfGood) show(ReadKernelFileAt(reply.sfFile));
        break;
      }
      case msg_SaveKernel: {
        Str255 prompt, name;
        GetAppStringCopy(181, prompt);  // "Save Kernel:"
        GetAppStringCopy(182, name);    // "Untitled"
        StandardFileReply reply;
        StandardPutFile(prompt, name, &reply);
        if (reply.sfGood) WriteKernelFileAt(reply.sfFile, reply.sfReplacing, read());
        break;
      }
      default:
        break;
    }
  }
}

bool RunBlurMatteDialog(bool white, FilmClass& canvas, SInt32& tolerance, SInt32& radius) {
  constexpr SInt32 kMinimum = 0, kMaximum = 50;
  Clip& clip = canvas.GetClip();
  const GrPortPtr source = clip.GetFrame(clip.GetCurrentFrame());
  if (!source) ThrowLException(kNilPointerError, "matte dialog: the current frame has no port");
  StKeepTarget keep;
  StDialogHandler handler(21016, GetZoetropeApp());
  LDialogBox& dialog = *handler.GetDialog();
  auto& preview = FindPane<GWorldView>(dialog, 'PVew');
  auto& radiusField = FindPane<LEditText>(dialog, 'RadV');
  auto& toleranceField = FindPane<LEditText>(dialog, 'TolV');
  FindPane<LControl>(dialog, 'ZMin');
  FindPane<LControl>(dialog, 'ZOut');
  FindPane<LControl>(dialog, 'Full');
  FindPane<RubText>(dialog, 'Rad ').SetLinkedPane(&radiusField);
  FindPane<RubText>(dialog, 'Tol ').SetLinkedPane(&toleranceField);
  GrPortPtr work;
  GraphicPort::NewOffscreen(work, source->Bounds(), source->GetPixelFormat(), 0, 0);
  preview.SetMainImage(work);
  preview.SetSecondImage(source);
  FilmClassCanvas film(canvas);
  SInt32 r = std::clamp(radius, kMinimum, kMaximum), t = std::clamp(tolerance, kMinimum, kMaximum);
  const auto recompute = [&] {
    imageops::PreviewMatteBlur(
        preview, film, white ? imageops::kPreviewBlurWhite : imageops::kPreviewBlurBlack, r);
  };
  Str255 title;
  GetAppStringCopy(white ? 30 : 31, title);  // "Blur White", "Blur Black"
  dialog.SetDescriptor(title);
  radiusField.SetValue(r);
  toleranceField.SetValue(t);
  recompute();
  radiusField.SelectAll();
  LCommander::SwitchTarget(&radiusField);
  for (;;) {
    const MessageT message = handler.DoDialog();
    if (message == msg_Cancel) return false;
    FollowPreviewButtons(preview, message);
    const SInt32 typedRadius = std::clamp(FieldValue(radiusField), kMinimum, kMaximum);
    t = std::clamp(FieldValue(toleranceField), kMinimum, kMaximum);
    if (typedRadius != r) {
      r = typedRadius;
      recompute();
    }
    if (message == msg_OK) {
      radius = r;
      tolerance = t;
      return true;
    }
  }
}

bool RunFieldBlendingDialog(bool& lowerField, bool& interpolate) {
  StKeepTarget keep;
  StDialogHandler handler(17520, GetZoetropeApp());
  LDialogBox& dialog = *handler.GetDialog();
  auto& upper = FindPane<LRadioButton>(dialog, 'Oddf');
  auto& lower = FindPane<LRadioButton>(dialog, 'Evef');
  auto& duplicate = FindPane<LRadioButton>(dialog, 'Dupf');
  auto& interpolated = FindPane<LRadioButton>(dialog, 'Intf');
  (lowerField ? lower : upper).SetValue(1);
  (interpolate ? interpolated : duplicate).SetValue(1);
  for (;;) {
    const MessageT message = handler.DoDialog();
    if (message == msg_Cancel) return false;
    if (message == msg_OK) {
      lowerField = lower.GetValue() != 0;
      interpolate = interpolated.GetValue() != 0;
      return true;
    }
  }
}

namespace {

// The eyedropper of the dirt dialog: waits for the button to go down anywhere on the screen, then,
// while it is held, shows the colour under the pointer in the fields and the swatch.
void PickDirtColourFromScreen(LDialogBox& dialog, LEditText* const fields[3], ColorSwatch& swatch) {
  StSetCursor restore(-1);  // the cursor from before comes back at the end
  // Re-asserted each turn: the window under the pointer would put its own cursor back.
  SetCursorID(kCursorEyedropper);
  MouseSource& mouse = GetMouseSource();
  // The release of the click on the eyedropper button may still be waiting: it is not this one.
  mouse.DiscardClicks();
  while (!mouse.StillDown()) {
    SetCursorID(kCursorEyedropper);
    mouse.Pause();
  }
  bool first = true;
  Point last{0, 0};
  do {
    SetCursorID(kCursorEyedropper);
    const Point at = mouse.GetMouse(&dialog);
    if (first || at.h != last.h || at.v != last.v) {
      first = false;
      last = at;
      RGBColor picked = swatch.GetColor();
      {
        // The screen is read through the dialog's port, in its coordinates.
        StFocusPane focus(swatch);
        GetScreenPixel(at.h, at.v, &picked);
      }
      const UInt16 bytes[3] = {UInt16(picked.red >> 8), UInt16(picked.green >> 8),
                               UInt16(picked.blue >> 8)};
      for (int i = 0; i < 3; ++i) fields[i]->SetValue(bytes[i]);
      swatch.SetColor(
          RGBColor{UInt16(bytes[0] * 257), UInt16(bytes[1] * 257), UInt16(bytes[2] * 257)});
      // No events are taken until the button goes up: the swatch is drawn now.
      StFocusPane focus(swatch);
      swatch.Draw(nullptr);
    }
    mouse.Pause();
  } while (mouse.StillDown());
  // The picking click belongs to the eyedropper, not to the window it was made over.
  mouse.DiscardClicks();
}

}  // namespace

bool RunDirtRemovalDialog(FilmClass& canvas, SInt32& tolerance, SInt32& radius,
                          imageops::DirtColour& colour, bool& previous) {
  Clip& clip = canvas.GetClip();
  const SInt32 current = clip.GetCurrentFrame();
  const GrPortPtr source = clip.GetFrame(current);
  if (!source) ThrowLException(kNilPointerError, "dirt dialog: the current frame has no port");
  StKeepTarget keep;
  StDialogHandler handler(5504, GetZoetropeApp());
  LDialogBox& dialog = *handler.GetDialog();
  auto& preview = FindPane<GWorldView>(dialog, 'PVew');
  FindPane<LControl>(dialog, 'ZMin');
  FindPane<LControl>(dialog, 'ZOut');
  FindPane<LControl>(dialog, 'Full');
  auto& method = FindPane<LRadioButton>(dialog, 'Prev');
  auto& blend = FindPane<LRadioButton>(dialog, 'Seam');
  auto& swatch = FindPane<ColorSwatch>(dialog, 'Colr');
  FindPane<LPane>(dialog, 'EyeD');
  struct Field {
    LEditText* pane;
    SInt32 maximum;
    SInt32* value;
  };
  SInt32 rgb[3] = {colour.red, colour.green, colour.blue};
  Field fields[] = {{&FindPane<LEditText>(dialog, 'TolV'), 100, &tolerance},
                    {&FindPane<LEditText>(dialog, 'RadV'), 30, &radius},
                    {&FindPane<LEditText>(dialog, 'RedV'), 255, &rgb[0]},
                    {&FindPane<LEditText>(dialog, 'GrnV'), 255, &rgb[1]},
                    {&FindPane<LEditText>(dialog, 'BluV'), 255, &rgb[2]}};
  // The repair reads the frame's layout: the work port is one of the clip's own frame ports.
  GrPortPtr work = clip.NewFramePort(0);
  if (!work) ThrowLException(kNilPointerError, "dirt dialog: no work port");
  FilmClassCanvas film(canvas);
  preview.SetMainImage(work);
  preview.SetSecondImage(source);
  previous = false;  // the dialog always opens on Blend
  blend.SetValue(1);
  const auto recompute = [&] {
    swatch.SetColor(RGBColor{UInt16(rgb[0] * 257), UInt16(rgb[1] * 257), UInt16(rgb[2] * 257)});
    const imageops::DirtColour c{UInt16(rgb[0]), UInt16(rgb[1]), UInt16(rgb[2])};
    imageops::PreviewDirtRemoval(preview, film, source, radius, tolerance, c, previous);
  };
  for (Field& f : fields) {
    *f.value = std::clamp<SInt32>(*f.value, 0, f.maximum);
    f.pane->SetValue(*f.value);
  }
  const PaneIDT captions[] = {'TolC', 'RadC', 'RedC', 'GrnC', 'BluC'};
  for (size_t i = 0; i < std::size(captions); ++i)
    FindPane<RubText>(dialog, captions[i]).SetLinkedPane(fields[i].pane);
  recompute();
  fields[0].pane->SelectAll();
  LCommander::SwitchTarget(fields[0].pane);
  for (;;) {
    const MessageT message = handler.DoDialog();
    FollowPreviewButtons(preview, message);
    LEditText* const colourFields[3] = {fields[2].pane, fields[3].pane, fields[4].pane};
    if (message == 'EyeD') PickDirtColourFromScreen(dialog, colourFields, swatch);
    if (message == 'Colr') {
      const RGBColor& picked = swatch.GetColor();
      colourFields[0]->SetValue(picked.red >> 8);
      colourFields[1]->SetValue(picked.green >> 8);
      colourFields[2]->SetValue(picked.blue >> 8);
    }
    // Values typed reach the caller's settings as they are read, Cancel or not.
    bool changed = (method.GetValue() != 0) != previous;
    previous = method.GetValue() != 0;
    for (Field& f : fields) {
      const SInt32 typed = std::clamp(FieldValue(*f.pane), SInt32(0), f.maximum);
      if (typed != *f.value) *f.value = typed, changed = true;
    }
    if (changed) {
      preview.SetSecondImageShown(false);
      recompute();
    }
    if (message == msg_Cancel) return false;
    if (message == msg_OK) {
      colour = imageops::DirtColour{UInt16(rgb[0]), UInt16(rgb[1]), UInt16(rgb[2])};
      return true;
    }
  }
}

bool RunInterlaceDialog(bool& merge, bool& lowerField, bool& interpolate) {
  StKeepTarget keep;
  StDialogHandler handler(17521, GetZoetropeApp());
  LDialogBox& dialog = *handler.GetDialog();
  auto& split = FindPane<LRadioButton>(dialog, 'Splt');
  auto& merged = FindPane<LRadioButton>(dialog, 'Merg');
  auto& upper = FindPane<LRadioButton>(dialog, 'Oddf');
  auto& lower = FindPane<LRadioButton>(dialog, 'Evef');
  auto& conversion = FindPane<LPane>(dialog, 'ConV');
  auto& duplicate = FindPane<LRadioButton>(dialog, 'Dupf');
  auto& interpolated = FindPane<LRadioButton>(dialog, 'Intf');
  (merge ? merged : split).SetValue(1);
  (lowerField ? lower : upper).SetValue(1);
  (interpolate ? interpolated : duplicate).SetValue(1);
  // Merging keeps both fields: the conversion applies to splitting only.
  SInt32 shownMerge = -1;
  const auto followMode = [&] {
    if (merged.GetValue() == shownMerge) return;
    shownMerge = merged.GetValue();
    for (LPane* pane :
         {&conversion, static_cast<LPane*>(&duplicate), static_cast<LPane*>(&interpolated)})
      pane->SetEnabled(shownMerge == 0);
  };
  followMode();
  for (;;) {
    const MessageT message = handler.DoDialog();
    if (message == msg_Cancel) return false;
    followMode();
    if (message == msg_OK) {
      merge = merged.GetValue() != 0;
      lowerField = lower.GetValue() != 0;
      interpolate = interpolated.GetValue() != 0;
      return true;
    }
  }
}

namespace {

bool ChooseAutoPaintTrackers(AppliedTrackerSettings& settings) {
  return RunApplyTrackerDialog(settings, 2, true);  // the match move form, for strokes
}

}  // namespace

SInt16 RunRecordedStrokesOverRange(FilmClass& canvas, bool cycleFrames, bool useCurrent,
                                   bool wiggle, bool withTracker) {
  FilmBrushCanvas film(canvas);
  auto undo = [&film] { PostUndoFilmAction(film, kFilmUndoStrokePath); };
  if (withTracker)
    return RunBrushFilmCommandWithTracker(film, cycleFrames, useCurrent, wiggle,
                                          ChooseAutoPaintTrackers, undo);
  undo();
  return RunBrushFilmCommand(film, cycleFrames, useCurrent, wiggle);
}

SInt16 RunRecordedStrokesProgressively(FilmClass& canvas, bool useCurrent, bool wiggle,
                                       bool withTracker) {
  FilmBrushCanvas film(canvas);
  auto undo = [&film] { PostUndoFilmAction(film, kFilmUndoStrokePath); };
  if (withTracker)
    return RunProgressiveBrushReplayWithTracker(film, useCurrent, wiggle, ChooseAutoPaintTrackers,
                                                undo);
  undo();
  return RunProgressiveBrushReplay(film, useCurrent, wiggle);
}

SInt16 StabilizeClipFrames(FilmClass& canvas, const AppliedTracker& applied) {
  FilmClassCanvas film(canvas);
  // The iterator refuses an applied tracker without a position tracker before the undo step.
  StabilizeFramesIterator stabilize(&film, &applied);
  PostUndoFilmAction(film, kFilmUndoStabilize);
  return stabilize.Run();
}

SInt16 StrokeRotosplinesOverRange(FilmClass& canvas, MultiCurves& set, UInt32 filter) {
  FilmClassCanvas film(canvas);
  return StrokeRotosplines(film, set, filter,
                           [&canvas](const GrPortPtr& port, SInt32 frame, const CurveClass& curve) {
                             StrokeAlongRotospline(canvas, frame, port, curve);
                           });
}

SInt16 RenderRotosplinesIntoAlpha(FilmClass& canvas, MultiCurves& set, bool motionBlur) {
  FilmClassCanvas film(canvas);
  return RenderRotosplinesToAlpha(film, set, motionBlur);
}

SInt16 FillRotosplinesOverClip(FilmClass& canvas, MultiCurves& set, UInt32 filter,
                               const RGBColor& colour) {
  FilmClassCanvas film(canvas);
  return FillRotosplines(film, set, filter, colour);
}

SInt16 BurnCurrentRotosplineIntoAlpha(FilmClass& canvas, MultiCurves& set) {
  FilmClassCanvas film(canvas);
  return BurnCurrentRotosplineToAlpha(film, set);
}

SInt16 RenderRotosplinesIntoNewClip(FilmClass& canvas, MultiCurves& set, bool motionBlur) {
  FilmClassCanvas film(canvas);
  Rect bounds;
  canvas.GetImageRect(bounds);
  const ClipRef source(&canvas.GetClip());
  FilmClass* made = nullptr;
  std::unique_ptr<FilmClassCanvas> target;
  const SInt16 code =
      RenderRotosplinesToNewClip(film, set, motionBlur, [&](SInt32 first, SInt32 count) {
        if (MakeClipFromFrames(source, made, bounds, kPixelFormatBGRA, first, count) != 0)
          return static_cast<FilmCanvas*>(nullptr);
        target = std::make_unique<FilmClassCanvas>(*made);
        return static_cast<FilmCanvas*>(target.get());
      });
  if (made != nullptr && made->GetWindow() != nullptr) made->GetWindow()->Select();
  return code;
}

SInt16 SaveRotosplineMattesOfCanvas(FilmClass& canvas, MultiCurves& set,
                                    const RotoRenderOptions& options) {
  // A canvas outside a film window keeps its name here.
  static std::string unowned;
  LWindow* window = canvas.GetWindow();
  auto* doc = window != nullptr ? dynamic_cast<FilmDoc*>(window->GetSuperCommander()) : nullptr;
  std::string& name = doc != nullptr ? doc->MatteFileName() : unowned;
  // The driver has reported its failures; a cancel is no failure.
  SaveRotosplineMattes(set, ClipRef(&canvas.GetClip()), options, name);
  return 0;
}

imageops::MathOperandFrames MathOperandOf(FilmClass& canvas) {
  const std::vector<ClipView*>& views = ClipView::GetViewList();
  for (auto view = views.rbegin(); view != views.rend(); ++view) {
    auto* film = dynamic_cast<FilmClass*>(*view);
    if (film == nullptr || film == &canvas || !film->HasClip() ||
        dynamic_cast<CompView*>(film) != nullptr)
      continue;
    // Held by reference, so that a clip closed during the run leaves the colour.
    const auto clip = std::make_shared<ClipRef>(&film->GetClip());
    return [clip](SInt32 frame) {
      Clip* other = clip->GetClipOrNull();
      if (other == nullptr || other->GetFrameRange().empty) return GrPortPtr();
      const ClipFrameRange range = other->GetFrameRange();
      return other->GetFrame(std::clamp(frame, range.first, range.last));
    };
  }
  return nullptr;
}

bool ChooseSecondEffectSource(SInt32& selection, const std::vector<FilmClass*>& views) {
  StKeepTarget keep;
  StDialogHandler handler(kSecondEffectSourceDialogID, GetZoetropeApp());
  LDialogBox& dialog = *handler.GetDialog();
  auto* clips = dynamic_cast<LPopupButton*>(dialog.FindPaneByID('FPop'));
  if (clips == nullptr) ThrowLException(kGenericError, "second effect source: no pop-up 'FPop'");
  Str255 name;
  for (FilmClass* view : views) {
    name[0] = 0;
    if (LWindow* window = view->GetWindow()) window->GetDescriptor(name);
    clips->AppendItem(name);
  }
  clips->SetValue(selection);
  dialog.Show();
  for (;;) {
    const MessageT message = handler.DoDialog();
    if (message == msg_OK) {
      selection = clips->GetValue();
      return true;
    }
    if (message == msg_Cancel) return false;  // "None"
  }
}

void RunQuickTimeEffect(FilmClass& canvas) {
  std::vector<FilmClass*> films;
  for (ClipView* view : ClipView::GetViewList())
    if (auto* film = dynamic_cast<FilmClass*>(view);
        film != nullptr && dynamic_cast<CompView*>(film) == nullptr)
      films.push_back(film);
  FilmClass* second = nullptr;
  if (films.size() > 1) {
    SInt32 selection = films.front() == &canvas ? 2 : 1;
    if (ChooseSecondEffectSource(selection, films) && selection >= 1 &&
        size_t(selection) <= films.size())
      second = films[size_t(selection) - 1];
  }
  FilmClassCanvas film(canvas);
  std::unique_ptr<FilmClassCanvas> other;
  if (second != nullptr) other = std::make_unique<FilmClassCanvas>(*second);
  imageops::RunVideoEffect(film, other.get());
}

float StepRotosplinePointValue(CommandT command) {
  static float value = 1.0f;
  if (command == cmd_PointValueOne)
    value = 1.0f;
  else if (command == cmd_PointValueTimesTen)
    value *= 10.0f;
  else if (command == cmd_PointValueSmaller)
    value *= 0.08f;
  return value;
}

bool ObeyFilmImageCommand(FilmClass& canvas, CommandT command) {
  FilmClassCanvas film(canvas);
  if (command >= cmd_MathAdd && command <= cmd_MathScreen) {
    imageops::MathCommand(film, SInt32(command - cmd_MathAdd) + imageops::kMathAdd,
                          MathOperandOf(canvas), film.GetPaintColor());
    return true;
  }
  switch (command) {
    case cmd_ReplayStrokesOverRange:
      if (!RecordedStrokes().empty()) RunRecordedStrokesOverRange(canvas, false, false, false);
      return true;
    case cmd_ReplayStrokes:
      ApplyBrushToSelection(canvas, false, false);
      return true;
    case cmd_QuickTimeEffects:
      RunQuickTimeEffect(canvas);
      return true;
    case cmd_ToggleStrokeRecording:
    case cmd_StartStrokeRecording:
      if (CZoetropeApp* app = GetZoetropeApp())
        app->ToggleStrokeRecording();
      else
        SetStrokeRecording(!IsStrokeRecordingOn());
      // A recording started this way starts over.
      if (command == cmd_StartStrokeRecording && IsStrokeRecordingOn()) ClearRecordedStrokes();
      return true;
    case cmd_PointValueOne:
    case cmd_PointValueTimesTen:
    case cmd_PointValueSmaller: {
      CompLayer* layer = FindCanvasRotoLayer(canvas);
      if (layer == nullptr) return true;
      const float value = StepRotosplinePointValue(command);
      CurveClass::SetWeightAt(layer->GetRotoMatteNode().GetMultiCurves().GetCurrentCurve(true),
                              value, canvas.GetCurrentFrame());
      canvas.DrawNowInWindow();
      return true;
    }
    case cmd_FilmClear:
      canvas.MakeFloatingSelection();
      FillSelectionWithColor(film, film.GetEraseColor(), canvas.GetCurrentFrame(), true);
      return true;
    case cmd_FilmFill:
      if (FillBlockedByProxy(canvas.GetClip())) return true;
      canvas.MakeFloatingSelection();
      if (IsAltKeyDown())
        FillRangeCommand(film, film.GetPaintColor());
      else
        FillSelectionWithColor(film, film.GetPaintColor(), canvas.GetCurrentFrame(), false);
      return true;
    case cmd_EraseSelectionKey:
      if (FillBlockedByProxy(canvas.GetClip())) return true;
      canvas.MakeFloatingSelection();
      if (IsAltKeyDown())
        EraseRangeCommand(film);
      else
        FillSelectionWithColor(film, film.GetEraseColor(), canvas.GetCurrentFrame(), true);
      LCommander::SetUpdateCommandStatus(true);
      return true;
    case cmd_SelectAll:
      return SelectAllRotosplinePoints(canvas);
    case cmd_InvertChannels:
      NegateFilmCommand(film);
      return true;
    case cmd_FlipHorizontal:
      FlipHorizontalCommand(film);
      return true;
    case cmd_FlipVertical:
      FlipVerticalCommand(film);
      return true;
    case cmd_FlipBoth:
      FlipBothCommand(film);
      return true;
    case cmd_Rotate180:
      Rotate180Command(film);
      return true;
    case cmd_NumberFrames:
      NumberFramesCommand(film);
      return true;
    case cmd_InsertFrames:
    case cmd_DeleteFrames:
      return ObeyFrameInsertDeleteCommand(canvas, command);
    case cmd_BlendFrames: {
      const SInt32 start = canvas.GetCurrentFrame();
      SInt32 end = start;
      if (RunFrameBlendDialog(start, end)) canvas.BlendFramesBetween(start, end);
      return true;
    }
    case cmd_FrameTimeAdjust:
      ObeyFrameTimeCommand(canvas);
      return true;
    case cmd_FrameInterpolate: {
      FrameInterpolation values = ProposeFrameInterpolation(canvas.GetCurrentFrame());
      if (RunFrameInterpolateDialog(values.first, values.target, values.last, values.percent))
        FrameInterpolateCommand(film, values);
      return true;
    }
    case cmd_BuildMin:
      BuildMinCommand(film);
      return true;
    case cmd_DuplicateChannels: {
      DuplicateChoice choice;
      if (!RunDuplicateDialog(choice)) return true;
      const std::vector<FilmClass*> views = DuplicateFilmViews();
      const auto viewAt = [&](SInt32 item) -> FilmClass* {
        if (item < 1 || item > SInt32(views.size())) return nullptr;
        FilmClass* view = views[size_t(item - 1)];
        return IsDuplicateEligible(*view) ? view : nullptr;
      };
      FilmClass* source = viewAt(choice.sourceFilm);
      if (source == nullptr) {
        ShowAlertOnce(GetAppString(236));  // "Incorrect value"
        return true;
      }
      FilmClass* destination = nullptr;
      if (choice.destinationFilm > SInt32(views.size())) {
        // The new film holds exactly the frames the copy writes.
        const ClipRef from(&source->GetClip());
        Rect bounds;
        source->GetImageRect(bounds);
        if (MakeClipFromFrames(from, destination, bounds, kPixelFormatBGRA, choice.destinationStart,
                               choice.span + 1) != 0 ||
            destination == nullptr) {
          ShowAlertOnce(GetAppString(238));  // "Could not make new film document."
          return true;
        }
      } else {
        destination = viewAt(choice.destinationFilm);
      }
      if (destination == nullptr) {
        ShowAlertOnce(GetAppString(240));  // "Incorrect value"
        return true;
      }
      FilmClassCanvas from(*source), to(*destination);
      DuplicateChannelsCommand(from, to, SInt16(choice.sourceChannel),
                               SInt16(choice.destinationChannel), choice.sourceStart,
                               choice.destinationStart, choice.span);
      return true;
    }
    case cmd_AverageFrames: {
      // An empty range would leave an empty new clip behind: refused before it is made.
      if (canvas.GetClip().GetInOutRange().empty)
        ThrowLException(kGenericError, "average frames: the in/out range is empty");
      Rect bounds;
      canvas.GetImageRect(bounds);
      const ClipRef source(&canvas.GetClip());
      FilmClass* made = nullptr;
      if (MakeClipFromFrames(source, made, bounds, kPixelFormatBGRA, 1, 1) != 0 || made == nullptr)
        ThrowLException(kGenericError, "average frames: the clip of the mean could not be made");
      FilmClassCanvas result(*made);
      AverageFramesCommand(film, result);
      if (made->GetWindow() != nullptr) made->GetWindow()->Select();
      return true;
    }
    case cmd_GaussianFilter:
    case cmd_GaussianFilterToo: {
      imageops::FilterDialogRecord& settings = FilterSettings(canvas, command);
      if (RunFilterRadiusDialog(4017, settings, canvas))
        imageops::GaussianFilmCommand(film, SInt16(settings.horizontal), SInt16(settings.vertical),
                                      settings.channel);
      return true;
    }
    case cmd_BlurFilter:
    case cmd_SharpenFilter: {
      imageops::FilterDialogRecord& settings = FilterSettings(canvas, command);
      // Blur follows the canvas's display channel at every use, Sharpen keeps its own.
      if (command == cmd_BlurFilter) settings.channel = ChannelOfDisplay(canvas);
      if (!RunFilterRadiusDialog(4017, settings, canvas)) return true;
      const auto run =
          command == cmd_BlurFilter ? imageops::BlurFilmCommand : imageops::SharpenFilmCommand;
      run(film, SInt16(settings.horizontal), SInt16(settings.vertical), SInt16(settings.strength),
          settings.channel);
      return true;
    }
    case cmd_CustomKernel: {
      static imageops::KernelFileRecord kernel{{}, 1, 0};
      if (RunCustomKernelDialog(kernel)) {
        SInt16 weights[25];
        std::copy(kernel.weights.begin(), kernel.weights.end(), weights);
        imageops::CustomKernelFilmCommand(film, weights, kernel.scale, kernel.offset);
      }
      return true;
    }
    case cmd_AddNoise: {
      static SInt32 percent = 10;
      Str255 title, label;
      GetAppStringCopy(250, title);  // "Add Noise"
      GetAppStringCopy(251, label);  // "Percent of Noise"
      SInt32 typed = percent;
      if (RunSingleValueDialog(title, label, typed)) {
        // The field takes larger numbers; more than all noise is all noise.
        percent = std::min<SInt32>(typed, 100);
        AddNoiseCommand(film, percent);
      }
      return true;
    }
    case cmd_BlurWhite:
    case cmd_BlurBlack: {
      struct Remembered {
        SInt32 tolerance = 10, radius = 1;
      };
      static Remembered white, black;
      const bool isWhite = command == cmd_BlurWhite;
      Remembered& values = isWhite ? white : black;
      // A radius of 0 is kept for the next dialog but changes nothing and posts no step.
      if (!RunBlurMatteDialog(isWhite, canvas, values.tolerance, values.radius) ||
          values.radius == 0)
        return true;
      if (isWhite)
        imageops::BlurWhiteCommand(film, values.radius);
      else
        imageops::BlurBlackCommand(film, values.radius);
      return true;
    }
    case cmd_FieldBlending: {
      bool lowerField = false, interpolate = false;
      if (RunFieldBlendingDialog(lowerField, interpolate))
        ReportOSErr(interpolate ? InterpolateFieldOverRange(film, lowerField)
                                : DuplicateFieldOverRange(film, lowerField));
      return true;
    }
    case cmd_ReverseFieldOrder:
      ReportOSErr(ReverseFieldOrder(film));
      return true;
    case cmd_RemoveDirt: {
      static SInt32 tolerance = 1, radius = 1;
      // The dirt colour starts from the first colour at every use.
      const RGBColor fore = film.GetPaintColor();
      imageops::DirtColour colour{UInt16(fore.red >> 8), UInt16(fore.green >> 8),
                                  UInt16(fore.blue >> 8)};
      bool previous = false;
      if (RunDirtRemovalDialog(canvas, tolerance, radius, colour, previous))
        imageops::RunDirtRemovalCommand(film, radius, tolerance, colour, previous);
      return true;
    }
    case cmd_Interlace: {
      bool merge = false, lowerField = false, interpolate = false;
      if (!RunInterlaceDialog(merge, lowerField, interpolate)) return true;
      Rect bounds;
      canvas.GetImageRect(bounds);
      const ClipRef source(&canvas.GetClip());
      FilmClass* made = nullptr;
      std::unique_ptr<FilmClassCanvas> target;
      InterlaceCommand(film, merge, lowerField, interpolate, [&](SInt32 count) -> FilmCanvas* {
        if (MakeClipFromFrames(source, made, bounds, kPixelFormatBGRA, 1, count) != 0)
          return nullptr;
        target = std::make_unique<FilmClassCanvas>(*made);
        return target.get();
      });
      if (made != nullptr && made->GetWindow() != nullptr) made->GetWindow()->Select();
      return true;
    }
    case cmd_Pulldown:
      ObeyPulldownCommand(canvas);
      return true;
    case cmd_Composite: {
      // The dialog starts from the last accepted values and the films they chose, while open.
      // Never destroyed: the block outlives every command.
      static auto* remembered = new imageops::RememberedCompositeSettings;
      imageops::CompositeRecord record;
      record.compKind = imageops::kCompAgainstClip;
      FilmClass* matteView = nullptr;
      FilmClass* compView = nullptr;
      remembered->Recall(record, matteView, compView);
      if (!RunCompositeDialog(canvas, record, matteView, compView)) return true;
      remembered->Keep(record, matteView, compView);
      // Each frame of the range takes the chosen clips' frames that go with it, stepping on from
      // the current frames the previews showed.
      imageops::CompositeSources sources;
      sources.sourceCurrent = canvas.GetClip().GetCurrentFrame();
      sources.sourceRate = {canvas.GetClip().GetTimeScale(), canvas.GetClip().GetFrameDuration()};
      if (compView != nullptr && compView->HasClip()) {
        sources.comp = &compView->GetClip();
        sources.compCurrent = sources.comp->GetCurrentFrame();
      }
      if (matteView != nullptr && matteView->HasClip()) {
        sources.matte = &matteView->GetClip();
        sources.matteCurrent = sources.matte->GetCurrentFrame();
      }
      if (record.matteOn && sources.matte == nullptr)
        ThrowLException(kNilPointerError, "composite: the matte is on, no matte clip");
      switch (record.destination) {
        case imageops::kCompositeToNewClip: {
          Rect bounds;
          canvas.GetImageRect(bounds);
          const ClipRef source(&canvas.GetClip());
          FilmClass* made = nullptr;
          std::unique_ptr<FilmClassCanvas> target;
          imageops::CompositeToNewClip(film, record, sources, [&](SInt32 first, SInt32 count) {
            if (MakeClipFromFrames(source, made, bounds, kPixelFormatBGRA, first, count) != 0)
              return static_cast<FilmCanvas*>(nullptr);
            target = std::make_unique<FilmClassCanvas>(*made);
            return static_cast<FilmCanvas*>(target.get());
          });
          if (made != nullptr && made->GetWindow() != nullptr) made->GetWindow()->Select();
          break;
        }
        case imageops::kCompositeToDisk: {
          CompositeSaveJob job(ClipRef(&canvas.GetClip()), record, sources);
          // The job has reported its failures; a cancel is no failure.
          RunSaveJob(job, SuggestedCompositeFileName(canvas.GetClip().GetName()).c_str());
          break;
        }
        default:
          imageops::CompositeCommand(film, record, sources);
          break;
      }
      return true;
    }
    case cmd_Difference: {
      // Every run starts from the same values; none survives the command.
      SInt32 plateIndex = 0, colourSpace = 0, softness = 0;
      UInt16 thresholds[3] = {10, 10, 10};
      if (!RunDifferenceMatteDialog(canvas, plateIndex, thresholds, colourSpace, softness))
        return true;
      const std::vector<FilmClass*> views = DifferencePlateViews();
      if (plateIndex < 1 || plateIndex > SInt32(views.size()))
        ThrowLException(kNilPointerError, "difference matte: no clean plate {}", plateIndex);
      imageops::DifferenceMatteCommand(film, DifferencePlateFrames(*views[size_t(plateIndex - 1)]),
                                       thresholds, softness, colourSpace != 0);
      return true;
    }
    case cmd_LookupTable: {
      const bool confirmed = RunLookupTableDialog(canvas, film);
      if (confirmed) ApplyRGBLookupCommand(film, imageops::LookupStore());
      canvas.Refresh();
      return true;
    }
    case cmd_Histogram:
      RunHistogramDialog(canvas);
      return true;
    case cmd_Levels: {
      colour::LevelsSettings settings[imageops::kLevelsChannels];
      bool changed[imageops::kLevelsChannels] = {};
      if (RunLevelsDialog(canvas, settings, changed))
        imageops::LevelsCommand(film, settings, changed);
      return true;
    }
    case cmd_BrightnessContrast: {
      std::vector<SInt32> v;
      if (RunAdjustmentDialog(
              6003, kBrightnessContrastSliders, 2, kBrightnessContrastPreviewMessage, canvas,
              [](imageops::StPreviewFrame& shown, const std::vector<SInt32>& v) {
                imageops::PreviewBrightnessContrast(shown, v[0], v[1]);
              },
              v))
        imageops::BrightnessContrastCommand(film, SInt16(v[0]), SInt16(v[1]));
      return true;
    }
    case cmd_HueSaturation: {
      std::vector<SInt32> v;
      if (RunAdjustmentDialog(
              5044, kHueSaturationSliders, 2, 0, canvas,
              [](imageops::StPreviewFrame& shown, const std::vector<SInt32>& v) {
                imageops::PreviewHueSaturation(shown, v[0], v[1]);
              },
              v))
        imageops::HueSaturationCommand(film, v[0], v[1]);
      return true;
    }
    case cmd_ColorBalance: {
      std::vector<SInt32> v;
      if (RunAdjustmentDialog(
              21008, kColorBalanceSliders, 3, kColorBalancePreviewMessage, canvas,
              [](imageops::StPreviewFrame& shown, const std::vector<SInt32>& v) {
                imageops::PreviewColorBalance(shown, v[0], v[1], v[2]);
              },
              v)) {
        imageops::ColorBalanceCommand(film, v[0], v[1], v[2]);
        canvas.Refresh();
      }
      return true;
    }
    case cmd_MinimumFilter:
    case cmd_MaximumFilter:
    case cmd_MedianFilter: {
      imageops::FilterDialogRecord& settings = FilterSettings(canvas, command);
      if (RunFilterRadiusDialog(4017, settings, canvas))
        imageops::RankFilterFilmCommand(film, settings.horizontal, settings.vertical,
                                        settings.channel, settings.kind);
      return true;
    }
    default:
      return false;
  }
}

bool FilmImageCommandStatus(FilmClass& canvas, CommandT command, Boolean& enabled) {
  const Clip& clip = canvas.GetClip();
  if (command >= cmd_MathAdd && command <= cmd_MathScreen) {
    enabled = PixelFormatDepth(clip.GetPixelFormat()) == 32;
    return true;
  }
  switch (command) {
    case cmd_DeleteFrames:
      enabled = clip.GetFrameRange().first < clip.GetFrameRange().last;
      return true;
    case cmd_InsertFrames:
    case cmd_InvertChannels:
    case cmd_NumberFrames:
    case cmd_BlendFrames:
    case cmd_BuildMin:
    case cmd_FrameTimeAdjust:
      enabled = true;
      return true;
    case cmd_FrameInterpolate:
      enabled = PixelFormatDepth(clip.GetPixelFormat()) == 32;
      return true;
    case cmd_FilmFill:
      enabled = canvas.HasSelection() && !FillBlockedByProxy(clip);
      return true;
    case cmd_FlipHorizontal:
    case cmd_FlipVertical:
    case cmd_FlipBoth:
    case cmd_Rotate180:
      enabled = Depth8To32(clip);
      return true;
    case cmd_Histogram:
    case cmd_Levels:
    case cmd_BrightnessContrast:
    case cmd_HueSaturation:
    case cmd_ColorBalance:
    case cmd_LookupTable:
    case cmd_FieldBlending:
    case cmd_ReverseFieldOrder:
    case cmd_Composite:
    case cmd_Difference:
    case cmd_RemoveDirt:
    case cmd_AverageFrames:
    case cmd_Interlace:
    case cmd_Pulldown:
      enabled = PixelFormatDepth(clip.GetPixelFormat()) == 32;
      return true;
    case cmd_GaussianFilter:
    case cmd_GaussianFilterToo:
    case cmd_MinimumFilter:
    case cmd_MaximumFilter:
    case cmd_MedianFilter:
    case cmd_BlurFilter:
    case cmd_SharpenFilter:
    case cmd_CustomKernel:
    case cmd_AddNoise:
    case cmd_BlurWhite:
    case cmd_BlurBlack:
      enabled = ClipIsPaintable(clip);
      return true;
    case cmd_ReplayStrokesOverRange:
    case cmd_ReplayStrokes:
      enabled = ClipIsPaintable(clip) && !RecordedStrokes().empty();
      return true;
    case cmd_ToggleStrokeRecording:
    case cmd_StartStrokeRecording:
    case cmd_PointValueOne:
    case cmd_PointValueTimesTen:
    case cmd_PointValueSmaller:
      enabled = true;
      return true;
    case cmd_QuickTimeEffects: {
      // Effects came with QuickTime 3.0.
      SInt32 version = 0;
      enabled = Gestalt(0x7174696D, &version) == noErr && version >= 0x03000000;  // 'qtim'
      return true;
    }
    default:
      return false;
  }
}

bool FilmImageCommandName(CommandT command, StringPtr outName) {
  if (command != cmd_ToggleStrokeRecording) return false;
  const std::string name = StrokeRecordingCommandName(IsStrokeRecordingOn());
  StdStringToPStr(name, outName);
  return true;
}

std::string StrokeRecordingCommandName(bool recording) {
  return PStrToStdString(
      GetAppString(recording ? kMsgPauseBrushRecording : kMsgContinueBrushRecording));
}

void InstallFilmImageCommands() {
  SetFilmImageCommands(
      FilmImageCommands{ObeyFilmImageCommand, FilmImageCommandStatus, FilmImageCommandName});
}
