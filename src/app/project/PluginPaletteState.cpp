#include "app/project/PluginPaletteState.h"

#include "effects/CompEffectNode.h"
#include "effects/PluginPalette.h"
#include "platform/classlib/LStream.h"
#include "platform/classlib/LWindow.h"

void PluginPaletteState::Capture(PluginPaletteManager& manager) {
  mManager = &manager;
  CompEffectNode* shown = manager.GetShownEffect();
  if (!shown) return;
  ObjectID layer;
  if (!shown->GetLayerID(&layer)) return;
  mEffectID = shown->GetObjectID();
  mLayerID = layer;
}

void PluginPaletteState::ApplyToWindow(LWindow& window) {
  if (mManager && mEffectID.IsValid() && mLayerID.IsValid() && mManager->GetComposition())
    mManager->ShowEffect(FindCompEffect(*mManager->GetComposition(), mLayerID, mEffectID));
  if (GetVisible())
    window.Show();
  else
    window.Hide();
}

void PluginPaletteState::Write(LStream& stream, StreamWriter& writer) const {
  stream.WriteUInt32(kStreamVersion);
  WriteData(stream, writer);
}

void PluginPaletteState::WriteData(LStream& stream, StreamWriter& writer) const {
  ProjectWindowState::WriteData(stream, writer);
  const bool hasEffect = mEffectID.IsValid();
  stream.WriteUInt8(hasEffect ? 1 : 0);
  if (!hasEffect) return;
  mEffectID.Write(&stream);
  mLayerID.Write(&stream);
}

void PluginPaletteState::ReadData(LStream& stream, UInt32 version, StreamReader& reader) {
  ProjectWindowState::ReadData(stream, version, reader);
  mEffectID = ObjectID();
  mLayerID = ObjectID();
  if (stream.ReadUInt8() == 0) return;
  mEffectID.Read(&stream);
  mLayerID.Read(&stream);
}
