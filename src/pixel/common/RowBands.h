// Workers for the engines' row loops: a frame's rows split into bands, which the calling thread
// and the workers take in turn, the calling thread first taking the band at row 0. There are a few
// bands a thread, so that a worker the system leaves waiting (the machine busy with other work)
// holds up only its band, not a quarter of the frame. Each row of an engine that goes through
// here depends on its own input rows alone, so the bytes are the same whatever the count and
// whoever runs a band. One thread, the count at start, runs everything on the calling thread as
// before the workers; the program sets the count once (SetRowThreads), tests set 1, 2 or 7 to
// compare.
//
// Only the calling thread may throw out of its bands (an interrupt check: OnWorker() says which);
// bands not yet taken are then left, those the workers have taken still run to their end before
// the exception leaves, so that no worker touches a frame after its caller has let it go. A call
// made from inside a band runs on that thread alone.
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace pixel {

class RowBands {
 public:
  // Never destroyed: workers still waiting at the program's end go with the process.
  static RowBands& Get() {
    static RowBands* bands = new RowBands;
    return *bands;
  }

  // 1 or more; the workers of an earlier count are stopped first.
  void SetThreads(int count) {
    std::lock_guard<std::mutex> run(mRun);
    Stop();
    count = std::max(1, count);
    mThreads = count;
    mSized = true;
    mStopping = false;
    for (int i = 1; i < count; ++i) mWorkers.emplace_back([this] { Work(); });
  }
  int Threads() const { return mThreads; }
  // Whether SetThreads was ever called on this copy of the workers (a plug-in DLL has its own).
  bool Sized() const { return mSized; }

  // Whether this thread is one of the workers, whose bands must not throw (the calling thread's
  // bands check the interrupt).
  static bool OnWorker() { return IsWorker(); }

  // band(first, last) over [0, rows): bands of like size, none shorter than minRows rows (but
  // the last), each on one thread; returns once every band has run.
  void Run(int32_t rows, int32_t minRows, const std::function<void(int32_t, int32_t)>& band) {
    const int32_t most = std::max<int32_t>(1, rows / std::max<int32_t>(1, minRows));
    const int32_t threads = std::min<int32_t>(most, mThreads);
    if (threads <= 1 || InBand()) {
      if (rows > 0) band(0, rows);
      return;
    }
    std::lock_guard<std::mutex> run(mRun);  // one frame's bands at a time
    const int32_t wanted = std::min<int32_t>(most, threads * kBandsPerThread);
    const int32_t per = (rows + wanted - 1) / wanted;
    const int32_t bands = (rows + per - 1) / per;
    {
      std::lock_guard<std::mutex> lock(mMutex);
      mJob = {&band, rows, per, bands};
      mNext.store(1, std::memory_order_relaxed);  // band 0 is the calling thread's
      ++mGeneration;
    }
    mWake.notify_all();
    std::exception_ptr thrown;
    InBand() = true;
    try {
      band(0, std::min(rows, per));
      TakeBands({&band, rows, per, bands});
    } catch (...) {
      thrown = std::current_exception();
      mNext.store(bands, std::memory_order_relaxed);  // the bands not taken are left
    }
    InBand() = false;
    std::unique_lock<std::mutex> lock(mMutex);
    mDone.wait(lock, [this] { return mActive == 0; });
    mJob = {};
    lock.unlock();
    if (thrown) std::rethrow_exception(thrown);
  }

 private:
  // Bands a thread at most: enough that a late worker's share is taken by the others, few
  // enough that a band's rows outweigh its hand-over.
  static constexpr int32_t kBandsPerThread = 4;

  struct Job {
    const std::function<void(int32_t, int32_t)>* band = nullptr;
    int32_t rows = 0, per = 0, bands = 0;
  };

  // Bands in turn until none is left.
  void TakeBands(const Job& job) {
    for (;;) {
      const int32_t i = mNext.fetch_add(1, std::memory_order_relaxed);
      if (i >= job.bands) return;
      (*job.band)(i * job.per, std::min(job.rows, (i + 1) * job.per));
    }
  }

  static bool& IsWorker() {
    thread_local bool worker = false;
    return worker;
  }

  static bool& InBand() {
    thread_local bool inBand = false;
    return inBand;
  }

  void Work() {
    InBand() = true;
    IsWorker() = true;
    uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(mMutex);
    for (;;) {
      // A job this worker has not joined, still open (its caller not yet returned).
      mWake.wait(lock, [&] { return mStopping || (mGeneration != seen && mJob.band != nullptr); });
      if (mStopping) return;
      seen = mGeneration;
      const Job job = mJob;
      ++mActive;
      lock.unlock();
      TakeBands(job);
      lock.lock();
      if (--mActive == 0) mDone.notify_all();
    }
  }

  void Stop() {
    {
      std::lock_guard<std::mutex> lock(mMutex);
      mStopping = true;
    }
    mWake.notify_all();
    for (std::thread& t : mWorkers) t.join();
    mWorkers.clear();
    mThreads = 1;
  }

  std::mutex mRun;  // held by SetThreads and by a Run that uses the workers
  std::mutex mMutex;
  std::condition_variable mWake, mDone;
  std::vector<std::thread> mWorkers;
  Job mJob;                       // the open job; no band once its caller is done
  uint64_t mGeneration = 0;       // counts the jobs
  int32_t mActive = 0;            // workers in the open job
  std::atomic<int32_t> mNext{0};  // the next band to take
  int mThreads = 1;
  bool mSized = false;
  bool mStopping = false;
};

inline void SetRowThreads(int count) { RowBands::Get().SetThreads(count); }
// The program's count: one a core, at most 16.
inline int ProcessorRowThreads() {
  return int(std::clamp(std::thread::hardware_concurrency(), 1u, 16u));
}
inline int RowThreads() { return RowBands::Get().Threads(); }

}  // namespace pixel
