// The effect controls palette's content: for the effect it shows, one row per parameter the
// plug-in draws itself (a custom or no-data parameter), each a title strip and, when the plug-in
// asks for one, a control area of the size it gave. Drawing and clicks in a row become
// PF_Cmd_EVENT calls in the effect window (PF_Window_EFFECT): the plug-in draws into the window's
// device context at the part's frame, in window port coordinates, and a click runs to its end
// inside the row (the plug-in's drags included); the values it marked changed are set at the
// composition's current time as one undo step.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/classlib/LView.h"
#include "platform/pfsdk/PFInterface.h"

class CompEffectNode;
class ParameterUIAttributes;

// An event's callback block with the given point mappings; the colour, text and matrix entries
// answer and do nothing.
using PF_LayerMapFunc = PF_Err(PF_CALL*)(void* refcon, PF_ContextH context, int32_t time,
                                         int32_t timeScale, PF_FixedPoint* point);
using PF_FrameMapFunc = PF_Err(PF_CALL*)(void* refcon, PF_ContextH context, PF_FixedPoint* point);
PF_EventCallbacks MakeEventCallbacks(void* refcon, PF_LayerMapFunc layerToComp,
                                     PF_LayerMapFunc compToLayer, PF_FrameMapFunc sourceToFrame,
                                     PF_FrameMapFunc frameToSource);

struct CustomUISize {
  SInt16 width = 0, height = 0;
};

class AEPluginCustomUIView : public LView {
 public:
  static constexpr ClassIDT class_ID = 'AEUI';
  // The content's width when the effect has rows, before the rows widen it.
  static constexpr SInt16 kContentWidth = 300;

  explicit AEPluginCustomUIView(const SPaneInfo& info);
  ~AEPluginCustomUIView() override;
  ClassIDT GetClassID() const override { return class_ID; }

  // Shows the node's rows (none for null): the old effect's context closed and its rows deleted,
  // the new rows built and the new context opened. ioSize becomes the rows' size (width at least
  // kContentWidth, height their sum) when there is a node; without one it is left as given.
  // Nothing happens for the node already shown.
  void SetEffect(CompEffectNode* node, CustomUISize& ioSize);
  // The effect controls of a layer: for each effect in order its title band, then a row per
  // parameter, the host's rows (effects/EffectParamRows.h) for the standard kinds and the
  // plug-in's rows above for the parameters it draws. The contexts of the effects with
  // effect-window custom UI are opened and closed as SetEffect does. ioSize becomes the rows'
  // size when there are effects. Nothing happens for the effects already shown so.
  void SetEffects(const std::vector<CompEffectNode*>& nodes, CustomUISize& ioSize);
  // The first effect shown, or null; and all of them.
  CompEffectNode* GetEffect() const { return mNode; }
  const std::vector<CompEffectNode*>& GetEffects() const { return mNodes; }
  // Whether the effects shown are a layer's with their standard rows (SetEffects).
  bool ShowsAllRows() const { return mAllRows; }
  // What the host's rows run after each change of a value (the composition's windows follow).
  void SetChangeListener(std::function<void()> changed) { mChanged = std::move(changed); }
  // Tells the listener that a row changed the effect's output.
  void NoteChanged() {
    if (mChanged) mChanged();
  }
  // Forgets the node without a word to it (it is going away).
  void DropEffect();
  // The node's parameters are being destroyed: until the node is dropped nothing is sent to it
  // (a redraw may come before the palette's manager learns that the effect went).
  void NoteEffectGoing() { mEffectGoing = true; }
  bool IsEffectGoing() const { return mEffectGoing; }
  // The handle of the palette's context record, the contextH of every event.
  PF_ContextH GetContextHandle() { return &mContextPointer; }
  SInt32 CountRows() const { return SInt32(mRows.size()); }

  void FinishCreateSelf() override;
  void DrawSelf() override;
  // The rows keep to the view's width (bound to its left and right edges).
  void ResizeFrameBy(SInt16 dWidth, SInt16 dHeight) override;

 private:
  void SendContextEvent(PF_EventType type);
  void SendContextEvent(CompEffectNode& node, PF_EventType type);
  void CloseContexts();
  void BuildRows(CustomUISize& ioSize);
  // One effect's rows from the top `height`, widening `width`; the standard rows too with `all`.
  void BuildEffectRows(CompEffectNode& node, bool all, SInt16& width, SInt16& height);
  void DeleteRows();

  CompEffectNode* mNode = nullptr;
  std::vector<CompEffectNode*> mNodes;
  bool mAllRows = false;
  std::function<void()> mChanged;
  bool mEffectGoing = false;
  PF_ContextRecord mContext{};
  PF_ContextRecord* mContextPointer = &mContext;
  std::vector<LPane*> mRows;
};

// A title strip or a control area of a row. It redraws when its parameter changes (a parameter
// without data whenever any of the effect's does), except during its own clicks.
class AECustomParamUIView : public LPane, public LListener {
 public:
  AECustomParamUIView(const SPaneInfo& info, CompEffectNode& node, PF_ContextH context, bool custom,
                      PF_ParamIndex index, int32_t area);

  // The container hands both frames after each resize (window port coordinates).
  void SetFrames(const Rect& title, const Rect& control) {
    mTitleFrame = title;
    mControlFrame = control;
  }
  PF_ParamIndex GetParamIndex() const { return mIndex; }
  bool IsCustom() const { return mCustom; }
  // Listens to the parameter, or with `everyParameter` to all of the effect's.
  void ListenToParameters(bool everyParameter);

  void DrawSelf() override;
  void ClickSelf(const SMouseDownEvent& event) override;
  void ListenToMessage(MessageT message, void* ioParam) override;

  // The event record of the part for an event type (exposed for tests).
  void FillEvent(PF_EventExtra& event, PF_EventType type) const;

 protected:
  CompEffectNode& mNode;

 private:
  // Sends the event with the palette's current device context; the plug-in's error is reported
  // by the node. Nothing once the effect is going.
  void Send(PF_EventExtra& event);
  AEPluginCustomUIView* Palette() const;

  PF_ContextH mContext;
  bool mCustom;
  PF_ParamIndex mIndex;
  int32_t mArea;
  Rect mTitleFrame{0, 0, 0, 0}, mControlFrame{0, 0, 0, 0};
};

class AECustomParamTitleView : public AECustomParamUIView {
 public:
  AECustomParamTitleView(const SPaneInfo& info, CompEffectNode& node, PF_ContextH context,
                         bool custom, PF_ParamIndex index, const std::string& name);
  const std::string& GetName() const { return mName; }
  void DrawSelf() override;

 private:
  std::string mName;
};

class AECustomParamControlView : public AECustomParamUIView {
 public:
  AECustomParamControlView(const SPaneInfo& info, CompEffectNode& node, PF_ContextH context,
                           PF_ParamIndex index);
};

// What a row takes of its parameter: the plug-in's UI flags and control size, and whether the
// parameter only shows other values (a parameter without data).
struct CustomRowShape {
  UInt32 uiFlags = 0;
  SInt16 uiWidth = 0, uiHeight = 0;
  bool display = false;
};
// The shape of a plug-in-drawn parameter (custom or arbitrary data); false for any other.
bool CustomRowShapeOf(const ParameterUIAttributes& attributes, CustomRowShape& shape);

// A row: 37 x 18 with a title strip only, 37 + ui_width by 18 + ui_height with a control area;
// placed as wide as its view, its title strip and control area widen with it.
class AECustomParamContainer : public LView {
 public:
  AECustomParamContainer(const SPaneInfo& info, CompEffectNode& node, PF_ContextH context,
                         const CustomRowShape& shape, const std::string& name, PF_ParamIndex index);
  static CustomUISize SizeFor(const CustomRowShape& shape);

  AECustomParamTitleView* GetTitleView() const { return mTitle; }
  AECustomParamControlView* GetControlView() const { return mControl; }

  void ResizeFrameBy(SInt16 dWidth, SInt16 dHeight) override;
  void DrawSelf() override;

 private:
  void HandFrames();
  SInt16 ControlWidth(SInt16 uiWidth) const;

  SInt16 mUIWidth = 0;
  AECustomParamTitleView* mTitle = nullptr;
  AECustomParamControlView* mControl = nullptr;
};

// Registers 'AEUI' with the view reader.
void RegisterPluginCustomUIClasses();
