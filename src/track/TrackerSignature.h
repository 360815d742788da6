// The transform of one frame relative to a tracker's reference frame, which the stabilising copy
// of frames, the port shift, the rotospline transform and the replay of recorded strokes consume.
//
// A signature maps a point p: a = (p.x - centerX) scaleX, b = (p.y - centerY) scaleY; with a
// rotation (a, b) becomes (a cos - b minusSin, a minusSin + b cos); then centre and offset are
// added.
#pragma once

class TrackerSignature {
 public:
  virtual ~TrackerSignature() = default;
  void Set(float offsetX, float offsetY, float rotation, float scaleX, float scaleY, float centerX,
           float centerY, bool wrapEdges, bool wholePixels);
  bool GetOptionA() const { return wrapEdges; }
  bool GetOptionB() const { return wholePixels; }
  // The mapping above.
  void Map(float x, float y, float& outX, float& outY) const;

  bool valid = false;
  float offsetX = 0, offsetY = 0;
  float centerX = 0, centerY = 0;
  float rotation = 0;
  float scaleX = 1, scaleY = 1;
  bool hasRotation = false;
  float minusSin = -0.0f, cosine = 1.0f;
  bool wrapEdges = false, wholePixels = false;
};
