// Video effects, our stand-in for an effects architecture, and the standard parameter dialog.
//
// An effect is a decompressor whose codec type is the effect type. A sequence of one
// (DecompressSequenceBeginS with an image description of that type, depth 0) takes the effect's
// description as each frame's data and its source frames from the sequence's data sources
// (CDSequenceNewDataSource, ImageCompression.h): source k is the data source whose type is the name
// held by the description's 'src ' atom id k, made with input number k. The frame-time record
// says how far the effect has run (its progress, 0 to 1).
//
//   'dslv' Cross Fade               two sources: every channel of A mixed toward B by the progress
//                                   (weight round(255 x progress), pixel::Mix): 0 is A, 1 is
//                                   B
//   'brco' Brightness and Contrast  one source: per colour channel
//                                   v' = clamp(128 + round((v - 128)(100 + contrast) / 100)
//                                              + round(255 brightness / 100)), alpha kept
//
// Sources are 'BGRA' pixel maps (as MakeImageDescriptionForPixMap describes them); pixels outside
// a source smaller than the effect read as transparent black.
//
// The description is an atom container: 'what' id 1 the effect type, 'src ' id k the name of
// source k, and per parameter an atom of the parameter's code, id 1, its value in 32 bits
// big-endian; a parameter without an atom has its default.
//
// The standard parameter dialog edits a description: the user picks an effect of a list
// (QTGetEffectsList) and sets its parameters, and OK writes them into the description. The dialog
// is modeless: its events reach the callback installed on it, which hands each back with
// pdActionModelessCallback and then asks QTIsStandardParameterDialogEvent whether the user has
// confirmed or cancelled. The dialog runs through a backend: on Windows a native window (installed
// by the Windows layer), elsewhere a headless one that plays a script of user actions, one action
// per null event.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/movie/Components.h"
#include "platform/toolbox/ErrorText.h"
#include "platform/toolbox/QuickDraw.h"

constexpr OSType kCrossFadeEffectType = 0x64736C76;           // 'dslv'
constexpr OSType kBrightnessContrastEffectType = 0x6272636F;  // 'brco'
constexpr OSType kEffectWhatAtom = 0x77686174;                // 'what'
constexpr OSType kEffectSourceAtom = 0x73726320;              // 'src '
constexpr OSType kEffectNameAtom = 0x6E616D65;                // 'name' (effects list)
constexpr OSType kEffectTypeAtom = 0x74797065;                // 'type' (effects list)
constexpr OSType kBrightnessParameter = 0x62726974;           // 'brit'
constexpr OSType kContrastParameter = 0x636F6E74;             // 'cont'

struct EffectParameterInfo {
  OSType code;
  const char* name;
  SInt32 minimum, maximum, standard;
};
struct EffectInfo {
  OSType type;
  const char* name;
  SInt16 sources;  // 1 a filter, 2 a transition
  const EffectParameterInfo* parameters;
  SInt16 parameterCount;
};
// The effects in the list's order.
size_t EffectCount();
const EffectInfo* EffectAt(size_t i);
const EffectInfo* FindEffectInfo(OSType type);

// A source frame: 'BGRA' pixels.
struct EffectSourceView {
  const UInt8* pixels = nullptr;
  size_t rowBytes = 0;
  SInt32 width = 0, height = 0;
};
// The parameter values of the effect held by a description's bytes (defaults where it has none).
// False with why set for a parameter atom that is not 4 bytes or a value out of its range.
bool ReadEffectParameters(const EffectInfo& effect, const UInt8* description, size_t size,
                          std::vector<SInt32>& values, ErrorText& why);
// Renders the effect at progress (0 to 65536 for 0 to 1) from its sources (effect.sources of
// them) into dst, 'BGRA' pixels of width x height.
void RenderEffect(const EffectInfo& effect, const EffectSourceView* sources, SInt32 progress,
                  const std::vector<SInt32>& values, UInt8* dst, size_t dstRowBytes, SInt32 width,
                  SInt32 height);

// The effects of minSources to maxSources sources: per effect (index i from 1) an atom 'name' id i
// holding its name (plain characters) and an atom 'type' id i holding its type (32 bits
// big-endian). The caller disposes of the list. paramErr for a range that holds no effect count
// (minSources above maxSources, or below 0).
OSErr QTGetEffectsList(QTAtomContainer* returnedList, SInt32 minSources, SInt32 maxSources,
                       UInt32 getOptions);

// The standard parameter dialog; 0 is none. A small number, not an address.
using QTParameterDialog = SInt32;
enum : SInt32 {
  pdActionSetPreviewPicture = 6,  // params: QTParamPreviewRecord*
  pdActionModelessCallback = 12,  // params: QTParamDialogEventRecord*
};
enum : OSErr {
  codecParameterDialogConfirm = -8986,
};
enum : SInt16 {
  kParameterDialogOK = 1,  // the dialog's items
  kParameterDialogCancel = 2,
};
struct QTParamPreviewRecord {
  SInt32 sourceID;          // 1-based
  PicHandle sourcePicture;  // kept by the caller until the dialog is dismissed
};
struct QTParamDialogEventRecord {
  EventRecord* theEvent;
  QTParameterDialog whichDialog;
  SInt16 itemHit;
};
using QTParameterDialogCallback = void (*)(EventRecord* event, QTParameterDialog dialog,
                                           SInt16 itemHit);

// Opens the dialog on an effects list (from QTGetEffectsList) and a description, which OK
// rewrites. The first effect chosen is the description's own when the list holds it, else the
// list's first. paramErr for a missing argument or a list without effects. dialogOptions are not
// used (the dialog is always modeless).
OSErr QTCreateStandardParameterDialog(QTAtomContainer effectList, QTAtomContainer parameters,
                                      UInt32 dialogOptions, QTParameterDialog* createdDialog);
// The callback that receives the dialog's events; paramErr for a dialog that is not open.
OSErr SetParameterDialogCallback(QTParameterDialog dialog, QTParameterDialogCallback callback);
// paramErr for a dialog that is not open, an unknown action or missing parameters; a preview's
// source must be 1 or 2.
OSErr QTStandardParameterDialogDoAction(QTParameterDialog dialog, SInt32 action, void* params);
// After an event was handed back: codecParameterDialogConfirm once the user chose OK (the
// description then holds the chosen effect and its values), userCanceledErr after Cancel, noErr
// while the dialog stays open; paramErr for a dialog that is not open.
OSErr QTIsStandardParameterDialogEvent(EventRecord* event, QTParameterDialog dialog);
OSErr QTDismissStandardParameterDialog(QTParameterDialog dialog);
// Hands the open dialogs' events to their callbacks, once: on Windows the native message pump
// (waiting at most a moment for a message), headless a null event to each open dialog.
void RunParameterDialogEvents();

// What a backend shows and the user changes.
class ParameterDialogModel {
 public:
  enum Result { kOpen, kConfirmed, kCancelled };
  std::vector<const EffectInfo*> effects;  // the list's effects that we have, in its order
  size_t chosen = 0;
  std::vector<SInt32> values;  // the chosen effect's parameter values
  PicHandle previews[2] = {nullptr, nullptr};
  Result result = kOpen;

  const EffectInfo& Chosen() const { return *effects[chosen]; }
  // The effect at index (values back to its defaults); false for an index past the list.
  bool Choose(size_t index);
  // false for a parameter past the chosen effect's; the value is clamped to its range.
  bool SetValue(size_t parameter, SInt32 value);
};

// The dialog's preview: the chosen effect with the model's values over the preview pictures, a
// transition half way, as 'BGRA' pixels of width x height (rows of width x 4 bytes, opaque). The
// pictures fill the rectangle source 1's picture takes when scaled to fit, centred; the bars
// beside it stay black. False (pixels black) while there is no picture of source 1, or for a size
// outside 1 to 4096; a missing second picture is a black source.
bool RenderParameterDialogPreview(const ParameterDialogModel& model, SInt32 width, SInt32 height,
                                  std::vector<UInt8>& bgra);

class ParameterDialogBackend {
 public:
  virtual ~ParameterDialogBackend() = default;
  virtual void Open(QTParameterDialog dialog, ParameterDialogModel& model) = 0;
  virtual void Close(QTParameterDialog dialog) = 0;
  // A preview picture was set or the model changed outside the backend.
  virtual void Refresh(QTParameterDialog dialog) { (void)dialog; }
  // An event handed back through pdActionModelessCallback.
  virtual void HandleEvent(QTParameterDialog dialog, ParameterDialogModel& model,
                           const EventRecord& event, SInt16 itemHit) = 0;
  virtual void RunEvents() = 0;
};
// Installs a backend (null: the headless one); the previous one is returned.
ParameterDialogBackend* SetParameterDialogBackend(ParameterDialogBackend* backend);
// For backends: the dialog's callback called with the event (nothing without one).
void DeliverParameterDialogEvent(QTParameterDialog dialog, EventRecord& event, SInt16 itemHit);
// The open dialogs, oldest first.
std::vector<QTParameterDialog> OpenParameterDialogs();
ParameterDialogModel* FindParameterDialog(QTParameterDialog dialog);

// The headless backend's script: what the user does in the open dialog, one action per null event.
// A script that runs out cancels.
struct ParameterDialogAction {
  enum Kind { kChooseEffect, kSetValue, kUseItem };
  Kind kind = kUseItem;
  OSType code = 0;   // kChooseEffect: the effect type; kSetValue: the parameter's code
  SInt32 value = 0;  // kSetValue: the value; kUseItem: the item (1 OK, 2 Cancel)

  static ParameterDialogAction ChooseEffect(OSType type) { return {kChooseEffect, type, 0}; }
  static ParameterDialogAction SetValue(OSType code, SInt32 v) { return {kSetValue, code, v}; }
  static ParameterDialogAction Confirm() { return {kUseItem, 0, kParameterDialogOK}; }
  static ParameterDialogAction Cancel() { return {kUseItem, 0, kParameterDialogCancel}; }
};
void QueueParameterDialogActions(const std::vector<ParameterDialogAction>& actions);
void ClearParameterDialogActions();
