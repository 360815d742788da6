/*
 * Offers a fixed table of frame sizes as display modes and runs one output per component instance.
 * A caller picks a mode ID, which the instance stores; begin looks it up, makes a drawing world of
 * that size, records it in the instance and passes it to the presenter, if one is set. End undoes
 * this in reverse. Mode, world and begun flag live in the instance, while the presenter is shared
 * by them all.
 */
#include "platform/movie/VideoOutput.h"

#include <cstring>

#include "platform/movie/ComponentRegistry.h"

namespace {

// Sizes a compositor sends to a monitor: square-pixel NTSC, then the two digital video rasters.
constexpr VideoOutputMode kModes[] = {
    {1, 640, 480, "Window Output 640 x 480"},
    {2, 720, 486, "Window Output 720 x 486 (NTSC)"},
    {3, 720, 576, "Window Output 720 x 576 (PAL)"},
};

VideoOutputPresenter* gPresenter = nullptr;

bool IsVideoOutput(QTVideoOutputComponent vo) {
  return vo != nullptr && vo->component != nullptr &&
         vo->component->description.componentType == QTVideoOutputComponentType;
}

// Returns a pointer into the static table, or null for an ID outside it, such as 0.
const VideoOutputMode* FindMode(SInt32 id) {
  for (const VideoOutputMode& m : kModes)
    if (m.id == id) return &m;
  return nullptr;
}

}  // namespace

const VideoOutputMode* VideoOutputModes(size_t* count) {
  if (count) *count = sizeof kModes / sizeof kModes[0];
  return kModes;
}

OSErr QTVideoOutputGetDisplayModeList(QTVideoOutputComponent vo, QTAtomContainer* outputs) {
  // Cleared ahead of the checks, so a caller sees null after any failure.
  if (outputs) *outputs = nullptr;
  if (!IsVideoOutput(vo)) return invalidComponentID;
  if (outputs == nullptr) return paramErr;
  QTAtomContainer list = nullptr;
  OSErr err = QTNewAtomContainer(&list);
  for (const VideoOutputMode& m : kModes) {
    QTAtom mode = 0;
    // The atom's ID is the mode's own ID, so what a caller reads from the list can go straight to
    // QTVideoOutputSetDisplayMode. After a first error the remaining inserts are skipped and err
    // keeps that error.
    if (err == noErr)
      err = QTInsertChild(list, kParentAtomIsContainer, kQTVODisplayModeItem, m.id, 0, 0, nullptr,
                          &mode);
    // The length leaves out the terminating zero: 23 bytes for "Window Output 640 x 480".
    if (err == noErr)
      err =
          QTInsertChild(list, mode, kQTVOName, 1, 0, SInt32(std::strlen(m.name)), m.name, nullptr);
    const UInt8 pixel[4] = {'B', 'G', 'R', 'A'};
    if (err == noErr) err = QTInsertChild(list, mode, kQTVOPixelType, 1, 0, 4, pixel, nullptr);
  }
  if (err != noErr) {
    if (list) QTDisposeAtomContainer(list);
    return err;
  }
  *outputs = list;
  return noErr;
}

OSErr QTVideoOutputSetDisplayMode(QTVideoOutputComponent vo, SInt32 displayModeID) {
  if (!IsVideoOutput(vo)) return invalidComponentID;
  // The world's size is fixed at begin, so a new mode has to wait for the end.
  if (vo->outputBegun) return videoOutputInUseErr;
  if (FindMode(displayModeID) == nullptr) return paramErr;
  vo->displayMode = displayModeID;
  return noErr;
}

OSErr QTVideoOutputGetDisplayMode(QTVideoOutputComponent vo, SInt32* displayModeID) {
  if (!IsVideoOutput(vo)) return invalidComponentID;
  if (displayModeID == nullptr) return paramErr;
  *displayModeID = vo->displayMode;
  return noErr;
}

OSErr QTVideoOutputBegin(QTVideoOutputComponent vo) {
  if (!IsVideoOutput(vo)) return invalidComponentID;
  if (vo->outputBegun) return videoOutputInUseErr;
  const VideoOutputMode* mode = FindMode(vo->displayMode);
  if (mode == nullptr) return paramErr;
  // Rect runs top, left, bottom, right, hence height before width: mode 1 gives {0, 0, 480, 640}.
  const Rect bounds{0, 0, mode->height, mode->width};
  GWorldPtr world = nullptr;
  const OSErr err = QTNewGWorld(&world, k32BGRAPixelFormat, &bounds, nullptr, nullptr, 0);
  if (err != noErr || world == nullptr) return err != noErr ? err : OSErr(memFullErr);
  // Black until the first frame, as a monitor shows no signal.
  PixMapHandle pm = GetGWorldPixMap(world);
  UInt8* base = reinterpret_cast<UInt8*>(GetPixBaseAddr(pm));
  const UInt32 rowBytes = QTGetPixMapHandleRowBytes(pm);
  for (SInt32 y = 0; y < mode->height; ++y) {
    // Rows are stepped by the world's own rowBytes, which may be more than width * 4.
    UInt8* row = base + size_t(y) * rowBytes;
    for (SInt32 x = 0; x < mode->width; ++x) {
      row[x * 4 + 0] = row[x * 4 + 1] = row[x * 4 + 2] = 0;
      row[x * 4 + 3] = 255;
    }
  }
  // Set only once nothing further can fail, so a failed begin leaves the instance not begun.
  vo->outputWorld = world;
  vo->outputBegun = true;
  if (gPresenter) gPresenter->Show(world, mode->name);
  return noErr;
}

OSErr QTVideoOutputEnd(QTVideoOutputComponent vo) {
  if (!IsVideoOutput(vo)) return invalidComponentID;
  if (!vo->outputBegun) return videoOutputNotBegunErr;
  // Hide needs a world that still exists, so it precedes the disposal.
  if (gPresenter) gPresenter->Hide(vo->outputWorld);
  DisposeGWorld(vo->outputWorld);
  vo->outputWorld = nullptr;
  vo->outputBegun = false;
  return noErr;
}

OSErr QTVideoOutputGetGWorld(QTVideoOutputComponent vo, GWorldPtr* gw) {
  if (gw) *gw = nullptr;
  if (!IsVideoOutput(vo)) return invalidComponentID;
  if (gw == nullptr) return paramErr;
  if (!vo->outputBegun) return videoOutputNotBegunErr;
  *gw = vo->outputWorld;
  return noErr;
}

// Only swaps the pointer: outputs already begun are not shown to the new presenter, though their
// Hide will go to it.
void SetVideoOutputPresenter(VideoOutputPresenter* presenter) { gPresenter = presenter; }
