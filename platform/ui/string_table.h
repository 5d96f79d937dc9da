#pragma once

// Localised string tables of the bundle. A table "Info" is the bundle file
// "Info.strings.json": one JSON object of key to text. A key the table lacks answers the key
// itself (so a missing text shows up as its key instead of as nothing); a table that is missing
// or damaged writes one console line and answers every key that way.

#include <string>

namespace fm::ui {

std::string localizedString(const std::string& key, const std::string& table = "Info");
// Whether the table has the key.
bool hasLocalizedString(const std::string& key, const std::string& table = "Info");
// Forgets loaded tables (a new bundle, tests).
void reloadStringTables();

}  // namespace fm::ui
