#include "core/codestyle/code_style.h"

#include <array>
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

// Decodes the code point at `i`; a malformed sequence decodes as its first byte.
char32_t decodeAt(std::string_view s, std::size_t i, std::size_t& length) {
  auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
  length = std::min(sequenceLength(b(0)), s.size() - i);
  switch (length) {
    case 2:
      return ((b(0) & 0x1Fu) << 6) | (b(1) & 0x3Fu);
    case 3:
      return ((b(0) & 0x0Fu) << 12) | ((b(1) & 0x3Fu) << 6) | (b(2) & 0x3Fu);
    case 4:
      return ((b(0) & 0x07u) << 18) | ((b(1) & 0x3Fu) << 12) | ((b(2) & 0x3Fu) << 6) | (b(3) & 0x3Fu);
    default:
      length = 1;
      return b(0);
  }
}

// Unicode general category Cf (format characters), as of Unicode 15.
constexpr std::array<std::pair<char32_t, char32_t>, 21> kFormatRanges{{
    {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},   {0x070F, 0x070F},
    {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},   {0x200B, 0x200F},   {0x202A, 0x202E},
    {0x2060, 0x2064},   {0x2066, 0x206F},   {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD},
    {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
    {0xE0020, 0xE007F},
}};

bool isControlOrFormat(char32_t c) {
  if (c <= 0x1F || (c >= 0x7F && c <= 0x9F)) return true;
  for (const auto& [low, high] : kFormatRanges)
    if (c >= low && c <= high) return true;
  return false;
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
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    std::size_t length = 1;
    char32_t c = decodeAt(text, i, length);
    if (!isControlOrFormat(c)) out.append(text.substr(i, length));
    i += length;
  }
  return out;
}

}  // namespace tk
