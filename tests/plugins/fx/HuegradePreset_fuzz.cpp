// Gradient presets and the gradient's stream record as a folder or a project hands them back:
// any bytes. A preset either decodes to keys that encode to the same bytes (padding aside) or is
// refused; the record is read inside its handle or fails with the framework's code, and a record
// that was read writes back to one that reads the same.
#include "plugins/AELib/AEPlugin.h"
#include "plugins/AELib/HandleReadStream.h"
#include "plugins/AELib/HandleWriteStream.h"
#include "plugins/HuegradeControl/HuegradeControl.h"
#include "plugins/HuegradeControl/HuegradePresets.h"
#include "tests/plugins/host/TestHost.h"

#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  pftest::TestHost host(2, 2);
  aelib::AEPlugin scope(&host.InData(), &host.OutData(), nullptr, nullptr, nullptr);
  aelib::GradientKey keys[32];
  if (aelib::DecodePreset(data, size, keys)) {
    uint8_t again[aelib::kPresetBytes];
    aelib::EncodePreset(keys, again);
    for (int k = 0; k < aelib::kPresetBytes; ++k) {
      const int at = k % aelib::kPresetRecordBytes;
      const bool padding = (at >= 1 && at < 4) || at >= 21;
      if (!padding && again[k] != data[k]) std::abort();
    }
  }
  PF_Handle h = host.NewHandleHolding(std::vector<uint8_t>(data, data + size));
  if (!h) return 0;
  try {
    aelib::HuegradeControl c;
    aelib::HandleReadStream r(h);
    c.ReadFromStream(r);
    aelib::HandleWriteStream w(host.Utils().host_new_handle(8));
    c.WriteToStream(w);
    PF_Handle written = w.Detach();
    aelib::HuegradeControl d;
    aelib::HandleReadStream again(written);
    d.ReadFromStream(again);
    for (int i = 0; i < 256; ++i) {
      const PF_Pixel p = c.LutEntry(i), q = d.LutEntry(i);
      if (std::memcmp(&p, &q, sizeof p) != 0) std::abort();
    }
    host.DisposeHeld(written);
  } catch (PF_Err code) {
    if (code != aelib::kErrAssert && code != aelib::kErrFatal && code != aelib::kErrOutOfMemory)
      std::abort();
  }
  host.DisposeHeld(h);
  return 0;
}
