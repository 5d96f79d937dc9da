#include "core/cache/ftw_cache.h"

#include "platform/foundation/crypto.h"
#include "platform/foundation/files.h"
#include "platform/foundation/phone.h"

namespace tk {

std::string FTWCache::cacheDirectory() { return fm::phone::cachesDir() + "/FTWCaches"; }

// Keys are full web addresses: their digest makes a flat file name of fixed length that cannot
// climb out of the folder, cannot exceed the file system's name limit, and differs for different
// keys.
std::string FTWCache::pathForKey(std::string_view key) {
  return cacheDirectory() + "/" + fm::crypto::md5Hex(key);
}

std::optional<fm::Bytes> FTWCache::objectForKey(std::string_view key) {
  std::string path = pathForKey(key);
  fm::Result<double> modified = fm::files::modificationTime(path);
  if (!modified.ok()) return std::nullopt;
  if (fm::Date::now().seconds - *modified > kMaxAgeSeconds) {
    fm::files::remove(path);
    return std::nullopt;
  }
  fm::Result<fm::Bytes> bytes = fm::files::read(path);
  if (!bytes.ok()) return std::nullopt;
  return std::move(*bytes);
}

void FTWCache::setObject(const fm::Bytes& data, std::string_view key) {
  if (data.empty()) return;
  std::string folder = cacheDirectory();
  if (!fm::files::exists(folder)) fm::files::makeDirectories(folder);
  std::string path = pathForKey(key);
  // Ages are measured on the phone's clock, which need not be the system's.
  if (fm::files::writeAtomically(path, data).ok())
    fm::files::setModificationTime(path, fm::Date::now().seconds);
}

void FTWCache::resetCache() { fm::files::remove(cacheDirectory()); }

}  // namespace tk
