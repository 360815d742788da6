#include "platform/movie/StdCompression.h"

#include <cstring>

#include "platform/movie/ComponentRegistry.h"

namespace {

StdCompressionDialog& Dialog() {
  static StdCompressionDialog dialog;
  return dialog;
}

bool IsStdCompression(ComponentInstance ci) {
  return ci != nullptr && ci->component != nullptr &&
         ci->component->description.componentType == StandardCompressionType;
}

}  // namespace

void SetStdCompressionDialog(StdCompressionDialog dialog) { Dialog() = std::move(dialog); }
bool StdCompressionAvailable() { return static_cast<bool>(Dialog()); }

OSErr SCSetInfo(ComponentInstance ci, OSType infoType, const void* info) {
  if (!IsStdCompression(ci)) return badComponentSelector;
  if (info == nullptr) return paramErr;
  if (infoType == scSpatialSettingsType)
    std::memcpy(&ci->spatial, info, sizeof ci->spatial);
  else if (infoType == scTemporalSettingsType)
    std::memcpy(&ci->temporal, info, sizeof ci->temporal);
  else
    return scTypeNotFoundErr;
  return noErr;
}

OSErr SCGetInfo(ComponentInstance ci, OSType infoType, void* info) {
  if (!IsStdCompression(ci)) return badComponentSelector;
  if (info == nullptr) return paramErr;
  if (infoType == scSpatialSettingsType)
    std::memcpy(info, &ci->spatial, sizeof ci->spatial);
  else if (infoType == scTemporalSettingsType)
    std::memcpy(info, &ci->temporal, sizeof ci->temporal);
  else
    return scTypeNotFoundErr;
  return noErr;
}

OSErr SCRequestSequenceSettings(ComponentInstance ci) {
  if (!IsStdCompression(ci)) return badComponentSelector;
  // A copy: the dialog may be replaced (or removed) while it runs.
  const StdCompressionDialog dialog = Dialog();
  if (!dialog) return 1;
  SCSpatialSettings spatial = ci->spatial;
  SCTemporalSettings temporal = ci->temporal;
  if (!dialog(spatial, temporal)) return 1;
  ci->spatial = spatial;
  ci->temporal = temporal;
  return noErr;
}
