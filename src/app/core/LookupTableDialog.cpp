/*
 * Runs a modal dialog in which 256-entry lookup curves are drawn with the mouse, reset, and loaded
 * from or saved to a settings file. The dialog function owns the tables; the view holds a pointer
 * to them, edits them in place during a drag and calls back once the button is up, which
 * recomputes the preview on the canvas. The view class has to be registered before the dialog is
 * built, since the dialog looks its view up by type and throws without it.
 */
#include "app/core/LookupTableDialog.h"

#include <algorithm>
#include <vector>

#include "app/base/AppStrings.h"
#include "app/base/FilePaths.h"
#include "app/core/CZoetropeApp.h"
#include "app/core/SmallDialogs.h"
#include "imageops/adjust/LookupFiles.h"
#include "imageops/adjust/Preview.h"
#include "platform/classlib/LControl.h"
#include "platform/classlib/LDialogBox.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LFile.h"
#include "platform/classlib/StDialogHandler.h"
#include "platform/classlib/UMouseTracking.h"
#include "platform/classlib/UReanimator.h"
#include "platform/classlib/URegistrar.h"
#include "platform/movie/StandardFile.h"
#include "platform/toolbox/QuickDraw.h"
#include "ui/UIControls.h"
#include "viewers/clip/ClipView.h"

LUTView::LUTView(const SPaneInfo& info) : LView(info) {}

void LUTView::SetChannel(int channel) {
  // The channel picks a table in DrawSelf and ClickSelf, so it is held within 0 to kLookupAlpha; a
  // request for -1 becomes 0.
  mChannel = std::clamp(channel, 0, int(imageops::kLookupAlpha));
  Refresh();
}

void LUTView::DrawSelf() {
  const Rect frame = GetFrameRect();
  // Window ports take their drawing through an offscreen copy.
  StDrawOffscreen offscreen(frame);
  static const RGBColor kWhite{0xFFFF, 0xFFFF, 0xFFFF}, kBlack{0, 0, 0};
  PenNormal();
  RGBForeColor(&kWhite);
  PaintRect(&frame);
  if (mTables == nullptr) return;
  const uint8_t* table = mTables->Table(mChannel);
  RGBForeColor(&kBlack);
  // Values grow upwards from a baseline 255 pixels below the top: with frame.top 10, value 0 lands
  // on row 265 and value 255 on row 10. Entry i takes column i, so the whole curve needs a pane
  // 256 pixels each way.
  MoveTo(frame.left, SInt16(frame.top + 255 - table[0]));
  for (int i = 1; i < 256; ++i)
    MacLineTo(SInt16(frame.left + i), SInt16(frame.top + 255 - table[i]));
}

void LUTView::ClickSelf(const SMouseDownEvent& event) {
  if (mTables == nullptr) return;
  const Rect frame = GetFrameRect();
  MouseSource& mouse = GetMouseSource();
  // Point lists v before h, so the vertical offset comes first in the braces. Both offsets start
  // at the pane's top left corner, and v still grows downwards when it is handed to Plot.
  Point last{SInt16(event.whereWindow.v - frame.top), SInt16(event.whereWindow.h - frame.left)};
  mTables->Plot(mChannel, last.h, last.v);
  {
    // This drawing is started by the click, not by a window update, so the pane must be focused
    // first.
    StFocusPane focus(*this);
    DrawSelf();
  }
  while (mouse.StillDown()) {
    Point now = mouse.GetMouse(GetWindow());
    now.h = SInt16(now.h - frame.left);
    now.v = SInt16(now.v - frame.top);
    if (now.h != last.h || now.v != last.v) {
      // The mouse is sampled, so neighbouring columns can be skipped between two passes. The line
      // covers the stretch between samples, for instance from column 40 to 52, where single plots
      // would leave the entries between unchanged.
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
constexpr OSType kProgramCreator = 0x5A545250;    // 'ZTRP'

// The cast gives null both for an absent id and for a pane of another class, so either one throws
// here and callers can use the reference unchecked.
template <typename Pane>
Pane& FindLookupPane(LDialogBox& dialog, PaneIDT id) {
  auto* pane = dynamic_cast<Pane*>(dialog.FindPaneByID(id));
  if (pane == nullptr) ThrowLException(-1, "lookup table dialog: pane {} missing", id);
  return *pane;
}

// At most the first 1024 bytes of the file; every failure of the file throws with its error.
std::vector<uint8_t> ReadSettingsFile(const FSSpec& spec) {
  LFile file(spec);
  const SInt16 ref = file.OpenDataFork(fsRdPerm);
  std::vector<uint8_t> bytes(imageops::kSettingsReadLimit);
  SInt32 count = SInt32(bytes.size());
  OSErr error = SetFPos(ref, fsFromStart, 0);
  if (error == noErr) error = FSRead(ref, &count, bytes.data());
  // Closed before the error is looked at, so that a failed read does not throw with the fork still
  // open.
  file.CloseDataFork();
  // eofErr is the normal end for a file shorter than the buffer, and FSRead has then set count to
  // the bytes it got. A 768-byte file gives eofErr with count 768, and the vector shrinks from
  // 1024 to 768.
  if (error != noErr && error != eofErr)
    ThrowLException(error, "lookup table file: reading failed with error {}", error);
  bytes.resize(size_t(std::max<SInt32>(count, 0)));
  return bytes;
}

// The spec is taken by value because the extension step may change its name; the caller's own
// stays as chosen.
void WriteSettingsFile(FSSpec spec, bool replacing, const std::vector<uint8_t>& bytes) {
  // A Pascal string: its first byte, 5, counts the characters that follow.
  static const UInt8 kExtension[] = "\x05.8BLT";
  EnsureSpecExtension(spec, kExtension);
  if (replacing) FSpDelete(&spec);
  LFile file(spec);
  file.CreateNewDataFile(kProgramCreator, kArbitraryMapType, 0);
  const SInt16 ref = file.OpenDataFork(fsWrPerm);
  SInt32 count = SInt32(bytes.size());
  OSErr error = SetFPos(ref, fsFromStart, 0);
  if (error == noErr) error = FSWrite(ref, &count, bytes.data());
  file.CloseDataFork();
  if (error != noErr)
    ThrowLException(error, "lookup table file: writing failed with error {}", error);
}

struct DialogState {
  imageops::LookupTables tables;
  imageops::StPreviewFrame* shown = nullptr;
  LUTView* view = nullptr;
  FilmClass* canvas = nullptr;
  // Needs shown, canvas and view, which RunLookupTableDialog sets before its message loop starts.
  void UpdatePreview() {
    tables.Preview(view->GetChannel(), shown->Frame(), shown->Preview());
    canvas->DrawNow();
  }
};

}  // namespace

void RegisterLookupTableViewClass() {
  URegistrar::RegisterPaneClass(LUTView::class_ID, MakeLUTView);
}

// Returns true for OK and false for Cancel. The other messages keep the loop running, and a file
// error leaves it as an exception.
bool RunLookupTableDialog(FilmClass& canvas, FilmCanvas& film) {
  imageops::StPreviewFrame shown(film);
  // Declared ahead of the handler so that it outlives it: the view is given pointers to this state
  // and its tables, which must stay valid while the dialog exists.
  DialogState state;
  state.shown = &shown;
  state.canvas = &canvas;
  StKeepTarget keep;
  StDialogHandler handler(21012, GetZoetropeApp());
  LDialogBox& dialog = *handler.GetDialog();
  LUTView& view = FindLookupPane<LUTView>(dialog, 1);
  auto& channel = FindLookupPane<LPopupButton>(dialog, 2);
  state.view = &view;
  view.SetTables(&state.tables);
  view.SetChannel(imageops::kLookupRGB);
  view.SetEditedAction([](void* s) { static_cast<DialogState*>(s)->UpdatePreview(); }, &state);
  channel.SetValue(1);
  // The tables go to the store however the dialog ends.
  struct StStore {
    // Declared last and so destroyed first, while the tables it refers to are still there.
    const imageops::LookupTables& tables;
    ~StStore() { tables.CopyToStore(imageops::LookupStore()); }
  } store{state.tables};
  for (;;) {
    const MessageT message = handler.DoDialog();
    switch (message) {
      case msg_OK:
        return true;
      case msg_Cancel:
        return false;
      case msg_LookupChannel:
        // Popup items count from 1 and channels from 0, so item 2 shows channel 1.
        view.SetChannel(channel.GetValue() - 1);
        break;
      case msg_LookupReset:
        state.tables.Reset(view.GetChannel());
        state.UpdatePreview();
        view.Refresh();
        break;
      case msg_LookupLoad: {
        const OSType types[] = {kArbitraryMapType};
        StandardFileReply reply;
        StandardGetFile(nullptr, 1, types, &reply);
        if (!reply.sfGood) break;
        const std::vector<uint8_t> bytes = ReadSettingsFile(reply.sfFile);
        uint8_t tables[imageops::kLookupStoreSize];
        // The buffer starts as a copy of the current tables, so whatever the file's map does not
        // overwrite keeps its present curve instead of uninitialised bytes.
        state.tables.CopyToStore(tables);
        imageops::ReadArbitraryMap(bytes.data(), bytes.size(), tables);
        state.tables.CopyFromStore(tables);
        view.Refresh();
        state.UpdatePreview();
        break;
      }
      case msg_LookupSave: {
        Str255 prompt, name;
        GetAppStringCopy(19, prompt);  // "Save Arbitrary Map:"
        GetAppStringCopy(20, name);    // "Untitled"
        StandardFileReply reply;
        StandardPutFile(prompt, name, &reply);
        if (!reply.sfGood) break;
        uint8_t tables[imageops::kLookupStoreSize];
        state.tables.CopyToStore(tables);
        WriteSettingsFile(reply.sfFile, reply.sfReplacing, imageops::WriteArbitraryMap(tables));
        break;
      }
      default:
        break;
    }
  }
}
