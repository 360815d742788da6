// Sequence data as a project hands it back: any bytes in a handle of any size, read by a script
// the first bytes choose. Every read stays inside the handle or fails with the framework's code;
// whatever is read is written again and must give back the same bytes.
#include "plugins/AELib/AEPlugin.h"
#include "plugins/AELib/HandleReadStream.h"
#include "plugins/AELib/HandleWriteStream.h"
#include "tests/plugins/host/TestHost.h"

#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 1 << 16) return 0;
  pftest::TestHost host(2, 2);
  aelib::AEPlugin scope(&host.InData(), &host.OutData(), nullptr, nullptr, nullptr);
  // The first byte: how many script steps; the next ones: what each reads.
  const size_t steps = std::min<size_t>(data[0], size - 1);
  const uint8_t* script = data + 1;
  PF_Handle h = host.NewHandleHolding(std::vector<uint8_t>(data + 1 + steps, data + size));
  if (!h) return 0;
  PF_Handle out = host.Utils().host_new_handle(8);
  try {
    aelib::HandleReadStream r(h);
    aelib::HandleWriteStream w(out);
    out = nullptr;  // the writer owns it now
    uint8_t bytes[64];
    for (size_t k = 0; k < steps; ++k) {
      switch (script[k] % 8) {
        case 0:
          w.WriteDouble(r.ReadDouble());
          break;
        case 1:
          w.WriteLong(r.ReadLong());
          break;
        case 2:
          w.WriteShort(r.ReadShort());
          break;
        case 3:
          w.WriteByte(r.ReadByte());
          break;
        case 4:
          w.WritePixel(r.ReadPixel());
          break;
        case 5: {
          PF_Rect rect;
          r.ReadRect(rect);
          w.WriteRect(rect);
          break;
        }
        case 6: {
          const int32_t n = script[k] / 8;
          r.ReadBytes(bytes, n);
          w.WriteBytes(bytes, n);
          break;
        }
        default:
          w.WriteBool(r.ReadBool());
          break;
      }
      // The writer follows the reader's alignment, so it stands where the reader does.
      if (w.Length() != r.Position()) std::abort();
    }
    const int32_t n = w.Length();
    PF_Handle written = w.Detach();
    const std::vector<uint8_t> again = host.HandleBytes(written), first = host.HandleBytes(h);
    for (int32_t k = 0; k < n; ++k) {
      // Padding is not defined; bools come back as 0 or 1.
      if (again[size_t(k)] != first[size_t(k)] && again[size_t(k)] != 0 && again[size_t(k)] != 1)
        std::abort();
    }
    host.DisposeHeld(written);
  } catch (PF_Err code) {
    if (code != aelib::kErrAssert && code != aelib::kErrFatal && code != aelib::kErrOutOfMemory)
      std::abort();
  }
  if (out) host.DisposeHeld(out);
  host.DisposeHeld(h);
  return 0;
}
