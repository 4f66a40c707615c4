#pragma once
// Files turned into values on a worker thread ahead of their first use, so that the main thread
// opens the window and builds GL objects meanwhile. queue adds paths in order and starts the
// worker if it is not running; take hands over the value the worker made (waiting for it when
// the worker is on that path right now) or makes it on the spot when the path was never queued or
// is still waiting its turn. A value is handed over once and then forgotten. The loading function
// runs on the worker and on the caller of take, so it must be safe on two threads at once.
//
// The worker runs at a lower priority than the rest of the process: on a machine with few cores
// it takes what the main thread and the rasteriser leave, and never slows the window's opening
// or a frame.
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

template <typename Value>
class Prefetcher {
 public:
  using Load = Value (*)(const std::string& path);

  explicit Prefetcher(Load load) : load_(load) {}
  // A process that ends without stop still waits for the worker here rather than destroying a
  // running thread.
  ~Prefetcher() { stop(); }
  Prefetcher(const Prefetcher&) = delete;
  Prefetcher& operator=(const Prefetcher&) = delete;

  void queue(const std::vector<std::string>& paths) {
    std::lock_guard<std::mutex> lock(stateLock_);
    queued_.insert(queued_.end(), paths.begin(), paths.end());
    if (workerRunning_ || queued_.empty()) return;
    // A worker that ran out of work has released the lock for good; reap it before starting anew.
    if (worker_.joinable()) worker_.join();
    workerRunning_ = true;
    worker_ = std::thread([this] { work(); });
  }

  Value take(const std::string& path) {
    {
      std::unique_lock<std::mutex> lock(stateLock_);
      stateChanged_.wait(lock, [&] { return loading_ != path; });
      const auto done = loaded_.find(path);
      if (done != loaded_.end()) {
        Value value = std::move(done->second);
        loaded_.erase(done);
        return value;
      }
      for (auto it = queued_.begin(); it != queued_.end(); ++it) {
        if (*it == path) {
          queued_.erase(it);
          break;
        }
      }
    }
    return load_(path);
  }

  // Stops the worker after its current path and frees every value nobody took. Harmless when
  // nothing was queued.
  void stop() {
    {
      std::lock_guard<std::mutex> lock(stateLock_);
      stopping_ = true;
      queued_.clear();
    }
    if (worker_.joinable()) worker_.join();
    std::lock_guard<std::mutex> lock(stateLock_);
    loaded_.clear();
    stopping_ = false;
  }

 private:
  void work() {
    // Linux takes a thread's id for its priority; a failure leaves the worker as it was.
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), kWorkerNiceness);
    std::unique_lock<std::mutex> lock(stateLock_);
    while (!stopping_ && !queued_.empty()) {
      loading_ = queued_.front();
      queued_.pop_front();
      lock.unlock();
      Value value = load_(loading_);
      lock.lock();
      loaded_[loading_] = std::move(value);
      loading_.clear();
      stateChanged_.notify_all();
    }
    workerRunning_ = false;
  }

  static constexpr int kWorkerNiceness = 5;
  const Load load_;
  // The queue and the results, under stateLock_.
  std::mutex stateLock_;
  std::condition_variable stateChanged_;
  std::deque<std::string> queued_;
  std::string loading_;  // the path the worker is on, "" when idle
  std::map<std::string, Value> loaded_;
  bool stopping_ = false;
  bool workerRunning_ = false;  // false once the worker found nothing left to do
  std::thread worker_;
};
