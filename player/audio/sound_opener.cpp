#include "player/audio/sound_opener.h"

#include <objbase.h>

namespace {

SoundOpener* currentOpener = nullptr;

}  // namespace

// ---- jobs ---------------------------------------------------------------------------------

void SoundOpener::Job::RunIfWaiting() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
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

// ---- the thread ---------------------------------------------------------------------------

SoundOpener::SoundOpener() : thread_([this] { Run(); }) { currentOpener = this; }

SoundOpener::~SoundOpener() {
  if (currentOpener == this) currentOpener = nullptr;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    jobs_.clear();
  }
  queued_.notify_all();
  thread_.join();
}

SoundOpener* SoundOpener::Current() { return currentOpener; }

std::shared_ptr<SoundOpener::Job> SoundOpener::Queue(std::function<void()> work) {
  auto job = std::make_shared<Job>(std::move(work));
  {
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_.push_back(job);
  }
  queued_.notify_one();
  return job;
}

void SoundOpener::Run() {
  const bool com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
  for (;;) {
    std::shared_ptr<Job> job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      queued_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
      if (stopping_) break;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job->RunIfWaiting();
  }
  if (com) CoUninitialize();
}
