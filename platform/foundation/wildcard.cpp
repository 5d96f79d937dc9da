#include "platform/foundation/wildcard.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/text.h"

namespace fm::text {

namespace {

using Units = std::vector<std::string>;

// One unit per byte: for texts that are not UTF-8, which then match only byte for byte.
Units bytesOf(std::string_view s) {
  Units out;
  out.reserve(s.size());
  for (char c : s) out.emplace_back(1, c);
  return out;
}

// The user-perceived characters of a UTF-8 text, each composed (NFC) and in UTF-8.
Units charactersOf(std::string_view s) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
  if (U_SUCCESS(status)) {
    icu::UnicodeString composed = nfc->normalize(u, status);
    if (U_SUCCESS(status)) u = composed;
  }
  // A character iterator costs more to make than to run: one per thread, reused.
  thread_local std::unique_ptr<icu::BreakIterator> it;
  if (!it) {
    status = U_ZERO_ERROR;
    it.reset(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) it.reset();
  }
  Units out;
  if (!it) {  // no break data: fall back to code points
    for (int32_t i = 0; i < u.length();) {
      int32_t next = u.moveIndex32(i, 1);
      std::string piece;
      u.tempSubStringBetween(i, next).toUTF8String(piece);
      out.push_back(std::move(piece));
      i = next;
    }
    return out;
  }
  it->setText(u);
  for (int32_t start = it->first(), end = it->next(); end != icu::BreakIterator::DONE;
       start = end, end = it->next()) {
    std::string piece;
    u.tempSubStringBetween(start, end).toUTF8String(piece);
    out.push_back(std::move(piece));
  }
  return out;
}

}  // namespace

bool matchesWildcard(std::string_view pattern, std::string_view text) {
  const bool utf8 = isValidUtf8(pattern) && isValidUtf8(text);
  const Units pat = utf8 ? charactersOf(pattern) : bytesOf(pattern);
  const Units txt = utf8 ? charactersOf(text) : bytesOf(text);

  // Greedy matching that remembers only the last star: on a mismatch the star takes one more
  // character and the rest of the pattern is tried again from there. Earlier stars never need
  // to be revisited, which keeps the work bounded by the product of the lengths.
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::size_t p = 0, t = 0, star = kNone, resume = 0;
  while (t < txt.size()) {
    if (p < pat.size() && pat[p] == "*") {
      star = p++;
      resume = t;
    } else if (p < pat.size() && (pat[p] == "?" || pat[p] == txt[t])) {
      ++p;
      ++t;
    } else if (star != kNone) {
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pat.size() && pat[p] == "*") ++p;
  return p == pat.size();
}

}  // namespace fm::text
