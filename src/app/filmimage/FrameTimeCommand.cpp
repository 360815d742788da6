#include "app/filmimage/FrameTimeCommand.h"

#include <algorithm>
#include <cmath>

#include "app/clipcommands/ClipCommands.h"
#include "app/shell/SmallDialogs.h"
#include "app/shell/WindowServices.h"
#include "graphics/PixelFormat.h"
#include "graphics/PortUtilities.h"
#include "imageops/frameops/FrameOps.h"
#include "platform/classlib/LControl.h"
#include "platform/classlib/LDialogBox.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LWindow.h"
#include "platform/classlib/StDialogHandler.h"
#include "player/PlayerPane.h"
#include "ui/curves/CurveView3.h"
#include "viewers/clip/ClipView.h"
#include "viewers/clip/FilmDoc.h"

namespace {

constexpr ResID kFrameTimeDialogID = 22017;
constexpr PaneIDT kGraph = 'FTvw', kFrameField = 'CVfr', kValueField = 'CVvl', kBlend = 'BLND';
constexpr PaneIDT kPreview = 'AniS';                           // its message is its id
constexpr PaneIDT kModeButtons[3] = {'CVmv', 'CVad', 'CVsb'};  // edit modes 0, 1, 2

template <typename Pane>
Pane& FindPane(LDialogBox& dialog, PaneIDT id) {
  auto* pane = dynamic_cast<Pane*>(dialog.FindPaneByID(id));
  if (pane == nullptr) ThrowLException(-1, "frame-time dialog: pane {} missing", id);
  return *pane;
}

void CopyKeys(const HermiteKeyList& from, HermiteKeyList& to) {
  to.RemoveAllItems();
  for (ArrayIndexT i = 1; i <= from.GetCount(); ++i) to.AddItem(from[i]);
}

}  // namespace

HermiteKeyList IdentityFrameTimeKeys(SInt32 frameCount) {
  HermiteKeyList keys;
  HermiteKey first, last;
  first.frame = 1;
  first.value = 1.0f;
  last.frame = frameCount;
  last.value = float(frameCount);
  keys.AddItem(first);
  keys.AddItem(last);
  keys.Sort();
  return keys;
}

bool RunFrameTimeDialog(SInt32 frameCount, HermiteKeyList& keys, bool& blend,
                        LCommander* superCommander, const FrameListPreview& preview,
                        LListener* previewListener) {
  StKeepTarget keep(SwitchTargetToFrontDocument);
  StDialogHandler handler(kFrameTimeDialogID, superCommander);
  LDialogBox& dialog = *handler.GetDialog();
  auto& graph = FindPane<FrameTimeView>(dialog, kGraph);
  auto& frameField = FindPane<LPane>(dialog, kFrameField);
  auto& valueField = FindPane<LPane>(dialog, kValueField);
  auto& blendBox = FindPane<LControl>(dialog, kBlend);
  LControl* modes[3];
  for (int i = 0; i < 3; ++i) modes[i] = &FindPane<LControl>(dialog, kModeButtons[i]);
  auto& previewButton = FindPane<LControl>(dialog, kPreview);
  if (!preview) previewButton.Disable();
  if (previewListener != nullptr) previewButton.AddListener(previewListener);

  // The dialog edits a copy: Cancel leaves the caller's keys as they were.
  HermiteKeyList edited;
  CopyKeys(keys, edited);
  blendBox.SetValue(blend ? 1 : 0);
  graph.SetKeys(&edited);
  graph.SetFrameSpan(frameCount);
  graph.AutoScale();
  graph.SetSmooth(blendBox.GetValue() != 0);
  graph.SetFrameField(&frameField);
  graph.SetValueField(&valueField);
  graph.SetIntegerDisplay(true);
  const auto followControls = [&] {
    for (SInt32 mode = 0; mode < 3; ++mode)
      if (modes[mode]->GetValue() != 0) graph.SetEditMode(mode);
    const bool smooth = blendBox.GetValue() != 0;
    if (smooth != graph.IsSmooth()) graph.SetSmooth(smooth);
  };
  followControls();
  for (;;) {
    const MessageT message = handler.DoDialog();
    if (message == msg_Cancel) return false;
    followControls();
    if (message == msg_OK) break;
    if (message == MessageT(kPreview) && preview)
      preview(FrameTimePreviewOffsets(edited, frameCount));
  }
  CopyKeys(edited, keys);
  blend = blendBox.GetValue() != 0;
  return true;
}

std::vector<float> RetimedSourceFrames(const HermiteKeyList& keys, SInt32 sourceCount) {
  std::vector<float> sources;
  if (keys.GetCount() < 1) return sources;
  const SInt32 last = keys[keys.GetCount()].frame;
  if (last < 1) return sources;
  sources.assign(size_t(last) + 1, 1.0f);
  EvaluateHermiteKeysIntoArray(keys, sources.data(), sources.size());
  // A curve that swings past the film's ends shows its first or last frame there.
  const float top = float(std::max<SInt32>(sourceCount, 1));
  for (float& s : sources) s = (s == s) ? std::clamp(s, 1.0f, top) : 1.0f;
  return sources;
}

std::vector<SInt32> FrameTimePreviewOffsets(const HermiteKeyList& keys, SInt32 sourceCount) {
  const std::vector<float> sources = RetimedSourceFrames(keys, sourceCount);
  std::vector<SInt32> offsets;
  for (size_t f = 1; f < sources.size(); ++f) offsets.push_back(SInt32(std::floor(sources[f])) - 1);
  return offsets;
}

void RetimeOneFrame(float source, SInt32 sourceCount, bool blend, const RetimeFrameAccess& sources,
                    const GrPortPtr& destination) {
  const SInt32 below = std::clamp<SInt32>(SInt32(std::floor(source)), 1, sourceCount);
  CopyGrPort(sources(below), destination);
  const float fraction = source - float(below);
  if (!blend || fraction <= 0.0f || below >= sourceCount) return;
  const UInt16 w = UInt16(std::lround(double(fraction) * 65535.0));
  if (w == 0) return;
  BlendPortOnto(sources(below + 1), destination, RGBColor{w, w, w});
}

bool ObeyFrameTimeCommand(FilmClass& canvas, const FilmImageContext& context) {
  Clip& clip = canvas.GetClip();
  const ClipFrameRange range = clip.GetFrameRange();
  if (range.empty) ThrowLException(-1, "frame-time adjustment: the clip has no frames");
  const SInt32 count = range.last - range.first + 1;
  HermiteKeyList keys = IdentityFrameTimeKeys(count);
  bool blend = true;
  // The player counts from the loaded range's first frame, the curve from the film's.
  const FrameListPreview preview = [&canvas, &clip, &range](const std::vector<SInt32>& offsets) {
    PlayerPane* player = PlayerPane::GetPlayer();
    const ClipFrameRange& loaded = clip.GetLoadRange();
    if (player == nullptr || loaded.empty) return;
    std::vector<SInt32> shifted;
    for (SInt32 offset : offsets) shifted.push_back(offset + range.first - loaded.first);
    player->PlayFrameList(canvas, shifted);
  };
  LWindow* window = canvas.GetWindow();
  auto* doc = window != nullptr ? dynamic_cast<FilmDoc*>(window->GetSuperCommander()) : nullptr;
  if (!RunFrameTimeDialog(count, keys, blend, context.SuperCommander(), preview,
                          doc != nullptr ? &doc->GetButtonListener() : nullptr))
    return true;
  const SInt32 length = keys[keys.GetCount()].frame;
  if (length < 1)
    ThrowLException(-1, "frame-time adjustment: new length {}, at least 1 frame needed", length);
  const std::vector<float> sources = RetimedSourceFrames(keys, count);
  Rect bounds;
  canvas.GetImageRect(bounds);
  FilmClass* made = nullptr;
  if (MakeClipFromFrames(context.SuperCommander(), ClipRef(&clip), made, bounds, kPixelFormatBGRA,
                         1, length) != 0 ||
      made == nullptr)
    return false;
  Clip& output = made->GetClip();
  const RetimeFrameAccess frameOf = [&clip, &range](SInt32 source) {
    GrPortPtr port = clip.GetFrame(range.first + source - 1);
    if (!port)
      ThrowLException(kNilPointerError, "frame-time adjustment: source frame {} has no pixels",
                      range.first + source - 1);
    return port;
  };
  for (SInt32 f = 1; f <= length; ++f) {
    GrPortPtr destination = output.GetFrame(f);
    if (!destination)
      ThrowLException(kNilPointerError, "frame-time adjustment: new frame {} has no pixels", f);
    RetimeOneFrame(sources[size_t(f)], count, blend, frameOf, destination);
  }
  made->ShowFrame(1, 0);
  made->Refresh();
  if (LWindow* window = made->GetWindow()) window->Select();
  return true;
}
