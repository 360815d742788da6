// A composition of three layers and the same recipe drawn with the pixel engines by hand: a clip
// at 50 % under Normal whose position and rotation are keyframed, with motion blur; over it a clip
// under Multiply, cut by a matte from a third clip's luminance; then the background.
#pragma once

#include <cmath>

#include "comp/Angles.h"
#include "pixel/resample/ResampleBlit.h"
#include "tests/comp/CompTestSupport.h"

namespace comptest {

// Bytes are blue, green, red, alpha. Green grows by one a frame, so a frame from the wrong time
// shows. Values wrap at 256: blue is 0 again at x = 64.
inline void Gradient(SInt32 frame, SInt32 x, SInt32 y, UInt8* p) {
  p[0] = UInt8(x * 4);
  p[1] = UInt8(y * 5 + frame);
  p[2] = UInt8(255 - x * 3);
  p[3] = UInt8(x < 4 ? 128 : 255);
}
// The stripes move one pixel left a frame: column 3 has blue 220 at frame 0 and 60 at frame 1.
inline void Stripes(SInt32 frame, SInt32 x, SInt32 y, UInt8* p) {
  p[0] = UInt8((x + frame) % 8 < 4 ? 220 : 60);
  p[1] = UInt8(y * 4);
  p[2] = 180;
  p[3] = 255;
}
// The same gray ramp in every frame, brighter to the right up to x = 63, so the matte lets more
// through there.
inline void Ramp(SInt32, SInt32 x, SInt32, UInt8* p) {
  p[0] = p[1] = p[2] = UInt8(x * 4);
  p[3] = 255;
}

// Member order matters: the clips use width and height, and the graph uses ids, services and
// store, so these come first. The node pointers are borrowed from the graph.
struct ThreeLayers {
  SInt32 width, height;
  CountingIDs ids;
  ScriptedServices services;
  MemoryFrameStore store;
  IdGraph graph{ids, &services, &store};
  PatternClip moving{{1, 1}, width, height, Gradient};
  PatternClip multiplied{{1, 2}, width, height, Stripes};
  PatternClip matteClip{{1, 3}, width, height, Ramp};
  GeometryNode* movingGeometry = nullptr;
  RenderNode* render = nullptr;

  ThreeLayers(SInt32 w, SInt32 h) : width(w), height(h) {
    graph.SetCompRect({0, 0, height, width});
    graph.SetBackgroundColor({0x2000, 0x4000, 0x6000});
    auto& in1 = graph.AddNode(std::make_unique<FilmInputNode>(&moving));
    auto& geo1 = graph.AddNode(std::make_unique<GeometryNode>());
    geo1.Connect(0, &in1.GetOutput(0));
    geo1.SetMotionBlur(true);
    KeyframedParameter& position = geo1.GetPositionParameter();
    position.SetKeyframingEnabled(true);
    // Positions are percentages of the composition's size; ByHand divides them by 100.
    position.AddKeyframe(Point2DFloatParameterValue(30, 40), Frames(0));
    position.AddKeyframe(Point2DFloatParameterValue(70, 55), Frames(9));
    KeyframedParameter& rotation = geo1.GetRotationParameter();
    rotation.SetKeyframingEnabled(true);
    rotation.AddKeyframe(FixedParameterValue(0), Frames(0));
    // Degrees in 16.16 fixed point.
    rotation.AddKeyframe(FixedParameterValue(90 << 16), Frames(9));
    movingGeometry = &geo1;
    auto& combine1 = graph.AddNode(std::make_unique<CombineNode>());
    // Input 1 stays unconnected, as this is the bottom layer; on combine2 it takes what lies
    // below.
    combine1.Connect(0, &geo1.GetOutput(0));
    combine1.GetOpacityParameter().SetValue(FixedParameterValue(32768), Frames(0));

    auto& in2 = graph.AddNode(std::make_unique<FilmInputNode>(&multiplied));
    auto& geo2 = graph.AddNode(std::make_unique<GeometryNode>());
    geo2.Connect(0, &in2.GetOutput(0));
    auto& in3 = graph.AddNode(std::make_unique<FilmInputNode>(&matteClip));
    auto& geo3 = graph.AddNode(std::make_unique<GeometryNode>());
    geo3.Connect(0, &in3.GetOutput(0));
    auto& matte = graph.AddNode(std::make_unique<ChannelMatteNode>());
    matte.SetChannel(ChannelMatteNode::kLuminance);
    matte.Connect(0, &geo2.GetOutput(0));
    matte.Connect(1, &geo3.GetOutput(0));
    auto& combine2 = graph.AddNode(std::make_unique<CombineNode>());
    combine2.SetTransferMode(kCompositeOpMultiply);
    combine2.Connect(0, &matte.GetOutput(0));
    combine2.Connect(1, &combine1.GetOutput(0));

    render = &graph.AddNode(std::make_unique<RenderNode>());
    render->Connect(0, &combine2.GetOutput(0));
  }

  CompFramePtr Frame(SInt32 n) {
    CompRect out;
    return graph.GetCompFrame(render, 2, Frames(n), Frames(n), &out);
  }
};

// Points at the frame's own pixels without copying, so the frame must outlive the surface.
inline ResampleSurface Surf(CompFrame& f) {
  return {f.mPixels.data(), f.Width() * 4, kResampleFormatBGRA, 32, f.mBounds};
}

inline CompFramePtr Blank(SInt32 w, SInt32 h) {
  return std::make_shared<CompFrame>(Rect{0, 0, SInt16(h), SInt16(w)});
}

// Place a comp-sized frame by the matrices from composition pixels to layer pixels.
inline CompFramePtr Place(CompFrame& layer, const std::vector<Matrix3x3d>& m) {
  CompFramePtr out = Blank(layer.Width(), layer.Height());
  ResampleSurface s = Surf(layer), d = Surf(*out);
  // One matrix draws the layer once; several are the samples of a motion blur.
  ResampleBlit(s, d, 1, m.data(), UInt32(m.size()), &out->mBounds, 255, 0, 0, 0, nullptr, 0, 0.5,
               kCompositeOpCopy);
  return out;
}

inline Matrix3x3d Placement(SInt32 w, SInt32 h, double xPercent, double yPercent, double degrees) {
  const double px = xPercent / 100 * w, py = yPercent / 100 * h;
  double c, s;
  SinCosDegrees(degrees, &s, &c);
  Matrix3x3d m;
  // Puts the position on the layer's centre. Without rotation, 30 % of a width of 100 gives a
  // shift of 50 - 30 = 20, so composition pixel 30 reads layer pixel 50. At 50 %, 50 % and 0
  // degrees this is the identity.
  m.SetRows({c, s, w / 2.0 - (c * px + s * py)}, {-s, c, h / 2.0 - (-s * px + c * py)}, {0, 0, 1});
  return m;
}

inline CompFramePtr ByHand(ThreeLayers& comp, SInt32 n) {
  // Bottom layer: the composition's shutter, half a frame from a quarter frame before, at the
  // quality 0.5: ten samples.
  std::vector<Matrix3x3d> blur;
  for (int i = 0; i < 10; ++i) {
    // A frame is 1000 units. At frame 0 the samples run from -250 to 250; integer division puts
    // the second at -250 + 55 = -195.
    Time s(n * 1000 - 250 + 500 * i / 9, 1000, 30000);
    const ParameterValue& pos = comp.movingGeometry->GetPositionParameter().GetValueAt(s);
    double x = pos.GetDimension(0), y = pos.GetDimension(1);
    double degrees = static_cast<const LongParameterValue&>(
                         comp.movingGeometry->GetRotationParameter().GetValueAt(s))
                         .GetValue() /
                     65536.0;
    blur.push_back(Placement(comp.width, comp.height, x, y, degrees));
  }
  CompFramePtr bottom = Place(*comp.moving.GetClipFrame(n), blur);
  XferSurface b = bottom->Surface();
  // Source and target are the same surface: the layer is faded to 50 % in place.
  TransferModeCompositeSurfaces(&b, &b, 0.5f, bottom->mBounds, nullptr, 0, false, nullptr,
                                kCompositeOpCopyFaded);

  std::vector<Matrix3x3d> still{Placement(comp.width, comp.height, 50, 50, 0)};
  CompFramePtr top = Place(*comp.multiplied.GetClipFrame(n), still);
  CompFramePtr matte = Place(*comp.matteClip.GetClipFrame(n), still);
  // Weights for blue, green, red and alpha. They add up to 255, so white gives a full matte and
  // alpha counts for nothing.
  const UInt8 luminance[4] = {28, 150, 77, 0};
  XferSurface m = matte->Surface(), t = top->Surface();
  // Cuts the top layer in place, so it must run before that layer is multiplied onto the bottom
  // one.
  TransferModeCompositeSurfaces(&m, &t, 1.0f, top->mBounds, luminance, 0, false, nullptr,
                                kCompositeOpChannelsToMatte);
  TransferModeCompositeSurfaces(&t, &b, 1.0f, top->mBounds, nullptr, 0, false, nullptr,
                                kCompositeOpMultiply);

  CompFramePtr out = Blank(comp.width, comp.height);
  for (SInt32 y = 0; y < comp.height; ++y)
    for (SInt32 x = 0; x < comp.width; ++x) {
      UInt8* p = out->Pixel(x, y);
      // The high bytes of the background color set in ThreeLayers, blue first.
      p[0] = 0x60;
      p[1] = 0x40;
      p[2] = 0x20;
      p[3] = 255;
    }
  XferSurface o = out->Surface();
  // The background joins last, under the finished layers. Drawn earlier, it would take part in the
  // Multiply.
  TransferModeCompositeSurfaces(&b, &o, 1.0f, out->mBounds, nullptr, 0, false, nullptr,
                                kCompositeOpNormal);
  return out;
}

}  // namespace comptest
