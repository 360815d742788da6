// The settings record as the value of the keyer's arbitrary-data parameter: made, disposed,
// copied, sized, flattened, read back, interpolated and compared for the host.
#include <cstring>

#include "plugins/Chromavel/HostKeyingEngine.h"

namespace chromavel {

namespace {

constexpr int32_t kNotEqual = 3;
constexpr PF_Err kCannotParseKeyframeText = 518;

void SetMessage(PF_OutData* out, const char* text) {
  std::strncpy(out->return_msg, text, sizeof out->return_msg - 1);
  out->return_msg[sizeof out->return_msg - 1] = 0;
  out->out_flags |= PF_OutFlag_DISPLAY_ERROR_MESSAGE;
}

PF_Err CopyKeyerSettings(PF_InData* in, PF_Handle* source, PF_Handle* destination) {
  if (!source || !*source) return PF_Err_NONE;
  void* from = in->utils->host_lock_handle(*source);
  if (!from) return PF_Err_INTERNAL_STRUCT_DAMAGED;
  if (destination && *destination) {
    void* to = in->utils->host_lock_handle(*destination);
    if (!to) {
      in->utils->host_unlock_handle(*source);
      return PF_Err_INTERNAL_STRUCT_DAMAGED;
    }
    // A record of another size (a damaged project's) is copied no further than both reach.
    PF_HandleSize size = kSettingsSize;
    if (in->utils->host_get_handle_size) {
      const PF_HandleSize a = in->utils->host_get_handle_size(*source);
      const PF_HandleSize b = in->utils->host_get_handle_size(*destination);
      size = a < size ? a : size;
      size = b < size ? b : size;
    }
    std::memmove(to, from, size);
    in->utils->host_unlock_handle(*destination);
  }
  in->utils->host_unlock_handle(*source);
  return PF_Err_NONE;
}

PF_Err FlattenSettings(PF_InData* in, PF_OutData* out, PF_Handle* handle, uint8_t* buffer) {
  if (!handle || !*handle) return PF_Err_NONE;
  if (in->utils->host_get_handle_size && in->utils->host_get_handle_size(*handle) < kSettingsSize)
    return PF_Err_BAD_CALLBACK_PARAM;
  auto* settings = static_cast<KeyerSettings*>(in->utils->host_lock_handle(*handle));
  if (!settings) return PF_Err_BAD_CALLBACK_PARAM;
  PF_Err err = PF_Err_NONE;
  if (FlattenKeyerSettings(*settings, buffer) != kSettingsSize) {
    SetMessage(out, "Internal error saving Chromavel settings.");
    err = PF_Err_INTERNAL_STRUCT_DAMAGED;
  }
  in->utils->host_unlock_handle(*handle);
  return err;
}

PF_Err UnflattenSettings(PF_InData* in, PF_OutData* out, const uint8_t* buffer, PF_Handle* handle) {
  if (!handle || !*handle) return PF_Err_NONE;
  if (in->utils->host_get_handle_size(*handle) < kSettingsSize) {
    SetMessage(out, "Chromavel settings have been damaged.");
    return PF_Err_INTERNAL_STRUCT_DAMAGED;
  }
  auto* settings = static_cast<KeyerSettings*>(in->utils->host_lock_handle(*handle));
  if (!settings) return PF_Err_BAD_CALLBACK_PARAM;
  PF_Err err = PF_Err_NONE;
  if (UnflattenKeyerSettings(buffer, *settings) != kSettingsSize) {
    SetMessage(out, "Internal error loading Chromavel settings.");
    err = PF_Err_INTERNAL_STRUCT_DAMAGED;
  }
  in->utils->host_unlock_handle(*handle);
  return err;
}

PF_Err CompareKeyerSettingsHandles(PF_InData* in, PF_Handle* a, PF_Handle* b, int32_t* result) {
  *result = PF_ArbCompare_EQUAL;
  if (!a || !*a || !b || !*b) return PF_Err_NONE;
  void* pa = in->utils->host_lock_handle(*a);
  void* pb = in->utils->host_lock_handle(*b);
  if (!pa || !pb) {
    *result = kNotEqual;
    if (pa) in->utils->host_unlock_handle(*a);
    if (pb) in->utils->host_unlock_handle(*b);
    return PF_Err_INTERNAL_STRUCT_DAMAGED;
  }
  const PF_Err err = CompareKeyerSettings(a, b, result);
  in->utils->host_unlock_handle(*a);
  in->utils->host_unlock_handle(*b);
  if (err) *result = kNotEqual;
  return err;
}

}  // namespace

PF_Err NewKeyerSettings(PF_InData* in, PF_OutData*, PF_Handle* result) {
  PF_Handle h = in->utils->host_new_handle(kSettingsSize);
  if (!h) return PF_Err_OUT_OF_MEMORY;
  auto* settings = static_cast<KeyerSettings*>(in->utils->host_lock_handle(h));
  if (!settings) {
    in->utils->host_dispose_handle(h);
    return PF_Err_OUT_OF_MEMORY;
  }
  DefaultKeyerSettings(*settings);
  in->utils->host_unlock_handle(h);
  *result = h;
  return PF_Err_NONE;
}

PF_Err CompareKeyerSettings(PF_Handle* a, PF_Handle* b, int32_t* result) {
  *result = PF_ArbCompare_EQUAL;
  if (!a || !*a || !b || !*b) return PF_Err_NONE;
  const auto* sa = static_cast<const KeyerSettings*>(**a);
  const auto* sb = static_cast<const KeyerSettings*>(**b);
  if (!sa || !sb) {
    *result = kNotEqual;
    return PF_Err_INTERNAL_STRUCT_DAMAGED;
  }
  if (!KeyerSettingsEqual(*sa, *sb)) *result = kNotEqual;
  return PF_Err_NONE;
}

PF_Err KeyerArbitraryCallback(PF_InData* in, PF_OutData* out, PF_ArbParamsExtra* extra) {
  if (!extra) return PF_Err_BAD_CALLBACK_PARAM;
  const int32_t which = extra->which_function;
  if (which >= 0 && which <= 7 && extra->refconPV != KeyerReference())
    return PF_Err_INTERNAL_STRUCT_DAMAGED;
  void** args = extra->args;
  // Where a function writes its answer, or reads a buffer, the host must have given a place.
  const auto given = [&](int slot) { return args[slot] != nullptr; };
  const bool placed = which == PF_Arbitrary_NEW_FUNC         ? given(0)
                      : which == PF_Arbitrary_COPY_FUNC      ? given(1)
                      : which == PF_Arbitrary_FLAT_SIZE_FUNC ? given(1)
                      : which == PF_Arbitrary_FLATTEN_FUNC   ? given(2)
                      : which == PF_Arbitrary_UNFLATTEN_FUNC ? given(1) && given(2)
                      : which == PF_Arbitrary_INTERP_FUNC    ? given(PF_ArbInterpResultSlot)
                      : which == PF_Arbitrary_COMPARE_FUNC   ? given(2)
                                                             : true;
  if (!placed) return PF_Err_BAD_CALLBACK_PARAM;
  switch (which) {
    case PF_Arbitrary_NEW_FUNC:
      return NewKeyerSettings(in, out, static_cast<PF_Handle*>(args[0]));
    case PF_Arbitrary_DISPOSE_FUNC:
      in->utils->host_dispose_handle(static_cast<PF_Handle>(args[0]));
      return PF_Err_NONE;
    case PF_Arbitrary_COPY_FUNC: {
      PF_Handle source = static_cast<PF_Handle>(args[0]);
      auto* destination = static_cast<PF_Handle*>(args[1]);
      if (PF_Err err = NewKeyerSettings(in, out, destination)) return err;
      return CopyKeyerSettings(in, &source, destination);
    }
    case PF_Arbitrary_FLAT_SIZE_FUNC:
      *static_cast<uint32_t*>(args[1]) = uint32_t(kSettingsSize);
      return PF_Err_NONE;
    case PF_Arbitrary_FLATTEN_FUNC: {
      if (uintptr_t(args[1]) != kSettingsSize) return PF_Err_INTERNAL_STRUCT_DAMAGED;
      PF_Handle h = static_cast<PF_Handle>(args[0]);
      return FlattenSettings(in, out, &h, static_cast<uint8_t*>(args[2]));
    }
    case PF_Arbitrary_UNFLATTEN_FUNC: {
      if (uintptr_t(args[0]) != kSettingsSize) return PF_Err_INTERNAL_STRUCT_DAMAGED;
      auto* result = static_cast<PF_Handle*>(args[2]);
      if (PF_Err err = NewKeyerSettings(in, out, result)) return err;
      return UnflattenSettings(in, out, static_cast<const uint8_t*>(args[1]), result);
    }
    case PF_Arbitrary_INTERP_FUNC: {
      PF_Handle left = static_cast<PF_Handle>(args[0]);
      auto* result = static_cast<PF_Handle*>(args[PF_ArbInterpResultSlot]);
      if (PF_Err err = NewKeyerSettings(in, out, result)) return err;
      return CopyKeyerSettings(in, &left, result);
    }
    case PF_Arbitrary_COMPARE_FUNC: {
      PF_Handle a = static_cast<PF_Handle>(args[0]);
      PF_Handle b = static_cast<PF_Handle>(args[1]);
      return CompareKeyerSettingsHandles(in, &a, &b, static_cast<int32_t*>(args[2]));
    }
    case 8:
    case 9:
      return PF_Err_INVALID_CALLBACK;
    case 10:
      return kCannotParseKeyframeText;
    default:
      return PF_Err_NONE;
  }
}

}  // namespace chromavel
