#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// Does a compressed sound's slow graph work on threads of its own, so that no frame waits for
// it: opening a graph takes longer than many frames, and even starting an open one again takes
// several. The player runs one while it has its device. Each lane is a thread that runs its
// jobs one at a time in the order given; restarts have a lane of their own, so that a restart
// never waits behind an opening. The threads have COM of their own (the multithreaded
// apartment), so the graphs made there are used from the player's thread as they are.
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
    // Whether the work has been done.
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

  // The thread a job runs on.
  enum class Lane { kOpening, kRestart };

  SoundOpener();
  // Waits for the jobs in hand; the jobs still waiting are done by whoever finishes them.
  ~SoundOpener();
  SoundOpener(const SoundOpener&) = delete;
  SoundOpener& operator=(const SoundOpener&) = delete;

  // The opener of the process; null while none runs.
  static SoundOpener* Current();

  // The opener holds a job only while it runs it: a job that all its holders let go of before
  // it began is never done.
  std::shared_ptr<Job> Queue(std::function<void()> work, Lane lane = Lane::kOpening);

 private:
  // One lane's thread and the jobs waiting for it.
  struct Worker {
    std::mutex mutex;
    std::condition_variable queued;
    std::deque<std::weak_ptr<Job>> jobs;
    bool stopping = false;
    std::thread thread;
  };

  static void Run(Worker& worker);

  // One per lane, in the order of Lane.
  Worker workers_[2];
};
