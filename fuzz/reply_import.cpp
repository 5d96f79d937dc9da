// A places or members reply, whatever it holds, through the application's import into a fresh
// store: nothing crashes, and no more records are stored than the reply listed.

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/state/locations_mutable_array.h"
#include "core/store/location_import.h"
#include "core/store/store_stack.h"
#include "core/store/tk_core_data.h"
#include "fuzz/fuzz_check.h"
#include "platform/foundation/json.h"
#include "platform/foundation/log.h"

namespace {

// A folder of this process's own, removed when the process ends.
class Scratch {
 public:
  Scratch() : path_((std::filesystem::temp_directory_path() / "fishmap-fuzz-import-XXXXXX").string()) {
    FUZZ_CHECK(::mkdtemp(path_.data()) != nullptr);
  }
  ~Scratch() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

const std::string& scratch() {
  static const Scratch folder;
  return folder.path();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto reply = fm::json::parse(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!reply.ok()) return 0;
  fm::log::setEcho(false);
  fm::log::clearCaptured();
  const std::string documents = scratch() + "/store";
  std::filesystem::remove_all(documents);
  std::filesystem::create_directories(documents);
  tk::TKLocationsMutableArray::locationsArray().removeAll();
  tk::TKLocationsMutableArray::friendsArray().removeAll();
  tk::StoreStack::setShared(std::make_shared<tk::StoreStack>(documents, ""));

  const int places = tk::updateLocationsFromReply(*reply);
  const int members = tk::updateFriendsFromReply(*reply);
  FUZZ_CHECK(places >= 0 && static_cast<std::size_t>(places) <= (*reply)["locations"].count());
  FUZZ_CHECK(members >= 0 && static_cast<std::size_t>(members) <= (*reply)["users"].count());
  FUZZ_CHECK(tk::TKLocationsMutableArray::locationsArray().count() <= (*reply)["locations"].count());
  // What was stored reads back.
  tk::TKLocationsMutableArray::locationsArray().removeAll();
  tk::TKLocationsMutableArray::friendsArray().removeAll();
  tk::TKCoreData::bringLocations();
  tk::TKCoreData::bringFriends();
  FUZZ_CHECK(tk::TKLocationsMutableArray::locationsArray().count() <= (*reply)["locations"].count());

  tk::StoreStack::setShared(nullptr);
  tk::TKLocationsMutableArray::locationsArray().removeAll();
  tk::TKLocationsMutableArray::friendsArray().removeAll();
  std::filesystem::remove_all(documents);
  return 0;
}
