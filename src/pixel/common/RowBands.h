// Workers for the engines' row loops: a frame's rows split into bands, one band a thread, the
// calling thread taking the first. Each row of an engine that goes through here depends on its
// own input rows alone, so the bytes are the same whatever the count. One thread, the count at
// start, runs everything on the calling thread as before the workers; the program sets the count
// once (SetRowThreads), tests set 1, 2 or 7 to compare.
//
// Only the calling thread may throw out of its band (an interrupt check); the other bands then
// still run to their end before the exception leaves, so that no worker touches a frame after its
// caller has let it go. A call made from inside a band runs on that thread alone.
#pragma once

#include <algorithm>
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
    mStopping = false;
    for (int i = 1; i < count; ++i) mWorkers.emplace_back([this] { Work(); });
  }
  int Threads() const { return mThreads; }

  // band(first, last) over [0, rows): at most Threads() bands, none shorter than minRows rows
  // (but the last), in order of rows; returns once every band has run.
  void Run(int32_t rows, int32_t minRows, const std::function<void(int32_t, int32_t)>& band) {
    const int32_t most = std::max<int32_t>(1, rows / std::max<int32_t>(1, minRows));
    const int32_t count = std::min<int32_t>(most, mThreads);
    if (count <= 1 || InBand()) {
      if (rows > 0) band(0, rows);
      return;
    }
    std::lock_guard<std::mutex> run(mRun);  // one frame's bands at a time
    const int32_t per = (rows + count - 1) / count;
    {
      std::lock_guard<std::mutex> lock(mMutex);
      mBand = &band;
      mJobs.clear();
      for (int32_t first = per; first < rows; first += per)
        mJobs.push_back({first, std::min(rows, first + per)});
      mPending = int32_t(mJobs.size());
    }
    mWake.notify_all();
    std::exception_ptr thrown;
    try {
      InBand() = true;
      band(0, std::min(rows, per));
    } catch (...) {
      thrown = std::current_exception();
    }
    InBand() = false;
    std::unique_lock<std::mutex> lock(mMutex);
    mDone.wait(lock, [this] { return mPending == 0; });
    mBand = nullptr;
    lock.unlock();
    if (thrown) std::rethrow_exception(thrown);
  }

 private:
  struct Job {
    int32_t first, last;
  };

  static bool& InBand() {
    thread_local bool inBand = false;
    return inBand;
  }

  void Work() {
    InBand() = true;
    std::unique_lock<std::mutex> lock(mMutex);
    for (;;) {
      mWake.wait(lock, [this] { return mStopping || !mJobs.empty(); });
      if (mStopping) return;
      const Job job = mJobs.back();
      mJobs.pop_back();
      const std::function<void(int32_t, int32_t)>* band = mBand;
      lock.unlock();
      (*band)(job.first, job.last);
      lock.lock();
      if (--mPending == 0) mDone.notify_all();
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
  std::vector<Job> mJobs;
  const std::function<void(int32_t, int32_t)>* mBand = nullptr;
  int32_t mPending = 0;
  int mThreads = 1;
  bool mStopping = false;
};

inline void SetRowThreads(int count) { RowBands::Get().SetThreads(count); }
inline int RowThreads() { return RowBands::Get().Threads(); }

}  // namespace pixel
