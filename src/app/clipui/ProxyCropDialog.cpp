/*
 * Runs a modal window in which a crop is set by dragging a rectangle over a preview or by typing
 * into four fields. The crop has two forms, floats in preview coordinates held by the view and
 * whole footage pixels in the fields, and one scale worked out at the start converts between them.
 * The loop in RunProxyCropDialog keeps them in step: a drag or a loaded file rewrites the fields,
 * while an edit is corrected and moves the rectangle. On OK the result is read from the fields,
 * not from the floats.
 */
#include "app/clipui/ProxyCropDialog.h"

#include <algorithm>
#include <cmath>

#include "base/Alerts.h"
#include "base/AppStrings.h"
#include "base/FilePaths.h"
#include "base/PStrings.h"
#include "base/SettingsFiles.h"
#include "graphics/GraphicPort.h"
#include "pixel/warp/TransformBlitPort.h"
#include "platform/classlib/LControl.h"
#include "platform/classlib/LDialogBox.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LWindow.h"
#include "platform/classlib/StDialogHandler.h"
#include "platform/classlib/UMouseTracking.h"
#include "platform/movie/StandardFile.h"
#include "platform/toolbox/QuickDraw.h"
#include "ui/UIControls.h"
#include "ui/text/EditFields.h"
#include "viewers/clip/SubWindowFile.h"

namespace {

// The cast makes a pane of the wrong class fail like a missing one, so callers get a reference
// they need not test.
template <class T>
T& Find(LDialogBox& dialog, PaneIDT id) {
  auto* pane = dynamic_cast<T*>(dialog.FindPaneByID(id));
  if (pane == nullptr) ThrowLException(-1, "crop window: pane {} missing or of another class", id);
  return *pane;
}

// Halves away from zero.
SInt32 Round(double v) { return SInt32(std::round(v)); }

constexpr SInt32 kMsgSaveSubWindowPrompt = 65;  // "Save SubWindow Settings:"
const UInt8 kSubWindowExtension[] = "\x04.sbw";
constexpr const char* kSubWindowWhat = "sub-window file";

void Alert(const std::string& text) {
  Str255 message;
  StdStringToPStr(text, message);
  ShowAlertOnce(message);
}

void SaveCropFile(const std::string& clipName, const float (&crop)[4]) {
  Str255 title, suggested;
  StdStringToPStr(clipName, title);
  MakeDefaultFileName(suggested, title, kSubWindowExtension);
  StandardFileReply reply;
  StandardPutFile(GetAppString(kMsgSaveSubWindowPrompt), suggested, &reply);
  if (!reply.sfGood) return;
  const auto bytes =
      WriteSubWindowRecord(SubWindowRecordFromCrop(crop[0], crop[1], crop[2], crop[3]));
  // A failed write is caught here and shown, so it does not unwind the dialog loop and the crop
  // being edited survives.
  try {
    WriteSettingsFileAt(reply.sfFile, reply.sfReplacing, kSubWindowFileType, kSubWindowExtension,
                        bytes.data(), bytes.size(), kSubWindowWhat);
  } catch (const LException& e) {
    Alert(std::string("The crop could not be saved: ") + e.what());
  }
}

// True with the file's crop in preview coordinates; false for Cancel, a newer version (ignored,
// as the file says nothing this window understands) or a damaged file (with an alert).
bool LoadCropFile(float scale, float (&crop)[4]) {
  const OSType types[] = {kSubWindowFileType};
  StandardFileReply reply;
  StandardGetFile(nullptr, 1, types, &reply);
  if (!reply.sfGood) return false;
  try {
    // One byte past the record tells a longer file without reading all of it.
    const std::vector<uint8_t> bytes =
        ReadSettingsFileAt(reply.sfFile, kSubWindowFileSize + 1, kSubWindowWhat);
    if (bytes.size() > kSubWindowFileSize)
      ThrowLException(paramErr, "{}: more than {} bytes", kSubWindowWhat, kSubWindowFileSize);
    SubWindowRecord record;
    // False leaves quietly, while an LException goes to the alert below. The crop is written only
    // after both are passed.
    if (!ReadSubWindowRecord(bytes.data(), bytes.size(), record)) return false;
    CropFromSubWindowRecord(record, scale, crop);
    return true;
  } catch (const LException& e) {
    Alert(std::string("The crop could not be loaded: ") + e.what());
    return false;
  }
}

}  // namespace

// The larger ratio makes the picture fit on both axes. Footage of 720 x 486 in a view of 360 x 231
// gives 2 and about 2.104; with 2 the picture would be 243 high. The view must have a width and a
// height, as both are divisors.
float ProxyCropScale(const Rect& footage, const Rect& view) {
  const float footW = float(footage.right - footage.left),
              footH = float(footage.bottom - footage.top);
  const float viewW = float(view.right - view.left), viewH = float(view.bottom - view.top);
  return std::max(footW / viewW, footH / viewH);
}

Rect ProxyCropDisplayRect(const Rect& footage, float scale) {
  // In double, so every build truncates the same quotient: 486 / 2.1038961f is just below 231.
  auto divided = [scale](SInt16 v) { return SInt16(std::trunc(double(v) / double(scale))); };
  return Rect{divided(footage.top), divided(footage.left), divided(footage.bottom),
              divided(footage.right)};
}

// With footage from 0 to 720, X 700 and width 100 become 700 and 20, one change; X -5 and width
// 800 become 0 and 720, two changes. The dialog beeps once per change.
int CorrectCropFields(const Rect& footage, CropFields& f) {
  int changed = 0;
  auto set = [&changed](SInt32& field, SInt32 value) {
    if (field != value) ++changed;
    field = value;
  };
  set(f.x, std::clamp<SInt32>(f.x, footage.left, footage.right));
  set(f.y, std::clamp<SInt32>(f.y, footage.top, footage.bottom));
  // Compared with the room left rather than by adding X and W, so a very large typed number cannot
  // overflow the sum.
  if (f.w < 1)
    set(f.w, 1);
  else if (f.w > footage.right - f.x)
    set(f.w, footage.right - f.x);
  if (f.h < 1)
    set(f.h, 1);
  else if (f.h > footage.bottom - f.y)
    set(f.h, footage.bottom - f.y);
  return changed;
}

// The corner is tested first because it overlaps the inside of the rectangle. With right 100 and
// bottom 80 the handle starts at 95, 75, and the grown area takes h from 93 to 101 and v from 73
// to 81.
CropGrab CropGrabAt(const float (&crop)[4], SInt32 h, SInt32 v) {
  const SInt32 handleLeft = SInt32(std::trunc(crop[2] - 5)),
               handleTop = SInt32(std::trunc(crop[3] - 5));
  if (h >= handleLeft - 2 && h < handleLeft + 5 + 2 && v >= handleTop - 2 && v < handleTop + 5 + 2)
    return CropGrab::Corner;
  if (h >= crop[0] && h < crop[2] && v >= crop[1] && v < crop[3]) return CropGrab::Move;
  return CropGrab::None;
}

// The distances are counted from the press, and `from` is the rectangle as it was then, so a cut
// at the picture's edge is undone when the pointer comes back: 20 to 120 moved by -50 gives 0 to
// 70, and moved by 0 gives 20 to 120 again.
void DragCrop(CropGrab grab, const float (&from)[4], SInt32 dh, SInt32 dv, const Rect& image,
              float (&out)[4]) {
  std::copy(std::begin(from), std::end(from), out);
  if (grab == CropGrab::None) return;
  if (grab == CropGrab::Move) {
    out[0] += float(dh);
    out[1] += float(dv);
  }
  out[2] += float(dh);
  out[3] += float(dv);
  out[2] = std::min(out[2], float(image.right));
  out[3] = std::min(out[3], float(image.bottom));
  out[0] = std::max(out[0], 0.0f);
  out[1] = std::max(out[1], 0.0f);
  // Comes after the cuts, since they can leave a side too short. A corner pulled from 100 to 55
  // with the left edge at 50 leaves 5, so the right edge goes to 60.
  if (out[2] - out[0] < 10) out[2] = out[0] + 10;
  if (out[3] - out[1] < 10) out[3] = out[1] + 10;
  out[2] = std::max(out[2], 1.0f);
  out[3] = std::max(out[3], 1.0f);
}

// Sends no message, so the dialog can set the rectangle without hearing it back as a drag.
void CropPreviewView::SetCropRect(const float (&crop)[4]) {
  std::copy(std::begin(crop), std::end(crop), mCrop);
  Refresh();
}

void CropPreviewView::DrawSelf() {
  const Rect frame = GetFrameRect();
  // Made offscreen and copied in one step: drawing straight to the window would not be seen
  // under the copy of the frame.
  StDrawOffscreen offscreen(frame);
  EraseRect(&frame);
  if (!mDisplay.IsEmpty()) {
    const Rect& bounds = mDisplay->Bounds();
    // The picture keeps its own size at the view's top left, which makes preview coordinates plain
    // offsets from that corner.
    const Rect to{frame.top, frame.left, SInt16(frame.top + bounds.bottom - bounds.top),
                  SInt16(frame.left + bounds.right - bounds.left)};
    CopyToCurrentPort(mDisplay, bounds, to);
  }
  Rect outline{SInt16(frame.top + std::trunc(mCrop[1])), SInt16(frame.left + std::trunc(mCrop[0])),
               SInt16(frame.top + std::trunc(mCrop[3])), SInt16(frame.left + std::trunc(mCrop[2]))};
  // Black outside, yellow inside: seen on light and dark frames alike.
  PenNormal();
  ForeColor(blackColor);
  MacFrameRect(&outline);
  MacInsetRect(&outline, 1, 1);
  static const RGBColor kYellow{65535, 65535, 0};
  RGBForeColor(&kYellow);
  MacFrameRect(&outline);
  ForeColor(blackColor);
}

void CropPreviewView::ClickSelf(const SMouseDownEvent& event) {
  const Rect frame = GetFrameRect();
  const SInt32 h0 = event.whereWindow.h - frame.left, v0 = event.whereWindow.v - frame.top;
  const CropGrab grab = CropGrabAt(mCrop, h0, v0);
  if (grab == CropGrab::None || mDisplay.IsEmpty()) return;
  // The pointer is held to the picture, as the rectangle is.
  const Rect image = mDisplay->Bounds();
  auto inside = [](SInt32 x, SInt16 low, SInt16 high) {
    // std::clamp needs a low bound not above the high one; the inner max keeps that for a picture
    // without width or height.
    return std::clamp<SInt32>(x, low, std::max<SInt32>(low, high - 1));
  };
  // The start is held like the later positions, so a grip just outside the picture begins with a
  // difference of 0: in a picture 340 wide, a press at 341 starts from 339.
  const SInt32 startH = inside(h0, image.left, image.right),
               startV = inside(v0, image.top, image.bottom);
  float from[4];
  std::copy(mCrop, mCrop + 4, from);
  MouseSource& mouse = GetMouseSource();
  Point prev = event.whereWindow;
  while (mouse.StillDown()) {
    const Point at = mouse.GetMouse(GetWindow());
    if (at.h != prev.h || at.v != prev.v) {
      prev = at;
      const SInt32 dh = inside(at.h - frame.left, image.left, image.right) - startH;
      const SInt32 dv = inside(at.v - frame.top, image.top, image.bottom) - startV;
      DragCrop(grab, from, dh, dv, image, mCrop);
      if (IsVisible() && GetWindow() != nullptr) {
        // Drawn at once, as this loop keeps control until the button is released.
        StFocusPane focus(*this);
        Draw(nullptr);
      }
    }
    mouse.Pause();
  }
  // A press without a move still snaps a rectangle that is too small or too large.
  if (prev.h == event.whereWindow.h && prev.v == event.whereWindow.v)
    DragCrop(grab, from, 0, 0, image, mCrop);
  Refresh();
  BroadcastMessage(msg_CropDragged, nullptr);
}

// The caller's crop is written only after OK has ended the loop, so Cancel or an exception leaves
// it as it was.
bool RunProxyCropDialog(const ClipRef& ref, Rect& crop, LCommander* superCommander) {
  StDialogHandler handler(kProxyCropDialogID, superCommander);
  LDialogBox& dialog = *handler.GetDialog();
  auto& preview = Find<CropPreviewView>(dialog, 1);
  LEditText* fields[4];
  for (PaneIDT i = 0; i < 4; ++i) {
    fields[i] = &Find<LEditText>(dialog, 2 + i);
    fields[i]->AddListener(&handler);
  }
  preview.AddListener(&handler);
  auto& frames = Find<LPane>(dialog, 9);
  Clip& clip = *ref.GetClip();
  const Rect footage = clip.GetFullFrameRect();
  const float scale = ProxyCropScale(footage, preview.GetFrameRect());
  // Fractions are kept, unlike in the display rectangle: at scale 2 an edge of 101 becomes 50.5
  // and comes back as 101, where a truncated 50 would give 100.
  auto toPreview = [scale](SInt32 v) { return float(double(v) / double(scale)); };
  float box[4] = {toPreview(crop.left), toPreview(crop.top), toPreview(crop.right),
                  toPreview(crop.bottom)};
  const Rect display = ProxyCropDisplayRect(footage, scale);
  GrPortPtr shown;
  GraphicPort::NewOffscreen(shown, display, kPixelFormatBGRA, 0, 0);
  {
    // Scoped so that this reference to the full-size frame ends once the preview is made. The copy
    // reads the port's own bounds, because a frame taken from the clip replaces the buffer made
    // here.
    GrPortPtr full;
    GraphicPort::NewOffscreen(full, footage, kPixelFormatBGRA, 0, 0);
    if (clip.HasFootage())
      clip.ReadFootageFrame(clip.GetCurrentFrame(), full, false);
    else
      full = clip.GetFrame(clip.GetCurrentFrame());
    full->CopyTo(shown, full->Bounds(), shown->Bounds(), kCopyModeCopy, nullptr,
                 TransformBlitEngine);
  }
  preview.SetImage(shown);
  preview.SetCropRect(box);
  auto showCount = [&](const CropFields& f) {
    const std::string count = std::to_string(std::max<SInt32>(
        1, FramesThatFitInBudget(footage, Rect{0, 0, SInt16(f.h), SInt16(f.w)}, 32)));
    Str255 text;
    text[0] = UInt8(count.size());
    std::copy(count.begin(), count.end(), text + 1);
    frames.SetDescriptor(text);
  };
  // Only a field whose value changes is rewritten, and not while it is being typed into: the
  // field tells its value before each key reaches it, so a rewrite would land under the key.
  // It is corrected once it loses the keyboard (it tells its value again then), or at OK.
  auto showFields = [&](const CropFields& f, bool all) {
    const SInt32 values[4] = {f.x, f.y, f.w, f.h};
    for (int i = 0; i < 4; ++i) {
      if (!all && (fields[i]->GetValue() == values[i] || LCommander::GetTarget() == fields[i]))
        continue;
      // Silenced, or the rewrite could come back to the loop as an edit and replace the fractional
      // box with one made from rounded fields.
      StStopBroadcasting quiet(fields[i]);
      fields[i]->SetValue(values[i]);
    }
    showCount(f);
  };
  const double s = scale;
  showFields(
      CropFields{Round(box[0] * s), Round(box[1] * s), Round(std::max(0.0f, box[2] - box[0]) * s),
                 Round(std::max(0.0f, box[3] - box[1]) * s)},
      true);
  for (;;) {
    const MessageT message = handler.DoDialog();
    if (message == msg_Cancel) return false;
    if (message == msg_OK) break;
    // The fields follow a dragged or loaded rectangle, halves rounded up.
    auto fieldsFromBox = [&] {
      auto footagePixels = [s](float v) { return SInt32(std::trunc(double(v) * s + 0.5)); };
      showFields(CropFields{footagePixels(box[0]), footagePixels(box[1]),
                            footagePixels(std::max(0.0f, box[2] - box[0])),
                            footagePixels(std::max(0.0f, box[3] - box[1]))},
                 true);
    };
    if (message == msg_CropDragged) {
      preview.GetCropRect(box);
      fieldsFromBox();
      continue;
    }
    if (message == 'Save') {
      preview.GetCropRect(box);
      SaveCropFile(clip.GetName(), box);
      continue;
    }
    if (message == 'Load') {
      float loaded[4];
      if (!LoadCropFile(scale, loaded)) continue;
      // A rectangle saved for larger footage is cut to this picture.
      box[0] = std::clamp(loaded[0], 0.0f, float(display.right - 1));
      box[1] = std::clamp(loaded[1], 0.0f, float(display.bottom - 1));
      // Relies on the left edge being held already: in a picture 340 wide, a loaded 400 to 500
      // becomes 339 to 340.
      box[2] = std::clamp(loaded[2], box[0] + 1, std::max(box[0] + 1, float(display.right)));
      box[3] = std::clamp(loaded[3], box[1] + 1, std::max(box[1] + 1, float(display.bottom)));
      preview.SetCropRect(box);
      fieldsFromBox();
      continue;
    }
    // Numbers 2 to 5 match the pane ids of the fields; another message just goes back to waiting.
    if (message < 2 || message > 5) continue;
    CropFields f{fields[0]->GetValue(), fields[1]->GetValue(), fields[2]->GetValue(),
                 fields[3]->GetValue()};
    const int corrected = CorrectCropFields(footage, f);
    showFields(f, false);
    if (ViewBackend* backend = dialog.GetWindowBackend())
      for (int i = 0; i < corrected; ++i) backend->Beep();
    box[0] = toPreview(f.x);
    box[1] = toPreview(f.y);
    box[2] = toPreview(f.w) + box[0];
    box[3] = toPreview(f.h) + box[1];
    preview.SetCropRect(box);
  }
  CropFields f{fields[0]->GetValue(), fields[1]->GetValue(), fields[2]->GetValue(),
               fields[3]->GetValue()};
  // Needed again here: the field with the keyboard may still show an uncorrected entry, and values
  // from a drag or a load were only rounded. At scale 1.5, edges 1 and 12 give X 2 and width 17,
  // which ends at 19; in footage 18 wide the width becomes 16.
  CorrectCropFields(footage, f);
  crop = Rect{SInt16(f.y), SInt16(f.x), SInt16(f.y + f.h), SInt16(f.x + f.w)};
  return true;
}
