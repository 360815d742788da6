// An effect plug-in's own controls over its layer in the composition window, for a plug-in that
// registered composition-window events (PF_CustomEFlag_COMP): the view's drawing and mouse become
// PF_Cmd_EVENT calls in the composition window's context (PF_Window_COMP). A press the plug-in
// handles and asks drags for is followed to the release: each move a drag event with the point
// moved by the mouse's movement, the release a last one; the values the plug-in marked changed
// are then set at the composition's current time as one undo step (with Alt held they are set at
// each move, so the composition follows the drag).
#pragma once

#include <memory>

#include "platform/classlib/LBroadcaster.h"
#include "platform/pfsdk/PFInterface.h"
#include "viewers/comp/EffectOverlay.h"

class CompEffectNode;
class MultiParameterStateChangeAction;

class AECustomDO : public CompEffectOverlay, public LListener {
 public:
  // Sends PF_Event_NEW_CONTEXT.
  explicit AECustomDO(CompEffectNode& node);
  // Sends PF_Event_CLOSE_CONTEXT unless the effect was forgotten or is being destroyed.
  ~AECustomDO() override;

  void Forget() override { mForgotten = true; }
  void Draw(const EffectOverlayPlace& place) override;
  bool Press(const EffectOverlayPlace& place, Point where, UInt16 modifiers) override;
  bool Drag(const EffectOverlayPlace& place, SInt16 dh, SInt16 dv, bool live) override;
  bool Release(const EffectOverlayPlace& place, Point where) override;
  void ListenToMessage(MessageT message, void* ioParam) override;

  PF_ContextH GetContextHandle() { return &mContextPointer; }
  // The click record as the last event left it (exposed for tests).
  const PF_DoClickEventInfo& GetSavedClick() const { return mClick; }

  // Where the layer lay at the last event: what the event callbacks map through.
  const EffectOverlayPlace& GetPlace() const { return mPlace; }

 private:
  void Fill(PF_EventExtra& event, PF_EventType type);
  void Send(PF_EventExtra& event);
  void SendContextEvent(PF_EventType type);

  CompEffectNode& mNode;
  bool mForgotten = false;
  PF_ContextRecord mContext{};
  PF_ContextRecord* mContextPointer = &mContext;
  PF_DoClickEventInfo mClick{};
  EffectOverlayPlace mPlace;
  bool mChangedLive = false;
  std::unique_ptr<MultiParameterStateChangeAction> mPending;
};

// The overlay of a layer's effect when it is an effect plug-in with composition-window controls;
// null otherwise. The program installs it as the composition view's overlay maker.
std::unique_ptr<CompEffectOverlay> MakeCustomUIOverlay(CompLayer& layer, LayerEffectNode& effect);
