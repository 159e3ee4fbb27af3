/*
 * Runs queued sound jobs on one thread per lane and lets each job's holders finish or drop it.
 * Each Job guards its state with its own mutex and condition variable, so whichever of a worker or
 * a caller first moves it from waiting to running is the only one to run its work, and waiters
 * block until it leaves running. Lanes queue weak pointers, so a job whose holders all let go is
 * skipped.
 */
#include "player/audio/sound_opener.h"

#include <objbase.h>

namespace {

SoundOpener* currentOpener = nullptr;

}  // namespace

// ---- jobs ---------------------------------------------------------------------------------

void SoundOpener::Job::RunIfWaiting() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Only the first caller to find the job waiting runs it; a dropped, running or done job is
    // left alone.
    if (state_ != State::kWaiting) return;
    state_ = State::kRunning;
  }
  // A job that throws has still ended: its owner finds what it left.
  try {
    work_();
  } catch (...) {
  }
  std::lock_guard<std::mutex> lock(mutex_);
  state_ = State::kDone;
  changed_.notify_all();
}

void SoundOpener::Job::Finish() {
  RunIfWaiting();
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] { return state_ != State::kRunning; });
}

void SoundOpener::Job::Drop() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (state_ == State::kWaiting) state_ = State::kDropped;
  changed_.wait(lock, [&] { return state_ != State::kRunning; });
}

bool SoundOpener::Job::Done() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return state_ == State::kDone;
}

// ---- the threads --------------------------------------------------------------------------

SoundOpener::SoundOpener() {
  for (Worker& worker : workers_) worker.thread = std::thread([&worker] { Run(worker); });
  currentOpener = this;
}

SoundOpener::~SoundOpener() {
  if (currentOpener == this) currentOpener = nullptr;
  for (Worker& worker : workers_) {
    {
      std::lock_guard<std::mutex> lock(worker.mutex);
      worker.stopping = true;
      // Clearing takes waiting entries off without running them; their jobs stay waiting, so a
      // later Finish runs them on the calling thread.
      worker.jobs.clear();
    }
    worker.queued.notify_all();
  }
  for (Worker& worker : workers_) worker.thread.join();
}

SoundOpener* SoundOpener::Current() { return currentOpener; }

std::shared_ptr<SoundOpener::Job> SoundOpener::Queue(std::function<void()> work, Lane lane) {
  auto job = std::make_shared<Job>(std::move(work));
  Worker& worker = workers_[static_cast<int>(lane)];
  {
    std::lock_guard<std::mutex> lock(worker.mutex);
    worker.jobs.push_back(job);
  }
  worker.queued.notify_one();
  return job;
}

void SoundOpener::Run(Worker& worker) {
  // Only a thread whose COM initialization succeeded uninitializes COM at the end.
  const bool com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
  for (;;) {
    std::shared_ptr<Job> job;
    {
      std::unique_lock<std::mutex> lock(worker.mutex);
      worker.queued.wait(lock, [&] { return worker.stopping || !worker.jobs.empty(); });
      if (worker.stopping) break;
      // Null when every holder let the job go before it began.
      job = worker.jobs.front().lock();
      worker.jobs.pop_front();
    }
    if (job) job->RunIfWaiting();
  }
  if (com) CoUninitialize();
}
