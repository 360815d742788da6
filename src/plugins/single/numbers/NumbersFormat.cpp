#include "plugins/single/numbers/NumbersFormat.h"

#include <cstdio>
#include <cstring>

namespace numbers {

Timecode SecondsToTimecode(PF_InData* in_data, int32_t rate) {
  const double t =
      in_data->time_scale ? double(in_data->current_time) / double(in_data->time_scale) : 0.0;
  const double whole = in_data->utils->ansi.floor(t);
  // Times of this interface are 32-bit: the whole seconds fit.
  const int64_t w = whole > 2147483647.0    ? 2147483647
                    : whole < -2147483648.0 ? -2147483647 - 1
                                            : int64_t(whole);
  Timecode tc;
  tc.seconds = int32_t(w % 60);
  tc.minutes = int32_t((w / 60) % 60);
  tc.hours = int32_t((w / 3600) % 24);
  tc.frames = int32_t((t - double(w)) * rate + 0.5);
  if (tc.frames >= rate) tc.frames = rate - 1;
  return tc;
}

void FormatNumbers(PF_InData* in_data, int32_t format, double x, int32_t decimals, char* dest,
                   size_t capacity) {
  auto& ansi = in_data->utils->ansi;
  // Every text below fits: at most 6 digits and a sign, a point and ten decimals.
  char buffer[64];
  if (decimals < 0) decimals = 0;
  if (decimals > 10) decimals = 10;
  // "%1.*f" with the decimals written into the format: the same text, without asking the host's
  // sprintf for a star precision.
  char fixed[16];
  std::snprintf(fixed, sizeof fixed, "%%1.%df", int(decimals));
  switch (format) {
    case 2: {
      if (x < 0) {
        ansi.sprintf(buffer, "-%05d", int(ansi.floor(-x)));
      } else {
        ansi.sprintf(buffer, "%05d", int(ansi.floor(x)));
      }
      if (decimals >= 1) {
        const double a = x < 0 ? -x : x;
        char fraction[32];
        ansi.sprintf(fraction, fixed, a - ansi.floor(a));
        std::strncat(buffer, fraction + 1, sizeof buffer - std::strlen(buffer) - 1);
      }
      break;
    }
    case 3:
    case 4:
    case 5: {
      const int32_t rate = format == 3 ? 30 : format == 4 ? 25 : 24;
      const Timecode tc = SecondsToTimecode(in_data, rate);
      ansi.sprintf(buffer, "%02d:%02d:%02d:%02d", int(tc.hours), int(tc.minutes), int(tc.seconds),
                   int(tc.frames));
      break;
    }
    default:
      ansi.sprintf(buffer, fixed, x);
      break;
  }
  if (capacity == 0) return;
  std::strncpy(dest, buffer, capacity - 1);
  dest[capacity - 1] = 0;
}

}  // namespace numbers
