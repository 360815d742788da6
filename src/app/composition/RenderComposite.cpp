/*
 * Takes a composition from the render command to a written file. The command fills a
 * RenderCompChoice with the composition's own values, the dialog edits it, and RenderComposition
 * turns it into a save job run over the composition's node graph. Up to the dialog's OK the
 * composition is only read; OK stores the options section in it, and the engine settings changed
 * for the render are held by a guard and last only as long as the job. While frames render, a
 * composition window may follow along, and it may be closed at any moment.
 */
#include "app/composition/RenderComposite.h"

#include <algorithm>
#include <cmath>

#include "app/clipui/CompPanels.h"
#include "app/clipui/PanelSupport.h"
#include "app/composition/CompositionCommands.h"
#include "app/project/Project.h"
#include "app/project/ProjectDoc.h"
#include "app/shell/SmallDialogs.h"
#include "app/shell/WindowServices.h"
#include "base/Alerts.h"
#include "base/PStrings.h"
#include "comp/CompGraph.h"
#include "comp/CompNodes.h"
#include "comp/NodeGraph.h"
#include "comp/RenderStop.h"
#include "media/SaveJob.h"
#include "platform/classlib/LControl.h"
#include "platform/classlib/LDialogBox.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/StDialogHandler.h"
#include "ui/buttons/SimpleControls.h"
#include "ui/text/FrameRateView.h"
#include "viewers/comp/CompView.h"

// Frames are 1-based, so the count of frames begun before the latest layer end is also the last
// frame's number. A layer that starts at 1 s and lasts 48 frames of a 1/24 s base ends at 3 s; at
// 30 frames a second that gives ceil(90 - 0.000001) = 90.
SInt32 CompositionLastFrame(const CorvaxCompGraph& composition) {
  const NodeGraph& graph = composition.GetNodeGraph();
  // A layer lasts the frames of the engine's time base its clip covers at the clip's own rate (or
  // stretched); the render's frames last one frame of the composition's rate, so the two meet in
  // seconds. A still counts its one frame.
  const Time& base = graph.GetCurrentTime();
  // An unset time base gives no duration to divide, so each layer then counts only up to its
  // start.
  const double frameSeconds =
      base.IsUnset() ? 0.0 : double(base.GetFrameDuration()) / double(base.GetTimeScale());
  double end = 0.0;
  for (SInt32 i = 0; i < graph.GetLayerCount(); ++i) {
    const FilmInputNode& input = graph.GetLayer(i).GetInputNode();
    const ClipFrameSource* clip = input.GetClip();
    if (clip == nullptr) continue;
    // The layer's frames are the composition's from the one that holds its start.
    const double start =
        input.GetSourceOffset().IsUnset() ? 0.0 : input.LayerFrameToTime(0).GetSeconds();
    const SInt32 frames = clip->GetFrameCount() == 1 ? 1 : input.GetSpanFrameCount();
    end = std::max(end, start + frames * frameSeconds);
  }
  // Frames within a microsecond of the end do not count as begun.
  const SInt32 last = SInt32(std::ceil(end * composition.GetFrameRate() - 1e-6));
  // With no clip, or none that ends after time 0, the sum gives 0; raised to 1, the range 1 to 1
  // still passes the check in RenderComposition.
  return std::max<SInt32>(last, 1);
}

// allFrames keeps its default of false, so the dialog opens on the range button with the whole
// composition already filled in.
RenderCompChoice LoadRenderChoice(const CorvaxCompGraph& composition) {
  RenderCompChoice choice;
  choice.in = 1;
  choice.out = CompositionLastFrame(composition);
  choice.rateScale = 1000;
  // The rate is kept in thousandths: 29.97 frames a second becomes 29970 over 1000. Rounding, not
  // truncating, keeps a product such as 29969.999 from losing a unit.
  choice.rateValue = SInt32(std::lround(composition.GetFrameRate() * 1000.0));
  const SInt32 exponent = composition.GetNodeGraph().GetResolutionExponent();
  // Popup items count from 1 and exponents from 0: exponent 2, a quarter, is item 3. An exponent
  // the popup has no item for falls back to full size.
  choice.resolutionItem = exponent >= 0 && exponent <= 3 ? exponent + 1 : 1;
  const NodeGraph& graph = composition.GetNodeGraph();
  choice.fieldRendering = composition.GetFieldRendering();
  for (SInt32 i = 0; i < graph.GetLayerCount(); ++i)
    if (graph.GetLayer(i).GetGeometryNode().GetMotionBlur()) choice.motionBlur = true;
  choice.matte = graph.IsBackgroundTransparent() ? RGBColor{0, 0, 0} : graph.GetBackgroundColor();
  return choice;
}

void RenderSizeForItem(const CorvaxCompGraph& composition, SInt32 item, SInt32* width,
                       SInt32* height) {
  composition.GetNodeGraph().GetFrameSize(width, height);
  // Item 3 gives 1 << 2 = 4, and the division drops the remainder: 486 lines become 121. An item
  // outside 1 to 4 leaves the size whole.
  const SInt32 factor = item >= 1 && item <= 4 ? 1 << (item - 1) : 1;
  *width /= factor;
  *height /= factor;
}

namespace {

// The cast yields null both for a missing pane and for one of another class, so either throws here
// and callers can use the reference unchecked.
template <typename Pane>
Pane& FindPane(LDialogBox& dialog, PaneIDT id) {
  auto* pane = dynamic_cast<Pane*>(dialog.FindPaneByID(id));
  if (pane == nullptr) ThrowLException(-1, "render dialog: pane {} missing", id);
  return *pane;
}

SInt32 FieldValue(const LEditText& field) {
  Str255 text;
  field.GetDescriptor(text);
  return ParseFieldInteger(text);
}

void ShowNumber(LPane& pane, SInt32 value) {
  Str255 text;
  StdStringToPStr(std::to_string(value), text);
  pane.SetDescriptor(text);
}

// The render dialog; false on "Cancel".
bool RunRenderDialog(CorvaxCompGraph& composition, RenderCompChoice& choice,
                     LCommander* superCommander) {
  // Declared before the handler and so destroyed after it: its end comes once the dialog handler
  // is gone.
  StKeepTarget keep(SwitchTargetToFrontDocument);
  StDialogHandler handler(24068, superCommander);
  LDialogBox& dialog = *handler.GetDialog();
  // The options section as the run left it, lent up the chain; without it, folded as at first.
  RenderOptionsSection own;
  // Bound by reference, so each fold is written straight into the lent record and the next dialog
  // finds it. With `own` the state ends with this call.
  RenderOptionsSection* lent =
      superCommander != nullptr ? superCommander->FindService<RenderOptionsSection>() : nullptr;
  RenderOptionsSection& section = lent != nullptr ? *lent : own;
  // All panes are looked up before the loop, so a missing one throws while the composition is
  // still untouched.
  auto& all = FindPane<LRadioButton>(dialog, 'AllF');
  auto& range = FindPane<LRadioButton>(dialog, 'RanG');
  auto& inField = FindPane<LEditText>(dialog, 'InpT');
  auto& outField = FindPane<LEditText>(dialog, 'OtpT');
  auto& inCaption = FindPane<LPane>(dialog, 'RubI');
  auto& outCaption = FindPane<LPane>(dialog, 'RubO');
  auto& rate = FindPane<CFrameRateView>(dialog, 'FpsR');
  auto& resolution = FindPane<LPopupButton>(dialog, 'CRez');
  auto& width = FindPane<LPane>(dialog, 'WcaP');
  auto& height = FindPane<LPane>(dialog, 'HcaP');
  auto& options = FindPane<CRenderCompOptionsView>(dialog, 'CroP');
  auto& triangle = FindPane<LControl>(dialog, 'TriO');
  auto& optionsSet = FindPane<LView>(dialog, 'OSet');
  auto& picture = FindPane<LPicture>(dialog, 'Orvn');
  // What lies below the options section moves with its fold.
  LPane* buttons[] = {&FindPane<LPane>(dialog, 'Rndr'), &FindPane<LPane>(dialog, 'Cncl'), &picture};
  ShowDecorativePicture(picture, kRenderPictureID);
  // Moves by a relative step, -90 to fold and +90 to open, so it must run only when the state
  // really changes: folding twice would shift the buttons and shrink the window twice.
  const auto fold = [&](bool folded) {
    const SInt16 d = folded ? SInt16(-kRenderOptionsFold) : kRenderOptionsFold;
    if (folded)
      options.Hide();
    else
      options.Show();
    optionsSet.ResizeFrameBy(0, d);
    for (LPane* button : buttons) button->MoveBy(0, d);
    dialog.ResizeWindowTo(dialog.GetWidth(), SInt16(dialog.GetHeight() + d));
    section.folded = folded;
  };

  const auto showSize = [&] {
    SInt32 w = 0, h = 0;
    RenderSizeForItem(composition, resolution.GetValue(), &w, &h);
    ShowNumber(width, w);
    ShowNumber(height, h);
  };
  const auto followRange = [&] {
    LPane* panes[] = {&inField, &outField, &inCaption, &outCaption};
    for (LPane* pane : panes) {
      if (all.GetValue() != 0)
        pane->Disable();
      else
        pane->Enable();
    }
  };

  (choice.allFrames ? all : range).SetValue(1);
  inField.SetValue(choice.in);
  outField.SetValue(choice.out);
  rate.SetRateFromScale(choice.rateScale, choice.rateValue);
  resolution.SetValue(choice.resolutionItem);
  // Both read the controls, so they come after the values are set; otherwise the size and the
  // enabled fields would be wrong until the first click.
  showSize();
  followRange();
  options.LoadFromGraph(composition);
  if (section.folded) {
    // The triangle is set silently and the section folded by hand, so the two agree before the
    // first round and the loop does not fold again.
    StStopBroadcasting quiet(&triangle);
    triangle.SetValue(0);
    fold(true);
  }

  for (;;) {
    const MessageT message = handler.DoDialog();
    // After a refused OK the choice already holds the refused values; the caller drops it on
    // false.
    if (message == msg_Cancel) return false;
    // The section follows its box every round: its message may be of a round the handler lost.
    if ((triangle.GetValue() == 0) != section.folded) fold(triangle.GetValue() == 0);
    if (message == 'AllF' || message == 'RanG') followRange();
    if (message == 'CRez') showSize();
    if (message == msg_OK) {
      choice.allFrames = all.GetValue() != 0;
      choice.in = FieldValue(inField);
      choice.out = FieldValue(outField);
      rate.GetRate(choice.rateScale, choice.rateValue);
      choice.resolutionItem = resolution.GetValue();
      choice.motionBlur = options.GetMotionBlur();
      choice.channelMode = options.GetChannelCode();
      choice.premultiplied = options.IsPremultiplied();
      choice.matte = options.GetMatteColor();
      // Replaces whatever the disabled fields hold, so leftover text there cannot fail the check
      // below.
      if (choice.allFrames) {
        choice.in = 1;
        choice.out = CompositionLastFrame(composition);
      }
      // Out is not held to the last frame: on a composition of 90 frames, 1 to 120 passes while 5
      // to 3 is refused. The dialog then stays open with its entries.
      if (choice.in < 1 || choice.in > choice.out) {
        Str255 text;
        StdStringToPStr("Invalid Entry. Please make sure In is at least 1 and not after Out.",
                        text);
        ShowMessageBox(text, false, true);
        continue;
      }
      // Stored only once the range has passed. The field rendering is read back from the
      // composition, so this must come first or the choice would keep the old one.
      options.StoreToGraph(composition);
      choice.fieldRendering = composition.GetFieldRendering();
      return true;
    }
  }
}

// The window of the composition that follows its render: the one in front when it shows the
// composition, else the one activated last. A window closed meanwhile is left alone.
class RenderViewFollower : public CompositeJobView {
 public:
  explicit RenderViewFollower(CompView* view) : mView(view) {}
  bool HasView() const { return Live() != nullptr; }
  SInt32 ShownFrame() const override {
    CompView* view = Live();
    return view != nullptr && view->HasClip() ? view->GetCurrentFrame() : 1;
  }
  void ShowFrame(SInt32 frame, bool redraw) override {
    CompView* view = Live();
    if (view != nullptr && view->HasClip()) view->SetCurrentFrame(frame, true, redraw);
  }

 private:
  // Looked up again at each use, because the window can close between two frames; the view is used
  // only while the list still holds it. A null view comes out null too.
  CompView* Live() const {
    const std::vector<ClipView*>& views = ClipView::GetViewList();
    return std::find(views.begin(), views.end(), mView) != views.end() ? mView : nullptr;
  }
  // May be null or outlive its window: reach it through Live().
  CompView* mView;
};

// Walks up from the current target first, then through the view list from its back. Null when no
// window shows this composition; the render then runs without a follower.
CompView* FindRenderView(const CorvaxCompGraph& composition) {
  for (LCommander* c = LCommander::GetTarget(); c != nullptr; c = c->GetSuperCommander())
    if (auto* view = dynamic_cast<CompView*>(c))
      if (view->GetComposition() == &composition) return view;
  const std::vector<ClipView*>& views = ClipView::GetViewList();
  for (auto it = views.rbegin(); it != views.rend(); ++it)
    if (auto* view = dynamic_cast<CompView*>(*it))
      if (view->GetComposition() == &composition) return view;
  return nullptr;
}

}  // namespace

SInt16 RenderComposition(CorvaxCompGraph& composition, const RenderCompChoice& choice,
                         const FSSpec* destination, const IOType* type,
                         const ExportCompression* compression) {
  // Checked before any setting is touched, since callers may pass a choice that never went through
  // the dialog.
  if (choice.in < 1 || choice.in > choice.out || choice.rateScale <= 0 || choice.rateValue <= 0 ||
      choice.resolutionItem < 1 || choice.resolutionItem > 4 || choice.channelMode < 0 ||
      choice.channelMode > 5)
    return paramErr;
  NodeGraph& graph = composition.GetNodeGraph();
  // The render's settings are the composition's only while it runs.
  StCompRenderState saved(graph);
  // These setters must stay below `saved`, which puts the old values back on every way out,
  // exceptions included.
  graph.SetCacheMode(2);
  graph.SetResolution(choice.resolutionItem - 1);
  graph.SetMotionBlurSwitch(choice.motionBlur);
  graph.SetFieldMode(choice.fieldRendering);
  // The job's frame n is shown at (n - 1) frame durations: duration = the rate's scale.
  RenderViewFollower follower(FindRenderView(composition));
  // At 29970 over 1000, frame 31 is shown at 30 * 1000 / 29970, about 1.001 s. The job holds a
  // pointer to the local follower, which is declared first and so outlives it.
  SaveComposite job(ClipRef(), graph, choice.in, choice.out, choice.rateScale, choice.rateValue,
                    follower.HasView() ? &follower : nullptr);
  job.renderStop = RenderStopOf();
  // The channels were chosen in the render dialog; the save dialog shows them, fixed.
  job.channelMode = choice.channelMode;
  job.channelsFixed = true;
  job.straightAlpha = !choice.premultiplied;
  job.matte = choice.matte;
  if (destination != nullptr && type != nullptr) {
    job.showDialog = false;
    job.destination = *destination;
    job.fileType = *type;
  }
  if (compression != nullptr) {
    // Read out before the assignment below, which replaces the whole record.
    const Fixed rate = job.compression.framesPerSecond;  // the render's, not the caller's
    job.compression = *compression;
    job.compression.framesPerSecond = rate;
  }
  job.questions = ProgramSaveQuestions();
  return RunSaveJob(job, composition.GetName().c_str());
}

bool CanRenderComposite() {
  return ProjectDocument() != nullptr && CurrentComposition() != nullptr;
}

// A current composition is required even when another is given. A cancelled save dialog and a
// failed render both come back as false; the code itself is not passed on.
bool RunRenderCompositeCommand(CorvaxCompGraph* given, LCommander* superCommander) {
  if (!CanRenderComposite()) return false;
  CorvaxCompGraph& composition = given != nullptr ? *given : *CurrentComposition();
  RenderCompChoice choice = LoadRenderChoice(composition);
  if (!RunRenderDialog(composition, choice, superCommander)) return false;
  return RenderComposition(composition, choice, nullptr, nullptr) == 0;
}
