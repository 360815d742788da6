// The four checkerboard patterns painted behind transparent pixels, and the bevel frame.
//
// Patterns are held in our own form (the tiles are simple enough not to need 'ppat' resources):
// index 0 a 32 x 32 tile of 16-pixel squares, 1 16 x 16 of 8, 2 8 x 8 of 4, 3 8 x 8 of 2; the
// top-left square is colour 0, white by default, and the squares alternate with colour 1, light
// grey. SetAllColors changes both colours of all four and broadcasts 'PatC' to the listeners.
#pragma once

#include <vector>

#include "graphics/GraphicPort.h"

struct ChexPattern {
  SInt16 tileSize;
  SInt16 squareSize;
  RGBColor colors[2];
};
using ChexPatHandle = ChexPattern*;

class ChexPatListener {
 public:
  virtual ~ChexPatListener() = default;
  virtual void ListenToMessage(SInt32 message, void* param) = 0;
};

constexpr SInt32 kChexPatChangedMessage = 0x50617443;  // 'PatC'

class ChexPatMgr {
 public:
  static ChexPatMgr& Instance();
  ~ChexPatMgr();

  // Index 0 to 3; anything else gives pattern 0.
  ChexPatHandle GetPattern(SInt32 index);
  void GetColors(RGBColor* first, RGBColor* second);
  void SetAllColors(const RGBColor& first, const RGBColor& second);
  // Paints r of the port with the pattern, squares aligned to the port's local origin.
  void PaintRect(const GrPortPtr& port, const Rect& r, SInt32 index);

  void AddListener(ChexPatListener* listener);
  void RemoveListener(ChexPatListener* listener);

 private:
  ChexPatMgr();
  ChexPattern mPatterns[4];
  std::vector<ChexPatListener*> mListeners;
};

// A recessed or raised 3-D border with an optional black outline around a rectangle.
struct BevelFrame {
  RGBColor lightColor;
  RGBColor darkColor;
  UInt8 outline;
  UInt8 raised;
  UInt8 shown;
  SInt16 bevelWidth;
  SInt16 lineWidth;
  Rect bounds;

  // Style bits: 2 light grey highlight, 4 no outline, 8 recessed (-1: all three).
  BevelFrame(const Rect& r, SInt32 style);
  void Draw(const GrPortPtr& port);
  void DrawFrame(const GrPortPtr& port, Rect r, bool raisedFrame);
};
