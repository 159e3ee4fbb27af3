#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// Opens sounds ahead of need on a thread of its own: a compressed sound's graph takes longer
// to open than many frames, and the frame that switches to its slide must not wait for it.
// The player runs one while it has its device; jobs run one at a time in the order given.
// The thread has COM of its own (the multithreaded apartment), so the graphs it makes are
// used from the player's thread as they are.
class SoundOpener {
 public:
  // One piece of work and where it stands. Whoever needs the work done calls Finish; whoever
  // no longer needs it calls Drop.
  class Job {
   public:
    explicit Job(std::function<void()> work) : work_(std::move(work)) {}

    // Afterwards the work is done: waits for it while the opener runs it, or does it on the
    // calling thread when the opener has not begun it (or never will).
    void Finish();
    // Afterwards the work is not running: a waiting job is taken off, a running one waited for.
    void Drop();
    // Whether the opener has done the work.
    bool Done() const;

   private:
    friend class SoundOpener;
    enum class State { kWaiting, kRunning, kDone, kDropped };
    // Runs the work when it still waits, on the calling thread.
    void RunIfWaiting();

    std::function<void()> work_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    State state_ = State::kWaiting;
  };

  SoundOpener();
  // Waits for the job in hand; the jobs still waiting are done by whoever finishes them.
  ~SoundOpener();
  SoundOpener(const SoundOpener&) = delete;
  SoundOpener& operator=(const SoundOpener&) = delete;

  // The opener of the process; null while none runs.
  static SoundOpener* Current();

  std::shared_ptr<Job> Queue(std::function<void()> work);

 private:
  void Run();

  std::mutex mutex_;
  std::condition_variable queued_;
  std::deque<std::shared_ptr<Job>> jobs_;
  bool stopping_ = false;
  std::thread thread_;
};
