/*
 * Builds the floating palettes as class-library windows and ties their panes to the application.
 * The view classes have to be registered before a palette is made, and its panes can be linked
 * only once its window exists. Linking the tools and tool options palettes fills file-wide window
 * pointers and a map from button messages to tools, which the tool lookup and the button press
 * rely on. Those links are dropped when a palette's wrapper is destroyed, or all together before
 * the palettes go. The colour palettes reach the paint colours through an adapter that looks the
 * settings up at each call.
 */
#include "app/core/ClassPalettes.h"
#include "app/brushes/SuperClonePalette.h"
#include "app/rotosplines/RotosplinePalette.h"
#include "app/tracking/MotionTrackPalette.h"

#include <cstring>
#include <map>
#include <string>

#include "app/brushes/MasterOptionHView.h"
#include "app/core/CZoetropeApp.h"
#include "app/shell/PrefsSettings.h"
#include "app/tools/ToolOptions.h"
#include "base/Alerts.h"
#include "base/FilePaths.h"
#include "effects/PluginCustomUI.h"
#include "platform/classlib/LCommander.h"
#include "platform/classlib/LControl.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/UReanimator.h"
#include "platform/classlib/URegistrar.h"
#include "platform/movie/StandardFile.h"
#include "player/PlayerPane.h"
#include "timeline/TicksPane.h"
#include "ui/UIClasses.h"
#include "ui/buttons/PictureButtons.h"
#include "ui/color/ColorPaletteViews.h"
#include "ui/color/SwatchData.h"
#include "ui/text/EditFields.h"
#include "ui/text/RubText.h"
#include "viewers/clip/CanvasTools.h"
#include "viewers/clip/InfoView.h"

namespace {

// The tools palette's buttons, in the order of their value messages (50201 on).
constexpr PaneIDT kToolButtonIDs[] = {29, 6, 1,  125, 19, 22, 17, 5,  7,  23, 3,  4, 21,
                                      16, 9, 11, 18,  25, 26, 24, 13, 20, 27, 44, 2, 15};
constexpr PaneIDT kArrowToolID = 44;

// Filled when the tools and tool options palettes are linked; emptied when their palette goes, so
// nothing reaches into a window that is gone.
LWindow* gToolsWindow = nullptr;
LWindow* gToolOptionsWindow = nullptr;
// Keyed by a button's value message; the value is the button's pane ID, which also serves as the
// tool's number.
std::map<MessageT, PaneIDT> gButtonTools;

// Has to run while the window still exists, since the options are found through it. A window that
// was never linked matches neither pointer and changes nothing. The empty slots replace the
// pointers to edit fields that are about to be deleted with the window.
void ForgetPanesOf(LWindow* window) {
  if (window == gToolsWindow) {
    gToolsWindow = nullptr;
    gButtonTools.clear();
  }
  if (window == gToolOptionsWindow) {
    gToolOptionsWindow = nullptr;
    if (ToolOptions* options = window->FindService<ToolOptions>())
      options->LinkSlots(ToolOptionSlots{});
  }
}

// A window stands at the top of its hierarchy, so a superview means a malformed resource. The text
// is a Pascal string: a length byte of 0 means no title, and the descriptor is then left alone.
LPane* MakeFloatingPalette(const SViewRecord& r, const SViewContext& c) {
  if (c.superView != nullptr) ThrowLException(kViewFormatError);
  auto* window = new FloatingPaletteWindow(URegistrar::WindowInfoOf(r), c.superCommander);
  if (r.text[0] != 0) window->SetDescriptor(r.text);
  return window;
}

// Owns the window, which is deleted with the wrapper; GetClassWindow only lends it. The links into
// the window are dropped before the delete.
class ClassPalette : public PaletteWindow {
 public:
  explicit ClassPalette(LWindow* window) : mWindow(window) {}
  ~ClassPalette() override {
    ForgetPanesOf(mWindow);
    delete mWindow;
  }
  bool IsVisible() const override { return mWindow->IsVisible(); }
  void Show() override { mWindow->Show(); }
  void Hide() override { mWindow->Hide(); }
  LWindow* GetClassWindow() const override { return mWindow; }

 private:
  LWindow* mWindow;
};

template <typename Pane>
Pane& Find(LWindow& window, PaneIDT id) {
  auto* pane = dynamic_cast<Pane*>(window.FindPaneByID(id));
  if (pane == nullptr) ThrowLException(-1, "palette: pane {} missing or of another class", id);
  return *pane;
}

void Listen(LWindow& window, PaneIDT id, LListener& listener) {
  Find<LControl>(window, id).AddListener(&listener);
}

// Changes() hands the colour settings out as the broadcaster, so the palette views receive its
// messages untranslated. The two sets of constants must therefore stay equal.
static_assert(msg_ColorsChanged == kMsgPaletteColorsChanged &&
              msg_ForeColorChanged == kMsgPaletteForeColorChanged &&
              msg_BackColorChanged == kMsgPaletteBackColorChanged);

// The application's colour settings, looked up on every call; a palette made without an
// application (the view tests) edits colours of its own.
class AppPaletteColors : public PaletteColors {
 public:
  RGBColor GetForeColor() const override { return Settings().GetForeColor(); }
  RGBColor GetBackColor() const override { return Settings().GetBackColor(); }
  void SetForeColor(const RGBColor& color, bool live) override {
    // The flag goes in before the colour, so whatever the colour change sets off can already read
    // it through IsLiveChange.
    Settings().SetLiveChange(live);
    Settings().SetForeColor(color);
  }
  void SetBackColor(const RGBColor& color, bool live) override {
    Settings().SetLiveChange(live);
    Settings().SetBackColor(color);
  }
  void SetColors(const RGBColor& fore, const RGBColor& back) override {
    Settings().SetColors(fore, back);
  }
  void SwapColors() override { Settings().SwapColors(); }
  bool IsLiveChange() const override { return Settings().IsLiveChange(); }
  LBroadcaster& Changes() override { return Settings(); }

 private:
  // The fallback colours are one static object shared by all adapters. They also serve while an
  // application exists but has no colour settings.
  static ColorSettings& Settings() {
    static ColorSettings sOwn;
    CZoetropeApp* app = GetZoetropeApp();
    ColorSettings* settings = app != nullptr ? app->GetColorSettings() : nullptr;
    return settings != nullptr ? *settings : sOwn;
  }
};

bool AskSwatchFileToSave(FSSpec& spec) {
  // The first byte of each of these strings is its length, so it must change with the text: 0x0C
  // is 12, the characters of "Save Colors:".
  static const UInt8 kPrompt[] = "\x0CSave Colors:";
  static const UInt8 kName[] = "\x0DUntitled.8BCO";
  static const UInt8 kExtension[] = "\x05.8BCO";
  StandardFileReply reply;
  StandardPutFile(kPrompt, kName, &reply);
  // A cancelled dialog returns before spec is touched.
  if (!reply.sfGood) return false;
  spec = reply.sfFile;
  EnsureSpecExtension(spec, kExtension);
  return true;
}

bool AskSwatchFileToOpen(FSSpec& spec) {
  const OSType types[] = {swatch::kFileType};
  StandardFileReply reply;
  StandardGetFile(nullptr, 1, types, &reply);
  if (!reply.sfGood) return false;
  spec = reply.sfFile;
  return true;
}

void SwatchFileAlert(const std::string& message) {
  Str255 text;
  // A Pascal string's length byte holds at most 255, so a message of 300 bytes is cut to its first
  // 255.
  const size_t length = message.size() < 255 ? message.size() : 255;
  text[0] = UInt8(length);
  std::memcpy(text + 1, message.data(), length);
  ShowAlertOnce(text);
}

}  // namespace

// Hiding instead of deleting keeps the wrapper's pointer and the linked panes valid. The status
// update lets menu items that depend on the palette's visibility be refreshed.
void FloatingPaletteWindow::AttemptClose() {
  Hide();
  LCommander::SetUpdateCommandStatus(true);
}

void RegisterPaletteViewClasses() {
  URegistrar::RegisterPaneClass(FloatingPaletteWindow::class_ID, MakeFloatingPalette);
  RegisterColorPaletteClasses();
  RegisterMotionTrackClasses();
  RegisterSuperCloneClasses();
  RegisterRotosplinePaletteClasses();
  RegisterPluginCustomUIClasses();
  RegisterControlClasses();
  RegisterTicksPaneClass();
  RegisterPlayerClasses();
  RegisterOptionBarClasses();
}

std::unique_ptr<PaletteColors> NewAppPaletteColors() {
  return std::make_unique<AppPaletteColors>();
}

// The result keeps a pointer to `colors`, so that object has to outlive it.
ColorPaletteServices AppColorPaletteServices(PaletteColors& colors) {
  return ColorPaletteServices{&colors, AskSwatchFileToSave, AskSwatchFileToOpen, SwatchFileAlert};
}

// Only an LException from the reader becomes null; other exceptions pass through. On success the
// wrapper takes over the window.
std::unique_ptr<PaletteWindow> MakeClassPalette(SInt16 ppob, LCommander* superCommander) {
  LWindow* window = nullptr;
  try {
    window = UReanimator::ReadWindow(ppob, superCommander);
  } catch (const LException&) {
    return nullptr;
  }
  if (window == nullptr) return nullptr;
  return std::make_unique<ClassPalette>(window);
}

// A Find whose result is dropped is there as a check: it throws at start-up when the resource
// lacks the pane or has it in another class.
void LinkPalettePanes(Palette palette, LWindow& window, LListener& application) {
  switch (palette) {
    case Palette::Tools: {
      Find<LPane>(window, 140);  // the colour swatch
      // The arrow starts selected; the application hears the choices the user makes after.
      Find<TGroupButton>(window, kArrowToolID).SelectInGroup(1);
      gToolsWindow = &window;
      gButtonTools.clear();
      for (PaneIDT id : kToolButtonIDs) {
        auto& button = Find<TGroupButton>(window, id);
        button.AddListener(&application);
        button.AddListener(&GetCanvasToolButtonListener());
        // The message is read from the button itself. With the order given for kToolButtonIDs,
        // 50201 leads to pane 29 and 50202 to pane 6.
        gButtonTools[button.GetValueMessage()] = id;
      }
      break;
    }
    case Palette::Info:
      // What the canvases feed, through the application's link.
      if (InfoPaletteLink* link = window.FindService<InfoPaletteLink>())
        link->view = &Find<InfoView>(window, 7);
      break;
    case Palette::Player:
      Find<PlayerPane>(window, 590);
      break;
    case Palette::ToolOptions: {
      // The strip's buttons are told apart by their messages: a button whose resource gives it
      // none sends its pane id.
      for (PaneIDT id :
           {PaneIDT('Tspb'), PaneIDT('SFpb'), PaneIDT('Plpb'), PaneIDT('PlAb'), PaneIDT('Rcpb')}) {
        auto& button = Find<LControl>(window, id);
        // Set before the application starts listening, so it can tell each button by its message
        // from the first click.
        if (button.GetValueMessage() == 0) button.SetValueMessage(MessageT(id));
      }
      for (PaneIDT id : {PaneIDT('Tspb'), PaneIDT('SFpb'), PaneIDT('Plpb'), PaneIDT('PlAb')})
        Listen(window, id, application);
      Find<LView>(window, 'BRvw');
      Listen(window, 'Rcpb', application);
      Find<LPopupButton>(window, 'BsPu').AddListener(&application);
      Find<LCheckBox>(window, 'PrvT').AddListener(&application);
      // The tools read their opacity, mode and brush from these fields, through the options the
      // application lends.
      if (ToolOptions* options = window.FindService<ToolOptions>())
        options->LinkSlots(ToolOptionSlots{
            &Find<LimitLEditField>(window, 'OPva'), &Find<LimitLEditField>(window, 'SZva'),
            &Find<LPopupButton>(window, 'Mode'), &Find<LimitLEditField>(window, 'FTva'),
            &Find<LimitLEditField>(window, 'SPva')});
      // Each rub label is tied to the edit field it works on. The application listens to the field
      // and not to the label.
      for (auto [rub, field] : {std::pair{PaneIDT('SZrb'), PaneIDT('SZva')},
                                std::pair{PaneIDT('Fthr'), PaneIDT('FTva')},
                                std::pair{PaneIDT('Spce'), PaneIDT('SPva')},
                                std::pair{PaneIDT('OPrb'), PaneIDT('OPva')}}) {
        auto& edit = Find<LimitLEditField>(window, field);
        Find<RubText>(window, rub).SetLinkedPane(&edit);
        edit.AddListener(&application);
      }
      Find<MasterOptionHView>(window, 'Mast').LoadOptionPanes();
      gToolOptionsWindow = &window;
      break;
    }
    case Palette::Rotospline:
      Find<LPopupButton>(window, 10).SetValue(3);
      Find<LCaption>(window, 'NAME');
      Find<LPane>(window, 'PTim');
      Find<LPane>(window, 12);
      Find<LControl>(window, 'TrkC');
      break;
    case Palette::MotionTracker:
      Find<LPane>(window, 'MLVw');
      break;
    case Palette::Color: {
      // The preferences were read before the palettes are built: the sections open as they were.
      auto& bar = Find<MasterColorHView>(window, 'Mast');
      // The bar gets the address of the live setting, not a copy. It must have it before
      // RestoreSectionStates, which is given no flags of its own.
      bar.SetSectionFlags(&LiveToolSettings().colorBarSections);
      bar.RestoreSectionStates();
      Find<OColorPaletteView>(window, 'JCPW');
      Find<ColorPalette>(window, 'COLv');
      for (PaneIDT id : {PaneIDT('Ttl1'), PaneIDT('Ttl3')}) Find<LPane>(window, id);
      Find<LPopupButton>(window, 'Mnu3');
      break;
    }
    case Palette::SuperClone:
      Find<CloneView>(window, 1000);
      break;
  }
}

// Also -1 for every message once the tools palette has gone, because the map is emptied then.
SInt32 ToolForButtonMessage(MessageT message) {
  const auto found = gButtonTools.find(message);
  return found == gButtonTools.end() ? -1 : found->second;
}

// The tool number is used directly as a pane ID: 44 presses the arrow. The cast turns both an
// unknown ID and a pane that is no group button into false.
bool PressToolButton(SInt32 toolId) {
  if (gToolsWindow == nullptr) return false;
  auto* button = dynamic_cast<TGroupButton*>(gToolsWindow->FindPaneByID(toolId));
  if (button == nullptr) return false;
  button->SelectInGroup(1);
  return true;
}

// Takes the options from the caller instead of looking them up through the window. With both
// pointers null, the wrappers destroyed afterwards find nothing to forget and go straight to
// deleting their windows.
void ForgetPalettePanes(ToolOptions* options) {
  gToolsWindow = nullptr;
  gToolOptionsWindow = nullptr;
  gButtonTools.clear();
  if (options != nullptr) options->LinkSlots(ToolOptionSlots{});
}
