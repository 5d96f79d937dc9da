#pragma once

#include <chrono>
#include <cstddef>

#include "server/body_budget.h"

namespace fishmap::server {

// How long and how many: see server/http_server.h.
struct ConnectionLimits {
  std::size_t maxConnections = 4096;  // open at once
  std::size_t maxRequestsPerConnection = 100;
  std::chrono::milliseconds idle{5000};          // between requests on a kept-alive connection
  std::chrono::milliseconds headerTime{10000};   // first byte to the end of the head
  std::chrono::milliseconds bodyTime{60000};     // first byte to the end of the body
  std::chrono::milliseconds writeTimeout{10000};  // each write of the answer
  // After its first seconds a body must keep coming at this rate on average (bytes a second).
  std::chrono::milliseconds bodyGrace{5000};
  std::size_t minBodyRate = 1024;
  // What all bodies being read may hold together, and how long a body waits for room in it.
  BodyBudgetLimits bodyBudget;
  std::chrono::milliseconds bodyWait{20000};
};

}  // namespace fishmap::server
