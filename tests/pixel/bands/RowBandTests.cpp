// The split itself: every row once, bands no shorter than asked, the band at row 0 and the
// interrupt's throw on the calling thread, no band running once the call has returned. Then the
// engines whose rows go to the row workers (pixel/common/RowBands.h) give the bytes of one
// thread at 2 and 7: the transform blit's integral walks (copies, repeats, reductions), the
// convolution's custom kernel and box, the rank filters and the image operations' rows. Frames
// are tall enough that every count splits them into bands.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "pixel/common/RowBands.h"
#include "pixel/convolve/ConvolutionKernel.h"
#include "pixel/convolve/Convolve.h"
#include "pixel/imageops/ImageOpRows.h"
#include "pixel/rank/RankFilter.h"
#include "pixel/warp/TransformBlit.h"

namespace {

// The count of 1 has to stay first: ExpectSameAtEveryCount stores its references during that pass,
// and a larger count ahead of it would be compared with empty vectors.
constexpr int kThreadCounts[] = {1, 2, 7};

// The standard fixes mt19937's output for a given seed, so a failing comparison repeats from run
// to run. Each byte is the low eight bits of one draw.
std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> bytes(n);
  for (uint8_t& b : bytes) b = uint8_t(rng());
  return bytes;
}

// Runs each case at every thread count and holds the bytes at 2 and 7 threads to those at 1.
void ExpectSameAtEveryCount(const std::vector<std::string>& names,
                            const std::function<std::vector<uint8_t>(size_t)>& run) {
  std::vector<std::vector<uint8_t>> single(names.size());
  for (int threads : kThreadCounts) {
    // Set before the cases run, so that run(i) splits its rows for this count.
    pixel::SetRowThreads(threads);
    for (size_t i = 0; i < names.size(); ++i) {
      // The same index comes round once per thread count, so run has to build its buffers afresh
      // on each call. Otherwise the second pass would start from the first one's output.
      const std::vector<uint8_t> bytes = run(i);
      if (threads == 1) {
        single[i] = bytes;
      } else {
        // EXPECT rather than ASSERT: a mismatch lets the remaining cases and counts run, and the
        // reset below is still reached.
        EXPECT_EQ(bytes, single[i]) << names[i] << ", " << threads << " threads";
      }
    }
  }
  // The setting outlives this function, so it goes back to 1 lest a later test inherit 7 threads.
  pixel::SetRowThreads(1);
}

TEST(RowBands, TransformBlitGivesTheSameBytesAtEveryCount) {
  struct Case {
    const char* name;
    Rect src, dst;
    int32_t op;
  };
  // Takes left, top, right, bottom and reorders them for Rect, which starts with top. rect(3, 5,
  // 153, 205) has top 5 and left 3, and is 150 wide and 200 high.
  const auto rect = [](int left, int top, int right, int bottom) {
    return Rect{int16_t(top), int16_t(left), int16_t(bottom), int16_t(right)};
  };
  // Sizes behind the names: x2 takes 80 x 100 to 160 x 200, the uneven one 50 x 100 to 150 x 200,
  // and the halved one 160 x 210 to 80 x 105. Each rectangle must stay inside the kW x kH
  // surfaces.
  const Case cases[] = {
      {"copy", rect(0, 0, 150, 200), rect(3, 5, 153, 205), 200},
      {"normal 1:1", rect(0, 0, 150, 200), rect(3, 5, 153, 205), 201},
      {"normal x2", rect(10, 10, 90, 110), rect(0, 0, 160, 200), 201},
      {"x3 across, x2 down", rect(10, 10, 60, 110), rect(0, 0, 150, 200), 206},
      {"halved", rect(0, 0, 160, 210), rect(1, 2, 81, 107), 201},
  };
  constexpr int kW = 170, kH = 220;
  const std::vector<uint8_t> source = RandomBytes(size_t(kW) * kH * 4, 7);
  const std::vector<uint8_t> below = RandomBytes(size_t(kW) * kH * 4, 8);
  std::vector<std::string> names;
  for (const Case& c : cases) names.push_back(c.name);
  ExpectSameAtEveryCount(names, [&](size_t i) {
    // Fresh copies for each run. The whole destination is returned, so a stray write outside the
    // target rectangle that varies with the thread count shows up too.
    std::vector<uint8_t> s = source, d = below;
    TransformSurface src{}, dst{};
    for (auto [surface, bytes] : {std::pair{&src, &s}, std::pair{&dst, &d}}) {
      surface->mBaseAddr = bytes->data();
      surface->mRowBytes = kW * 4;
      surface->mPixelFormat = kTransformFormatBGRA;
      surface->mDepth = 32;
      surface->mBounds = rect(0, 0, kW, kH);
    }
    TransformBlit(&src, &dst, &cases[i].src, &cases[i].dst, 0, cases[i].op);
    return d;
  });
}

TEST(RowBands, ConvolutionAndRankFiltersGiveTheSameBytesAtEveryCount) {
  using namespace convolve;
  constexpr int32_t kW = 97, kH = 140, kR = 3;
  const std::vector<uint8_t> image = RandomBytes(size_t(kW) * kH * 4, 11);
  struct Case {
    const char* name;
    std::function<void(const Plane& port, const Plane& padded, const Plane& scratch)> run;
  };
  auto pick = [](int32_t selector) {
    ChannelPick p;
    PickChannels(32, selector, nullptr, p);
    return p;
  };
  ConvolutionKernel custom;
  // Cleared first, then filled, then built: the build keeps the weights already in place and adds
  // size and divisor. The weights run from -3 (i = 0) to 7 (i = 3) and sum to 45, so over the
  // divisor 9 a flat area comes out five times as bright before it is limited to a byte.
  custom.custom = {};
  for (int i = 0; i < 25; ++i) custom.custom.weights[i] = int16_t((i * 7) % 11 - 3);
  BuildGaussianKernel(custom, 2, 2, 0, 9, 0, kCustomKernel);
  ConvolutionKernel box;
  // Radii 3 and 2 give a 7 x 5 box. Level 7 is below 10, the level of full strength, so a pass
  // blends with what the pixel it overwrites already holds.
  BuildGaussianKernel(box, 3, 2, 7, 0, 0, kBoxBlur);
  // The order matters: the run below chooses its padding by position, 0 and 3 being the custom
  // kernel and the 3 x 3 median.
  const Case cases[] = {
      {"custom kernel", [&](const Plane& port, const Plane& padded,
                            const Plane&) { ConvolveCustomKernel(padded, port, custom, pick(0)); }},
      {"box",
       [&](const Plane& port, const Plane&, const Plane& scratch) {
         // The area is smaller than the plane, while the whole port is compared, so the pixels
         // around it are held to the single-thread result as well.
         ConvolveBox(port, scratch, box, pick(0), {2, 3, kW - 5, kH - 7});
       }},
      {"minimum",
       [&](const Plane& port, const Plane& padded, const Plane&) {
         rank::RankFilterPlane(padded, port, 2 * kR + 1, 2 * kR + 1, pick(0), rank::kMinimum);
       }},
      {"median 3",
       [&](const Plane& port, const Plane& padded, const Plane&) {
         rank::RankFilterPlane(padded, port, 3, 3, pick(0), rank::kMedian);
       }},
      {"median 7",
       [&](const Plane& port, const Plane& padded, const Plane&) {
         rank::RankFilterPlane(padded, port, 7, 7, pick(0), rank::kMedian);
       }},
  };
  std::vector<std::string> names;
  for (const Case& c : cases) names.push_back(c.name);
  ExpectSameAtEveryCount(names, [&](size_t i) {
    std::vector<uint8_t> port = image;
    // Sized for the larger growth, 103 x 146 pixels. With a growth of 2 the plane takes up just
    // the first 101 x 144 pixels' worth, its stride shrinking to 404 bytes.
    std::vector<uint8_t> padded(size_t(kW + 2 * kR) * (kH + 2 * kR) * 4);
    // Zeroed on each run because the box blends into the scratch: leftovers from an earlier run
    // would change the result without any fault in the bands.
    std::vector<uint8_t> scratch(size_t(kW) * kH * 4);
    const Plane portPlane{port.data(), kW * 4, kW, kH, 32};
    // Grown by 2 for the 5 x 5 kernel and the 3 x 3 median, by kR for the wider windows.
    const int32_t grow = (i == 0 || i == 3) ? 2 : kR;
    const Plane paddedPlane{padded.data(), (kW + 2 * grow) * 4, kW + 2 * grow, kH + 2 * grow, 32};
    // Must come before the case runs: the filters overwrite the port, and the padded copy keeps
    // the original pixels they read.
    FillPadded(portPlane, paddedPlane, grow, grow);
    cases[i].run(portPlane, paddedPlane, {scratch.data(), kW * 4, kW, kH, 32});
    return port;
  });
}

TEST(RowBands, ImageOperationsGiveTheSameBytesAtEveryCount) {
  using namespace imageops;
  constexpr int32_t kW = 61, kH = 150;
  const std::vector<uint8_t> source = RandomBytes(size_t(kW) * kH * 4, 21);
  const std::vector<uint8_t> below = RandomBytes(size_t(kW) * kH * 4, 22);
  // One byte per pixel, hence the matte stride of kW where the colour planes have kW * 4.
  const std::vector<uint8_t> matte = RandomBytes(size_t(kW) * kH, 23);
  const std::vector<uint8_t> table = RandomBytes(3 * 256, 24);
  const ImageOp ops[] = {ImageOp::kLookupRgb, ImageOp::kNegateColour, ImageOp::kMatteWrite8To32,
                         ImageOp::kMathBlend};
  std::vector<std::string> names;
  for (ImageOp op : ops) names.push_back(ImageOpName(op));
  ExpectSameAtEveryCount(names, [&](size_t i) {
    std::vector<uint8_t> d = below;
    // One setup serves all four operations, with matte and table filled in whichever of them is
    // running.
    ImageOpPlanes planes;
    planes.source = source.data();
    planes.sourceStride = kW * 4;
    planes.destination = d.data();
    planes.destinationStride = kW * 4;
    planes.matte = matte.data();
    planes.matteStride = kW;
    planes.width = kW;
    ImageOpParams params;
    params.table = table.data();
    // The row arguments 3 and 145 leave rows out at both ends of the 150. Those keep the bytes of
    // below, and the comparison covers them.
    RunImageOpRows(ops[i], planes, 3, kH - 5, params);
    return d;
  });
}

TEST(RowBands, EveryRowOnceInBandsNoShorterThanAsked) {
  struct Case {
    int threads;
    int32_t rows, minRows;
  };
  // More bands than threads; a count above what the rows allow; rows short of two bands; a
  // last band shorter than the rest.
  const Case cases[] = {{2, 1080, 16}, {7, 1080, 16}, {7, 40, 16}, {4, 20, 16}, {3, 101, 4}};
  const std::thread::id caller = std::this_thread::get_id();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.threads) + " threads, " + std::to_string(c.rows) + " rows");
    pixel::SetRowThreads(c.threads);
    // Bands run at the same time on several threads, and this guards the plain vectors and flags
    // they share.
    std::mutex mutex;
    // A count per row rather than a flag: a skipped row shows as 0 and one handed out twice as 2.
    std::vector<int> seen(size_t(c.rows), 0);
    std::vector<std::pair<int32_t, int32_t>> bands;
    // firstOnCaller starts false so that a missing band at row 0 fails. The other two start true
    // because each band is and-ed into them.
    bool firstOnCaller = false, workerSaysSo = true, callerSaysSo = true;
    pixel::RowBands::Get().Run(c.rows, c.minRows, [&](int32_t first, int32_t last) {
      std::lock_guard<std::mutex> lock(mutex);
      bands.push_back({first, last});
      for (int32_t y = first; y < last; ++y) ++seen[size_t(y)];
      const bool onCaller = std::this_thread::get_id() == caller;
      if (first == 0) firstOnCaller = onCaller;
      (onCaller ? callerSaysSo : workerSaysSo) &= pixel::RowBands::OnWorker() != onCaller;
    });
    // Read without the lock, which relies on Run returning after its last band has ended.
    EXPECT_EQ(seen, std::vector<int>(size_t(c.rows), 1));
    EXPECT_TRUE(firstOnCaller);
    EXPECT_TRUE(callerSaysSo && workerSaysSo) << "OnWorker() wrong";
    for (auto [first, last] : bands) {
      // The band that reaches the final row may be short: 101 rows with a minimum of 4 can leave a
      // single row over.
      if (last != c.rows) {
        EXPECT_GE(last - first, c.minRows) << first << " to " << last;
      }
    }
    // A split is demanded once two minimum bands fit: 40 rows at 16 must split (32 fit), 20 rows
    // may stay whole.
    if (c.rows >= 2 * c.minRows) {
      EXPECT_GT(bands.size(), 1u);
    }
  }
  pixel::SetRowThreads(1);
}

TEST(RowBands, ACallersThrowLeavesOnceTheWorkersBandsHaveRun) {
  pixel::SetRowThreads(4);
  // Repeated because the outcome depends on how the threads happen to interleave.
  for (int round = 0; round < 20; ++round) {
    std::atomic<int> running{0}, ran{0};
    EXPECT_THROW(
        pixel::RowBands::Get().Run(1080, 16,
                                   [&](int32_t, int32_t) {
                                     // Raised on entry and lowered at a band's normal end, so a
                                     // band that throws leaves it one higher for good.
                                     ++running;
                                     if (!pixel::RowBands::OnWorker())
                                       throw std::runtime_error("interrupted");
                                     // Keeps the workers busy after the caller has thrown, so a
                                     // Run that did not wait for them would be caught by the
                                     // checks below.
                                     std::this_thread::sleep_for(std::chrono::microseconds(200));
                                     ++ran;
                                     --running;
                                   }),
        std::runtime_error);
    // The calling thread's band is the one that threw; every worker's band has ended.
    EXPECT_EQ(running.load(), 1);
    // The pause is ten times a band's own sleep, long enough for a straggler to finish and raise
    // ran above this snapshot.
    const int after = ran.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(ran.load(), after) << "a band ran after the call returned";
  }
  // The workers still serve the next call whole.
  std::atomic<int32_t> rows{0};
  pixel::RowBands::Get().Run(1080, 16, [&](int32_t first, int32_t last) { rows += last - first; });
  EXPECT_EQ(rows.load(), 1080);
  pixel::SetRowThreads(1);
}

}  // namespace
