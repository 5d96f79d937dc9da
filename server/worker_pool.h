#pragma once

// The threads that run the routes, so that the connections' thread only moves bytes. A fixed
// number run at once. A thread that has just served a large request is replaced by a fresh one:
// what such a request grew and keeps per thread (a parser sized for the largest text it read,
// buffers kept for the next time) goes with it, and the memory is handed back to the system.

#include <condition_variable>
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

  explicit WorkerPool(std::size_t threads);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  void post(Job job);
  // Runs the jobs already taken up to their end, drops the others, and joins every thread.
  void shutdown();

 private:
  void work(bool replacing);

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Job> jobs_;
  std::vector<std::thread> threads_;
  std::vector<std::thread> replaced_;  // ended or ending; joined by the thread that replaced them
  std::size_t size_;
  bool stopping_ = false;
};

// Hands memory freed by a large request back to the system (the allocator keeps it otherwise).
void returnFreedMemory();

}  // namespace fishmap::server
