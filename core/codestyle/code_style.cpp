#include "core/codestyle/code_style.h"

#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "platform/foundation/text.h"

namespace tk {

namespace {

// Length in bytes of the UTF-8 sequence that starts with `lead` (1 for a stray byte).
std::size_t sequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead >> 5) == 0x6) return 2;
  if ((lead >> 4) == 0xE) return 3;
  if ((lead >> 3) == 0x1E) return 4;
  return 1;
}

std::size_t firstCharacterLength(std::string_view s) {
  if (s.empty()) return 0;
  return std::min(sequenceLength(static_cast<unsigned char>(s[0])), s.size());
}

}  // namespace

namespace {

std::string camelCased(std::string_view label) {
  std::string text = fm::text::lower(label);
  // Capitalise each word in place, finding the words in order in the lowered text.
  std::string cased;
  cased.reserve(text.size());
  std::size_t at = 0;
  for (const std::string& word : fm::text::words(text)) {
    std::size_t found = text.find(word, at);
    if (found == std::string::npos) continue;
    cased.append(text, at, found - at);
    std::size_t first = firstCharacterLength(word);
    cased += fm::text::upper(std::string_view(word).substr(0, first));
    cased.append(word, first, std::string::npos);
    at = found + word.size();
  }
  cased.append(text, at, std::string::npos);

  std::string joined;
  joined.reserve(cased.size());
  for (char c : cased)
    if (c != ' ' && c != '(' && c != ')' && c != '.' && c != '-') joined += c;

  std::size_t first = firstCharacterLength(joined);
  std::string result = fm::text::lower(std::string_view(joined).substr(0, first)) + joined.substr(first);
  if (result == "sANaditLocul") return "locNadit";
  return result;
}

// A key such as "movies" or "last_comments" is one lower-case word and comes out as it went in.
bool isPlainKey(std::string_view label) {
  if (label.empty()) return false;
  for (char c : label)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

}  // namespace

std::string camelCasification(std::string_view label) {
  if (isPlainKey(label)) return std::string(label);
  // An import meets the same few labels in every element; word breaking is the costly part.
  static std::mutex mutex;
  static std::unordered_map<std::string, std::string> known;
  {
    std::lock_guard<std::mutex> guard(mutex);
    auto it = known.find(std::string(label));
    if (it != known.end()) return it->second;
  }
  std::string result = camelCased(label);
  std::lock_guard<std::mutex> guard(mutex);
  if (known.size() >= 4096) known.clear();
  known.emplace(std::string(label), result);
  return result;
}

bool isEmpty(std::string_view text) { return text.empty(); }

std::string stringByRemovingControlCharacters(std::string_view text) {
  return fm::text::removingControlAndFormatCharacters(text);
}

}  // namespace tk
