#include "server/worker_pool.h"

#include <malloc.h>

#include <algorithm>

namespace fishmap::server {

void returnFreedMemory() {
#if defined(__GLIBC__)
  ::malloc_trim(0);
#endif
}

WorkerPool::WorkerPool(std::size_t threads, std::size_t heavyShare)
    : size_(std::max<std::size_t>(1, threads)),
      heavyShare_(std::clamp<std::size_t>(heavyShare ? heavyShare : size_ / 2, 1, size_)) {
  std::lock_guard lock(mutex_);
  for (std::size_t i = 0; i < size_; ++i) threads_.emplace_back([this] { work(false); });
}

WorkerPool::~WorkerPool() { shutdown(); }

void WorkerPool::post(Job job, Lane lane) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    (lane == Lane::Heavy ? heavy_ : jobs_).push_back({std::move(job), posted_++});
  }
  // A thread woken for a heavy job the lane has no room for sleeps again; the lane's next free
  // thread takes it.
  ready_.notify_one();
}

void WorkerPool::shutdown() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    jobs_.clear();
    heavy_.clear();
  }
  ready_.notify_all();
  for (;;) {
    std::thread t;
    {
      std::lock_guard lock(mutex_);
      if (!threads_.empty()) {
        t = std::move(threads_.back());
        threads_.pop_back();
      } else if (!replaced_.empty()) {
        t = std::move(replaced_.back());
        replaced_.pop_back();
      } else {
        break;
      }
    }
    if (t.joinable()) t.join();
  }
}

void WorkerPool::work(bool replacing) {
  if (replacing) {
    // The thread this one replaces is gone once joined, and its per-thread memory with it.
    std::vector<std::thread> ended;
    {
      std::lock_guard lock(mutex_);
      ended.swap(replaced_);
    }
    for (std::thread& t : ended) t.join();
    returnFreedMemory();
  }
  std::unique_lock lock(mutex_);
  for (;;) {
    ready_.wait(lock, [this] { return stopping_ || !jobs_.empty() || heavyReady(); });
    if (stopping_) return;
    // The older of the two lanes' first jobs, when the heavy lane has a thread to spare.
    const bool heavy = heavyReady() && (jobs_.empty() || heavy_.front().order < jobs_.front().order);
    std::deque<Queued>& queue = heavy ? heavy_ : jobs_;
    Job job = std::move(queue.front().job);
    queue.pop_front();
    if (heavy) ++heavyRunning_;
    lock.unlock();
    const bool large = job();
    job = nullptr;
    lock.lock();
    if (heavy) {
      --heavyRunning_;
      // A heavy job may have waited for this share.
      ready_.notify_one();
    }
    if (large && !stopping_) {
      const auto self = std::find_if(threads_.begin(), threads_.end(),
                                     [](const std::thread& t) { return t.get_id() == std::this_thread::get_id(); });
      if (self != threads_.end()) {
        replaced_.push_back(std::move(*self));
        threads_.erase(self);
        threads_.emplace_back([this] { work(true); });
        return;
      }
    }
  }
}

}  // namespace fishmap::server
