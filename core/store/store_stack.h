#pragma once

// The store stack that AppDelegate holds: the model, the coordinator over the one store file in
// the documents folder, and the one context. Each part is built at its first use and kept.
//
// Opening the store first installs the shipped store "TKCoreDataPrepopulatedData.sqlite" from
// the bundle when the documents folder has none; a file already there is never replaced. The
// shipped write-ahead-log companions ("-wal", "-shm") are installed only together with the
// store itself: beside a store that is already in use they would join a log that belongs to
// another file.
//
// A store file that is damaged (not a database, corrupt, or tables that do not fit the model)
// would fail at every start: it is moved aside, kept for inspection under a name that says so,
// and the shipped store takes its place; what changed since the shipped data then comes with
// the usual updates. A store that cannot be reached for another reason (permissions, a full
// disk) is left as it is, and this run keeps an empty store in memory.

#include <memory>
#include <mutex>
#include <string>

#include "platform/store/context.h"
#include "platform/store/coordinator.h"
#include "platform/store/model.h"

namespace tk {

class StoreStack {
 public:
  static constexpr const char* kStoreBaseName = "TKCoreDataPrepopulatedData";

  // A stack over the store in `documentsDir`, installing the shipped files from `bundleDir`
  // ("" for none).
  StoreStack(std::string documentsDir, std::string bundleDir);

  // The process's stack, which every TKCoreData operation uses: the one installed with
  // setShared, or one built at the first call over the phone's documents folder and bundle.
  static std::shared_ptr<StoreStack> shared();
  // Installs the process's stack; null drops it, so the next shared() builds a new one (a
  // fresh home folder).
  static void setShared(std::shared_ptr<StoreStack> stack);

  std::shared_ptr<const fm::store::Model> managedObjectModel();
  std::shared_ptr<fm::store::Coordinator> persistentStoreCoordinator();
  std::shared_ptr<fm::store::Context> managedObjectContext();
  std::string applicationDocumentsDirectory() const { return documentsDir_; }
  // The store file's path in the documents folder.
  std::string storePath() const;

  // Saves when the context has unsaved changes; a failure goes to the console.
  void saveContext();

  // Whether the store file could not be opened and the stack works on an empty store in memory.
  bool isWorkingInMemory();
  // Whether opening the store found it damaged and put the shipped store in its place: the
  // store then holds the shipped data, whatever the dates of the last updates say.
  bool replacedDamagedStore();

 private:
  void installShippedFiles();
  // Opens the store file, replacing a damaged one; false when it cannot be opened at all.
  bool openStoreFile(fm::store::Coordinator& coordinator);

  const std::string documentsDir_;
  const std::string bundleDir_;
  std::mutex mutex_;
  std::shared_ptr<const fm::store::Model> model_;
  std::shared_ptr<fm::store::Coordinator> coordinator_;
  std::shared_ptr<fm::store::Context> context_;
  bool inMemory_ = false;
  bool replaced_ = false;
};

}  // namespace tk
