#include "platform/foundation/user_defaults.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "platform/foundation/archive.h"
#include "platform/foundation/files.h"
#include "platform/foundation/log.h"
#include "platform/foundation/phone.h"

namespace fm {

namespace {

constexpr int kMaxDepth = 256;

// The stored form of a value: containers copied, objects turned into dictionaries of their keys.
// A container nested deeper than any real record (only a list holding itself gets there) is cut
// off as null rather than recursing forever.
Value plainCopy(const Value& v, int depth) {
  using K = Value::Kind;
  switch (v.kind()) {
    case K::List: {
      if (depth >= kMaxDepth) return Value::null();
      Value out = Value::newList();
      for (const Value& item : *v.listRef())
        if (!item.isAbsent()) out.append(plainCopy(item, depth + 1));
      return out;
    }
    case K::Dict: {
      if (depth >= kMaxDepth) return Value::null();
      Value out = Value::newDict();
      for (const auto& [key, item] : v.dictRef()->items()) out.set(key, plainCopy(item, depth + 1));
      return out;
    }
    case K::Object: {
      if (depth >= kMaxDepth) return Value::null();
      Value out = Value::newDict();
      for (const std::string& key : v.objectRef()->keys())
        out.set(key, plainCopy(v.objectRef()->valueForKey(key), depth + 1));
      return out;
    }
    default:
      return v;
  }
}

struct Standard {
  std::mutex mutex;
  std::shared_ptr<UserDefaults> current;
  // Stores replaced by resetStandardForTests stay alive: someone may still hold a reference.
  std::vector<std::shared_ptr<UserDefaults>> retired;
};

Standard& standardState() {
  static Standard s;
  return s;
}

}  // namespace

UserDefaults& UserDefaults::standard() {
  Standard& s = standardState();
  std::lock_guard lock(s.mutex);
  if (!s.current) s.current = std::make_shared<UserDefaults>(phone::preferencesDir() + "/standard.defaults");
  return *s.current;
}

void UserDefaults::resetStandardForTests() {
  Standard& s = standardState();
  std::lock_guard lock(s.mutex);
  if (s.current) s.retired.push_back(std::move(s.current));
  s.current.reset();
}

UserDefaults::UserDefaults(std::string path) : path_(std::move(path)) { load(); }

void UserDefaults::load() {
  Result<Bytes> bytes = files::read(path_);
  if (!bytes.ok()) {
    if (bytes.error().code == ENOENT) return;
    log::line("UserDefaults: cannot read " + path_ + " (" + bytes.error().message +
              "); starting with empty defaults");
  } else {
    Result<Value> list = archive::decodeList(*bytes);
    if (list.ok() && list->count() == 1 && list->at(0).isDict()) {
      values_ = list->at(0);
      return;
    }
    std::string why = list.ok() ? "it does not hold one dictionary" : list.error().message;
    log::line("UserDefaults: " + path_ + " is damaged (" + why + "); starting with empty defaults");
  }
  // Whatever stands there, damaged or unreadable, is kept aside for inspection instead of being
  // overwritten by the next synchronize (or, for a folder, making every synchronize fail).
  std::error_code ec;
  std::filesystem::rename(path_, path_ + ".damaged", ec);
}

Value UserDefaults::objectForKey(std::string_view key) const {
  std::lock_guard lock(mutex_);
  return plainCopy(values_.valueForKey(key), 0);
}

long long UserDefaults::integerForKey(std::string_view key) const {
  std::lock_guard lock(mutex_);
  return values_.valueForKey(key).intValue();
}

double UserDefaults::doubleForKey(std::string_view key) const {
  std::lock_guard lock(mutex_);
  return values_.valueForKey(key).doubleValue();
}

bool UserDefaults::boolForKey(std::string_view key) const {
  std::lock_guard lock(mutex_);
  return values_.valueForKey(key).boolValue();
}

void UserDefaults::setObject(const Value& value, std::string_view key) {
  if (value.isNothing()) return removeObjectForKey(key);
  Value copy = plainCopy(value, 0);
  std::lock_guard lock(mutex_);
  values_.set(std::string(key), std::move(copy));
}

void UserDefaults::removeObjectForKey(std::string_view key) {
  std::lock_guard lock(mutex_);
  values_.mutableDict()->remove(key);
}

bool UserDefaults::synchronize() {
  // Held through the write, so two synchronizes cannot land an older snapshot over a newer one.
  std::lock_guard lock(mutex_);
  Bytes bytes = archive::archiveList(Value::list({values_}));
  std::string folder = std::filesystem::path(path_).parent_path().string();
  Status made = folder.empty() ? Status(Ok{}) : files::makeDirectories(folder);
  Status written = made.ok() ? files::writeAtomically(path_, bytes) : made;
  if (!written.ok()) {
    log::line("UserDefaults: cannot save the defaults (" + written.error().message + ")");
    return false;
  }
  return true;
}

Value UserDefaults::dictionaryRepresentation() const {
  std::lock_guard lock(mutex_);
  return plainCopy(values_, 0);
}

}  // namespace fm
