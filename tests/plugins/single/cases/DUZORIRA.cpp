#include "plugins/single/textengine/TextState.h"
#include "tests/plugins/single/SingleCases.h"
#include "tests/plugins/single/TtfBuilder.h"

#include <cstring>

SINGLE_CASE(DUZORIRA, 27, "Motion text plug-in, v1.5\rVistrel effect plug-in.") {
  // A state as a project hands it back: the text and a TrueType file made for the tests.
  text::TextState state;
  std::strcpy(state.text, "IOH");
  std::strcpy(state.fontName, "Test");
  state.hasFont = true;
  state.font = ttf::Build(ttf::TestFont());
  const std::string bytes = text::WriteState(state);
  PF_Handle h = host.Utils().host_new_handle(PF_HandleSize(bytes.size()));
  std::memcpy(*h, bytes.data(), bytes.size());
  host.InData().sequence_data = h;
  host.SetFixed(3, 10);
  host.SetFixed(6, 0.5);
  // The path across the frame at 80 % of its height, the points as fractions of the layer.
  const double xs[4] = {0.0, 0.33, 1.0, 0.67};  // Point 1, Handle 1, Point 2, Handle 2
  for (int i = 0; i < 4; ++i) {
    host.Param(10 + i).u.td.x_value = PF_Fixed(xs[i] * 65536.0);
    host.Param(10 + i).u.td.y_value = PF_Fixed(0.8 * 65536.0);
  }
  host.Param(9).u.cd.value = PF_Pixel{255, 250, 200, 100};
}
