/*
 * Pairs a vertical slider with its horizontal counterpart by display name and control kind, and
 * returns the counterpart only if the list's link checkbox is on at the given time.
 */
#include "anim/LinkedParameters.h"

#include <string>

#include "anim/ParameterUIAttributes.h"

namespace {

std::string NameOf(const KeyframedParameter& parameter) {
  const ParameterUIAttributes* ui = parameter.GetUIAttributes();
  return ui ? ui->GetName() : std::string();
}

SInt32 KindOf(const KeyframedParameter& parameter) {
  const ParameterUIAttributes* ui = parameter.GetUIAttributes();
  return ui ? ui->GetControlKind() : -1;
}

}  // namespace

KeyframedParameter* LinkedHorizontalPartner(const std::vector<KeyframedParameter*>& parameters,
                                            const KeyframedParameter& row, const Time& t) {
  const SInt32 kind = KindOf(row);
  if (kind != kFixedSliderControl && kind != kIntegerSliderControl) return nullptr;
  const std::string name = NameOf(row);
  const size_t at = name.find("Vertical");
  if (at == std::string::npos) return nullptr;
  std::string partner = name;
  // Swaps the first occurrence only, 8 being the length of "Vertical": "Vertical Scale" seeks
  // "Horizontal Scale".
  partner.replace(at, 8, "Horizontal");
  bool linked = false;
  KeyframedParameter* found = nullptr;
  // Runs to the end because the checkbox may precede or follow the partner; among duplicates the
  // last match wins.
  for (KeyframedParameter* p : parameters) {
    if (p == nullptr) continue;
    const SInt32 k = KindOf(*p);
    if (k == kCheckboxControl && NameOf(*p) == "Link Vertical") {
      // Read at t since the checkbox may be keyframed; a non-bool value counts as unlinked.
      const auto* on = dynamic_cast<const BoolParameterValue*>(&p->GetValueAt(t));
      linked = on != nullptr && on->GetValue();
    } else if (k == kind && NameOf(*p) == partner) {
      found = p;
    }
  }
  return linked ? found : nullptr;
}
