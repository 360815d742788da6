// Blur-like effects take their horizontal amount for both directions while their "Link Vertical"
// checkbox is on: the "Vertical" slider (or "Red Vertical", "Vertical Blocks") is then ignored.
// The rows that show such a slider show its "Horizontal" partner's value instead, greyed.
#pragma once

#include <vector>

#include "anim/KeyframedParameter.h"

// The partner among `parameters` (an effect's, in order) that `row` follows at t: the slider of
// the same kind named as `row` with "Vertical" replaced by "Horizontal", while a checkbox named
// "Link Vertical" is on; null when it follows none.
KeyframedParameter* LinkedHorizontalPartner(const std::vector<KeyframedParameter*>& parameters,
                                            const KeyframedParameter& row, const Time& t);
