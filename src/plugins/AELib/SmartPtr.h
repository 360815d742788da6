// A locked host memory block owned until released, and the plain locked-handle allocation.
#pragma once

#include "platform/pfsdk/PFInterface.h"

namespace aelib {

// host_new_handle, then locked; 4 when the host has no memory.
PF_Handle AllocLockedHandle(PF_HandleSize size);

class SmartPtr {
 public:
  explicit SmartPtr(PF_HandleSize size);
  // Takes over a handle; asserts that it is not null.
  explicit SmartPtr(PF_Handle handle);
  ~SmartPtr() { Release(); }
  SmartPtr(const SmartPtr&) = delete;
  SmartPtr& operator=(const SmartPtr&) = delete;

  void* Get() const { return mBlock; }
  PF_Handle Handle() const { return mHandle; }
  // Disposes of the handle (locked or not) and empties the pointer.
  void Release();

 private:
  void* mBlock = nullptr;
  PF_Handle mHandle = nullptr;
};

}  // namespace aelib
