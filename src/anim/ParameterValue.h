// One value of an animatable parameter: the static value, the value a keyframe holds and the
// result of interpolating between two keyframes. Every kind shares one interface, so keyframes,
// the curve editor and undo records copy, compare, stream, blend and edit values one scalar
// dimension at a time without knowing the kind.
//
// Stream form of every kind: version 1 (32-bit), then the kind's data in the stream's byte order.
// Conversions from doubles into the stored integers truncate toward zero and saturate at the
// integer's limits (a NaN gives 0), so a dragged curve or a typed number never overflows.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "base/streams/ObjectID.h"
#include "base/streams/StreamableObject.h"
#include "platform/toolbox/MacTypes.h"

enum ParameterValueKind : SInt32 {
  kFixedValueKind = 0,       // 16.16 fixed point
  kEnumeratedValueKind = 1,  // popup choice
  kLongValueKind = 2,        // 32-bit integer
  kBoolValueKind = 3,
  kPointValueKind = 4,  // 2-D point in percent of a reference frame
  kColorValueKind = 5,  // RGB colour, 16 bits a channel
  kLayerValueKind = 6,
  kArbitraryValueKind = 7,  // effect plug-in data
  kNoValueKind = 8,         // a keyframed parameter with no kind fixed yet
};

class ParameterValue : public StreamableObject {
 public:
  enum : UInt32 { kVersion = 1 };

  void Write(LStream& stream, StreamWriter& writer) const override;

  // The other value must be of the same kind (the parameter guarantees it).
  virtual void Assign(const ParameterValue& other) = 0;
  virtual std::unique_ptr<ParameterValue> Clone() const = 0;
  virtual SInt32 GetKind() const = 0;
  virtual bool IsEqual(const ParameterValue& other) const = 0;
  virtual SInt32 GetDimensionCount() const = 0;
  virtual double GetDimension(SInt32 i) const = 0;
  virtual void SetDimension(SInt32 i, double d) = 0;
  // out = this blended with b at t (0 gives this, 1 gives b); out may be a scratch value.
  virtual void Interpolate(const ParameterValue& b, double t, ParameterValue& out) const = 0;
  virtual void WriteText(std::ostream& out) const = 0;
  // Sets the value from text (null reads as ""), given a frame size in pixels (points only).
  // Returns how many numbers the scan converted; the value changes only when all of them were.
  virtual SInt32 ReadText(const char* text, SInt32 frameWidth, SInt32 frameHeight) = 0;
  // How many numbers the text form holds.
  virtual SInt32 GetTextFieldCount() const { return 1; }

 protected:
  ParameterValue() = default;
  ParameterValue(const ParameterValue&) = default;
  ParameterValue& operator=(const ParameterValue&) = default;
};

// The three kinds that are one 32-bit word: fixed, enumerated and integer.
class LongParameterValue : public ParameterValue {
 public:
  enum : OSType { kStreamTag = 'lonP' };

  LongParameterValue() = default;
  explicit LongParameterValue(SInt32 value) : mValue(value) {}
  LongParameterValue(const LongParameterValue&) = default;
  LongParameterValue(LStream& stream, StreamReader& reader);

  SInt32 GetValue() const { return mValue; }
  void SetRaw(SInt32 word) { mValue = word; }
  // The word of another single-word value, without a kind check (timeline rows, dialogs).
  void CopyValueFrom(const LongParameterValue& other) { mValue = other.mValue; }

  OSType GetStreamTag() const override { return kStreamTag; }
  void WriteData(LStream& stream, StreamWriter& writer) const override;
  void ReadData(LStream& stream, UInt32 version, StreamReader& reader) override;

  void Assign(const ParameterValue& other) override;
  std::unique_ptr<ParameterValue> Clone() const override;
  SInt32 GetKind() const override { return kLongValueKind; }
  bool IsEqual(const ParameterValue& other) const override;
  SInt32 GetDimensionCount() const override { return 1; }
  double GetDimension(SInt32 i) const override;
  void SetDimension(SInt32 i, double d) override;
  void Interpolate(const ParameterValue& b, double t, ParameterValue& out) const override;
  void WriteText(std::ostream& out) const override;
  SInt32 ReadText(const char* text, SInt32 frameWidth, SInt32 frameHeight) override;

 protected:
  SInt32 mValue = 0;
};

class EnumeratedParameterValue : public LongParameterValue {
 public:
  enum : OSType { kStreamTag = 'enuP' };

  EnumeratedParameterValue() = default;
  explicit EnumeratedParameterValue(SInt32 index) : LongParameterValue(index) {}
  EnumeratedParameterValue(const EnumeratedParameterValue&) = default;
  EnumeratedParameterValue(LStream& stream, StreamReader& reader);

  OSType GetStreamTag() const override { return kStreamTag; }
  std::unique_ptr<ParameterValue> Clone() const override;
  SInt32 GetKind() const override { return kEnumeratedValueKind; }
};

// The word is a 16.16 number; its dimension is the number it stands for.
class FixedParameterValue : public LongParameterValue {
 public:
  enum : OSType { kStreamTag = 'fixP' };

  FixedParameterValue() = default;
  explicit FixedParameterValue(Fixed value) : LongParameterValue(value) {}
  FixedParameterValue(const FixedParameterValue&) = default;
  FixedParameterValue(LStream& stream, StreamReader& reader);

  OSType GetStreamTag() const override { return kStreamTag; }
  std::unique_ptr<ParameterValue> Clone() const override;
  SInt32 GetKind() const override { return kFixedValueKind; }
  double GetDimension(SInt32 i) const override;
  void SetDimension(SInt32 i, double d) override;
  void Interpolate(const ParameterValue& b, double t, ParameterValue& out) const override;
  SInt32 ReadText(const char* text, SInt32 frameWidth, SInt32 frameHeight) override;
};

class BoolParameterValue : public ParameterValue {
 public:
  enum : OSType { kStreamTag = 'bolP' };

  BoolParameterValue() = default;
  explicit BoolParameterValue(bool value) : mValue(value ? 1 : 0) {}
  BoolParameterValue(LStream& stream, StreamReader& reader);

  bool GetValue() const { return mValue != 0; }
  // The stored byte: text may store numbers other than 0 and 1.
  UInt8 GetByte() const { return mValue; }
  void CopyValueFrom(const BoolParameterValue& other) { mValue = other.mValue; }

  OSType GetStreamTag() const override { return kStreamTag; }
  void WriteData(LStream& stream, StreamWriter& writer) const override;
  void ReadData(LStream& stream, UInt32 version, StreamReader& reader) override;

  void Assign(const ParameterValue& other) override;
  std::unique_ptr<ParameterValue> Clone() const override;
  SInt32 GetKind() const override { return kBoolValueKind; }
  bool IsEqual(const ParameterValue& other) const override;
  SInt32 GetDimensionCount() const override { return 1; }
  double GetDimension(SInt32 i) const override;
  void SetDimension(SInt32 i, double d) override;
  void Interpolate(const ParameterValue& b, double t, ParameterValue& out) const override;
  void WriteText(std::ostream& out) const override;
  SInt32 ReadText(const char* text, SInt32 frameWidth, SInt32 frameHeight) override;

 private:
  BoolParameterValue(const BoolParameterValue&) = default;
  UInt8 mValue = 0;
};

template <class T>
struct Point2D {
  T x{};
  T y{};
};

// x and y in percent of a reference frame; the text form is in pixels of that frame.
class Point2DFloatParameterValue : public ParameterValue, public Point2D<float> {
 public:
  enum : OSType { kStreamTag = 'pt2P' };

  Point2DFloatParameterValue() = default;
  explicit Point2DFloatParameterValue(const Point2D<float>& p) : Point2D<float>(p) {}
  Point2DFloatParameterValue(float px, float py) : Point2D<float>{px, py} {}
  Point2DFloatParameterValue(const Point2DFloatParameterValue&) = default;
  Point2DFloatParameterValue(LStream& stream, StreamReader& reader);

  OSType GetStreamTag() const override { return kStreamTag; }
  void WriteData(LStream& stream, StreamWriter& writer) const override;
  void ReadData(LStream& stream, UInt32 version, StreamReader& reader) override;

  void Assign(const ParameterValue& other) override;
  std::unique_ptr<ParameterValue> Clone() const override;
  SInt32 GetKind() const override { return kPointValueKind; }
  bool IsEqual(const ParameterValue& other) const override;
  SInt32 GetDimensionCount() const override { return 2; }
  // 0 is x, anything else y.
  double GetDimension(SInt32 i) const override;
  void SetDimension(SInt32 i, double d) override;
  void Interpolate(const ParameterValue& b, double t, ParameterValue& out) const override;
  void WriteText(std::ostream& out) const override;
  // Two numbers in pixels of a frameWidth x frameHeight frame.
  SInt32 ReadText(const char* text, SInt32 frameWidth, SInt32 frameHeight) override;
  SInt32 GetTextFieldCount() const override { return 2; }
};

// Channels of 16 bits; a dimension is the high byte as a fraction of 255.
class RGBColorParameterValue : public ParameterValue, public RGBColor {
 public:
  enum : OSType { kStreamTag = 'rgbP' };

  RGBColorParameterValue() : RGBColor{0, 0, 0} {}
  explicit RGBColorParameterValue(const RGBColor& c) : RGBColor(c) {}
  RGBColorParameterValue(LStream& stream, StreamReader& reader);

  OSType GetStreamTag() const override { return kStreamTag; }
  void WriteData(LStream& stream, StreamWriter& writer) const override;
  void ReadData(LStream& stream, UInt32 version, StreamReader& reader) override;

  void Assign(const ParameterValue& other) override;
  std::unique_ptr<ParameterValue> Clone() const override;
  SInt32 GetKind() const override { return kColorValueKind; }
  bool IsEqual(const ParameterValue& other) const override;
  SInt32 GetDimensionCount() const override { return 3; }
  // 0 red, 1 green, anything else blue.
  double GetDimension(SInt32 i) const override;
  // d is clamped into 0..1 first.
  void SetDimension(SInt32 i, double d) override;
  void Interpolate(const ParameterValue& b, double t, ParameterValue& out) const override;
  void WriteText(std::ostream& out) const override;
  // Four tab-separated numbers; the first is ignored, the others give red, green and blue as
  // (n modulo 256) x 256.
  SInt32 ReadText(const char* text, SInt32 frameWidth, SInt32 frameHeight) override;
  SInt32 GetTextFieldCount() const override { return 4; }

 private:
  RGBColorParameterValue(const RGBColorParameterValue&) = default;
  UInt16& Channel(SInt32 i);
  UInt16 Channel(SInt32 i) const;
};

// What a layer value holds of its layer: the reference's own id and the ids of the composition
// it is bound to and of the layer it points at, so that it survives a save, a paste and the
// layer's deletion. The composition binds it again from the ids after a read. Written as a nested
// 'lRef' frame (version 1) and read into its holder; the tag is not registered.
class LayerRef;

// The references a composition keeps to its layers (comp/NodeGraph.h), so that they can be told
// to let go of a layer that is deleted and be pointed at it again when the deletion is undone.
// A registry tells each reference it still holds when it goes (SetRegistry(nullptr)). What reads
// references into a composition lends its registry in the reader's context (StreamContext).
class LayerRefRegistry {
 public:
  virtual ~LayerRefRegistry();
  // The composition whose references it keeps.
  virtual ObjectID GetRegistryID() const = 0;
  virtual void AddLayerRef(LayerRef& ref) = 0;
  virtual void RemoveLayerRef(LayerRef& ref) = 0;
};

class LayerRef : public StreamableObject {
 public:
  enum : OSType { kStreamTag = 'lRef' };
  enum : UInt32 { kVersion = 1 };

  LayerRef() = default;
  // A copy is the same reference (it keeps the id) and joins the registry of its original.
  LayerRef(const LayerRef& other);
  LayerRef& operator=(const LayerRef& other);
  ~LayerRef() override;

  OSType GetStreamTag() const override { return kStreamTag; }
  void Write(LStream& stream, StreamWriter& writer) const override;
  void WriteData(LStream& stream, StreamWriter& writer) const override;
  // Three groups, each a flag byte and, when it is set, an id: the reference's own, the
  // composition's, the layer's. The version is not tested. A reference bound to the composition
  // whose registry the reader's context lends registers with it.
  void ReadData(LStream& stream, UInt32 version, StreamReader& reader) override;

  const ObjectID& GetObjectID() const { return mID; }
  void SetObjectID(const ObjectID& id) { mID = id; }
  const ObjectID& GetCompositionID() const { return mComposition; }
  const ObjectID& GetLayerID() const { return mLayer; }
  // Points at a layer of a composition (an invalid layer id: at none). The first composition
  // given binds the reference for good; a layer of another one is refused ('nilP').
  void SetLayer(const ObjectID& composition, const ObjectID& layer);
  // The same for a layer of the registry's composition, and the reference joins the registry.
  void SetLayer(LayerRefRegistry& composition, const ObjectID& layer);
  // Points at no layer; the binding and the registration stay.
  void Clear() { mLayer = ObjectID{}; }
  bool IsNull() const { return !mLayer.IsValid(); }
  bool IsBound() const { return mComposition.IsValid(); }
  bool IsRegistered() const { return mRegistry != nullptr; }
  LayerRefRegistry* GetRegistry() const { return mRegistry; }
  // For the registry: it takes the reference, or lets go of it.
  void SetRegistry(LayerRefRegistry* registry) { mRegistry = registry; }
  // Two references to no layer point alike, whatever they are bound to.
  bool PointsAtSameLayer(const LayerRef& other) const {
    if (IsNull() || other.IsNull()) return IsNull() && other.IsNull();
    return mComposition == other.mComposition && mLayer == other.mLayer;
  }
  // "NULL" with no layer, else the two words of the reference's own id as unsigned decimals with
  // a '.' between them (the cache keys' form: ids (1, 23) and (12, 3) must not read alike).
  void WriteText(std::ostream& out) const;

 private:
  // Joins the registry when it keeps the references of the composition this one is bound to.
  void Register(LayerRefRegistry* registry);

  ObjectID mID{}, mComposition{}, mLayer{};
  LayerRefRegistry* mRegistry = nullptr;  // not owned; unregisters from it when it goes
};

// A reference to a composition layer (an effect's layer parameter). Layer numbers, its one
// dimension: 1 for no layer, which is all a value answers until its composition numbers layers
// for it. It does not blend: every blend is the first value's layer.
class LayerParameterValue : public ParameterValue {
 public:
  enum : OSType { kStreamTag = 'layP' };

  LayerParameterValue() = default;
  explicit LayerParameterValue(const LayerRef& layer) : mLayer(layer) {}
  LayerParameterValue(LStream& stream, StreamReader& reader);

  const LayerRef& GetLayerRef() const { return mLayer; }
  LayerRef& GetLayerRef() { return mLayer; }
  // Makes the value refer to the layer the reference points at (or to none).
  void ForwardToLayerRef(const LayerRef& layer) { mLayer = layer; }

  OSType GetStreamTag() const override { return kStreamTag; }
  // A byte, 1 while the reference was never bound; when 0 the reference follows as a frame.
  void WriteData(LStream& stream, StreamWriter& writer) const override;
  void ReadData(LStream& stream, UInt32 version, StreamReader& reader) override;

  void Assign(const ParameterValue& other) override;
  std::unique_ptr<ParameterValue> Clone() const override;
  SInt32 GetKind() const override { return kLayerValueKind; }
  bool IsEqual(const ParameterValue& other) const override;
  SInt32 GetDimensionCount() const override { return 1; }
  double GetDimension(SInt32 i) const override;
  // Layer number 1 (rounded half away from zero) points at no layer; other numbers are the
  // composition's to give and change nothing here.
  void SetDimension(SInt32 i, double d) override;
  void Interpolate(const ParameterValue& b, double t, ParameterValue& out) const override;
  void WriteText(std::ostream& out) const override;
  // A layer has no text form to read: nothing converted, nothing changed.
  SInt32 ReadText(const char*, SInt32, SInt32) override { return 0; }

 private:
  LayerParameterValue(const LayerParameterValue&) = default;
  LayerRef mLayer;
};

class AEArbitraryParameterValue;

// The plug-in side of arbitrary values: the effect node whose plug-in owns the data compares and
// blends flattened data through its plug-in. A failed call throws, naming the effect.
class ArbitraryDataCalls {
 public:
  virtual ~ArbitraryDataCalls();
  virtual bool ArbitraryEqual(const AEArbitraryParameterValue& a,
                              const AEArbitraryParameterValue& b) = 0;
  // The flattened data between a (t 0) and b (t 1).
  virtual std::vector<UInt8> ArbitraryBlend(const AEArbitraryParameterValue& a,
                                            const AEArbitraryParameterValue& b, double t) = 0;
};
// Effect nodes answer for the values that name them, while they live; of nodes that share an id
// (an effect and its copy, until the copy takes its own), the one set last answers.
void SetArbitraryDataCalls(const ObjectID& node, ArbitraryDataCalls* calls);
void ForgetArbitraryDataCalls(const ObjectID& node, ArbitraryDataCalls* calls);
ArbitraryDataCalls* FindArbitraryDataCalls(const ObjectID& node);

// An effect plug-in's opaque data (kind 7). Only the plug-in can copy, compare or blend the data
// itself; this value holds it as the project file has it (the ids of its composition, layer and
// effect node, the plug-in's parameter id and reference value, and the data as the plug-in
// flattened it) and writes it back unchanged, so a project keeps it through a save. No data
// stands for the parameter's default. The id, the reference value and the flattened size are 2,
// 4 and 4 raw little-endian bytes inside the big-endian stream, as files have them. Comparing and
// blending go through the plug-in of the effect node the value names while that node lives;
// without it, equal values are the same bytes and nothing blends.
class AEArbitraryParameterValue : public ParameterValue {
 public:
  enum : OSType { kStreamTag = 'arbP' };
  // More flattened data than a plug-in's parameter ever holds is taken for damage.
  static constexpr UInt32 kMaxFlatSize = 64u << 20;

  AEArbitraryParameterValue() = default;
  AEArbitraryParameterValue(LStream& stream, StreamReader& reader);

  struct Owner {
    ObjectID composition{}, layer{}, node{};
  };
  const Owner& GetOwnerIDs() const { return mOwner; }
  SInt16 GetID() const { return mID; }
  UInt32 GetRefcon() const { return mRefcon; }
  const std::vector<UInt8>& GetFlatData() const { return mFlat; }
  void SetData(const Owner& owner, SInt16 id, UInt32 refcon, std::vector<UInt8> flat);

  OSType GetStreamTag() const override { return kStreamTag; }
  void WriteData(LStream& stream, StreamWriter& writer) const override;
  // A flattened size beyond what the frame holds, or above kMaxFlatSize, is refused.
  void ReadData(LStream& stream, UInt32 version, StreamReader& reader) override;

  void Assign(const ParameterValue& other) override;
  std::unique_ptr<ParameterValue> Clone() const override;
  SInt32 GetKind() const override { return kArbitraryValueKind; }
  bool IsEqual(const ParameterValue& other) const override;
  SInt32 GetDimensionCount() const override { return 0; }
  double GetDimension(SInt32) const override { return 0.0; }
  void SetDimension(SInt32, double) override {}
  void Interpolate(const ParameterValue& b, double t, ParameterValue& out) const override;
  // The parameter id and the size of the data.
  void WriteText(std::ostream& out) const override;
  SInt32 ReadText(const char*, SInt32, SInt32) override { return 0; }

 private:
  AEArbitraryParameterValue(const AEArbitraryParameterValue&) = default;
  Owner mOwner;
  SInt16 mID = 0;
  UInt32 mRefcon = 0;
  std::vector<UInt8> mFlat;
};

// 'nilP' when the value is not a layer value, naming the kind it is.
LayerParameterValue& AsLayerParameterValue(ParameterValue& value);

// 'nilP' when the value is not a point, naming the kind it is.
Point2DFloatParameterValue& AsPointParameterValue(ParameterValue& value);

// A 16.16 number in fixed-decimal notation with `digits` decimals (0 to 20), at most 255
// characters.
std::string FormatFixed(Fixed value, int digits);

// double -> 16.16, truncated toward zero and saturated; NaN gives 0.
Fixed DoubleToFixed(double d);
// double -> 32-bit integer, truncated toward zero and saturated; NaN gives 0.
SInt32 TruncateToLong(double d);
// The 16.16 product, the 64-bit product shifted right by 16 (toward minus infinity).
Fixed FixedMultiply(Fixed a, Fixed b);

// The creators of every value kind, under their tags.
void RegisterParameterValueClasses();
