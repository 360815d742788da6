// Small attachments that give panes behaviour without subclassing them: a click that broadcasts
// (row selection), a message that makes a commander the keyboard target, a drag across a set of
// switches that clicks each one it passes, the arrow keys as messages, a Ctrl+key that presses a
// button, and a listener that forwards to a function.
//
// An attachment has one host; where one must see the messages of several panes (the switches of a
// drag, the dialog that receives a button's key) it hangs a forwarder on each of the others.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/classlib/LAttachment.h"
#include "platform/classlib/LBroadcaster.h"
#include "platform/classlib/LControl.h"

class LCommander;
class LPane;

enum : MessageT {
  msg_AttachClick = 812,     // the mouse-down event
  msg_AttachKeyPress = 814,  // the event record
  msg_KeyLeft = 'KeyL',
  msg_KeyRight = 'KeyR',
  msg_KeyUp = 'KeyU',
  msg_KeyDown = 'KeyD',
};

// On a click: its message to its listeners with the mouse-down event; the host still takes it.
class CClickSelectAttachment : public LAttachment, public LBroadcaster {
 public:
  explicit CClickSelectAttachment(MessageT broadcastMessage);
  MessageT GetBroadcastMessage() const { return mBroadcastMessage; }
  void SetBroadcastMessage(MessageT message) { mBroadcastMessage = message; }

 protected:
  void ExecuteSelf(MessageT message, void* ioParam) override;

 private:
  MessageT mBroadcastMessage;
};

// On its message: the commander (when set) becomes the keyboard target; the host still acts.
class CCommanderAttachment : public LAttachment {
 public:
  explicit CCommanderAttachment(MessageT message = msg_AttachClick);
  LCommander* GetCommander() const { return mCommander; }
  void SetCommander(LCommander* commander) { mCommander = commander; }

 protected:
  void ExecuteSelf(MessageT message, void* ioParam) override;

 private:
  LCommander* mCommander = nullptr;
};

// A click on any control of the set clicks it, and every other control of the set the pointer
// then passes while the button is held, once each; a control is clicked again only after the
// pointer has been off all of them. The host does not take the click itself.
class DragClickAttachment : public LAttachment {
 public:
  DragClickAttachment();
  ~DragClickAttachment() override;
  void AddControl(LPane* pane);
  void RemoveControl(LPane* pane);

 protected:
  void ExecuteSelf(MessageT message, void* ioParam) override;

 private:
  class Forwarder;
  LControl* ControlAt(Point portPoint) const;
  std::vector<LPane*> mControls;
  std::vector<std::unique_ptr<Forwarder>> mForwarders;
};

// The arrow keys (characters 28 to 31) as 'KeyL', 'KeyR', 'KeyU', 'KeyD' to the listener, which
// the host then does not see; other keys go to the host.
class LKeyNavigateAttachment : public LAttachment {
 public:
  explicit LKeyNavigateAttachment(LListener* listener);

 protected:
  void ExecuteSelf(MessageT message, void* ioParam) override;

 private:
  LListener* mListener;
};

// The integer filter, except that the arrow keys go up the commander chain (to the attachment
// above) instead of moving the text cursor.
EKeyStatus ArrowPassingIntegerFilter(UInt16 character, UInt16 modifiers);

// Ctrl + its key (compared in lower case) presses the host button when it is enabled: the button
// shows pressed, then released, then acts; the key goes no further. The nearest enclosing view
// that is a commander (the dialog) sees the keys for it.
class CCmdKeyAttachment : public LAttachment {
 public:
  explicit CCmdKeyAttachment(UInt8 keyChar);
  ~CCmdKeyAttachment() override;
  void SetOwnerHost(LAttachable* host) override;
  void SetKeyChar(UInt8 keyChar);
  UInt8 GetKeyChar() const { return mKeyChar; }
  LCommander* GetKeyCommander() const { return mKeyCommander; }

 protected:
  void ExecuteSelf(MessageT message, void* ioParam) override;

 private:
  class Forwarder;
  void AttachToHost(LAttachable* host);
  LControl* mTarget = nullptr;
  LCommander* mKeyCommander = nullptr;
  std::unique_ptr<Forwarder> mForwarder;
  UInt8 mKeyChar;
};

class CInternalCmdKeyAttachment : public CCmdKeyAttachment {
 public:
  using CCmdKeyAttachment::CCmdKeyAttachment;
};

// Forwards every message it hears to a function.
class LMyListener : public LListener {
 public:
  using Callback = std::function<void(MessageT message, void* ioParam)>;
  explicit LMyListener(Callback callback = nullptr) : mCallback(std::move(callback)) {}
  void ListenToMessage(MessageT message, void* ioParam) override {
    if (mCallback) mCallback(message, ioParam);
  }
  void SetUserValue(SInt32 value) { mUserValue = value; }
  SInt32 GetUserValue() const { return mUserValue; }

 private:
  Callback mCallback;
  SInt32 mUserValue = 0;
};
