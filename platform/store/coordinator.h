#pragma once

// The coordinator: one model, one SQLite store, and the one lock that serialises every use of
// that store — each context operation and each read of a stored object's values.
//
// Journal: write-ahead log with synchronous NORMAL. Every save is one transaction; a crash of
// the process keeps every committed save, and even a power loss can lose at most the last few
// saves and never leaves a damaged file, while no save waits for the disk.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/foundation/result.h"
#include "platform/store/model.h"

namespace fm::store {

namespace detail {
class Database;
}

class Coordinator {
 public:
  explicit Coordinator(std::shared_ptr<const Model> model);
  ~Coordinator();
  Coordinator(const Coordinator&) = delete;
  Coordinator& operator=(const Coordinator&) = delete;

  const std::shared_ptr<const Model>& model() const { return model_; }

  // Opens the store file at `path` (made when absent), makes the tables, columns and indexes
  // the model needs and that the file lacks, and keeps it as the coordinator's one store. A
  // file that is not a database, or that cannot be opened, is an error and is left untouched.
  Status addSQLiteStore(const std::string& path);
  // A private store in memory, empty, lost when the process ends.
  Status addInMemoryStore();
  bool hasStore() const;
  // The file of the store ("" for none or for one in memory).
  std::string storePath() const;

  // Lets the store file grow by at most `pages` more pages from now on, so that a save which
  // needs more fails as it would on a full disk. For tests of what a full disk does.
  Status limitGrowthTo(std::int64_t pages);

  // Folds the write-ahead log into the main file and leaves the file in rollback-journal mode,
  // so the one file is the whole store (for shipping a store).
  Status makeSelfContained();

  // The lock of the store. Recursive, so an operation may call others while holding it.
  std::recursive_mutex& lock() const { return *lock_; }
  const std::shared_ptr<std::recursive_mutex>& sharedLock() const { return lock_; }

  // The open connection (null when there is no store); for the store's own classes, used only
  // while holding lock().
  detail::Database* database() const { return db_.get(); }

 private:
  Status addStore(const std::string& path, bool inMemory);
  Status prepareSchema();

  std::shared_ptr<const Model> model_;
  std::shared_ptr<std::recursive_mutex> lock_;
  std::unique_ptr<detail::Database> db_;
  std::string path_;
};

// Whether opening a store failed because the file is damaged or is not a store of ours (not a
// database, corrupt, or tables that do not fit the model), rather than because it could not be
// reached (permissions, a busy or full disk), which a later start may overcome.
bool isDamagedStoreError(const Error& error);
// Whether a store operation failed for lack of space on the disk.
bool isDiskFullError(const Error& error);

}  // namespace fm::store
