#pragma once

#include <chrono>
#include <cstddef>

namespace fishmap::server {

// How long and how many: see server/http_server.h.
struct ConnectionLimits {
  std::size_t maxConnections = 4096;  // open at once
  std::size_t maxRequestsPerConnection = 100;
  std::chrono::milliseconds idle{5000};          // between requests on a kept-alive connection
  std::chrono::milliseconds headerTime{10000};   // first byte to the end of the head
  std::chrono::milliseconds bodyTime{60000};     // first byte to the end of the body
  std::chrono::milliseconds writeTimeout{10000};  // each write of the answer
};

}  // namespace fishmap::server
