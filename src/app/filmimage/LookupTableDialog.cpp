/*
 * Draws and edits 256-entry lookup tables, plotted directly with the mouse or filled from a
 * spline, and runs the modal dialog around that view. The view borrows the tables and the spline
 * from the dialog's state; when a press ends it calls the edited action, which writes the preview
 * frame and redraws the canvas. Whether the view holds a spline is what marks the mode, and
 * drawing, clicks, Load and Save branch on it. The tables are copied to the program's store on OK
 * and Cancel alike, so only the return value tells the caller whether to apply them.
 */
#include "app/filmimage/LookupTableDialog.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "app/shell/SmallDialogs.h"
#include "app/shell/WindowServices.h"
#include "base/AppStrings.h"
#include "base/SettingsFiles.h"
#include "imageops/adjust/LookupFiles.h"
#include "imageops/adjust/Preview.h"
#include "platform/classlib/LControl.h"
#include "platform/classlib/LDialogBox.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/StDialogHandler.h"
#include "platform/classlib/UMouseTracking.h"
#include "platform/classlib/UReanimator.h"
#include "platform/classlib/URegistrar.h"
#include "platform/movie/StandardFile.h"
#include "platform/toolbox/QuickDraw.h"
#include "ui/UIControls.h"
#include "viewers/clip/ClipView.h"

LUTView::LUTView(const SPaneInfo& info) : LView(info) {}

// The clamp keeps a value outside the channel range from indexing past the tables: -1 becomes 0.
void LUTView::SetChannel(int channel) {
  mChannel = std::clamp(channel, 0, int(imageops::kLookupAlpha));
  Refresh();
}

void LUTView::SetCurve(Spline* curve) {
  mCurve = curve;
  Refresh();
}

// The mouse loops call this directly after taking the focus, so it repaints the whole frame,
// background first. A curve takes precedence over the tables; with neither set the view stays
// white.
void LUTView::DrawSelf() {
  const Rect frame = GetFrameRect();
  // Window ports take their drawing through an offscreen copy.
  StDrawOffscreen offscreen(frame);
  static const RGBColor kWhite{0xFFFF, 0xFFFF, 0xFFFF}, kBlack{0, 0, 0};
  PenNormal();
  RGBForeColor(&kWhite);
  PaintRect(&frame);
  RGBForeColor(&kBlack);
  if (mCurve != nullptr) {
    // Each control point a ring 4 pixels across, the current one in a second ring 8 across;
    // then the curve's value at every column, counted up from the bottom edge.
    const SInt16 height = SInt16(frame.bottom - frame.top);
    // Spline points are numbered from 1; index 0 means no point.
    for (SInt16 i = mCurve->CountPoints(); i >= 1; --i) {
      SInt32 x = 0, y = 0;
      mCurve->GetPoint(i, x, y);
      // Spline y grows upward and window v downward: in a view 256 high, y 0 falls on row top +
      // 255 and y 255 on row top.
      const SInt16 h = SInt16(frame.left + x), v = SInt16(frame.top + (height - 1) - y);
      PenSize(2, 2);
      const Rect handle{SInt16(v - 2), SInt16(h - 2), SInt16(v + 2), SInt16(h + 2)};
      FrameOval(&handle);
      PenNormal();
      if (i == mCurve->GetCurrentPoint()) {
        const Rect ring{SInt16(v - 4), SInt16(h - 4), SInt16(v + 4), SInt16(h + 4)};
        FrameOval(&ring);
      }
    }
    for (SInt16 i = 0; i < frame.right - frame.left; ++i) {
      const SInt32 y = mCurve->Evaluate(i);
      // Columns where the curve's value leaves the view get no dot, so nothing is painted above or
      // below the frame.
      if (y < 0 || y >= height) continue;
      const SInt16 v = SInt16(frame.top + (height - 1) - y);
      const Rect dot{v, SInt16(frame.left + i), SInt16(v + 1), SInt16(frame.left + i + 1)};
      PaintRect(&dot);
    }
    return;
  }
  if (mTables == nullptr) return;
  const uint8_t* table = mTables->Table(mChannel);
  // The fixed 255 relies on a view 256 pixels high; an entry of 200 is drawn at row top + 55.
  MoveTo(frame.left, SInt16(frame.top + 255 - table[0]));
  for (int i = 1; i < 256; ++i)
    MacLineTo(SInt16(frame.left + i), SInt16(frame.top + 255 - table[i]));
}

// Follows one press on a single point until the button comes up. Moving the point redraws only
// this view; the master table and the canvas preview follow once, after the loop.
void LUTView::ClickCurve(const SMouseDownEvent& event) {
  const Rect frame = GetFrameRect();
  const SInt32 width = frame.right - frame.left, height = frame.bottom - frame.top;
  // A click near a point in both x and y takes it; elsewhere a point is added, or the one
  // within the tolerance in x taken.
  SInt32 x = event.whereWindow.h - frame.left, y = (height - 1) - (event.whereWindow.v - frame.top);
  SInt16 index = mCurve->FindPoint(x, y, false);
  if (index == 0) index = mCurve->AddPoint(event.whereWindow.h - frame.left, y);
  // No point was taken or added, so the curve is unchanged and the edited action is not called.
  if (index == 0) return;
  SInt32 px = 0, py = 0;
  mCurve->GetPoint(index, px, py);
  mCurve->MovePoint(index, px, py);  // current, where it is
  {
    StFocusPane focus(*this);
    DrawSelf();
  }
  MouseSource& mouse = GetMouseSource();
  bool first = true;
  Point handled{0, 0};
  while (mouse.StillDown()) {
    Point now = mouse.GetMouse(GetWindow());
    SInt32 h = now.h - frame.left, v = now.v - frame.top;
    // Dragged well off the left or right: an inner point goes.
    if ((h < -20 || h > width + 20) && index != 1 && index != mCurve->CountPoints()) {
      // The index no longer names this point once it is removed, so tracking ends here even with
      // the button still down. In a view 256 wide this takes h below -20 or above 276. The first
      // and last points are exempt, which keeps both ends of the curve.
      mCurve->RemovePoint(index);
      StFocusPane focus(*this);
      DrawSelf();
      break;
    }
    // A smaller excursion is held at the edge, so in a 256 by 256 view a dragged point stays
    // within 0 to 255 on both axes.
    h = std::clamp<SInt32>(h, 0, width - 1);
    v = std::clamp<SInt32>(v, 0, height - 1);
    // The starting value of handled, (0, 0), is also a real position, so first lets the opening
    // pass through; after that only a changed position costs a redraw.
    if (first || h != handled.h || v != handled.v) {
      first = false;
      handled = Point{SInt16(v), SInt16(h)};
      mCurve->MovePoint(index, h, (height - 1) - v);
      StFocusPane focus(*this);
      DrawSelf();
    }
    mouse.Pause();
  }
  if (mTables != nullptr) mTables->FillMasterFromCurve(*mCurve);
  if (mEdited != nullptr) mEdited(mContext);
}

void LUTView::ClickSelf(const SMouseDownEvent& event) {
  if (mCurve != nullptr) {
    ClickCurve(event);
    return;
  }
  if (mTables == nullptr) return;
  const Rect frame = GetFrameRect();
  MouseSource& mouse = GetMouseSource();
  // Point takes v before h. Rows go to the tables counted from the top, without the flip that
  // ClickCurve makes for the spline.
  Point last{SInt16(event.whereWindow.v - frame.top), SInt16(event.whereWindow.h - frame.left)};
  mTables->Plot(mChannel, last.h, last.v);
  {
    StFocusPane focus(*this);
    DrawSelf();
  }
  while (mouse.StillDown()) {
    Point now = mouse.GetMouse(GetWindow());
    now.h = SInt16(now.h - frame.left);
    now.v = SInt16(now.v - frame.top);
    if (now.h != last.h || now.v != last.v) {
      // Mouse samples can lie many columns apart; a line from the previous sample also sets the
      // entries between them, which single plots would skip.
      mTables->PlotLine(mChannel, last.h, last.v, now.h, now.v);
      last = now;
      StFocusPane focus(*this);
      DrawSelf();
    }
    mouse.Pause();
  }
  if (mEdited != nullptr) mEdited(mContext);
}

namespace {

LPane* MakeLUTView(const SViewRecord& record, const SViewContext& context) {
  return new LUTView(record.PaneInfo(context.superView));
}

enum : MessageT {
  msg_LookupChannel = 50182,
  msg_LookupReset = 50183,
  msg_LookupLoad = 50185,
  msg_LookupSave = 50186,
};
constexpr OSType kArbitraryMapType = 0x38424C54;  // '8BLT'
constexpr OSType kCurveType = 0x38425343;         // '8BSC'
// In view pixels along x; new diagonals and loaded curves get the same value, so clicks pick
// points alike on both.
constexpr SInt32 kCurveTolerance = 4;

template <typename Pane>
Pane& FindLookupPane(LDialogBox& dialog, PaneIDT id) {
  // A pane of another class under this number also casts to null, so a mismatched view throws just
  // as a missing pane does.
  auto* pane = dynamic_cast<Pane*>(dialog.FindPaneByID(id));
  if (pane == nullptr) ThrowLException(-1, "lookup table dialog: pane {} missing", id);
  return *pane;
}

// At most the first 1024 bytes of the file; every failure of the file throws with its error.
std::vector<uint8_t> ReadSettingsFile(const FSSpec& spec) {
  return ReadSettingsFileAt(spec, imageops::kSettingsReadLimit, "lookup table file");
}

void WriteSettingsFile(const FSSpec& spec, bool replacing, OSType type,
                       const std::vector<uint8_t>& bytes) {
  // Pascal strings: the leading byte, 5, counts the characters of the extension with its dot.
  static const UInt8 kMapExtension[] = "\x05.8BLT", kCurveExtension[] = "\x05.8BSC";
  WriteSettingsFileAt(spec, replacing, type, type == kCurveType ? kCurveExtension : kMapExtension,
                      bytes.data(), bytes.size(), "lookup table file");
}

// What the edited action reaches through its void pointer. It owns the tables and the spline; the
// view, preview frame and canvas are borrowed and must be set before UpdatePreview runs.
struct DialogState {
  imageops::LookupTables tables;
  // Stays allocated after a return to pencil mode, when only the view lets go of it; the next
  // diagonal or loaded curve replaces it.
  std::unique_ptr<Spline> curve;  // curve mode while there is one
  imageops::StPreviewFrame* shown = nullptr;
  LUTView* view = nullptr;
  FilmClass* canvas = nullptr;
  void UpdatePreview() {
    tables.Preview(view->GetChannel(), shown->Frame(), shown->Preview());
    canvas->DrawNow();
  }
};

}  // namespace

void RegisterLookupTableViewClass() {
  URegistrar::RegisterPaneClass(LUTView::class_ID, MakeLUTView);
}

// The order of the locals matters, since they are destroyed in reverse: the store copy runs first,
// while the tables still exist, then the dialog goes with the view that points into state, then
// state, and the preview frame last.
bool RunLookupTableDialog(FilmClass& canvas, FilmCanvas& film, const FilmImageContext& context) {
  imageops::StPreviewFrame shown(film);
  DialogState state;
  state.shown = &shown;
  state.canvas = &canvas;
  StKeepTarget keep(SwitchTargetToFrontDocument);
  StDialogHandler handler(21012, context.SuperCommander());
  LDialogBox& dialog = *handler.GetDialog();
  LUTView& view = FindLookupPane<LUTView>(dialog, 1);
  auto& channel = FindLookupPane<LPopupButton>(dialog, 2);
  auto& curveRadio = FindLookupPane<LRadioButton>(dialog, 8);
  state.view = &view;
  view.SetTables(&state.tables);
  view.SetChannel(imageops::kLookupRGB);
  view.SetEditedAction([](void* s) { static_cast<DialogState*>(s)->UpdatePreview(); }, &state);
  channel.SetValue(1);
  // The tables go to the store however the dialog ends.
  struct StStore {
    const imageops::LookupTables& tables;
    ~StStore() { tables.CopyToStore(imageops::LookupStore()); }
  } store{state.tables};
  // Curve mode starts on the diagonal; the tables keep their entries until the curve is edited.
  const auto newDiagonal = [&] {
    // For a 256 by 256 view the ends are (0, 0) and (255, 255), so each input maps to itself.
    const Rect frame = view.GetFrameRect();
    state.curve = std::make_unique<Spline>(0, 0, frame.right - frame.left - 1,
                                           frame.bottom - frame.top - 1, kCurveTolerance);
    view.SetCurve(state.curve.get());
  };
  for (;;) {
    // The mode is settled before the message is handled, so Reset, Load and Save below see the
    // mode the radios show. Leaving curve mode and coming back starts a new diagonal; the earlier
    // curve is not restored.
    const MessageT message = handler.DoDialog();
    // The mode follows its radios, whatever message the click left: turning one on turns the
    // other off.
    if (curveRadio.GetValue() != 0 && view.GetCurve() == nullptr)
      newDiagonal();
    else if (curveRadio.GetValue() == 0 && view.GetCurve() != nullptr)
      view.SetCurve(nullptr);
    switch (message) {
      case msg_OK:
        return true;
      case msg_Cancel:
        return false;
      case msg_LookupChannel:
        // Popup items count from 1 and channels from 0: item 2 is channel 1.
        view.SetChannel(channel.GetValue() - 1);
        break;
      case msg_LookupReset:
        state.tables.Reset(view.GetChannel());
        // This replaces only the spline; the table values come from the Reset above.
        if (view.GetCurve() != nullptr) newDiagonal();
        state.UpdatePreview();
        view.Refresh();
        break;
      case msg_LookupLoad: {
        const bool curveMode = view.GetCurve() != nullptr;
        const OSType types[] = {curveMode ? kCurveType : kArbitraryMapType};
        StandardFileReply reply;
        StandardGetFile(nullptr, 1, types, &reply);
        if (!reply.sfGood) break;
        // A read error is not caught here: it leaves the dialog as an exception, and the locals
        // still copy the tables to the store and close the dialog on the way out.
        const std::vector<uint8_t> bytes = ReadSettingsFile(reply.sfFile);
        if (curveMode) {
          const std::vector<imageops::CurvePoint> points =
              imageops::ReadCurveFile(bytes.data(), bytes.size());
          // A file that yields no points leaves the present curve and tables as they were.
          if (points.empty()) break;
          // Added in turn: a point within the tolerance in x of an earlier one only selects it.
          state.curve = std::make_unique<Spline>();
          state.curve->SetTolerance(kCurveTolerance);
          for (const imageops::CurvePoint& p : points) state.curve->AddPoint(p.x, p.y);
          // The old spline was destroyed when the new one was assigned, and the view points to it
          // until this call, so nothing may draw in between.
          view.SetCurve(state.curve.get());
          state.tables.FillMasterFromCurve(*state.curve);
          state.UpdatePreview();
          break;
        }
        // The buffer starts as a copy of the present tables, so entries the reader does not write
        // keep their values.
        uint8_t tables[imageops::kLookupStoreSize];
        state.tables.CopyToStore(tables);
        imageops::ReadArbitraryMap(bytes.data(), bytes.size(), tables);
        state.tables.CopyFromStore(tables);
        view.Refresh();
        state.UpdatePreview();
        break;
      }
      case msg_LookupSave: {
        const Spline* curve = view.GetCurve();
        Str255 prompt, name;
        GetAppStringCopy(curve ? 21 : 19, prompt);  // "Save Curve:", "Save Arbitrary Map:"
        GetAppStringCopy(curve ? 22 : 20, name);    // "Untitled"
        StandardFileReply reply;
        StandardPutFile(prompt, name, &reply);
        if (!reply.sfGood) break;
        if (curve != nullptr) {
          std::vector<imageops::CurvePoint> points;
          for (SInt16 i = 1; i <= curve->CountPoints(); ++i) {
            SInt32 x = 0, y = 0;
            curve->GetPoint(i, x, y);
            points.push_back(imageops::CurvePoint{int16_t(x), int16_t(y)});
          }
          WriteSettingsFile(reply.sfFile, reply.sfReplacing, kCurveType,
                            imageops::WriteCurveFile(points));
          break;
        }
        uint8_t tables[imageops::kLookupStoreSize];
        state.tables.CopyToStore(tables);
        WriteSettingsFile(reply.sfFile, reply.sfReplacing, kArbitraryMapType,
                          imageops::WriteArbitraryMap(tables));
        break;
      }
      default:
        break;
    }
  }
}
