#include "platform/ui/string_table.h"

#include <map>
#include <mutex>

#include "platform/foundation/files.h"
#include "platform/foundation/json.h"
#include "platform/foundation/log.h"
#include "platform/foundation/phone.h"

namespace fm::ui {

namespace {

std::mutex& tablesMutex() {
  static std::mutex m;
  return m;
}
std::map<std::string, std::map<std::string, std::string>>& tables() {
  static std::map<std::string, std::map<std::string, std::string>> t;
  return t;
}

const std::map<std::string, std::string>& table(const std::string& name) {
  auto& all = tables();
  auto it = all.find(name);
  if (it != all.end()) return it->second;
  std::map<std::string, std::string> entries;
  std::string path = phone::pathForResource(name + ".strings", "json");
  if (path.empty()) {
    log::line("String table \"" + name + "\" is not in the bundle; keys are shown as they are");
  } else if (auto text = files::readText(path); !text.ok()) {
    log::line("String table \"" + name + "\" could not be read: " + text.error().message);
  } else if (auto root = json::parse(*text); !root.ok() || !root->isDict()) {
    log::line("String table \"" + name + "\" is damaged: " +
              (root.ok() ? std::string("its root is not an object") : root.error().message));
  } else {
    for (const auto& key : root->dictRef()->keys()) {
      Value v = root->valueForKey(key);
      if (v.isString()) entries[key] = v.text();
    }
  }
  return all.emplace(name, std::move(entries)).first->second;
}

}  // namespace

std::string localizedString(const std::string& key, const std::string& tableName) {
  std::lock_guard lock(tablesMutex());
  const auto& t = table(tableName);
  auto it = t.find(key);
  return it == t.end() ? key : it->second;
}

bool hasLocalizedString(const std::string& key, const std::string& tableName) {
  std::lock_guard lock(tablesMutex());
  return table(tableName).count(key) > 0;
}

void reloadStringTables() {
  std::lock_guard lock(tablesMutex());
  tables().clear();
}

}  // namespace fm::ui
