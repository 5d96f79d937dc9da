#include "platform/foundation/text.h"

#include <gtest/gtest.h>

#include "platform/foundation/log.h"

namespace {

TEST(Text, CaseMappingCoversRomanianLetters) {
  EXPECT_EQ(fm::text::lower("ȘTIUCĂ Și CRAP"), "știucă și crap");
  EXPECT_EQ(fm::text::upper("știucă țâră în"), "ȘTIUCĂ ȚÂRĂ ÎN");
  EXPECT_EQ(fm::text::upper("straße"), "STRASSE");
  EXPECT_EQ(fm::text::lower("ISTANBUL"), "istanbul");  // no language-specific dotless i
}

TEST(Text, CapitalizedMakesEveryWordStartUpperCaseAndGoOnLowerCase) {
  const std::pair<const char*, const char*> cases[] = {
      {"lacul sNAGOV", "Lacul Snagov"},
      {"ștIUCĂ,crap-caras", "Știucă,Crap-Caras"},
      {"  două   spații ", "  Două   Spații "},
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(fm::text::capitalized(in), out) << in;
}

TEST(Text, WordsAreTheSegmentsHoldingALetterOrDigit) {
  EXPECT_EQ(fm::text::words("Lacul Snagov, 2014! — bun?"),
            (std::vector<std::string>{"Lacul", "Snagov", "2014", "bun"}));
  EXPECT_EQ(fm::text::words("Știucă-mare"), (std::vector<std::string>{"Știucă", "mare"}));
  EXPECT_EQ(fm::text::words("3.5 kg"), (std::vector<std::string>{"3.5", "kg"}));
  EXPECT_TRUE(fm::text::words(" ,.!? ").empty());
}

TEST(Text, FoldingToAsciiKeepsBaseLettersAndMarksTheRest) {
  const std::pair<std::string, std::string> cases[] = {
      {"ă â î ș ț Ă Â Î Ș Ț", "a a i s t A A I S T"},
      {"ş ţ Ş Ţ", "s t S T"},  // the cedilla forms
      {"e\xCC\x81", "e"},      // e followed by a combining acute accent
      {"Snagov 123 !?", "Snagov 123 !?"},
      {"ß€", "??"},
      {"日本", "??"},
      {"🐟", "?"},                      // one mark per character, not per byte
      {std::string("a\xFFz"), "a?z"},  // a stray byte
      {"\xCC\x81", "?"},               // a combining mark alone
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(fm::text::foldToAscii(in), out) << in;
}

TEST(Text, ContainsIgnoringCase) {
  EXPECT_TRUE(fm::text::containsIgnoringCase("Lacul SNAGOV", "snagov"));
  EXPECT_TRUE(fm::text::containsIgnoringCase("ȘTIUCĂ", "știucă"));
  EXPECT_TRUE(fm::text::containsIgnoringCase("Strasse", "STRAẞE"));
  EXPECT_FALSE(fm::text::containsIgnoringCase("anything", ""));  // as the phone answers
  EXPECT_FALSE(fm::text::containsIgnoringCase("Snagov", "stiuca"));
}

TEST(Text, RegularExpressionsMatchTheWholeText) {
  EXPECT_TRUE(fm::text::matchesRegex("[a-z]+[0-9]{2}", "abc12"));
  EXPECT_FALSE(fm::text::matchesRegex("[a-z]+[0-9]{2}", "abc123"));
  EXPECT_FALSE(fm::text::matchesRegex("[a-z]+[0-9]{2}", "xabc12 "));
  EXPECT_TRUE(fm::text::matchesRegex("\\p{L}+", "știucă"));
}

TEST(Text, ABadPatternMatchesNothingAndIsReported) {
  fm::log::setEcho(false);
  fm::log::clearCaptured();
  // A pattern of its own per run: each bad pattern is reported once per thread.
  static int run = 0;
  std::string pattern = "[unclosed" + std::to_string(run++);
  EXPECT_FALSE(fm::text::matchesRegex(pattern, pattern));
  EXPECT_FALSE(fm::log::captured().empty());
}

TEST(Text, RegularExpressionReplaceChangesEveryMatch) {
  struct Case {
    const char* text;
    const char* pattern;
    const char* replacement;
    const char* expected;
  } cases[] = {
      {"<p>Lacul <b>Știucii</b></p>", "<[^>]+>", "", "Lacul Știucii"},  // tags stripped
      {"<a href=\"x\">a</a> > b", "<[^>]+>", "", "a > b"},              // a lone ">" stays
      {"fără etichete", "<[^>]+>", "", "fără etichete"},
      {"crap, șalău,  știucă", ",\\s*", "; ", "crap; șalău; știucă"},
      {"2014-06-01", "(\\d+)-(\\d+)-(\\d+)", "$3.$2.$1", "01.06.2014"},  // groups
      {"preț 5", "\\d", "\\$", "preț $"},                                // a literal dollar
      {"", "<[^>]+>", "", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(fm::text::replacingMatches(c.text, c.pattern, c.replacement), c.expected) << c.text;
  fm::log::setEcho(false);
  fm::log::clearCaptured();
  static int run = 0;  // a bad pattern is reported once per thread
  const std::string bad = "<[^>" + std::to_string(run++);
  EXPECT_EQ(fm::text::replacingMatches("<b>x</b>", bad, ""), "<b>x</b>");  // a bad pattern changes nothing
  EXPECT_FALSE(fm::log::captured().empty());
}

TEST(Text, Utf8ValidityAndPhoneLength) {
  const std::pair<std::string, bool> validity[] = {
      {"", true},
      {"știucă 🐟", true},
      {"\xFF", false},
      {"\xC3", false},              // cut short
      {"\xC0\xAF", false},          // overlong "/"
      {"\xE0\x80\xAF", false},      // overlong "/"
      {"\xED\xA0\x80", false},      // a surrogate
      {"\xF4\x90\x80\x80", false},  // past U+10FFFF
  };
  for (const auto& [s, ok] : validity) EXPECT_EQ(fm::text::isValidUtf8(s), ok) << testing::PrintToString(s);
  EXPECT_EQ(fm::text::utf16Length("știucă"), 6u);
  EXPECT_EQ(fm::text::utf16Length("🐟"), 2u);
  EXPECT_EQ(fm::text::utf16Length(""), 0u);
}

}  // namespace

TEST(Text, ControlAndFormatCharactersAreTheUnicodeCategories) {
  // Cc and Cf as Unicode defines them, the newer additions included; nothing else.
  for (char32_t c : {U'\0', U'\n', U'\x7f', U'\x85', U'\u00ad', U'\u0890', U'\u200b', U'\u2066', U'\ufeff',
                     U'\U000110cd', U'\U0001bca0', U'\U000e0001', U'\U000e007f'})
    EXPECT_TRUE(fm::text::isControlOrFormat(c)) << std::hex << static_cast<unsigned>(c);
  for (char32_t c : {U' ', U'a', U'ș', U'\u00a0', U'\u2028', U'\u3000', U'\U0001f41f', U'\ue000'})
    EXPECT_FALSE(fm::text::isControlOrFormat(c)) << std::hex << static_cast<unsigned>(c);
  EXPECT_EQ(fm::text::removingControlAndFormatCharacters("Ș\u200bti\tu\u00adcă\ufeff"), "Știucă");
  EXPECT_EQ(fm::text::removingControlAndFormatCharacters("a\xff\x01" "b"), "a\xff" "b") << "bytes that are not UTF-8 stay";
}
