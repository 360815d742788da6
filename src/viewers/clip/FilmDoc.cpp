/*
 * Turns a film window's keys, menu commands and mode buttons into calls on its canvas, and answers
 * the state of their menu items. What the film cannot do alone it looks up on its commander chain
 * at each use, as tables of functions; a table nobody lends is replaced by a static empty one, so
 * callers only test the single function they need. A key passes through a fixed order of takers
 * before the film's own keys are tried, and what remains goes to ClipDoc. Some keys run their
 * command through ObeyCommand, which reports exceptions, while the direct canvas calls of
 * HandleKeyPress let them through to its caller.
 */
#include "viewers/clip/FilmDoc.h"

#include "base/AppStrings.h"
#include "base/ErrorPolicy.h"
#include "graphics/PixelFormat.h"
#include "platform/classlib/LException.h"
#include "viewers/clip/CanvasClipboard.h"
#include "viewers/clip/ClipView.h"

namespace {

bool Down(bool (*key)()) { return key != nullptr && key(); }

// What the application lends the film: its image commands; none: the film's own commands only.
const FilmImageCommands& ImageCommandsOf(const LCommander& film) {
  // The function returns a reference, so the fallback has to outlive the call; it is const and
  // shared by all films.
  static const FilmImageCommands kNone;
  const FilmImageCommands* lent = film.FindService<FilmImageCommands>();
  return lent != nullptr ? *lent : kNone;
}

// False covers both no table installed and a command the table refused, so the caller can go on to
// its own answer in either case.
bool ObeyImageCommand(const LCommander& film, FilmClass& canvas, CommandT command) {
  const FilmImageCommands& image = ImageCommandsOf(film);
  return image.obey != nullptr && image.obey(canvas, command);
}

// What the application lends the film up its commander chain; none: every answer the default.
const FilmDocServices& ServicesOf(const LCommander& film) {
  static const FilmDocServices kNone;
  const FilmDocServices* lent = film.FindService<FilmDocServices>();
  return lent != nullptr ? *lent : kNone;
}

constexpr UInt16 kCheckMark = 0x12;
constexpr UInt8 kSavePathsKey = 0xA7;  // Alt+S

}  // namespace

// Accepts a null commander. The chain is searched again at each call, so a table lent later is
// found too.
const FilmKeyRoutes& FilmKeyRoutesOf(const LCommander* commander) {
  static const FilmKeyRoutes kNone;
  const FilmKeyRoutes* lent =
      commander != nullptr ? commander->FindService<FilmKeyRoutes>() : nullptr;
  return lent != nullptr ? *lent : kNone;
}

bool ClipIsPaintable(const Clip& clip) {
  const SInt32 depth = PixelFormatDepth(clip.GetPixelFormat());
  return depth == 32 || (depth == 8 && !PixelFormatIsColor(clip.GetPixelFormat()));
}

FilmDoc::FilmDoc(LCommander* superCommander, const ClipRef& clip) : ClipDoc(superCommander, clip) {}

FilmDoc::~FilmDoc() {
  // A layout that cannot be kept is said; the window closes all the same. A window filling the
  // screen keeps the place it came from.
  try {
    // Has to precede SaveWindowState, so that the layout is captured with screen hiding already
    // off.
    if (AWindow* window = GetWindow()) window->SetHideScreen(false);
    SaveWindowState();
  } catch (...) {
    // The answer is ignored here, while ObeyCommand throws an unreported exception again:
    // destructors are noexcept by default, and an exception leaving one would end the program.
    ReportCaughtException(FailureHandler::Command);
  }
}

void FilmDoc::SaveWindowState() {
  const FilmDocServices& services = ServicesOf(*this);
  FilmClass* canvas = GetFilmClass();
  // The service is tested before the capture, because the block is handed over to it for good:
  // with no taker, nothing here would dispose of the block.
  if (canvas == nullptr || !canvas->HasClip() || services.keepWindowState == nullptr) return;
  Handle block = CaptureWindowState();
  if (block != nullptr) services.keepWindowState(canvas->GetClip(), block);
}

void FilmDoc::ListenToModeButton(MessageT message, SInt32 mode) {
  if (message == cmd_OnionSkin) {
    // Running it as a command gives the button the same failure report and menu update as the menu
    // item.
    ObeyCommand(cmd_OnionSkin, nullptr);
    return;
  }
  if (message == msg_FrameTimePreview) {
    ClipViewersOf(this).StopPlayback();
    return;
  }
  ClipDoc::ListenToModeButton(message, mode);
}

FilmClass* FilmDoc::GetFilmClass() {
  // Only a found canvas is remembered. A null view, or one of another class, gives null and is
  // looked up again at the next call, so callers have to test the result.
  if (mCanvas == nullptr) mCanvas = dynamic_cast<FilmClass*>(GetView());
  return mCanvas;
}

bool FilmDoc::HandleKeyPress(const EventRecord& event) {
  const FilmDocServices& services = ServicesOf(*this);
  // The classic Mac event record packs the character into the low byte of the message and the key
  // code into the byte above it; function keys are told apart by the latter.
  const UInt8 character = UInt8(event.message & 0xFF);
  // Tested before the canvas is looked up, so it works without one. The key counts as used even
  // when nobody lends the service.
  if (character == kSavePathsKey) {
    if (services.savePaths != nullptr) services.savePaths();
    return true;
  }
  if (HandleFunctionKey(UInt8((event.message >> 8) & 0xFF))) return true;
  FilmClass* canvas = GetFilmClass();
  if (canvas == nullptr) return ClipDoc::HandleKeyPress(event);
  const bool shift = Down(services.shiftKeyDown);
  const bool control = Down(services.controlKeyDown);
  const bool alt = Down(services.altKeyDown);
  // The hook sees a key before the film gives it any meaning, so a true answer here suppresses
  // everything below, including the arrows and Backspace.
  if (canvas->OfferKeyToHook(character, shift)) return true;

  // Moves to an end of the in/out range or of the loaded range. An empty range has no end to show
  // and throws; otherwise the answer is true, so the key cases can return it directly.
  auto goTo = [&](bool inOut, bool last) {
    Clip& clip = canvas->GetClip();
    const ClipFrameRange& range = inOut ? clip.GetInOutRange() : clip.GetLoadRange();
    if (range.empty)
      ThrowLException(kGenericError, "film: the {} range is empty", inOut ? "in/out" : "loaded");
    canvas->ShowFrame(last ? range.last : range.first, 0);
    return true;
  };
  // Characters 28 to 31 are the left, right, up and down arrows. Shift and left give (-10, 0),
  // plain down gives (0, 1). When the service answers false, the same arrow goes on to the
  // selection below.
  if (character >= 28 && character <= 31 && services.nudgeCloneSource != nullptr) {
    const SInt32 step = (character == 28 || character == 30 ? -1 : 1) * (shift ? 10 : 1);
    const bool sideways = character == 28 || character == 29;
    if (services.nudgeCloneSource(sideways ? step : 0, sideways ? 0 : step)) {
      canvas->Refresh();
      return true;
    }
  }
  // With a selection the arrows move it (lifting it first), ten pixels with Shift, and Return or
  // Enter drops a floating one.
  if (canvas->HasClip() && canvas->HasSelection()) {
    const SInt32 step = shift ? 10 : 1;
    switch (character) {
      case 28:
        // The last argument asks the lift to keep the source pixels. It counts only for the nudge
        // that lifts the selection, since FloatSelection returns at once when one already floats.
        canvas->NudgeFloatingSelection(-step, 0, alt);
        return true;
      case 29:
        canvas->NudgeFloatingSelection(step, 0, alt);
        return true;
      case 30:
        canvas->NudgeFloatingSelection(0, -step, alt);
        return true;
      case 31:
        canvas->NudgeFloatingSelection(0, step, alt);
        return true;
      case 3:
      case 13:
        // With a selection that is not floating, Return and Enter are not used up here and go on
        // to the later handlers.
        if (!canvas->HasFloatingSelection()) break;
        canvas->MakeFloatingSelection();
        return true;
      default:
        break;
    }
  }
  // Backspace deletes the rotospline points before the pixel selection.
  if ((character == 8 || !canvas->HasSelection()) && canvas->OfferKeyToCurves(character, shift))
    return true;
  // In this switch a break means the film leaves the key alone: it drops to the digit test and
  // then to ClipDoc. A return of true uses the key up even where there was nothing to do.
  switch (character) {
    case 8:  // Backspace and Delete
      if (canvas->HasClip() && canvas->HasSelection()) ObeyCommand(cmd_EraseSelectionKey, nullptr);
      return true;
    case 1:  // Home
      if (control) break;
      return goTo(shift, false);
    case 4:  // End
      if (control) break;
      return goTo(shift, true);
    case 11:  // Page Up
      // Page Up and Z pass true, Page Down and X false. Control swaps the direction of the page
      // keys only; with Z or X it leaves the key to others.
      canvas->StepFrame(!control, true);
      return true;
    case 12:  // Page Down
      canvas->StepFrame(control, true);
      return true;
    case 'Z':
    case 'z':
      if (control) break;
      canvas->StepFrame(true, true);
      return true;
    case 'X':
    case 'x':
      // Shift also makes the film pass on X, while Z steps with or without it.
      if (control || shift) break;
      canvas->StepFrame(false, true);
      return true;
    case '-':
    case '+':
    case '=':
      if (control) break;
      if (const FilmKeyRoutes& routes = FilmKeyRoutesOf(this); routes.inOutKey != nullptr)
        routes.inOutKey(character);
      return true;
    case ' ':
      if (control) break;
      if (const FilmKeyRoutes& routes = FilmKeyRoutesOf(this); routes.playbackKey != nullptr)
        routes.playbackKey(shift);
      return true;
    case 'O':
    case 'o':
      if (control) break;  // Ctrl+O is Open
      ObeyCommand(cmd_OnionSkin, nullptr);
      return true;
    case 0xAF:  // Alt+O, and with Shift
    case 0xBF:
      if (services.toggleCloneOverlay != nullptr) services.toggleCloneOverlay(*canvas);
      canvas->Refresh();
      return true;
    case 0x60:
    case 0xDA:
    case 0xDB:
    case 0xDC:
    case 0xDD:
    case 0xDE:
      // The second argument is true only with Shift, Alt and Control all down. A refused key still
      // reaches ClipDoc.
      if (ObeyPaintChannelKey(character, shift && alt && control)) return true;
      break;
    default:
      break;
  }
  if (character >= '0' && character <= '9') {
    // A digit with Control is answered as unused straight away and does not even reach ClipDoc.
    // Without Control the digit service's answer is final, and ClipDoc gets the digit only when no
    // such service is lent.
    if (control) return false;
    if (services.digitKey != nullptr) return services.digitKey(*this, character);
  }
  return ClipDoc::HandleKeyPress(event);
}

bool FilmDoc::HandleFunctionKey(UInt8 keyCode) {
  const FilmKeyRoutes& routes = FilmKeyRoutesOf(this);
  if (routes.functionKey != nullptr && routes.functionKey(keyCode)) return true;
  return routes.cloneSourceKey != nullptr && routes.cloneSourceKey(keyCode);
}

bool FilmDoc::ObeyCommand(CommandT command, void* ioParam) {
  const FilmDocServices& services = ServicesOf(*this);
  try {
    FilmClass* canvas = GetFilmClass();
    switch (command) {
      case cmd_PaintRGB:
      case cmd_PaintRed:
      case cmd_PaintGreen:
      case cmd_PaintBlue:
      case cmd_PaintAlpha:
      case cmd_PaintRGBA:
        // These are listed apart because the default case would offer them to the image commands
        // first.
        return ClipDoc::ObeyCommand(command, ioParam);
      case cmd_OnionSkin:
        // A missing canvas is turned into an exception, which the handler at the end reports; the
        // command then still counts as handled.
        ThrowIfNil(canvas);
        canvas->ToggleOnionSkin();
        SetUpdateCommandStatus(true);
        return true;
      case cmd_Cut:
        ThrowIfNil(canvas);
        canvas->Cut();
        return true;
      case cmd_Copy:
        ThrowIfNil(canvas);
        canvas->Copy();
        return true;
      case cmd_Paste:
        ThrowIfNil(canvas);
        canvas->Paste();
        return true;
      case cmd_SelectNone:
        ThrowIfNil(canvas);
        // Leaves before auto-load is switched off, so the command changes no mode when there is no
        // selection to clear.
        if (!canvas->HasSelection()) return true;
        canvas->SetAutoLoadSelection(false);
        canvas->SelectNone();
        return true;
      case cmd_AutoLoadSelection:
        ThrowIfNil(canvas);
        canvas->SetAutoLoadSelection(!canvas->IsAutoLoadSelection());
        canvas->Refresh();
        LCommander::SetUpdateCommandStatus(true);
        return true;
      case cmd_SelectAll:
        ThrowIfNil(canvas);
        if (canvas->HasClip() && ObeyImageCommand(*this, *canvas, command)) return true;
        canvas->SelectAll();
        return true;
      case cmd_HideSelection:
        ThrowIfNil(canvas);
        if (canvas->HasSelection()) canvas->ToggleSelectionHidden();
        return true;
      case cmd_InvertSelection:
        ThrowIfNil(canvas);
        canvas->InvertSelection();
        return true;
      case cmd_PasteFloaterRange:
        ThrowIfNil(canvas);
        canvas->PasteFloaterRange();
        return true;
      case cmd_SaveSelection:
        ThrowIfNil(canvas);
        canvas->SaveSelectionToAlpha();
        return true;
      case cmd_LoadSelection:
        ThrowIfNil(canvas);
        canvas->LoadSelectionFromAlpha();
        return true;
      case cmd_FilmSave:
      case cmd_FilmSaveAs:
      case cmd_FilmSaveCopyAs:
      case cmd_FilmRevert:
        ThrowIfNil(canvas);
        if (services.fileCommand != nullptr) services.fileCommand(canvas->GetClip(), command);
        return true;
      case cmd_SavePaths:
        if (services.savePaths != nullptr) services.savePaths();
        return true;
      // Accepted so that nothing above answers them.
      case 109:
      case 117:
      case 2210:
      case 13113:
      case 13114:
      case 'ANIt':
      case 'AniB':
      case 'BGop':
        return true;
      default:
        // The image commands need a canvas with a clip. Without one, or when they refuse the
        // command, ClipDoc decides and its answer is returned.
        if (canvas != nullptr && canvas->HasClip() && ObeyImageCommand(*this, *canvas, command))
          return true;
        return ClipDoc::ObeyCommand(command, ioParam);
    }
  } catch (...) {
    // An exception the reporter does not accept goes on unchanged to the caller; an accepted one
    // falls out of the handler to the return of true.
    if (!ReportCaughtException(FailureHandler::Command)) throw;
  }
  return true;
}

void FilmDoc::FindCommandStatus(CommandT command, Boolean& outEnabled, Boolean& outUsesMark,
                                UInt16& outMark, StringPtr outName) {
  FilmClass* canvas = GetFilmClass();
  // Every case below reads the clip, so without one the whole question goes to ClipDoc.
  if (canvas == nullptr || !canvas->HasClip()) {
    ClipDoc::FindCommandStatus(command, outEnabled, outUsesMark, outMark, outName);
    return;
  }
  const Clip& clip = canvas->GetClip();
  const bool rgbaDisplay = canvas->GetDisplayChannel() == kDisplayRGBA;
  // outUsesMark is set for the off state too, with a mark of 0, so that the menu removes an
  // earlier check mark.
  auto mark = [&](bool on) {
    outUsesMark = true;
    outMark = on ? kCheckMark : 0;
  };
  // Starting from disabled lets a case switch an item off with a bare break, as the quarter turns
  // do.
  outEnabled = false;
  outUsesMark = false;
  switch (command) {
    case cmd_FilmSave:
      outEnabled = clip.HasUnsavedFrames();
      // The item says what Ctrl+S saves here: the clip, not the project.
      if (outName != nullptr) GetAppStringCopy(948, outName);
      break;
    case cmd_FilmRevert:
      // Needs changes to discard as well as footage to go back to.
      outEnabled = clip.HasUnsavedFrames() && clip.HasFootage();
      break;
    case cmd_FilmSaveAs:
    case cmd_FilmSaveCopyAs:
    case 109:
    case cmd_FilmClear:
    case cmd_SelectAll:
    case 117:
    case 1780:
    case 2204:
    case cmd_SavePaths:
      outEnabled = true;
      break;
    case cmd_Cut:
    case cmd_Copy:
      // A 32-bit clip passes the first test, but loses Cut, Copy and Paste while the display shows
      // RGBA.
      outEnabled = ClipIsPaintable(clip) && !rgbaDisplay;
      break;
    case cmd_Paste:
      outEnabled = ClipIsPaintable(clip) && !rgbaDisplay && CanvasClipboard::Has(kClipboardPicture);
      break;
    case cmd_SelectNone:
    case cmd_InvertSelection:
      outEnabled = canvas->HasSelection();
      break;
    case cmd_HideSelection:
      outEnabled = canvas->HasSelection();
      // The item's name follows the state: string 1020 while the selection is hidden, 1021 while
      // it shows. The caller may pass no name buffer.
      if (outName != nullptr) GetAppStringCopy(canvas->IsSelectionHidden() ? 1020 : 1021, outName);
      break;
    case cmd_PasteFloaterRange:
      outEnabled = canvas->HasFloatingSelection();
      break;
    case cmd_SaveSelection:
    case cmd_LoadSelection:
      // The selection is stored in the alpha channel, which an 8-bit frame does not have.
      outEnabled = PixelFormatDepth(clip.GetPixelFormat()) == 32;
      break;
    case cmd_AutoLoadSelection:
      outEnabled = PixelFormatDepth(clip.GetPixelFormat()) == 32;
      mark(canvas->IsAutoLoadSelection());
      break;
    case 2031:  // the quarter turns
    case 2032:
    case 13113:
      break;
    case cmd_OnionSkin:
      outEnabled = true;
      mark(canvas->IsOnionSkinShown());
      break;
    case cmd_PaintRGB:
    case cmd_PaintRed:
    case cmd_PaintGreen:
    case cmd_PaintBlue:
    case cmd_PaintAlpha:
    case cmd_PaintRGBA:
      ClipDoc::FindCommandStatus(command, outEnabled, outUsesMark, outMark, outName);
      break;
    default: {
      const FilmImageCommands& image = ImageCommandsOf(*this);
      // status both recognises the command and sets outEnabled. A name is asked for only once the
      // command is known and the caller wants one; an unknown command goes to ClipDoc.
      if (image.status != nullptr && image.status(*canvas, command, outEnabled)) {
        if (image.name != nullptr && outName != nullptr) image.name(*canvas, command, outName);
        break;
      }
      ClipDoc::FindCommandStatus(command, outEnabled, outUsesMark, outMark, outName);
    }
  }
}
