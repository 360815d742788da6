/*
 * Obtains, fills and releases weight arrays in host memory, always through gInData, which must be
 * set first. For a Gaussian, the radius fixes the length, InitKernel supplies locked storage and
 * FillGaussianWeights writes normalized weights into it. A caller with weights of its own can stop
 * after InitKernel and write them directly. Either way ReleaseKernel ends the kernel's life.
 */
#include "plugins/frame/BlurKernel.h"

namespace classic {

int32_t GaussianRadius(float sigma) {
  return int32_t(gInData->utils->ansi.ceil(3.0 * double(sigma)));
}

bool InitKernel(BlurKernel& kernel, int32_t length) {
  kernel.length = length;
  kernel.radius = (length - 1) / 2;
  kernel.weights = nullptr;
  kernel.handle = gInData->utils->host_new_handle(PF_HandleSize(length) * 4);
  if (!kernel.handle) return false;
  kernel.weights = static_cast<float*>(gInData->utils->host_lock_handle(kernel.handle));
  if (!kernel.weights) {
    // The handle exists but could not be locked; clearing it after disposal makes a later
    // ReleaseKernel do nothing.
    gInData->utils->host_dispose_handle(kernel.handle);
    kernel.handle = nullptr;
    return false;
  }
  return true;
}

void NormalizeKernel(float* weights, int32_t count) {
  if (count <= 0) return;
  double sum = 0.0;
  for (int32_t i = 0; i < count; ++i) sum += weights[i];
  for (int32_t i = 0; i < count; ++i) weights[i] = float(weights[i] / sum);
}

void FillGaussianWeights(BlurKernel& kernel, float sigma) {
  // A sigma of 0 gives radius 0 and length 1; returning here avoids dividing 0 by 0 in the
  // exponent.
  if (kernel.length == 1) {
    kernel.weights[0] = 1.0f;
    return;
  }
  const float s = sigma * sigma;
  for (int32_t i = 0; i < kernel.length; ++i) {
    const double d = double(i - kernel.radius);
    kernel.weights[i] = float(gInData->utils->ansi.exp(-(d * d) / double(s)));
  }
  NormalizeKernel(kernel.weights, kernel.length);
}

void ReleaseKernel(BlurKernel& kernel) {
  if (!kernel.handle) return;
  gInData->utils->host_unlock_handle(kernel.handle);
  gInData->utils->host_dispose_handle(kernel.handle);
  kernel.handle = nullptr;
  kernel.weights = nullptr;
}

bool MakeGaussianKernel(BlurKernel& kernel, float sigma) {
  const int32_t radius = GaussianRadius(sigma);
  if (!InitKernel(kernel, 2 * radius + 1)) return false;
  FillGaussianWeights(kernel, sigma);
  return true;
}

}  // namespace classic
