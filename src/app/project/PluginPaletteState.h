// The effect controls palette's place with the project: the window's state and the effect it
// showed, by the ids of the effect and its layer.
//
// Stream form ('ppSt', version 1, big-endian as the project file's streams are): the window state
// as ProjectWindowState writes it, a has-effect byte (1 when the effect's id is valid), then only
// when it is 1 the effect's id and its layer's id (two 32-bit words each). The version is not
// looked at when read.
#pragma once

#include "app/project/ProjectWindowState.h"
#include "base/streams/ObjectID.h"

class LWindow;
class PluginPaletteManager;

class PluginPaletteState : public ProjectWindowState {
 public:
  static constexpr OSType kStreamTag = 'ppSt';
  static constexpr UInt32 kStreamVersion = 1;

  PluginPaletteState() = default;
  PluginPaletteState(const Rect& bounds, bool zoomed, bool visible)
      : ProjectWindowState(bounds, zoomed, visible) {}

  const ObjectID& GetEffectID() const { return mEffectID; }
  const ObjectID& GetLayerID() const { return mLayerID; }
  void SetIDs(const ObjectID& effect, const ObjectID& layer) {
    mEffectID = effect;
    mLayerID = layer;
  }

  // Remembers the manager; when its palette shows an effect, takes that effect's id and its
  // layer's (otherwise the ids stay as they are).
  void Capture(PluginPaletteManager& manager);
  // With both ids valid, the manager shows the effect they find in its composition (none when
  // either is gone); then the window is shown or hidden as saved. The caller places it.
  void ApplyToWindow(LWindow& window);

  OSType GetStreamTag() const override { return kStreamTag; }
  void Write(LStream& stream, StreamWriter& writer) const override;
  void WriteData(LStream& stream, StreamWriter& writer) const override;
  void ReadData(LStream& stream, UInt32 version, StreamReader& reader) override;

 private:
  ObjectID mEffectID, mLayerID;
  PluginPaletteManager* mManager = nullptr;
};
