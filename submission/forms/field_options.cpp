/*
 * Finds a field's option text in the definitions list and splits it into titles.
 */
#include "submission/forms/field_options.h"

#include <algorithm>

namespace tk {

std::vector<std::string> splitOptions(std::string_view options) {
  std::vector<std::string> titles;
  for (;;) {
    const std::size_t comma = options.find(',');
    // With no comma, substr takes the rest; for example "a,,b" gives "a", "" and "b", and a
    // trailing comma adds an empty last title.
    titles.emplace_back(options.substr(0, comma));
    if (comma == std::string_view::npos) return titles;
    options.remove_prefix(comma + 1);
  }
}

std::vector<std::string> optionsOfField(const fm::Value& definitions, std::initializer_list<int> fieldNumbers) {
  if (!definitions.isList()) return {};
  fm::Value chosen;
  bool found = false;
  for (std::size_t i = 0; i < definitions.count(); ++i) {
    const fm::Value record = definitions.at(i);
    const long long id = record["id"].intValue();
    // There is no break: every matching record overwrites chosen, so the last match wins.
    if (std::find(fieldNumbers.begin(), fieldNumbers.end(), id) == fieldNumbers.end()) continue;
    chosen = record["options"];
    found = true;
  }
  // A null answers as empty, and so does anything that is not a text.
  if (!found || !chosen.isString()) return {};
  return splitOptions(chosen.text());
}

}  // namespace tk
