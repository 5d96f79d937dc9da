#pragma once

// A file cache of data blobs in the "FTWCaches" folder of the phone's caches folder: one file per
// key, whose age is its modification time. An entry older than seven days counts as missing and
// is deleted when asked for. Every file-system failure is ignored: the cache then simply misses.
// Safe from any queue: each write replaces the entry's file in one atomic step.

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/value.h"

namespace tk {

class FTWCache {
 public:
  FTWCache() = delete;

  static constexpr double kMaxAgeSeconds = 604800;  // seven days

  static std::string cacheDirectory();
  // The fresh entry's bytes, or nothing.
  static std::optional<fm::Bytes> objectForKey(std::string_view key);
  // Stores the bytes under the key; no bytes store nothing.
  static void setObject(const fm::Bytes& data, std::string_view key);
  // Deletes the cache folder with everything in it.
  static void resetCache();
  // The file that holds a key's entry: always directly inside the cache folder, whatever the key
  // holds ("/", ":", ".."), one file per key.
  static std::string pathForKey(std::string_view key);
};

}  // namespace tk
