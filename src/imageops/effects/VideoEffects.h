// The film window's video effects: one effect (a one-source filter, or a two-source transition
// that mixes the film with a second one) rendered into every frame of the clip's in/out range.
//
// The program-wide effect state keeps the chosen effect and its description between runs. A run
// asks for the effect in the standard parameter dialog (platform/movie/Effects.h), starts a
// decompression sequence of the effect on the first frames with their data sources ('srcA' as
// input 1, 'srcB' as input 2, made once per sequence), then per frame gives the sources their new
// pixels and renders the effect at (frame - in point) of D, D being the range's length.
#pragma once

#include <functional>

#include "imageops/driver/ApplyChangeIter.h"
#include "platform/movie/Effects.h"
#include "platform/movie/ImageCompression.h"

namespace imageops {

constexpr OSType kEffectSourceA = 0x73726341;  // 'srcA'
constexpr OSType kEffectSourceB = 0x73726342;  // 'srcB'
constexpr SInt32 kQuickTimeEffectTitle = 345;  // "QuickTime Effect"

struct EffectRecord {
  OSType effectType = kCrossFadeEffectType;
  ImageDescriptionHandle imageDescription = nullptr;
  UInt8 flag = 0;
  ImageSequence sequence = 0;
  QTAtomContainer description = nullptr;
  TimeBase timeBase = nullptr;
  SInt32 spare = 0;
};

// Everything the feature keeps program-wide.
struct EffectState {
  EffectRecord record;
  QTParameterDialog dialog = 0;
  // The running sequence's data sources and their image descriptions (A, B).
  ImageSequenceDataSource sources[2] = {0, 0};
  ImageDescriptionHandle sourceDescriptions[2] = {nullptr, nullptr};
  PicHandle previews[2] = {nullptr, nullptr};
  bool cancelled = false;
  QTAtomContainer effectList = nullptr;
  SInt16 effectListSources = 0;
  SInt16 descriptionSources = 0;  // the sources the kept description was made for
  SInt32 duration = 30;           // D
};
EffectState& GetEffectState();
// Everything the state holds disposed of (a running sequence ended, an open dialog dismissed),
// then the start-up state.
void ResetEffectState();

// Back to the start-up state: 'dslv', nothing else; what the record held is not disposed.
void InitEffectRecord(EffectRecord& record);
// New descriptions ('what' id 1 the record's type, 'src ' id 1 and 2 the names); what was built
// before a failing call is returned, null when the container could not be made.
QTAtomContainer MakeTwoSourceEffectDescription(OSType first, OSType second, EffectRecord& record);
QTAtomContainer MakeOneSourceEffectDescription(OSType source, EffectRecord& record);
// The 86-byte image description of an effect of that frame size; null when memory is short.
ImageDescriptionHandle MakeEffectImageDescription(OSType effectType, SInt16 width, SInt16 height);
// Ends a running sequence and starts one drawing into dst; with source A, makes the data
// sources (B when given) and the time base. Errors are reported (ReportOSErr) and returned.
SInt16 BeginEffectSequence(EffectRecord& record, PixMapHandle sourceA, PixMapHandle sourceB,
                           CGrafPtr dst);
// The running sequence's sources given new pixels (the sources are the sequence's own, made by
// BeginEffectSequence; none are added). 0 without source A.
SInt16 SetEffectSources(EffectRecord& record, PixMapHandle sourceA, PixMapHandle sourceB);
// The effect drawn at time of D; 0 (drawing nothing) without a description or a sequence.
SInt16 RenderEffectFrame(EffectRecord& record, SInt32 time);
// The parameter dialog's callback: hands the event to the dialog and closes it on OK or Cancel.
void EffectDialogEventProc(EventRecord* event, QTParameterDialog dialog, SInt16 itemHit);

// The command over the film's in/out range, second the film mixed in by a transition (null: a
// one-source effect). Frames are changed in place, without an undo step. Exceptions: 'nilP'
// without a clip, -1 for a clip without frames or a description whose 'what' atom is not 4
// bytes. Sequence errors are reported and end the run (frames done stay done).
void RunVideoEffect(FilmCanvas& film, FilmCanvas* second);

}  // namespace imageops
