#pragma once

// The threads that run the routes, so that the connections' thread only moves bytes. A fixed
// number run at once. A thread that has just served a large request is replaced by a fresh one:
// what such a request grew and keeps per thread (a parser sized for the largest text it read,
// buffers kept for the next time) goes with it, and the memory is handed back to the system.
//
// Jobs that hold a thread long (hashing a password takes tens of milliseconds) run in a lane of
// their own with a bounded share of the threads: however many of them queue up, the other
// threads stay free for everything else.

#include <condition_variable>
#include <cstdint>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace fishmap::server {

class WorkerPool {
 public:
  // A job answers whether it was large (its thread is then replaced).
  using Job = std::function<bool()>;
  enum class Lane { General, Heavy };

  // `heavyShare`: how many threads the heavy lane may use at once (0: half of them, at least one).
  explicit WorkerPool(std::size_t threads, std::size_t heavyShare = 0);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  void post(Job job, Lane lane = Lane::General);
  // Runs the jobs already taken up to their end, drops the others, and joins every thread.
  void shutdown();

 private:
  struct Queued {
    Job job;
    std::uint64_t order;
  };
  void work(bool replacing);
  bool heavyReady() const { return !heavy_.empty() && heavyRunning_ < heavyShare_; }

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Queued> jobs_;
  std::deque<Queued> heavy_;
  std::uint64_t posted_ = 0;
  std::size_t heavyRunning_ = 0;
  std::vector<std::thread> threads_;
  std::vector<std::thread> replaced_;  // ended or ending; joined by the thread that replaced them
  std::size_t size_;
  std::size_t heavyShare_;
  bool stopping_ = false;
};

// Hands memory freed by a large request back to the system (the allocator keeps it otherwise).
void returnFreedMemory();

}  // namespace fishmap::server
