/*
 * Switches the current port for a scope and puts the changed drawing state back afterwards.
 * StPortChange locks the pixels, records the current port and device, then switches; the derived
 * objects then save clip, pen or colours with Toolbox calls that act on whichever port is current.
 * Their destructors restore through the same calls, so nested objects must end in reverse order,
 * as stack scopes do. With an empty port the clip, pen and colour objects save and restore nothing
 * of their own.
 */
#include "graphics/StPortChange.h"

#include "platform/classlib/LException.h"

// The lock base stays empty here, so its destructor has nothing to undo.
StPortChange::StPortChange(NoLock) { GetGWorld(&mSavedPort, &mSavedDevice); }

StPortChange::StPortChange(const GrPortPtr& port, SInt32 mode) : StLockPxls(port, mode, kLockWait) {
  GetGWorld(&mSavedPort, &mSavedDevice);
  if (!port.IsEmpty()) {
    try {
      MakeCurrent(*port);
    } catch (...) {
      // The destructor of a half-built StPortChange does not run, so the previous port is put back
      // here; the finished StLockPxls base still unlocks by itself.
      SetGWorld(mSavedPort, mSavedDevice);
      throw;
    }
  }
}

StPortChange::StPortChange(GraphicPort* port, SInt32 mode) : StPortChange(GrPortPtr(port), mode) {}

StPortChange::StPortChange(GWorldPtr world) : StPortChange(NoLock{}) {
  if (world) SetGWorld(world, nullptr);
}

StPortChange::~StPortChange() { SetGWorld(mSavedPort, mSavedDevice); }

void StPortChange::MakeCurrent(GraphicPort& port) {
  if (port.GetOneBitPort())
    MacSetPort(port.GetOneBitPort());
  else if (port.GetColorPort())
    SetGWorld(port.GetColorPort(), nullptr);
  else
    ThrowLException(kGenericError, "graphic port: no port to make current");
  port.Touch();
}

// --- Clip ------------------------------------------------------------------------------------

StGrClipChange::StGrClipChange(const GrPortPtr& port)
    : StPortChange(port, kLockRead), mGrPort(port) {
  Save();
}

StGrClipChange::StGrClipChange(const GrPortPtr& port, const Rect& clip)
    : StPortChange(port, kLockRead), mGrPort(port) {
  // The old clip must be saved before ClipRect replaces it. The base constructor has already made
  // this port current, so GetClip reads the right one.
  Save();
  if (!mGrPort.IsEmpty()) ClipRect(&clip);
}

StGrClipChange::StGrClipChange(const GrPortPtr& port, RgnHandle clip)
    : StPortChange(port, kLockRead), mGrPort(port) {
  Save();
  if (!mGrPort.IsEmpty()) SetClip(clip);
}

void StGrClipChange::Save() {
  if (mGrPort.IsEmpty()) return;
  mSavedClip = NewRgn();
  if (mSavedClip == nullptr) ThrowLException(kNilPointerError);
  GetClip(mSavedClip);
}

StGrClipChange::~StGrClipChange() {
  if (mGrPort.IsEmpty() || mSavedClip == nullptr) return;
  SetClip(mSavedClip);
  DisposeRgn(mSavedClip);
}

// Starts from mSavedClip each time, so calls do not add up. With a saved clip spanning 0 to 100,
// an intersection with 0 to 50 followed by a difference with 0 to 50 leaves 50 to 100, not an
// empty clip.
void StGrClipChange::Combine(RgnHandle rgn, bool intersect) {
  if (mGrPort.IsEmpty() || rgn == nullptr) return;
  RgnHandle temp = NewRgn();
  if (temp == nullptr) ThrowLException(kNilPointerError);
  {
    // SetClip acts on the current port, which may have changed since construction, so this port is
    // made current again just for this step.
    StPortChange change(mGrPort, kLockRead);
    if (intersect)
      SectRgn(mSavedClip, rgn, temp);
    else
      DiffRgn(mSavedClip, rgn, temp);
    SetClip(temp);
  }
  DisposeRgn(temp);
}

void StGrClipChange::ClipToIntersection(RgnHandle rgn) { Combine(rgn, true); }
void StGrClipChange::ClipToDifference(RgnHandle rgn) { Combine(rgn, false); }

// --- Pen and colours ---------------------------------------------------------------------------

StGrPenState::StGrPenState(const GrPortPtr& port) : StPortChange(port, kLockRead), mGrPort(port) {
  if (!mGrPort.IsEmpty()) GetPenState(&mSavedPen);
}

StGrPenState::~StGrPenState() {
  if (!mGrPort.IsEmpty()) SetPenState(&mSavedPen);
}

StGrColorState::StGrColorState(const GrPortPtr& port)
    : StPortChange(port, kLockRead), mGrPort(port) {
  if (!mGrPort.IsEmpty()) {
    GetForeColor(&mSavedFore);
    GetBackColor(&mSavedBack);
  }
}

void StGrColorState::SetNormalColors() {
  if (mGrPort.IsEmpty()) return;
  StPortChange change(mGrPort, kLockRead);
  ::RGBForeColor(&kBlackColor);
  ::RGBBackColor(&kWhiteColor);
}

StGrColorState::~StGrColorState() {
  if (mGrPort.IsEmpty()) return;
  ::RGBForeColor(&mSavedFore);
  ::RGBBackColor(&mSavedBack);
}

StGrColorPenState::StGrColorPenState(const GrPortPtr& port)
    : StPortChange(port, kLockRead), mGrPort(port) {
  if (!mGrPort.IsEmpty()) {
    GetPenState(&mSavedPen);
    GetForeColor(&mSavedFore);
    GetBackColor(&mSavedBack);
  }
}

void StGrColorPenState::SetNormalColorsAndPen() {
  if (mGrPort.IsEmpty()) return;
  {
    StPortChange change(mGrPort, kLockRead);
    ::RGBForeColor(&kBlackColor);
    ::RGBBackColor(&kWhiteColor);
  }
  mGrPort->PenSize(1);
  mGrPort->PenMode(0);
  Pattern black;
  mGrPort->PenPat(*GetQDGlobalsBlack(&black));
}

StGrColorPenState::~StGrColorPenState() {
  if (mGrPort.IsEmpty()) return;
  SetPenState(&mSavedPen);
  ::RGBForeColor(&mSavedFore);
  ::RGBBackColor(&mSavedBack);
}

// --- Picture bottleneck --------------------------------------------------------------------------

StSetPicProc::StSetPicProc(const GrPortPtr& port, QDPutPicProcPtr putPicProc)
    : StPortChange(port, kLockRead), mGrPort(port) {
  if (mGrPort.IsEmpty() || mGrPort->GetColorPort() == nullptr) ThrowLException(kNilPointerError);
  CGrafPtr cport = mGrPort->GetColorPort();
  mSavedProcs = GetPortGrafProcs(cport);
  // Filling the record with the standard procedures first means that only the put-picture entry
  // differs from normal drawing.
  SetStdCProcs(&mProcs);
  mProcs.putPicProc = putPicProc;
  // The port keeps the address of mProcs, not a copy, so this object must outlive all drawing that
  // uses it; the destructor puts the old pointer back before mProcs goes away.
  SetPortGrafProcs(cport, &mProcs);
}

StSetPicProc::~StSetPicProc() {
  if (!mGrPort.IsEmpty() && mGrPort->GetColorPort())
    SetPortGrafProcs(mGrPort->GetColorPort(), mSavedProcs);
}
