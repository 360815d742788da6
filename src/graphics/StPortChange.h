// Stack objects that make a port current, or save and restore its clip, pen or colours, for one
// scope, also when an exception leaves it. They derive in a chain from StLockPxls, so the port's
// pixels are locked (paged in first) while it is current. Destruction runs in reverse: the
// object's own restore on its port, then the previous port and device, then the unlock.
#pragma once

#include "graphics/StLockPxls.h"

class StPortChange : public StLockPxls {
 public:
  StPortChange(const GrPortPtr& port, SInt32 mode);
  StPortChange(GraphicPort* port, SInt32 mode);
  // No lock: only saves, and makes the world (any Toolbox port) current when given.
  explicit StPortChange(GWorldPtr world);
  ~StPortChange() override;

  static void MakeCurrent(GraphicPort& port);

 protected:
  struct NoLock {};
  explicit StPortChange(NoLock);

 private:
  CGrafPtr mSavedPort = nullptr;
  GDHandle mSavedDevice = nullptr;
};

class StGrClipChange : public StPortChange {
 public:
  explicit StGrClipChange(const GrPortPtr& port);
  StGrClipChange(const GrPortPtr& port, const Rect& clip);
  StGrClipChange(const GrPortPtr& port, RgnHandle clip);
  ~StGrClipChange() override;
  // Both compute from the clip saved at construction, not the current one.
  void ClipToIntersection(RgnHandle rgn);
  void ClipToDifference(RgnHandle rgn);

 private:
  void Save();
  void Combine(RgnHandle rgn, bool intersect);
  GrPortPtr mGrPort;
  RgnHandle mSavedClip = nullptr;
};

class StGrPenState : public StPortChange {
 public:
  explicit StGrPenState(const GrPortPtr& port);
  ~StGrPenState() override;

 private:
  GrPortPtr mGrPort;
  PenState mSavedPen = {};
};

class StGrColorState : public StPortChange {
 public:
  explicit StGrColorState(const GrPortPtr& port);
  ~StGrColorState() override;
  // Black foreground and white background on the port, so that CopyBits moves values unchanged.
  void SetNormalColors();

 private:
  GrPortPtr mGrPort;
  RGBColor mSavedFore = {0, 0, 0};
  RGBColor mSavedBack = {0, 0, 0};
};

class StGrColorPenState : public StPortChange {
 public:
  explicit StGrColorPenState(const GrPortPtr& port);
  ~StGrColorPenState() override;
  void SetNormalColorsAndPen();

 private:
  GrPortPtr mGrPort;
  PenState mSavedPen = {};
  RGBColor mSavedFore = {0, 0, 0};
  RGBColor mSavedBack = {0, 0, 0};
};

// Installs a put-picture procedure on a colour port for the scope, so that a picture recorded in
// the port hands its bytes to the procedure as they are produced.
class StSetPicProc : public StPortChange {
 public:
  StSetPicProc(const GrPortPtr& port, QDPutPicProcPtr putPicProc);
  ~StSetPicProc() override;

 private:
  GrPortPtr mGrPort;
  CQDProcsPtr mSavedProcs = nullptr;
  CQDProcs mProcs = {};
};

constexpr RGBColor kBlackColor = {0, 0, 0};
constexpr RGBColor kWhiteColor = {65535, 65535, 65535};
