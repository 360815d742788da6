/*
 * Runs the modal difference matte dialog, which compares the canvas's current frame with a plate
 * frame and shows the matte, the foreground or the plate. Four slider rows give three thresholds
 * and a softness; readValues turns them into limits and lookup tables, and compute uses these to
 * fill an 8-bit matte and its 32-bit copy for display. So readValues has to run before compute
 * whenever a row may have changed. The plate list and the plate frame source are also offered to
 * other callers. Composition views are rendered at their current time, other views read from their
 * clip.
 */
#include "app/filmimage/DifferenceMatteDialog.h"

#include <algorithm>
#include <cstring>

#include "app/shell/SmallDialogs.h"
#include "app/shell/WindowServices.h"
#include "base/AppStrings.h"
#include "base/PStrings.h"
#include "base/SettingsFiles.h"
#include "comp/NodeGraph.h"
#include "graphics/PixelFormat.h"
#include "graphics/StLockPxls.h"
#include "imageops/mattes/DifferenceMatte.h"
#include "imageops/mattes/DifferenceSettings.h"
#include "pixel/colour/DifferenceMatteRows.h"
#include "platform/classlib/LControl.h"
#include "platform/classlib/LDialogBox.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LWindow.h"
#include "platform/classlib/StDialogHandler.h"
#include "platform/movie/StandardFile.h"
#include "ui/rows/Attachments.h"
#include "ui/sliders/HorzSlider.h"
#include "viewers/GWorldView.h"
#include "viewers/clip/ClipView.h"
#include "viewers/comp/CompView.h"

namespace {

enum : MessageT {
  msg_SliderMoved = 50345,
  msg_ZoomPreviewIn = 50462,
  msg_ZoomPreviewOut = 50463,
  // 'Clen' is the pane ID of the plate pop-up as well, found under the same code below.
  msg_ChoosePlate = 'Clen',
  msg_LoadSettings = 'Load',
  msg_SaveSettings = 'Save',
};
constexpr OSType kDifferenceFileType = 0x44696666;  // 'Diff'

template <typename Pane>
Pane& FindPane(LDialogBox& dialog, PaneIDT id) {
  auto* pane = dynamic_cast<Pane*>(dialog.FindPaneByID(id));
  if (pane == nullptr) ThrowLException(-1, "difference dialog: pane {} missing", id);
  return *pane;
}

// A composition view's frame number is its composition's current time; its output clip holds
// only the frame last rendered.
CompView* AsComposition(FilmClass& view) {
  // A composition view with no composition set gives null too, and its callers then treat it as a
  // plain clip view.
  auto* comp = dynamic_cast<CompView*>(&view);
  return comp != nullptr && comp->GetComposition() != nullptr ? comp : nullptr;
}

GrPortPtr CurrentFrame(FilmClass& view) {
  GrPortPtr frame;
  if (CompView* comp = AsComposition(view)) {
    const NodeGraph& graph = comp->GetComposition()->GetNodeGraph();
    // The graph keeps a time, so it is turned into a frame number before rendering.
    frame = comp->RenderFramePort(graph.TimeToFrame(graph.GetCurrentTime()));
  } else {
    Clip& clip = view.GetClip();
    frame = clip.GetFrame(clip.GetCurrentFrame());
  }
  if (!frame) ThrowLException(kNilPointerError, "difference dialog: the current frame has no port");
  return frame;
}

// An arrow key on a view: left and right step a frame (wrapping), up shows the last frame and
// down the first; a composition steps its time over its duration.
void MoveView(FilmClass& view, MessageT key) {
  if (CompView* comp = AsComposition(view)) {
    NodeGraph& graph = comp->GetComposition()->GetNodeGraph();
    // Held to at least 1 so that the clamp on the next line has a valid range even for a duration
    // of 0.
    const SInt32 last = std::max<SInt32>(comp->GetComposition()->GetDuration(), 1);
    SInt32 frame = std::clamp<SInt32>(graph.TimeToFrame(graph.GetCurrentTime()), 1, last);
    // Frames count from 1 and wrap: with a duration of 100, left from 1 goes to 100 and right from
    // 100 goes to 1.
    if (key == msg_KeyLeft) frame = frame == 1 ? last : frame - 1;
    if (key == msg_KeyRight) frame = frame == last ? 1 : frame + 1;
    if (key == msg_KeyUp) frame = last;
    if (key == msg_KeyDown) frame = 1;
    graph.SetCurrentTime(graph.FrameToTime(frame));
    comp->Refresh();
    return;
  }
  if (key == msg_KeyLeft || key == msg_KeyRight) {
    view.StepFrame(key == msg_KeyLeft, true);
  } else {
    const ClipFrameRange& range = view.GetClip().GetFrameRange();
    // An empty range has no first or last frame to show, so it stops here.
    if (range.empty) ThrowLException(-1, "difference dialog: a clip without frames");
    view.ShowFrame(key == msg_KeyUp ? range.last : range.first, 0);
  }
}

// A threshold row: slider and field follow each other; `shown` is the value both last agreed on,
// so the one that differs from it is the one the user moved.
struct SliderRow {
  CXHorzSlider* slider;
  LEditText* field;
  SInt32 shown;

  // Puts one value in the slider, the field and shown together, so the next Follow sees no
  // difference.
  void Set(SInt32 value) {
    shown = std::clamp<SInt32>(value, 0, 255);
    slider->SetValue(shown);
    field->SetValue(shown);
  }
  SInt32 Follow() {
    // The slider is asked first, so if both differ from shown, the slider's value wins and
    // overwrites the field.
    if (slider->GetValue() != shown) {
      Set(slider->GetValue());
    } else {
      Str255 text;
      field->GetDescriptor(text);
      const SInt32 typed = std::clamp<SInt32>(ParseFieldInteger(text), 0, 255);
      if (typed != shown) {
        // The field is not rewritten, which leaves the text alone while the user types: 300 counts
        // as 255 and moves the slider there, but the field still reads 300.
        shown = typed;
        slider->SetValue(typed);
      }
    }
    return shown;
  }
};

}  // namespace

// Follows the order of the view list and leaves out views without a clip. The pop-ups' item
// numbers index this list, so item 1 is its first entry.
std::vector<FilmClass*> DifferencePlateViews() {
  std::vector<FilmClass*> views;
  for (ClipView* view : ClipView::GetViewList())
    if (auto* film = dynamic_cast<FilmClass*>(view); film != nullptr && film->HasClip())
      views.push_back(film);
  return views;
}

// The function returned holds a plain pointer to the view or its clip, so it must not be called
// after the plate is gone. For a clip, a frame outside its range gives an empty port instead of a
// lookup.
imageops::PlateFrames DifferencePlateFrames(FilmClass& plate) {
  if (CompView* comp = AsComposition(plate))
    return [comp](SInt32 frame) { return comp->RenderFramePort(frame); };
  Clip* clip = &plate.GetClip();
  return [clip](SInt32 frame) {
    return clip->GetFrameRange().Contains(frame) ? clip->GetFrame(frame) : GrPortPtr();
  };
}

bool RunDifferenceMatteDialog(FilmClass& canvas, SInt32& plateIndex, UInt16 (&thresholds)[3],
                              SInt32& colourSpace, SInt32& softness,
                              const FilmImageContext& context) {
  if (!canvas.HasClip()) ThrowLException(kNilPointerError, "difference dialog: no clip");
  StKeepTarget keep(SwitchTargetToFrontDocument);
  StDialogHandler handler(20000, context.SuperCommander());
  LDialogBox& dialog = *handler.GetDialog();
  dialog.AddAttachment(new LKeyNavigateAttachment(&handler));
  auto& preview = FindPane<GWorldView>(dialog, 32);
  FindPane<LControl>(dialog, 2);       // zoom in
  FindPane<LControl>(dialog, 3);       // zoom out
  FindPane<LRadioButton>(dialog, 60);  // "Matte": the preview shows the matte otherwise
  auto& showForeground = FindPane<LRadioButton>(dialog, 61);
  auto& showPlate = FindPane<LRadioButton>(dialog, 62);
  auto& rgb = FindPane<LRadioButton>(dialog, 51);
  auto& hsv = FindPane<LRadioButton>(dialog, 52);
  auto& foregroundName = FindPane<LPane>(dialog, 'Fgrd');
  auto& plates = FindPane<LPopupButton>(dialog, 'Clen');
  // The second caption is pane 43 and the third pane 42. This order matches captions to rows, and
  // nameRows relies on it.
  LPane* captions[3] = {&FindPane<LPane>(dialog, 41), &FindPane<LPane>(dialog, 43),
                        &FindPane<LPane>(dialog, 42)};
  SliderRow rows[4];
  // Slider first, then field. The field IDs 4, 14, 24 and 34 come back as messages in the loop
  // below.
  const PaneIDT kRowPanes[4][2] = {{5, 4}, {15, 14}, {25, 24}, {35, 34}};
  for (int i = 0; i < 4; ++i) {
    rows[i].slider = &FindPane<CXHorzSlider>(dialog, kRowPanes[i][0]);
    rows[i].field = &FindPane<LEditText>(dialog, kRowPanes[i][1]);
    rows[i].field->SetKeyFilter(ArrowPassingIntegerFilter);
    // Rows 0 to 2 are the thresholds and row 3 is the softness; Set holds each to 0..255.
    rows[i].Set(i < 3 ? thresholds[i] : softness);
  }

  Str255 name;
  if (LWindow* window = canvas.GetWindow())
    foregroundName.SetDescriptor(window->GetDescriptor(name));
  const std::vector<FilmClass*> views = DifferencePlateViews();
  for (FilmClass* view : views) {
    name[0] = 0;
    if (LWindow* window = view->GetWindow()) window->GetDescriptor(name);
    plates.AppendItem(name);
  }
  // Has to come before views.front(), which needs at least one entry.
  if (views.empty()) ThrowLException(kNilPointerError, "difference dialog: no view to compare");
  // Opens on the first plate, in step with views.front(); plateIndex is written on OK and not read
  // here.
  plates.SetValue(1);
  FilmClass* plate = views.front();

  // Each row named by the component its threshold compares.
  const auto nameRows = [&](bool isHsv) {
    // Three strings in a row for each colour space: 32 to 34 for RGB, 35 to 37 for HSV.
    const SInt32 first = isHsv ? 35 : 32;  // "Hue", "Saturation", "Value" or "Red", ...
    for (int i = 0; i < 3; ++i) {
      Str255 text;
      GetAppStringCopy(first + i, text);
      captions[i]->SetDescriptor(text);
    }
  };
  (colourSpace == 0 ? rgb : hsv).SetValue(1);
  nameRows(colourSpace != 0);

  const Rect bounds = CurrentFrame(canvas)->Bounds();
  GrPortPtr matte;
  GraphicPort::NewOffscreen(matte, bounds, kPixelFormatGrey, 0, 0);
  {
    StLockPxls lock(matte, kLockWrite, kLockWait);
    // Clears whole rows, padding included. If the first plate doesn't fit the foreground, compute
    // skips the matte and the pane shows this zeroed one as black.
    std::memset(lock.GetBaseAddr(), 0, size_t(matte->GetRowBytes()) * size_t(matte->GetHeight()));
  }
  // The pane shows the matte as the canvas's matte channel does, through a 32-bit copy: grey
  // level = matte value.
  GrPortPtr matteShown;
  GraphicPort::NewOffscreen(matteShown, bounds, kPixelFormatBGRA, 0, 0);
  // Copies each matte byte to the three colour bytes and sets the fourth to 255. Each port is
  // stepped by its own row bytes.
  const auto showMatteValues = [&] {
    StLockPxls from(matte, kLockRead, kLockWait), to(matteShown, kLockWrite, kLockWait);
    const auto* m = reinterpret_cast<const UInt8*>(from.GetBaseAddr());
    auto* d = reinterpret_cast<UInt8*>(to.GetBaseAddr());
    for (SInt32 y = 0; y < matte->GetHeight(); ++y) {
      const UInt8* row = m + ptrdiff_t(y) * matte->GetRowBytes();
      UInt8* out = d + ptrdiff_t(y) * matteShown->GetRowBytes();
      for (SInt32 x = 0; x < matte->GetWidth(); ++x, out += 4)
        out[0] = out[1] = out[2] = row[x], out[3] = 255;
    }
  };
  GrPortPtr foreground = CurrentFrame(canvas), plateFrame = CurrentFrame(*plate);
  // Three tables of 256 entries back to back, starting at 0, 256 and 512, one for each threshold.
  UInt8 tables[768];
  UInt16 limits[3];
  const auto readValues = [&] {
    // Writes through the caller's references, so thresholds and softness follow each change at
    // once; colourSpace and plateIndex wait for OK.
    for (int i = 0; i < 3; ++i) thresholds[i] = UInt16(rows[i].Follow());
    // Read before the tables are built, since each of them depends on the softness as well as on
    // its own threshold.
    softness = rows[3].Follow();
    for (int k = 0; k < 3; ++k) {
      limits[k] = thresholds[k];
      colour::BuildDifferenceTable(*reinterpret_cast<UInt8(*)[256]>(tables + 256 * k),
                                   thresholds[k], softness);
    }
  };
  // A plate of another frame layout has no matte to show: the preview stays as it was and the
  // command refuses it.
  const auto compute = [&](bool asHsv) {
    // Size, row bytes and a depth of 32 must agree in both ports, as one layout is assumed for the
    // two. Otherwise the matte keeps its former contents and is copied for display again.
    if (plateFrame->GetWidth() == foreground->GetWidth() &&
        plateFrame->GetHeight() == foreground->GetHeight() &&
        plateFrame->GetRowBytes() == foreground->GetRowBytes() &&
        plateFrame->GetPixelDepth() == 32 && foreground->GetPixelDepth() == 32)
      imageops::DifferenceMatte(foreground, plateFrame, matte, limits, tables, asHsv);
    showMatteValues();
  };
  // Foreground and plate are asked for by their radios; with neither on, the matte is shown.
  const auto shown = [&]() -> GrPortPtr {
    if (showForeground.GetValue() != 0) return foreground;
    if (showPlate.GetValue() != 0) return plateFrame;
    return matteShown;
  };

  preview.SetMainImage(matteShown);
  // The colour space last computed, which the loop compares with the radio to notice a switch.
  bool shownHsv = colourSpace != 0;
  readValues();
  compute(shownHsv);
  rows[0].field->SelectAll();
  LCommander::SwitchTarget(rows[0].field);

  for (;;) {
    const MessageT message = handler.DoDialog();
    // The radios are read as they stand, whatever message a click left: turning one on turns
    // another off.
    if ((hsv.GetValue() != 0) != shownHsv) {
      shownHsv = hsv.GetValue() != 0;
      nameRows(shownHsv);
      readValues();
      compute(shownHsv);
      preview.Refresh();
    }
    // Sets the image only when another port is wanted, so messages that change nothing cause no
    // redraw here.
    if (!(shown() == preview.GetMainImage())) {
      preview.SetMainImage(shown());
      preview.Refresh();
    }
    switch (message) {
      // The four field IDs and the sliders' shared message lead to the same work, because Follow
      // finds out which control moved.
      case 4:
      case 14:
      case 24:
      case 34:
      case msg_SliderMoved:
        readValues();
        compute(shownHsv);
        preview.Refresh();
        break;
      case msg_ZoomPreviewIn:
        preview.ZoomIn();
        break;
      case msg_ZoomPreviewOut:
        preview.ZoomOut();
        break;
      case msg_KeyLeft:
      case msg_KeyRight:
      case msg_KeyUp:
      case msg_KeyDown: {
        // The canvas itself as plate moves once.
        std::vector<FilmClass*> moved{&canvas};
        // Without this test a canvas compared with itself would step two frames for one key.
        if (plate != &canvas) moved.push_back(plate);
        for (FilmClass* view : moved) MoveView(*view, message);
        // Both frames are fetched again because either view may now stand on another one. The
        // tables stay valid, as an arrow key changes no threshold.
        foreground = CurrentFrame(canvas);
        plateFrame = CurrentFrame(*plate);
        compute(shownHsv);
        preview.SetMainImage(shown());
        preview.Refresh();
        break;
      }
      case msg_ChoosePlate: {
        const SInt32 item = plates.GetValue();
        // An item outside the list keeps the plate chosen before.
        if (item >= 1 && item <= SInt32(views.size())) plate = views[size_t(item - 1)];
        plateFrame = CurrentFrame(*plate);
        readValues();
        compute(shownHsv);
        preview.SetMainImage(shown());
        preview.Refresh();
        break;
      }
      case msg_LoadSettings: {
        const OSType types[] = {kDifferenceFileType};
        StandardFileReply reply;
        StandardGetFile(nullptr, 1, types, &reply);
        // A cancelled file dialog leaves rows, radios and matte untouched.
        if (!reply.sfGood) break;
        const std::vector<uint8_t> bytes = ReadSettingsFileAt(
            reply.sfFile, imageops::kDifferenceSettingsSize, "difference settings");
        const imageops::DifferenceSettings loaded =
            imageops::ReadDifferenceSettings(bytes.data(), bytes.size());
        // Set moves slider and field together, so the Follow calls inside readValues take the
        // loaded numbers and see nothing as moved by hand.
        for (int i = 0; i < 3; ++i) rows[i].Set(loaded.thresholds[i]);
        rows[3].Set(loaded.softness);
        (loaded.rgb != 0 ? rgb : hsv).SetValue(1);
        // Brought in line with the radio here, so the check at the top of the loop doesn't do the
        // same work again at the next message.
        shownHsv = loaded.rgb == 0;
        nameRows(shownHsv);
        readValues();
        compute(shownHsv);
        preview.Refresh();
        break;
      }
      case msg_SaveSettings: {
        imageops::DifferenceSettings saved;
        // Goes through Follow, so a number typed just before Save is included.
        for (int i = 0; i < 3; ++i) saved.thresholds[i] = UInt16(rows[i].Follow());
        saved.softness = rows[3].Follow();
        // The file's flag runs opposite to colourSpace: RGB is 1 in the file and 0 in colourSpace.
        saved.rgb = rgb.GetValue() != 0 ? 1 : 0;
        Str255 prompt, suggested;
        PStrFromCStr(prompt, "Save Diff Matte Settings as:");
        GetAppStringCopy(130, suggested);  // "Untitled"
        StandardFileReply reply;
        StandardPutFile(prompt, suggested, &reply);
        if (reply.sfGood) {
          // A Pascal string: the length byte 5, then the five characters.
          static const UInt8 kExtension[] = "\x05.Diff";
          const auto bytes = imageops::WriteDifferenceSettings(saved);
          WriteSettingsFileAt(reply.sfFile, reply.sfReplacing, kDifferenceFileType, kExtension,
                              bytes.data(), bytes.size(), "difference settings");
        }
        break;
      }
      case msg_OK:
        // Reads the rows once more, so a value typed last is taken even if no field message came
        // before OK.
        readValues();
        colourSpace = rgb.GetValue() != 0 ? 0 : 1;
        // Stored as the pop-up's item, counted from 1 in the order of DifferencePlateViews.
        plateIndex = plates.GetValue();
        return true;
      case msg_Cancel:
        return false;
      default:
        break;
    }
  }
}
