#include "app/core/EffectControls.h"

#include "app/core/WindowServices.h"
#include "app/project/ProjectDoc.h"
#include "effects/PluginCustomUI.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LWindow.h"

namespace {

EffectControlsPalette* gPalette = nullptr;

// The palette's state for a save: its window's place and the effect it shows.
bool CapturePaletteState(PluginPaletteState& out) {
  if (gPalette == nullptr || !gPalette->HasWindow()) return false;
  LWindow& window = *gPalette->GetManager().GetWindow();
  Point topLeft{0, 0};
  GetWindowTopLeft(window, topLeft);
  out = PluginPaletteState(Rect{topLeft.v, topLeft.h, SInt16(topLeft.v + window.GetHeight()),
                                SInt16(topLeft.h + window.GetWidth())},
                           false, window.IsVisible());
  out.Capture(gPalette->GetManager());
  return true;
}

}  // namespace

EffectControlsPalette::EffectControlsPalette(std::unique_ptr<PaletteWindow> palette)
    : mPalette(std::move(palette)) {
  if (mPalette)
    if (LWindow* window = mPalette->GetClassWindow()) mManager.SetWindow(window);
  gPalette = this;
  SetPaletteStateSource(CapturePaletteState);
}

EffectControlsPalette::~EffectControlsPalette() {
  if (gPalette == this) {
    SetPaletteStateSource(nullptr);
    gPalette = nullptr;
  }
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
  if (composition != mManager.GetComposition())
    mManager.SetComposition(composition);
  else
    mManager.Sync();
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

EffectControlsPalette* GetEffectControlsPalette() { return gPalette; }
