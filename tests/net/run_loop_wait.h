#pragma once

// Runs the main queue until a condition holds, with a bound in real time so a fault shows as a
// failed expectation instead of a hung test. It runs what is due and looks again, rather than
// waiting for idle: transfers in flight count as pending work, and a test may want to look while
// some are still held.

#include <chrono>
#include <thread>

#include "platform/dispatch/dispatch.h"

namespace fm::testing {

template <class Condition>
bool runUntil(Condition condition, double seconds = 10.0) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    fm::dispatch::runloop::runOnce();
    if (condition()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace fm::testing
