/*
 * Converts dialog entries into a filter record and runs that record on a port. Popup items and
 * channels go through one shared table in both directions, fields are clamped before they are
 * compared and stored, and the preview branches on kind to a rank filter or a convolution.
 */
#include "imageops/filters/FilterDialogModel.h"

#include <algorithm>

#include "imageops/filters/Filters.h"

namespace imageops {

namespace {
// Indexed by item less one: item 5 gives channel 1, and channel 1 finds item 5 again.
const SInt32 kItemChannels[6] = {0, 2, 3, 4, 1, 5};
}

SInt32 ChannelFromPopupItem(SInt32 item) {
  return item >= 1 && item <= 6 ? kItemChannels[item - 1] : 0;
}

SInt32 PopupItemFromChannel(SInt32 channel) {
  for (SInt32 i = 0; i < 6; ++i)
    if (kItemChannels[i] == channel) return i + 1;
  return 1;
}

bool ReadFilterRadiusFields(FilterDialogRecord& record, SInt32 popupItem, SInt32 horizontal,
                            SInt32 vertical, SInt32 strength) {
  if (record.constrain) vertical = horizontal;
  bool stored = false;
  auto store = [&stored](SInt32& field, SInt32 value) {
    if (field != value) field = value, stored = true;
  };
  store(record.channel, ChannelFromPopupItem(popupItem));
  // Clamped before the comparison, so 150 typed over a stored 100 reports no change.
  if (horizontal >= 0) store(record.horizontal, std::min<SInt32>(horizontal, 100));
  if (vertical >= 0) store(record.vertical, std::min<SInt32>(vertical, 100));
  if (strength >= 1) store(record.strength, std::min<SInt32>(strength, 10));
  return stored;
}

void ComputeFilterPreview(const FilterDialogRecord& record, const GrPortPtr& work,
                          const Rect* area) {
  if (record.kind >= 0 && record.kind <= 2) {
    RankFilter(work, record.horizontal, record.vertical, record.channel, record.kind, area,
               GrPortPtr());
    return;
  }
  ConvolutionKernel kernel;
  // A Gaussian ignores the record's strength for the fixed 5 that GaussianFilmCommand also passes.
  convolve::BuildGaussianKernel(kernel, SInt16(record.horizontal), SInt16(record.vertical),
                                SInt16(record.blurType == 2 ? 5 : record.strength), 0, 0,
                                record.blurType);
  ConvolveGWorld(work, kernel, record.channel, KernelFitsRect(kernel, area) ? area : nullptr,
                 GrPortPtr());
}

}  // namespace imageops
