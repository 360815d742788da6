#include "app/core/EffectControls.h"

#include <algorithm>

#include "app/project/ProjectDoc.h"
#include "app/shell/WindowServices.h"
#include "effects/PluginCustomUI.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LWindow.h"
#include "platform/toolbox/Devices.h"

namespace {

// The caption and borders around a palette's content.
constexpr SInt32 kFrameAllowance = 24;

// A shown palette that reaches past the main screen's bottom moves up as far as it must, its top
// kept clear of the screen's top.
void KeepOnScreen(LWindow& window) {
  Point topLeft{0, 0};
  GDHandle main = GetMainDevice();
  if (!window.IsVisible() || main == nullptr || *main == nullptr ||
      !GetWindowTopLeft(window, topLeft))
    return;
  const Rect screen = (**main).gdRect;
  const SInt32 outerHeight = window.GetHeight() + kFrameAllowance;
  if (topLeft.v + outerHeight <= screen.bottom) return;
  const SInt32 top = std::max<SInt32>(screen.top + kFrameAllowance, screen.bottom - outerHeight);
  if (top < topLeft.v) MoveWindowTopLeft(window, Point{SInt16(top), topLeft.h});
}

// The height a palette may take so that it fits on the main screen below its top allowance;
// 0 when there is no screen to measure.
SInt16 ScreenFitHeight() {
  GDHandle main = GetMainDevice();
  if (main == nullptr || *main == nullptr) return 0;
  const Rect screen = (**main).gdRect;
  return SInt16(std::max<SInt32>(0, screen.bottom - screen.top - 2 * kFrameAllowance));
}

}  // namespace

EffectControlsPalette::EffectControlsPalette(std::unique_ptr<PaletteWindow> palette, Links links)
    : mPalette(std::move(palette)) {
  if (mPalette)
    if (LWindow* window = mPalette->GetClassWindow()) mManager.SetWindow(window);
  // After the window: the manager hands the listener to the view the window gave it.
  mManager.SetChangeListener(std::move(links.changed));
  mManager.SetLayerSelection(std::move(links.layerSelection));
}

EffectControlsPalette::~EffectControlsPalette() {
  // The composition's nodes may be gone already: the view drops its effect unannounced.
  if (AEPluginCustomUIView* view = mManager.GetView()) view->DropEffect();
}

bool EffectControlsPalette::IsVisible() const {
  return mManager.GetWindow() != nullptr && mManager.GetWindow()->IsVisible();
}

void EffectControlsPalette::Toggle() {
  LWindow* window = mManager.GetWindow();
  if (window == nullptr) ThrowLException(kNilPointerError);
  if (window->IsVisible()) {
    window->Hide();
  } else {
    window->Show();
    window->Select();
  }
}

void EffectControlsPalette::Sync(NodeGraph* composition, ProjectDoc* document) {
  if (!HasWindow()) return;
  // Rows taller than the screen scroll in a window that fits on it.
  mManager.SetMaxHeight(ScreenFitHeight());
  if (composition != mManager.GetComposition())
    mManager.SetComposition(composition);
  else
    mManager.Sync();
  // Grown or shown since the last sync: kept on the screen.
  LWindow& shown = *mManager.GetWindow();
  if (shown.IsVisible() && (!mWasVisible || shown.GetHeight() != mPlacedHeight)) {
    KeepOnScreen(shown);
    mPlacedHeight = shown.GetHeight();
  }
  mWasVisible = shown.IsVisible();
  if (document == nullptr || document == mStateTakenFrom) return;
  mStateTakenFrom = document;
  PluginPaletteState* state = document->GetPaletteState();
  if (state == nullptr) return;
  LWindow& window = *mManager.GetWindow();
  state->Capture(mManager);
  state->ApplyToWindow(window);
  const Rect& bounds = state->GetBounds();
  if (bounds.right > bounds.left && bounds.bottom > bounds.top)
    MoveWindowTopLeft(window, Point{bounds.top, bounds.left});
}

bool EffectControlsPalette::CaptureState(PluginPaletteState& out) {
  if (!HasWindow()) return false;
  LWindow& window = *mManager.GetWindow();
  Point topLeft{0, 0};
  GetWindowTopLeft(window, topLeft);
  out = PluginPaletteState(Rect{topLeft.v, topLeft.h, SInt16(topLeft.v + window.GetHeight()),
                                SInt16(topLeft.h + window.GetWidth())},
                           false, window.IsVisible());
  out.Capture(mManager);
  return true;
}
