#include "plugins/AELib/SmartPtr.h"

#include "plugins/AELib/AEPlugin.h"
#include "plugins/AELib/GlobalMgr.h"

namespace aelib {

PF_Handle AllocLockedHandle(PF_HandleSize size) {
  PF_Handle h = Utils()->host_new_handle(size);
  if (!h) Throw(kErrOutOfMemory);
  Utils()->host_lock_handle(h);
  return h;
}

SmartPtr::SmartPtr(PF_HandleSize size) {
  mHandle = AllocLockedHandle(size);
  mBlock = *mHandle;
}

SmartPtr::SmartPtr(PF_Handle handle) {
  FrameworkAssert(handle != nullptr, __LINE__, "AELib/SmartPtr");
  mHandle = handle;
  mBlock = Utils()->host_lock_handle(handle);
}

void SmartPtr::Release() {
  if (mHandle && InData()) Utils()->host_dispose_handle(mHandle);
  mHandle = nullptr;
  mBlock = nullptr;
}

}  // namespace aelib
