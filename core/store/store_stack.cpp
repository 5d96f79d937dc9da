/*
 * Builds the store stack in order: model, coordinator, context. Each accessor asks for the one
 * before it, then builds its own part once under mutex_. The coordinator's first build installs
 * the shipped files and opens the SQLite store. A damaged store is moved aside and replaced by the
 * shipped one; any other failure leaves the run on an in-memory store, which the inMemory_ and
 * replaced_ flags record. The process-wide stack sits under a separate lock, sharedMutex.
 */
#include "core/store/store_stack.h"

#include <filesystem>
#include <system_error>

#include "core/store/tk_model.h"
#include "platform/foundation/files.h"
#include "platform/foundation/log.h"
#include "platform/foundation/phone.h"
#include "platform/store/store_files.h"

namespace tk {

namespace {

std::mutex sharedMutex;
std::shared_ptr<StoreStack> sharedStack;

// An empty folder gives the bare name, and a folder already ending in '/' gets no second one:
// "docs/" and "docs" both give "docs/a".
std::string joined(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The error's details, in the form the console shows a dictionary (on one line: a console line
// is never more than one).
std::string userInfo(const fm::Error& error) {
  return "{ domain = " + error.domain + "; code = " + std::to_string(error.code) + "; reason = \"" +
         error.message + "\"; }";
}

}  // namespace

StoreStack::StoreStack(std::string documentsDir, std::string bundleDir)
    : documentsDir_(std::move(documentsDir)), bundleDir_(std::move(bundleDir)) {}

std::shared_ptr<StoreStack> StoreStack::shared() {
  std::lock_guard<std::mutex> guard(sharedMutex);
  if (!sharedStack)
    sharedStack = std::make_shared<StoreStack>(fm::phone::documentsDir(), fm::phone::bundleDir());
  return sharedStack;
}

void StoreStack::setShared(std::shared_ptr<StoreStack> stack) {
  std::lock_guard<std::mutex> guard(sharedMutex);
  sharedStack = std::move(stack);
}

std::string StoreStack::storePath() const {
  return joined(documentsDir_, std::string(kStoreBaseName) + ".sqlite");
}

std::shared_ptr<const fm::store::Model> StoreStack::managedObjectModel() {
  std::lock_guard<std::mutex> guard(mutex_);
  if (!model_) model_ = TKModel();
  return model_;
}

void StoreStack::installShippedFiles() {
  (void)fm::files::makeDirectories(documentsDir_);  // a failure shows when the store opens
  if (bundleDir_.empty()) return;
  const std::string base(kStoreBaseName);
  const std::string store = storePath();
  auto copiedStore = fm::store::copyFileIfAbsent(joined(bundleDir_, base + ".sqlite"), store);
  // Copy failures are expected (the usual cause is a store already in place) and not reported.
  if (!copiedStore.ok() || !copiedStore.value()) return;
  for (const char* companion : {"-wal", "-shm"}) {
    const std::string target = store + companion;
    // A companion left behind by an earlier store would be read as part of the new one.
    std::error_code ignored;
    // Removed first because copyFileIfAbsent would keep an old companion in place of the shipped
    // one.
    std::filesystem::remove(target, ignored);
    (void)fm::store::copyFileIfAbsent(joined(bundleDir_, base + ".sqlite" + companion), target);
  }
}

std::shared_ptr<fm::store::Coordinator> StoreStack::persistentStoreCoordinator() {
  // Fetched before mutex_ is taken: managedObjectModel locks mutex_ itself, and std::mutex is not
  // recursive.
  auto model = managedObjectModel();
  std::lock_guard<std::mutex> guard(mutex_);
  if (coordinator_) return coordinator_;
  installShippedFiles();
  auto coordinator = std::make_shared<fm::store::Coordinator>(model);
  if (!openStoreFile(*coordinator)) {
    // The file stays as it is, for a later start that can reach it; this run keeps its data in
    // memory.
    (void)coordinator->addInMemoryStore();
    inMemory_ = true;
  }
  coordinator_ = std::move(coordinator);
  return coordinator_;
}

bool StoreStack::openStoreFile(fm::store::Coordinator& coordinator) {
  const std::string store = storePath();
  fm::Status added = coordinator.addSQLiteStore(store);
  if (added.ok()) return true;
  fm::log::line("Unresolved error " + added.error().description() + ", " + userInfo(added.error()));
  // Only a damaged store is moved aside; any other failure returns false and the caller falls back
  // to memory.
  if (!fm::store::isDamagedStoreError(added.error())) return false;

  auto aside = fm::store::moveStoreAside(store);
  if (!aside.ok()) {
    fm::log::line("The damaged store could not be moved aside: " + aside.error().message);
    return false;
  }
  fm::log::line("The store could not be opened; it is kept as " + aside.value() +
                " and the shipped store takes its place");
  // The store path is now free, so this copies the shipped store and its companions into it.
  installShippedFiles();
  added = coordinator.addSQLiteStore(store);
  if (!added.ok()) {
    fm::log::line("Unresolved error " + added.error().description() + ", " + userInfo(added.error()));
    return false;
  }
  // Set only once the shipped store has opened; a failed second open leaves it false and the run
  // uses memory.
  replaced_ = true;
  return true;
}

std::shared_ptr<fm::store::Context> StoreStack::managedObjectContext() {
  // Fetched before locking for the same reason as the model above.
  auto coordinator = persistentStoreCoordinator();
  std::lock_guard<std::mutex> guard(mutex_);
  if (!context_) context_ = fm::store::Context::create(coordinator);
  return context_;
}

bool StoreStack::isWorkingInMemory() {
  // Called for its side effect: the store is opened first, so the flag reflects the actual
  // outcome.
  persistentStoreCoordinator();
  std::lock_guard<std::mutex> guard(mutex_);
  return inMemory_;
}

bool StoreStack::replacedDamagedStore() {
  persistentStoreCoordinator();
  std::lock_guard<std::mutex> guard(mutex_);
  return replaced_;
}

void StoreStack::saveContext() {
  auto context = managedObjectContext();
  // A context without changes is not saved at all.
  if (!context->hasChanges()) return;
  fm::Status saved = context->save();
  if (!saved.ok())
    fm::log::line("Unresolved error " + saved.error().description() + ", " + userInfo(saved.error()));
}

}  // namespace tk
