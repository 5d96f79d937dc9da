#pragma once

// The user defaults: a persistent store of plain values in the phone's preferences folder.
//
// Plain values are texts, numbers, booleans, dates, data, JSON null, and lists and dictionaries of
// them. A value is copied in and copied out, so later changes to a shared list never reach the
// store behind its back; an object read by key is stored as the dictionary of its keys.
// Changes live in memory until synchronize() writes the whole store at once (temporary file and
// rename), so a crash leaves either the old file or the new one. A damaged or unreadable file
// reads as empty defaults, with a console line; it is kept beside the store as "<file>.damaged"
// rather than overwritten by the next synchronize.

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/foundation/value.h"

namespace fm {

class UserDefaults {
 public:
  // The application's store, "<preferences>/standard.defaults", loaded on first use.
  static UserDefaults& standard();
  // Tests: the next standard() loads again from the phone's current preferences folder (after
  // phone::setHome). References to the previous store stay valid but no longer the standard one.
  static void resetStandardForTests();

  // A store over one file, loaded now.
  explicit UserDefaults(std::string path);
  UserDefaults(const UserDefaults&) = delete;
  UserDefaults& operator=(const UserDefaults&) = delete;

  // A copy of the stored value; absent when there is none.
  Value objectForKey(std::string_view key) const;
  // Numeric and boolean readings of the stored value (0 and false when absent).
  long long integerForKey(std::string_view key) const;
  double doubleForKey(std::string_view key) const;
  bool boolForKey(std::string_view key) const;

  // Stores a copy of a plain value. Absent or a top-level null removes the key, as storing
  // nothing does on the phone; nulls inside lists and dictionaries are kept.
  void setObject(const Value& value, std::string_view key);
  void setInteger(long long value, std::string_view key) { setObject(Value(value), key); }
  void setBool(bool value, std::string_view key) { setObject(Value(value), key); }
  void removeObjectForKey(std::string_view key);

  // Writes the whole store to its file atomically. False (with a console line) when it could not.
  bool synchronize();

  // A copy of everything stored, as a dictionary.
  Value dictionaryRepresentation() const;
  const std::string& path() const { return path_; }

 private:
  void load();

  const std::string path_;
  mutable std::mutex mutex_;
  Value values_ = Value::newDict();
};

}  // namespace fm
