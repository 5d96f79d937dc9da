#include "platform/foundation/text.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <map>
#include <memory>

#include "platform/foundation/log.h"

namespace fm::text {

namespace {

icu::UnicodeString toUnicode(std::string_view s) {
  return icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
}

std::string toUtf8(const icu::UnicodeString& u) {
  std::string out;
  u.toUTF8String(out);
  return out;
}

// Case mapping follows no particular language, as the phone's plain case operations do.
const icu::Locale& rootLocale() { return icu::Locale::getRoot(); }

// The base letter of a character whose canonical decomposition is one ASCII character followed by
// combining marks; 0 when there is none.
UChar32 asciiBase(UChar32 c, const icu::Normalizer2& nfd) {
  icu::UnicodeString decomposition;
  if (!nfd.getDecomposition(c, decomposition) || decomposition.isEmpty()) return 0;
  UChar32 base = decomposition.char32At(0);
  if (base >= 0x80) return 0;
  for (int32_t i = U16_LENGTH(base); i < decomposition.length();) {
    UChar32 mark = decomposition.char32At(i);
    if (u_getCombiningClass(mark) == 0 && u_charType(mark) != U_NON_SPACING_MARK) return 0;
    i += U16_LENGTH(mark);
  }
  return base;
}

// Compiled patterns, per thread: the same few patterns are matched again and again.
const icu::RegexPattern* compiled(std::string_view pattern) {
  thread_local std::map<std::string, std::unique_ptr<icu::RegexPattern>, std::less<>> cache;
  auto it = cache.find(pattern);
  if (it != cache.end()) return it->second.get();
  UErrorCode status = U_ZERO_ERROR;
  UParseError where{};
  std::unique_ptr<icu::RegexPattern> p(icu::RegexPattern::compile(toUnicode(pattern), 0, where, status));
  if (U_FAILURE(status)) {
    log::line("Bad regular expression \"" + std::string(pattern) + "\": " + u_errorName(status));
    p.reset();
  }
  if (cache.size() > 64) cache.clear();
  return cache.emplace(std::string(pattern), std::move(p)).first->second.get();
}

}  // namespace

std::string lower(std::string_view s) { return toUtf8(toUnicode(s).toLower(rootLocale())); }

std::string upper(std::string_view s) { return toUtf8(toUnicode(s).toUpper(rootLocale())); }

std::string capitalized(std::string_view s) {
  // With no break iterator given, ICU title-cases at word boundaries: the first letter of each
  // word upper case, the rest lower case.
  return toUtf8(toUnicode(s).toTitle(nullptr, rootLocale()));
}

std::vector<std::string> words(std::string_view s) {
  std::vector<std::string> out;
  icu::UnicodeString u = toUnicode(s);
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createWordInstance(rootLocale(), status));
  if (U_FAILURE(status)) return out;
  it->setText(u);
  int32_t start = it->first();
  for (int32_t end = it->next(); end != icu::BreakIterator::DONE; start = end, end = it->next()) {
    bool hasLetterOrDigit = false;
    for (int32_t i = start; i < end && !hasLetterOrDigit;) {
      UChar32 c = u.char32At(i);
      hasLetterOrDigit = u_isalnum(c);
      i += U16_LENGTH(c);
    }
    if (hasLetterOrDigit) out.push_back(toUtf8(u.tempSubStringBetween(start, end)));
  }
  return out;
}

std::string foldToAscii(std::string_view s) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
  if (U_FAILURE(status)) return std::string(s);
  // Composed first, so a letter typed as base plus combining mark folds like the precomposed one.
  icu::UnicodeString u = nfc->normalize(toUnicode(s), status);
  if (U_FAILURE(status)) u = toUnicode(s);
  std::string out;
  out.reserve(static_cast<std::size_t>(u.length()));
  for (int32_t i = 0; i < u.length();) {
    UChar32 c = u.char32At(i);
    i += U16_LENGTH(c);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (UChar32 base = asciiBase(c, *nfd)) {
      out += static_cast<char>(base);
    } else {
      out += '?';
    }
  }
  return out;
}

bool containsIgnoringCase(std::string_view s, std::string_view needle) {
  icu::UnicodeString hay = toUnicode(s).foldCase(U_FOLD_CASE_DEFAULT);
  icu::UnicodeString pin = toUnicode(needle).foldCase(U_FOLD_CASE_DEFAULT);
  return hay.indexOf(pin) >= 0;
}

bool matchesRegex(std::string_view pattern, std::string_view s) {
  const icu::RegexPattern* p = compiled(pattern);
  if (!p) return false;
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString input = toUnicode(s);
  std::unique_ptr<icu::RegexMatcher> m(p->matcher(input, status));
  if (U_FAILURE(status)) return false;
  bool whole = m->matches(status);
  return U_SUCCESS(status) && whole;
}

std::string replacingMatches(std::string_view s, std::string_view pattern, std::string_view replacement) {
  const icu::RegexPattern* p = compiled(pattern);
  if (!p) return std::string(s);
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString input = toUnicode(s);
  std::unique_ptr<icu::RegexMatcher> m(p->matcher(input, status));
  if (U_FAILURE(status)) return std::string(s);
  icu::UnicodeString out = m->replaceAll(toUnicode(replacement), status);
  if (U_FAILURE(status)) {
    log::line("Bad replacement \"" + std::string(replacement) + "\": " + u_errorName(status));
    return std::string(s);
  }
  return toUtf8(out);
}

bool isValidUtf8(std::string_view s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  std::size_t n = s.size();
  for (std::size_t i = 0; i < n;) {
    unsigned char c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t len;
    std::uint32_t cp;
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (i + len > n) return false;
    for (std::size_t j = 1; j < len; ++j) {
      if ((p[i + j] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (p[i + j] & 0x3F);
    }
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF))) return false;  // overlong
    if (cp >= 0xD800 && cp <= 0xDFFF) return false;  // surrogates are not characters
    i += len;
  }
  return true;
}

std::size_t utf16Length(std::string_view s) { return static_cast<std::size_t>(toUnicode(s).length()); }

bool isControlOrFormat(char32_t c) {
  const auto type = u_charType(static_cast<UChar32>(c));
  return type == U_CONTROL_CHAR || type == U_FORMAT_CHAR;
}

std::string removingControlAndFormatCharacters(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(s.data());
  const auto length = static_cast<int32_t>(s.size());
  for (int32_t i = 0; i < length;) {
    const int32_t start = i;
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    if (c < 0 || !isControlOrFormat(static_cast<char32_t>(c))) out.append(s.substr(start, i - start));
  }
  return out;
}

}  // namespace fm::text
