/*
 * Reacts to clicks and keys on behalf of panes, with each attachment's execute-host flag deciding
 * whether the host handles the message as well. Where messages must come from other panes, a
 * nested Forwarder hangs on them and calls back through a plain reference, so its owner has to
 * detach it before going away. The drag and the button press run their own loops inside
 * ExecuteSelf and return only when these are done.
 */
#include "ui/rows/Attachments.h"

#include <algorithm>
#include <cctype>

#include "platform/classlib/LCommander.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LView.h"
#include "platform/classlib/UMouseTracking.h"
#include "platform/toolbox/Clock.h"
#include "ui/UIControls.h"

// ---- CClickSelectAttachment

CClickSelectAttachment::CClickSelectAttachment(MessageT broadcastMessage)
    : LAttachment(msg_AttachClick, true), mBroadcastMessage(broadcastMessage) {}

void CClickSelectAttachment::ExecuteSelf(MessageT, void* ioParam) {
  BroadcastMessage(mBroadcastMessage, ioParam);
}

// ---- CCommanderAttachment

CCommanderAttachment::CCommanderAttachment(MessageT message) : LAttachment(message, true) {}

void CCommanderAttachment::ExecuteSelf(MessageT, void*) {
  if (mCommander != nullptr) LCommander::SwitchTarget(mCommander);
}

// ---- DragClickAttachment

// Hangs on a control of the set and hands its clicks to the drag.
class DragClickAttachment::Forwarder : public LAttachment {
 public:
  explicit Forwarder(DragClickAttachment& drag)
      : LAttachment(msg_AttachClick, false), mDrag(drag) {}

 protected:
  void ExecuteSelf(MessageT message, void* ioParam) override {
    mDrag.ExecuteSelf(message, ioParam);
  }

 private:
  DragClickAttachment& mDrag;
};

DragClickAttachment::DragClickAttachment() : LAttachment(msg_AttachClick, false) {}

DragClickAttachment::~DragClickAttachment() {
  // Each host still lists its forwarder and would keep a dangling pointer once mForwarders frees
  // it.
  for (auto& forwarder : mForwarders)
    if (LAttachable* host = forwarder->GetOwnerHost()) host->RemoveAttachment(forwarder.get());
}

void DragClickAttachment::AddControl(LPane* pane) {
  if (pane == nullptr) return;
  mControls.push_back(pane);
  // The host's clicks already arrive here directly, and a forwarder would handle them twice. The
  // test works only if this attachment is on its host before the host is added.
  if (pane == GetOwnerHost()) return;
  mForwarders.push_back(std::make_unique<Forwarder>(*this));
  pane->AddAttachment(mForwarders.back().get(), nullptr, false);
}

void DragClickAttachment::RemoveControl(LPane* pane) {
  mControls.erase(std::remove(mControls.begin(), mControls.end(), pane), mControls.end());
  for (auto it = mForwarders.begin(); it != mForwarders.end(); ++it)
    if ((*it)->GetOwnerHost() == pane) {
      pane->RemoveAttachment(it->get());
      mForwarders.erase(it);
      return;
    }
}

LControl* DragClickAttachment::ControlAt(Point at) const {
  // The first visible, enabled pane under the point decides, in the order of adding. If it is not
  // an LControl the result is null and later panes are not tried.
  for (LPane* pane : mControls)
    if (pane->IsVisible() && pane->IsEnabled() && pane->PointIsInFrame(at.h, at.v))
      return dynamic_cast<LControl*>(pane);
  return nullptr;
}

void DragClickAttachment::ExecuteSelf(MessageT, void* ioParam) {
  // The call may come through a forwarder, so the owner host is not necessarily the pane that was
  // clicked.
  auto* clicked = dynamic_cast<LControl*>(LPane::GetLastPaneClicked());
  if (clicked == nullptr) ThrowLException('nilP', "drag click: the clicked pane is not a control");
  auto act = [](LControl& control) {
    control.HotSpotResult(0);
    // Drawn at once, because the loop below does not return to the caller until the button is
    // released.
    StFocusPane focus(control);
    control.Draw(nullptr);
  };
  act(*clicked);
  LControl* last = clicked;
  MouseSource& mouse = GetMouseSource();
  const auto* down = static_cast<const SMouseDownEvent*>(ioParam);
  // Starting from the press position lets the first pass notice a movement made since then.
  Point previous = down != nullptr ? down->whereWindow : mouse.GetMouse(clicked->GetWindow());
  while (mouse.StillDown()) {
    const Point now = mouse.GetMouse(clicked->GetWindow());
    if (now.h != previous.h || now.v != previous.v) {
      previous = now;
      LControl* hit = ControlAt(now);
      if (hit == nullptr) {
        // Leaving the controls clears last, so coming back to the same one clicks it again. A path
        // of A, B, gap, B gives the clicks A, B, B.
        last = nullptr;
      } else if (hit != last) {
        act(*hit);
        last = hit;
      }
    }
    mouse.Pause();
  }
}

// ---- LKeyNavigateAttachment

LKeyNavigateAttachment::LKeyNavigateAttachment(LListener* listener)
    : LAttachment(msg_AttachKeyPress, true), mListener(listener) {}

void LKeyNavigateAttachment::ExecuteSelf(MessageT, void* ioParam) {
  const auto* event = static_cast<const EventRecord*>(ioParam);
  MessageT message = 0;
  switch (event != nullptr ? event->message & 0xFF : 0) {
    case 28:
      message = msg_KeyLeft;
      break;
    case 29:
      message = msg_KeyRight;
      break;
    case 30:
      message = msg_KeyUp;
      break;
    case 31:
      message = msg_KeyDown;
      break;
    default:
      break;
  }
  // The flag persists between messages, so it is set for each key, both ways. An arrow is withheld
  // from the host even when there is no listener.
  SetExecuteHost(message == 0);
  if (message != 0 && mListener != nullptr) mListener->ListenToMessage(message, nullptr);
}

// The order of the tests matters: 127 has to be caught before everything from 32 up is rejected.
// What is left below 32, such as the arrows (28 to 31) and Return (13), is passed up.
EKeyStatus ArrowPassingIntegerFilter(UInt16 character, UInt16) {
  constexpr UInt16 kClearKeyCode = 0x47;
  const UInt8 c = UInt8(character & 0xFF);
  if (c == 8) return keyStatus_TEDelete;
  if (c == 1 || c == 4 || c == 11 || c == 12 || c == 127) return keyStatus_ExtraEdit;
  // Escape and Clear share character 27, and the key code in the high byte tells them apart:
  // 0x471B is Clear, while Escape falls through to the pass-up.
  if (c == 27 && (character >> 8) == kClearKeyCode) return keyStatus_ExtraEdit;
  if (c >= '0' && c <= '9') return keyStatus_Input;
  if (c >= 32) return keyStatus_Reject;
  return keyStatus_PassUp;
}

// ---- CCmdKeyAttachment

// Hangs on the key commander and hands its keys to the button's attachment.
class CCmdKeyAttachment::Forwarder : public LAttachment {
 public:
  explicit Forwarder(CCmdKeyAttachment& owner)
      : LAttachment(msg_AttachKeyPress, true), mOwner(owner) {}

 protected:
  void ExecuteSelf(MessageT message, void* ioParam) override {
    mOwner.ExecuteSelf(message, ioParam);
    // The commander consults the forwarder's flag, not the owner's, so the decision just made is
    // copied over. Otherwise a key that pressed the button would also reach the commander.
    SetExecuteHost(mOwner.GetExecuteHost());
  }

 private:
  CCmdKeyAttachment& mOwner;
};

CCmdKeyAttachment::CCmdKeyAttachment(UInt8 keyChar)
    : LAttachment(msg_AttachKeyPress, true), mKeyChar(UInt8(std::tolower(keyChar))) {}

CCmdKeyAttachment::~CCmdKeyAttachment() { AttachToHost(nullptr); }

void CCmdKeyAttachment::SetKeyChar(UInt8 keyChar) { mKeyChar = UInt8(std::tolower(keyChar)); }

// The search for a commander runs only here, so the button must already sit inside its enclosing
// views when the attachment is added to it.
void CCmdKeyAttachment::SetOwnerHost(LAttachable* host) {
  LAttachment::SetOwnerHost(host);
  AttachToHost(host);
}

void CCmdKeyAttachment::AttachToHost(LAttachable* host) {
  // The old forwarder goes first, so a change of host never leaves two of them pressing the
  // button. With a null host the method only detaches, which is what the destructor relies on.
  if (mForwarder != nullptr) {
    if (LAttachable* commander = mForwarder->GetOwnerHost())
      commander->RemoveAttachment(mForwarder.get());
    mForwarder.reset();
  }
  mKeyCommander = nullptr;
  mTarget = dynamic_cast<LControl*>(host);
  if (mTarget == nullptr) return;
  for (LView* view = mTarget->GetSuperView(); view != nullptr; view = view->GetSuperView())
    if (auto* commander = dynamic_cast<LCommander*>(view)) {
      mKeyCommander = commander;
      mForwarder = std::make_unique<Forwarder>(*this);
      commander->AddAttachment(mForwarder.get(), nullptr, false);
      return;
    }
}

void CCmdKeyAttachment::ExecuteSelf(MessageT, void* ioParam) {
  const auto* event = static_cast<const EventRecord*>(ioParam);
  const bool press = event != nullptr && (event->modifiers & cmdKey) != 0 &&
                     UInt8(std::tolower(int(event->message & 0xFF))) == mKeyChar &&
                     mTarget != nullptr && mTarget->IsEnabled();
  SetExecuteHost(!press);
  if (!press) return;
  constexpr SInt16 kKeyHotSpot = 10;
  constexpr UInt32 kPressedTicks = 8;
  mTarget->HotSpotAction(kKeyHotSpot, true, false);
  // Holds the pressed look for 8 ticks, about an eighth of a second, so that it can be seen. The
  // unsigned difference survives a wrap of the counter: from 0xFFFFFFFE to 6 is still 8.
  const UInt32 start = TickCount();
  while (TickCount() - start < kPressedTicks) GetMouseSource().Pause();
  mTarget->HotSpotAction(kKeyHotSpot, false, true);
  mTarget->HotSpotResult(kKeyHotSpot);
}
