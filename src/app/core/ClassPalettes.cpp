#include "app/core/ClassPalettes.h"

#include "app/core/CZoetropeApp.h"
#include "platform/classlib/LCommander.h"
#include "platform/classlib/LControl.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/UReanimator.h"
#include "platform/classlib/URegistrar.h"
#include "player/PlayerPane.h"
#include "ui/UIClasses.h"
#include "ui/buttons/PictureButtons.h"
#include "ui/text/EditFields.h"
#include "ui/text/RubText.h"
#include "viewers/clip/CanvasTools.h"

namespace {

// The tools palette's buttons, in the order of their value messages (50201 on).
constexpr PaneIDT kToolButtonIDs[] = {29, 6, 1,  125, 19, 22, 17, 5,  7,  23, 3,  4, 21,
                                      16, 9, 11, 18,  25, 26, 24, 13, 20, 27, 44, 2};
constexpr PaneIDT kArrowToolID = 44;

LPane* MakeFloatingPalette(const SViewRecord& r, const SViewContext& c) {
  if (c.superView != nullptr) ThrowLException(kViewFormatError);
  auto* window = new FloatingPaletteWindow(URegistrar::WindowInfoOf(r), c.superCommander);
  if (r.text[0] != 0) window->SetDescriptor(r.text);
  return window;
}

class ClassPalette : public PaletteWindow {
 public:
  explicit ClassPalette(LWindow* window) : mWindow(window) {}
  ~ClassPalette() override { delete mWindow; }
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
  if (pane == nullptr) ThrowLException(-1);
  return *pane;
}

void Listen(LWindow& window, PaneIDT id, LListener& listener) {
  Find<LControl>(window, id).AddListener(&listener);
}

}  // namespace

void FloatingPaletteWindow::AttemptClose() {
  Hide();
  LCommander::SetUpdateCommandStatus(true);
}

void RegisterPaletteViewClasses() {
  URegistrar::RegisterPaneClass(FloatingPaletteWindow::class_ID, MakeFloatingPalette);
  RegisterControlClasses();
  RegisterPlayerClasses();
}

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

void LinkPalettePanes(Palette palette, LWindow& window, LListener& application) {
  switch (palette) {
    case Palette::Tools: {
      Find<LPane>(window, 140);  // the colour swatch
      // The arrow starts selected; the application hears the choices the user makes after.
      Find<TGroupButton>(window, kArrowToolID).SelectInGroup(1);
      for (PaneIDT id : kToolButtonIDs) {
        Find<TGroupButton>(window, id).AddListener(&application);
        Find<TGroupButton>(window, id).AddListener(&GetCanvasToolButtonListener());
      }
      break;
    }
    case Palette::Info:
      Find<LPane>(window, 7);  // the info view
      break;
    case Palette::Player:
      Find<PlayerPane>(window, 590);
      break;
    case Palette::ToolOptions: {
      for (PaneIDT id : {PaneIDT('Tspb'), PaneIDT('SFpb'), PaneIDT('Plpb'), PaneIDT('PlAb')})
        Listen(window, id, application);
      Find<LView>(window, 'BRvw');
      Listen(window, 'Rcpb', application);
      auto& brushes = Find<LPopupButton>(window, 'BsPu');
      brushes.SetMaxValue(brushes.GetMaxValue() + 1);
      brushes.SetValue(brushes.GetMaxValue());
      brushes.AddListener(&application);
      Find<LCheckBox>(window, 'PrvT').AddListener(&application);
      for (auto [rub, field] : {std::pair{PaneIDT('SZrb'), PaneIDT('SZva')},
                                std::pair{PaneIDT('OPrb'), PaneIDT('OPva')}}) {
        auto& edit = Find<LimitLEditField>(window, field);
        Find<RubText>(window, rub).SetLinkedPane(&edit);
        edit.AddListener(&application);
      }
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
    case Palette::Color:
      for (PaneIDT id :
           {PaneIDT('Mast'), PaneIDT('JCPW'), PaneIDT('Ttl1'), PaneIDT('Ttl3'), PaneIDT('COLv')})
        Find<LPane>(window, id);
      Find<LPopupButton>(window, 'Mnu3');
      break;
    case Palette::SuperClone:
      Find<LPane>(window, 1000);  // the clone view
      break;
  }
}
