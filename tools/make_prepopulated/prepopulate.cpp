#include "tools/make_prepopulated/prepopulate.h"

#include <unistd.h>
#include <filesystem>
#include <system_error>

#include "core/state/locations_mutable_array.h"
#include "core/store/location_record.h"
#include "core/store/store_stack.h"
#include "core/store/tk_core_data.h"
#include "platform/foundation/files.h"
#include "platform/foundation/json.h"

namespace tk {

namespace fs = std::filesystem;

namespace {

// The reply's list under `key`; an empty list when the file is not there.
fm::Result<fm::Value> replyList(const std::string& path, const char* key) {
  if (!fm::files::exists(path)) return fm::Value::newList();
  auto text = fm::files::readText(path);
  if (!text.ok()) return text.error();
  auto root = fm::json::parse(text.value());
  if (!root.ok()) return fm::Error{"seed", 1, path + ": " + root.error().message};
  fm::Value list = root.value()[key];
  if (!list.isList()) return fm::Error{"seed", 2, path + ": no \"" + key + "\" list"};
  return list;
}

}  // namespace

fm::Result<PrepopulatedCounts> makePrepopulatedStore(const std::string& placesPath,
                                                     const std::string& membersPath,
                                                     const std::string& outPath) {
  auto places = replyList(placesPath, "locations");
  if (!places.ok()) return places.error();
  auto members = replyList(membersPath, "users");
  if (!members.ok()) return members.error();

  std::error_code ec;
  const fs::path out(outPath);
  const fs::path work = out.parent_path() / (out.filename().string() + ".work-" + std::to_string(::getpid()));
  fs::remove_all(work, ec);
  fs::create_directories(work, ec);
  if (ec) return fm::Error{"file", ec.value(), "cannot make " + work.string() + ": " + ec.message()};

  PrepopulatedCounts counts;
  {
    auto stack = std::make_shared<StoreStack>(work.string(), "");
    StoreStack::setShared(stack);
    // A save that fails would ship a store without the places after it.
    fm::Status saved = fm::Ok{};
    for (const fm::Value& item : *places->listRef()) {
      if (saved.ok()) saved = TKCoreData::updateLocation(locationRecordFromReplyItem(item));
    }
    for (const fm::Value& member : *members->listRef()) {
      if (saved.ok()) saved = TKCoreData::updateFriends(member);
    }
    auto context = stack->managedObjectContext();
    counts.places = context->count(fm::store::FetchRequest::all("TKLocation")).valueOr(0);
    counts.members = context->count(fm::store::FetchRequest::all("TKFriend")).valueOr(0);
    fm::Status contained = !saved.ok()                  ? saved
                           : stack->isWorkingInMemory() ? fm::Status(fm::Error{"store", 4, "the new store could not be opened"})
                                                        : stack->persistentStoreCoordinator()->makeSelfContained();
    StoreStack::setShared(nullptr);
    TKLocationsMutableArray::locationsArray().removeAll();
    TKLocationsMutableArray::friendsArray().removeAll();
    if (!contained.ok()) {
      fs::remove_all(work, ec);
      return contained.error();
    }
  }  // the store is closed here

  fs::rename(work / (std::string(StoreStack::kStoreBaseName) + ".sqlite"), out, ec);
  if (ec) {
    fs::remove_all(work, ec);
    return fm::Error{"file", ec.value(), "cannot install " + outPath + ": " + ec.message()};
  }
  // Companions of an earlier shipped store belong to that one.
  fs::remove(outPath + "-wal", ec);
  fs::remove(outPath + "-shm", ec);
  fs::remove_all(work, ec);
  return counts;
}

}  // namespace tk
