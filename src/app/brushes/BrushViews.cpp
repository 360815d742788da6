/*
 * Runs the brush palette, a grid of cells to pick, store and delete brushes in, and the small
 * preview of the current brush. BrushesView works on a BrushPalette that is filled at first use
 * and written back to the stored list by the destructor. For plain sets the palette itself holds
 * the brushes; for the FX set it is given a count, while files and thumbnails come from the
 * catalogue. Choosing an FX brush sets the palette's selection, then the catalogue's, then copies
 * the engine's values to the colours, tool options and preview, and broadcasts last, so listeners
 * find everything in place. That order matters, because the values are read from whatever brush
 * the engine holds.
 */
#include "app/brushes/BrushViews.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/brushes/FXBrushNameDialog.h"
#include "app/brushes/FXBrushOptionsDialog.h"
#include "app/shell/AppKeys.h"
#include "app/shell/ColorSettings.h"
#include "app/shell/ToolboxHelpers.h"
#include "app/shell/WindowServices.h"
#include "app/tools/FXBrushStrokes.h"
#include "app/tools/ToolOptions.h"
#include "base/Alerts.h"
#include "base/AppStrings.h"
#include "base/FilePaths.h"
#include "base/PStrings.h"
#include "clip/Clip.h"
#include "graphics/PixelFormat.h"
#include "graphics/PortUtilities.h"
#include "graphics/StLockPxls.h"
#include "paint/fxbrush/FXBrush.h"
#include "paint/fxbrush/FXBrushDirDbase.h"
#include "paint/fxbrush/FXBrushEngine.h"
#include "paint/fxbrush/FXBrushSettings.h"
#include "paint/fxbrush/FXBrushState.h"
#include "paint/fxbrush/FXPreset.h"
#include "pixel/warp/TransformBlitPort.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LFileStream.h"
#include "platform/classlib/LWindow.h"
#include "platform/classlib/UMouseTracking.h"
#include "platform/classlib/UReanimator.h"
#include "platform/classlib/URegistrar.h"
#include "platform/movie/StandardFile.h"
#include "platform/toolbox/AppleDouble.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/Pictures.h"
#include "platform/toolbox/QuickDraw.h"
#include "platform/toolbox/SystemColors.h"
#include "ui/UIControls.h"
#include "viewers/clip/CanvasClipboard.h"
#include "viewers/clip/ClipView.h"

namespace {

constexpr OSType kBrushSetFileType = 'bsh ', kBrushSetCreator = 'ZTRP';
const UInt8 kBrushSetExtension[] = "\x04.bsh";

void BrushSetAlert(const std::string& text) {
  Str255 p;
  StdStringToPStr(text, p);
  ShowAlertOnce(p);
}

constexpr SInt32 kMsgConfirmDeleteBrush = 860;
constexpr uint32_t kPresetType = 'pain', kPresetCreator = 'Prop';

// A preset's name is its file's: the last component of the path its specification holds.
std::string PresetName(const FSSpec& spec) {
  const std::string path = PStrToStdString(spec.name);
  // Either separator counts: "fx/oil\soft" gives "soft", and a path without one comes back whole.
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The start value, or the larger end when a source moves the value over a stroke.
double ControlValue(double (*get)(int32_t end), int32_t parameter) {
  const double a = get(0);
  // With a start of 10 and an end of 40 this gives 40 when a source drives the parameter, else 10.
  return FXEngineGetDynamics(uint32_t(parameter)) != 0 ? std::max(a, get(1)) : a;
}

// The engine fills in blue, green, red order. Each byte becomes the high byte of a 16-bit
// component, so 255 turns into 65280.
RGBColor WideColor(int32_t end) {
  uint8_t bgra[4];
  FXEngineGetColor(bgra, end);
  return RGBColor{UInt16(bgra[2] * 256), UInt16(bgra[1] * 256), UInt16(bgra[0] * 256)};
}

}  // namespace

// Tells which paint colours the brush uses. Without a tint at the start it is the second alone,
// whatever the colour source; with one it is the first, joined by the second when a source moves
// the colour over the stroke.
FXPaintColors FXBrushPaintColors(bool tintsFirst, SInt32 colorSource) {
  if (!tintsFirst) return FXPaintColors::kSecond;
  return colorSource != 0 ? FXPaintColors::kBoth : FXPaintColors::kFirst;
}

// Only the colours the brush uses are replaced, so the user's other colour stays.
void CopyFXBrushColors(ColorSettings& colors) {
  const RGBColor first = WideColor(0), second = WideColor(1);
  switch (FXBrushPaintColors(FXEngineGetTint(0) != 0, FXEngineGetDynamics(kFXParamColor))) {
    case FXPaintColors::kBoth:
      colors.SetColors(first, second);
      break;
    case FXPaintColors::kFirst:
      colors.SetForeColor(first);
      break;
    case FXPaintColors::kSecond:
      colors.SetBackColor(second);
      break;
  }
}

FXBrushControlValues GetFXBrushControlValues() {
  FXBrushControlValues v;
  // Size and feather lose their fraction here; only the spacing below is rounded.
  v.size = SInt32(ControlValue(FXEngineGetSize, kFXParamSize));
  v.feather = SInt32(ControlValue(FXEngineGetFeather, kFXParamFeather));
  // In percent before the larger is taken: the engine's spacing runs the other way. Rounded, as
  // a percent that went into engine units comes back a hair off.
  const double a = SpacingFXToPercent(float(FXEngineGetSpacing(0)));
  const double b = SpacingFXToPercent(float(FXEngineGetSpacing(1)));
  const double spacing = FXEngineGetDynamics(kFXParamSpacing) != 0 ? std::max(a, b) : a;
  // A spacing of 24.9998 becomes 25, where a plain cast would give 24.
  v.spacing = SInt32(std::floor(spacing + 0.5));
  return v;
}

BrushesView::BrushesView(const SPaneInfo& info) : LView(info), mPalette(info.width, info.height) {}

// The next call of Palette reads the stored list again, and changes made in the palette since the
// last read are dropped. Until then the destructor writes nothing back either.
void BrushesView::RefillFromStoredList() {
  mLoaded = false;
  Refresh();
}

BrushesView::~BrushesView() {
  // A palette that was never used holds no list, and writing it would replace the stored one.
  if (!mLoaded) return;
  try {
    StoredBrushList() = mPalette.WriteBrushList();
  } catch (...) {
    // A destructor throws nothing: the preferences keep the list they read.
  }
}

BrushPalette& BrushesView::Palette() {
  // Made on first use, when the ports can be had (not while the view hierarchy is read).
  if (!mLoaded) {
    // Set before the reading, so that the load is tried once only, even if filling in the default
    // brushes throws.
    mLoaded = true;
    bool read = false;
    const std::vector<UInt8>& stored = StoredBrushList();
    if (!stored.empty()) {
      try {
        // A list that reads without error but holds no presets counts as unread, so the palette
        // falls back on the default brushes.
        read = mPalette.ReadBrushList(stored.data(), stored.size(), false) == noErr &&
               !mPalette.Presets().empty();
      } catch (const LException&) {
        read = false;
      }
    }
    if (!read) mPalette.LoadDefaultBrushes();
    mPalette.SelectBrush(mPalette.GetSelectedIndex());
  }
  return mPalette;
}

void BrushesView::SetHighlight(bool on) {
  if (on == mHighlight) return;
  mHighlight = on;
  Refresh();
}

void BrushesView::SetToolSet(SInt32 toolId) {
  // The FX count is brought up to date first, so both brush counts compared below rest on the
  // current folder.
  CountFXBrushes();
  const SInt32 before = mPalette.GetBrushCount();
  const SInt32 set = mPalette.ToolSet();
  mPalette.SetToolSet(toolId);
  if (set != mPalette.ToolSet() && (!mLoaded || before != mPalette.GetBrushCount())) Refresh();
}

// Passes the size of the catalogue's current folder to the palette. It has to run after the folder
// changes or a file is deleted, and before a selection is made in the new list.
void BrushesView::CountFXBrushes() {
  const FXBrushDirDbase& catalogue = GetFXBrushCatalogue();
  // A folder index out of range counts as an empty folder here; choosing it is what fails.
  const SInt32 folder = catalogue.GetCurrentFolder();
  mPalette.SetFXCount(
      folder >= 0 && folder < catalogue.GetFolderCount() ? catalogue.GetCurrentFolderCount() : 0);
}

void BrushesView::SetFXFolder(SInt32 folder) {
  FXBrushDirDbase& catalogue = GetFXBrushCatalogue();
  catalogue.SetCurrentFolder(folder);
  CountFXBrushes();
  // Kept so it can be put back at the end: the palette passes through the FX set just to reset
  // that set's selection.
  const SInt32 toolSet = mPalette.ToolSet();
  // The selection kept for the FX set while another set shows starts at the folder's first brush.
  mPalette.SetToolSet(kFXBrushToolSet);
  mPalette.SelectBrush(0);
  // The brush control and the paint colours are the FX brush's only while its set is shown.
  if (toolSet == kFXBrushToolSet)
    ApplyFXBrush();
  else
    ShowFXBrush();
  mPalette.SetToolSet(toolSet);
  Refresh();
}

// Makes the catalogue's brush follow the palette and shows its name in the window's caption, if
// there is one. While another set is shown the folder's first brush is taken, since the palette's
// selection then belongs to that set. False means there is no brush, and ApplyFXBrush then leaves
// the controls alone.
bool BrushesView::ShowFXBrush() {
  FXBrushDirDbase& catalogue = GetFXBrushCatalogue();
  if (catalogue.GetFolderCount() == 0 || catalogue.GetCurrentFolderCount() == 0) return false;
  const SInt32 n = mPalette.ToolSet() == kFXBrushToolSet ? mPalette.GetSelectedIndex() : 0;
  catalogue.SelectBrush(n);
  FSSpec spec;
  catalogue.GetBrushSpec(n, &spec);
  Str255 name;
  StdStringToPStr(PresetName(spec), name);
  LWindow* window = GetWindow();
  if (auto* caption =
          dynamic_cast<LCaption*>(window != nullptr ? window->FindPaneByID('BrNm') : nullptr)) {
    caption->SetDescriptor(name);
    caption->Refresh();
  }
  return true;
}

// ShowFXBrush must come first: the colours and control values are read from the engine and would
// otherwise be those of the brush before. Colour settings, tool options and preview are each
// optional. The closing message is the one the preview sends when clicked.
void BrushesView::ApplyFXBrush() {
  if (!ShowFXBrush()) return;
  LWindow* window = GetWindow();
  if (ColorSettings* colors = window != nullptr ? window->FindService<ColorSettings>() : nullptr)
    CopyFXBrushColors(*colors);
  const FXBrushControlValues values = GetFXBrushControlValues();
  if (ToolOptions* options = FindToolOptions(*this))
    options->SetBrushControls(values.size, values.feather, values.spacing);
  if (auto* preview =
          dynamic_cast<BrushPreview*>(window != nullptr ? window->FindPaneByID('Brsh') : nullptr))
    preview->SetBrush(values.size, values.feather);
  BroadcastMessage(BrushPreview::kControlMessage, nullptr);
}

void BrushesView::StoreFXBrush(SInt32 index) {
  // The tool options go into the engine before the save, because FXEngineSavePreset is given only
  // a path and file types and writes the brush the engine holds.
  SyncFXBrushFromOptions(ToolOptionsOf(*this), true);
  FXBrushDirDbase& catalogue = GetFXBrushCatalogue();
  if (index < mPalette.GetBrushCount()) {
    FSSpec spec;
    catalogue.GetBrushSpec(index, &spec);
    const std::string path = PStrToStdString(spec.name);
    // The engine writes beside the file and replaces it only once whole.
    if (FXEngineSavePreset(path.c_str(), kPresetType, kPresetCreator) != 0)
      ThrowLException(kGenericError, "FX-brush preset \"{}\": not written: {}", path,
                      FXEngineLastPresetError());
    catalogue.ReloadThumbnail(index);
  } else {
    // A cell past the last brush asks for a new preset: with 12 brushes, cells 0 to 11 are
    // overwritten and cell 12 adds one.
    NewFXBrush(-1);
  }
  ApplyFXBrush();
  Refresh();
}

void BrushesView::DeleteFXBrush(SInt32 index) {
  const SInt32 count = mPalette.GetBrushCount();
  // A click past the end means the last brush: cell 20 of 5 gives 4. An empty folder gives -1 and
  // nothing happens.
  const SInt32 gone = std::min(index, count - 1);
  if (gone < 0) return;
  FXBrushDirDbase& catalogue = GetFXBrushCatalogue();
  FSSpec spec;
  catalogue.GetBrushSpec(gone, &spec);
  // The message ends in a quote, the name and the question mark inside it.
  const std::string message =
      PStrToStdString(GetAppString(kMsgConfirmDeleteBrush)) + PresetName(spec) + "?\"";
  Str255 text;
  StdStringToPStr(message, text);
  if (!ConfirmDeleteFXBrush(text)) return;
  // The file first: one that stays keeps its entry, so the palette shows what is on disk.
  const OSErr err = FSpDelete(&spec);
  if (err != noErr)
    ThrowLException(err, "FX-brush preset \"{}\": not deleted (error {})",
                    PStrToStdString(spec.name), err);
  catalogue.RemoveBrushFile(&spec);
  // Recounted before the selection is looked at, which has to fit the shorter list.
  CountFXBrushes();
  const SInt32 selected = mPalette.GetSelectedIndex();
  // With brush 3 selected, deleting brush 1 moves the selection to 2, which is the same brush.
  // Deleting brush 3 itself selects the one before it, and deleting a selected brush 0 leaves 0,
  // now the next brush. Deleting a later one changes no selection.
  if (gone <= selected) {
    // The FX set's selected brush is always the one that paints: the catalogue must not keep
    // the one just deleted.
    mPalette.SelectBrush(std::max<SInt32>(0, selected - 1));
    ApplyFXBrush();
    Chosen();
  }
  Refresh();
}

// The message carries the address of a local, so a listener has to copy the index during the call.
void BrushesView::Chosen() {
  SInt32 selected = mPalette.GetSelectedIndex();
  BroadcastMessage(kChosenMessage, &selected);
}

void BrushesView::StepBrush(bool next) {
  // Called for its side effect: the list must be loaded before its brushes are counted. The other
  // actions below start the same way.
  Palette();
  const SInt32 count = mPalette.GetBrushCount();
  if (count == 0) return;
  mPalette.SelectBrush(SteppedBrushIndex(mPalette.GetSelectedIndex(), count, next));
  Refresh();
  Chosen();
}

// To be called after the list was replaced or extended: it selects the present index anew in the
// changed list. Listeners hear of it only while the highlight is on, that is, while the selected
// brush counts as chosen.
void BrushesView::ListChanged() {
  mPalette.SelectBrush(mPalette.GetSelectedIndex());
  Refresh();
  if (mHighlight && mPalette.GetBrushCount() > 0) Chosen();
}

SInt16 BrushesView::LoadDefaultBrushes() {
  Palette();
  if (mPalette.ToolSet() == kNoBrushToolSet) return 0;
  // FX brushes are files in a folder, so there is nothing to restore them from and the call
  // throws. With no brush set shown it quietly does nothing.
  if (mPalette.ToolSet() == kFXBrushToolSet)
    ThrowLException(-1, "brushes palette: the FX brushes have no built-in set");
  mPalette.LoadDefaultBrushes();
  mPalette.SelectBrush(mPalette.GetSelectedIndex());
  Refresh();
  Chosen();
  return 0;
}

SInt16 BrushesView::SaveBrushSet() {
  Palette();
  // The front clip's name, else "Untitled", with the brush set's extension.
  Str255 title{}, suggested;
  if (auto* view = dynamic_cast<ClipView*>(GetFrontDocumentView().view))
    StdStringToPStr(view->GetClip().GetName(), title);
  MakeDefaultFileName(suggested, title[0] != 0 ? title : nullptr, kBrushSetExtension);
  // The first byte is the Pascal string's length, 13 characters. The escape ends before the S,
  // which is not a hex digit.
  static const UInt8 kPrompt[] = "\x0DSave Brushes:";
  StandardFileReply reply;
  StandardPutFile(kPrompt, suggested, &reply);
  if (!reply.sfGood) return 0;
  FSSpec spec = reply.sfFile;
  // The user can type a name without the extension, so it is made sure of after the dialog.
  EnsureSpecExtension(spec, kBrushSetExtension);
  // Made whole in memory first, so a failure leaves no half-written file behind.
  const std::vector<UInt8> bytes = mPalette.WriteBrushList();
  return WriteNewDataFile(spec, kBrushSetCreator, kBrushSetFileType, bytes.data(),
                          SInt32(bytes.size()));
}

// Returns 0 when the user cancels and also when an alert has already told of a failure; any other
// code from the palette goes back for the caller to report. With append the brushes read are meant
// to join the list instead of replacing it.
SInt16 BrushesView::LoadBrushSet(bool append) {
  Palette();
  const OSType types[] = {kBrushSetFileType};
  StandardFileReply reply;
  StandardGetFile(nullptr, 1, types, &reply);
  if (!reply.sfGood) return 0;
  // A set made on the Mac comes as its resource fork (the form tried first), or, copied off the
  // Mac, with the fork in an AppleDouble companion; ours as a list.
  std::vector<UInt8> bytes, companion;
  // Reads a file's whole data fork. The fork is closed on failure too, before the exception goes
  // on to the alert. A length below zero is treated as an empty file.
  const auto readWhole = [](const FSSpec& spec, std::vector<UInt8>& to) {
    LFileStream file(spec);
    file.OpenDataFork(fsRdPerm);
    try {
      SInt32 length = file.GetLength();
      to.resize(size_t(std::max<SInt32>(0, length)));
      file.ReadBlock(to.data(), length);
      file.CloseDataFork();
    } catch (...) {
      file.CloseDataFork();
      throw;
    }
  };
  try {
    readWhole(reply.sfFile, bytes);
  } catch (const LException& e) {
    BrushSetAlert(std::string("The brush set could not be read: ") + e.what());
    return 0;
  }
  char path[256];
  FSSpecToPath(&reply.sfFile, path, sizeof path);
  const std::string companionPath = FindAppleDoubleCompanion(path);
  FSSpec companionSpec{};
  // Having no companion is the normal case and is passed on as null.
  const bool hasCompanion = !companionPath.empty() &&
                            FSMakeFSSpecFromPath(companionPath.c_str(), &companionSpec) == noErr;
  if (hasCompanion) {
    // A companion that exists but cannot be read ends the load, as the brushes themselves may be
    // in it.
    try {
      readWhole(companionSpec, companion);
    } catch (const LException& e) {
      BrushSetAlert("The brush set's AppleDouble companion \"" + companionPath +
                    "\" could not be read: " + e.what());
      return 0;
    }
  }
  SInt16 code = 0;
  try {
    code = mPalette.ReadBrushSet(bytes.data(), bytes.size(), append,
                                 hasCompanion ? &companion : nullptr);
  } catch (const LException& e) {
    // The brushes read before the damage stay.
    ListChanged();
    BrushSetAlert(std::string("The brush set could not be loaded whole: ") + e.what());
    return 0;
  }
  // The view and its listeners are updated only when the set was read without an error code.
  if (code == noErr) ListChanged();
  return code;
}

// An empty clipboard, or one without a picture, is no error and returns 0, while bytes that make
// no picture return pictInfoBadErr. The picture belongs to this method and is released whether or
// not a brush comes of it, so the palette must not hold on to the handle.
SInt16 BrushesView::DefineBrushFromClipboard() {
  Palette();
  const std::vector<UInt8>* bytes = CanvasClipboard::Get(kClipboardPicture);
  if (bytes == nullptr || bytes->empty()) return 0;
  PicHandle picture = NewPictureFromBytes(bytes->data(), bytes->size());
  if (picture == nullptr) return pictInfoBadErr;
  try {
    mPalette.AddBrushFromPicture(picture, nullptr);
  } catch (const LException& e) {
    KillPicture(picture);
    BrushSetAlert(std::string("The clipboard's picture makes no brush: ") + e.what());
    return 0;
  }
  KillPicture(picture);
  Refresh();
  return 0;
}

// Shift stores the current brush in the clicked cell, Command deletes the cell's brush, a double
// click in the FX set opens the options, and a plain click selects. The tests run in that order,
// so Shift wins when both keys are down.
void BrushesView::ClickSelf(const SMouseDownEvent& event) {
  Palette();
  const SInt32 count = mPalette.GetBrushCount();
  const bool presets =
      mPalette.ToolSet() != kNoBrushToolSet && mPalette.ToolSet() != kFXBrushToolSet;
  if (mPalette.ToolSet() == kNoBrushToolSet) return;
  const SInt32 index = mPalette.CellAt(event.whereLocal);
  const UInt16 modifiers = event.macEvent.modifiers;
  const bool fx = mPalette.ToolSet() == kFXBrushToolSet;
  if ((modifiers & shiftKey) != 0) {
    if (fx) {
      StoreFXBrush(index);
      return;
    }
    // Storing a plain brush needs the function that supplies the control's brush; without it the
    // click does nothing.
    if (!presets || !mControlBrush) return;
    const BrushRecord brush = mControlBrush();
    if (!brush.tip) ThrowLException('nilP', "brushes palette: the brush control has no tip");
    // Among 8 brushes, cells 0 to 7 are replaced and a click further on appends.
    if (index < count)
      mPalette.ReplaceBrush(brush.tip, brush, index);
    else
      mPalette.AppendBrush(brush.tip, brush);
    Refresh();
    // Replacing the selected brush changes what is painted with, so listeners are told although
    // the index is the same.
    if (mHighlight && index == mPalette.GetSelectedIndex()) Chosen();
    return;
  }
  if ((modifiers & cmdKey) != 0) {
    // The last remaining brush cannot be deleted by a click, which also keeps the range of the
    // clamp below valid.
    if (count <= 1) return;
    if (fx) {
      DeleteFXBrush(index);
      return;
    }
    if (!presets) return;
    const SInt32 gone = std::clamp<SInt32>(index, 0, count - 1);
    mPalette.RemoveBrush(gone);
    const SInt32 selected = mPalette.GetSelectedIndex();
    // The same brush stays selected when one before it goes.
    if (gone <= selected) {
      mPalette.SelectBrush(std::max<SInt32>(0, selected - 1));
      if (mHighlight) Chosen();
    }
    Refresh();
    return;
  }
  // The first click of the pair has already gone through the plain choice below. The settings are
  // applied only if the engine is running and the dialog returns true.
  if (fx && UMouseTracking::GetClickCount() > 1) {
    FXBrushSettings settings;
    if (IsFXBrushEngineRunning() && RunFXBrushOptionsDialog(settings))
      ApplyFXBrushSettings(settings);
    return;
  }
  // Must come before the clamp, whose upper end would be -1 for an empty set.
  if (count == 0) return;
  const SInt32 chosen = std::clamp<SInt32>(index, 0, count - 1);
  // The FX set has no highlight: a click on its selected brush loads it again.
  if (mHighlight && !fx && chosen == mPalette.GetSelectedIndex()) return;
  mPalette.SelectBrush(chosen);
  // The brush is loaded and its values copied before Chosen tells the listeners.
  if (fx) ApplyFXBrush();
  Refresh();
  Chosen();
}

void BrushesView::DrawSelf() {
  const Rect frame = GetFrameRect();
  StDrawOffscreen offscreen(frame);
  RGBColor back;
  GetUIColor(kUIColorButtonFace, back);
  RGBBackColor(&back);
  EraseRect(&frame);
  // The FX set's brush is always the one it paints with: its cell is framed.
  const bool fx = Palette().ToolSet() == kFXBrushToolSet;
  const GrPortPtr image = RenderBrushCells(mPalette, mHighlight || fx);
  if (fx) {
    // Each thumbnail into its cell, the darker of it and the cell per channel, so that the grid
    // lines stay.
    const FXBrushDirDbase& catalogue = GetFXBrushCatalogue();
    for (SInt32 n = 0; n < mPalette.GetBrushCount(); ++n) {
      GrPortPtr thumbnail;
      try {
        catalogue.GetThumbnail(&thumbnail, n);
      } catch (const LException&) {
        continue;  // a preset whose thumbnail failed keeps an empty cell
      }
      thumbnail->CopyTo(image, thumbnail->Bounds(), mPalette.CellDrawingArea(n), kCopyModeMin2,
                        nullptr, TransformBlitEngine);
    }
  }
  // A grid larger than the pane is cut off, not shrunk: of an image 200 high, a pane 150 high
  // shows the top 150 rows. Source and target keep the same size.
  Rect from = image->Bounds();
  from.bottom = std::min<SInt16>(from.bottom, GetHeight());
  from.right = std::min<SInt16>(from.right, GetWidth());
  const Rect to{frame.top, frame.left, SInt16(frame.top + from.bottom),
                SInt16(frame.left + from.right)};
  CopyToCurrentPort(image, from, to);
}

BrushPreview::BrushPreview(const SPaneInfo& info) : LView(info) {}

// Values are clamped before they are compared, so changes beyond the range cause no redraw. In a
// pane 64 wide the limit is 60, and sizes 80 and 90 look the same. The limit is at least 1, which
// keeps the clamp valid in a tiny pane.
void BrushPreview::SetBrush(SInt32 size, SInt32 feather) {
  const SInt32 widest = std::max<SInt32>(1, GetWidth() - 4);
  size = std::clamp<SInt32>(size, 1, widest);
  feather = std::clamp<SInt32>(feather, 0, 100);
  if (size == mSize && feather == mFeather) return;
  mSize = size;
  mFeather = feather;
  Refresh();
}

void BrushPreview::SetActive(bool on) {
  if (on == mActive) return;
  mActive = on;
  Refresh();
}

void BrushPreview::ClickSelf(const SMouseDownEvent&) { BroadcastMessage(kControlMessage, nullptr); }

void BrushPreview::DrawSelf() {
  const Rect frame = GetFrameRect();
  StDrawOffscreen offscreen(frame);
  RGBColor back;
  GetUIColor(kUIColorButtonFace, back);
  RGBBackColor(&back);
  EraseRect(&frame);
  // The image is a square that leaves two pixels free on each side of the smaller dimension, and
  // never less than 1 pixel wide.
  const SInt32 side = std::max<SInt32>(1, std::min<SInt32>(GetWidth(), GetHeight()) - 4);
  const GrPortPtr image = RenderBrushPreview(side, mSize, mFeather);
  const Rect to{SInt16(frame.top + 2), SInt16(frame.left + 2), SInt16(frame.top + 2 + side),
                SInt16(frame.left + 2 + side)};
  CopyToCurrentPort(image, image->Bounds(), to);
  // The active frame is two pixels thick and falls into the margin left around the image. The pen
  // is set back to one pixel for later drawing.
  if (mActive) {
    ForeColor(blackColor);
    PenSize(2, 2);
    MacFrameRect(&frame);
    PenSize(1, 1);
  }
}

// Draws the tip as grey coverage first and then turns it into a dark shape on white in a port of
// its own, which the caller gets.
GrPortPtr RenderBrushPreview(SInt32 side, SInt32 size, SInt32 feather) {
  const Rect area{0, 0, SInt16(side), SInt16(side)};
  GrPortPtr disc, image;
  GraphicPort::NewOffscreen(disc, area, kPixelFormatGrey, 0, 1);
  GraphicPort::NewOffscreen(image, area, kPixelFormatBGRA, 0, 1);
  ThrowIfNil(disc.Get());
  ThrowIfNil(image.Get());
  EraseGrPort(disc);
  // The spare room is split between the two sides: a brush of 20 in a square of 60 leaves 40, an
  // inset of 20. An odd pixel is dropped, so size 57 gets an inset of 1, and a brush as large as
  // the square or larger fills it.
  const SInt32 spare = side - size;
  RenderRoundTip(disc, feather, spare >= 2 ? spare / 2 : 0);
  // The tip must be finished before its pixels are locked for reading; both locks end with the
  // function.
  StLockPxls from(disc, kLockRead, kLockWait), to(image, kLockWrite, kLockWait);
  const UInt8* src = reinterpret_cast<const UInt8*>(from.GetBaseAddr());
  UInt8* dst = reinterpret_cast<UInt8*>(to.GetBaseAddr());
  for (SInt32 y = 0; y < side; ++y)
    for (SInt32 x = 0; x < side; ++x) {
      // Rows are found through GetRowBytes, because a port's rows may be longer than its pixels
      // need. The target takes 4 bytes a pixel, the source 1.
      UInt8* p = dst + ptrdiff_t(y) * image->GetRowBytes() + ptrdiff_t(x) * 4;
      // Full coverage, 255, becomes black, 0 becomes white and 64 becomes 191. The fourth byte
      // makes each pixel opaque.
      p[0] = p[1] = p[2] = UInt8(255 - src[ptrdiff_t(y) * disc->GetRowBytes() + x]);
      p[3] = 255;
    }
  return image;
}

// Has to run before a window holding either view is read, since the reader makes panes through
// these functions.
void RegisterBrushViewClasses() {
  URegistrar::RegisterPaneClass(BrushesView::class_ID,
                                [](const SViewRecord& r, const SViewContext& c) -> LPane* {
                                  return new BrushesView(r.PaneInfo(c.superView));
                                });
  URegistrar::RegisterPaneClass(BrushPreview::class_ID,
                                [](const SViewRecord& r, const SViewContext& c) -> LPane* {
                                  return new BrushPreview(r.PaneInfo(c.superView));
                                });
}
