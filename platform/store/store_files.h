#pragma once

// Installing a shipped store file beside the application's own data.

#include <string>

#include "platform/foundation/result.h"

namespace fm::store {

// Copies `from` to `to` unless `to` already exists, which it never replaces. The copy is written
// beside `to` under another name, flushed to the disk, then linked in under its name in one
// step, so `to` is either absent or whole, even across a crash. True when it copied, false when
// `to` was already there; an error when `from` cannot be read or `to` cannot be written.
Result<bool> copyFileIfAbsent(const std::string& from, const std::string& to);

// Moves a store file that cannot be used out of the way, keeping it for inspection: `path`
// becomes `path` + ".damaged" (".damaged-2", "-3"... when an earlier one is kept there), and its
// write-ahead-log companions ("-wal", "-shm"), which belong to it, move with it under the same
// new name. Answers the new name of the store file.
Result<std::string> moveStoreAside(const std::string& path);

}  // namespace fm::store
