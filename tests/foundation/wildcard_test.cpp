#include "platform/foundation/wildcard.h"

#include <gtest/gtest.h>

#include <string>

namespace fm::text {
namespace {

TEST(WildcardTest, StarsQuestionMarksAndEverythingElseLiteral) {
  struct Case {
    const char* pattern;
    const char* text;
    bool matches;
  } cases[] = {
      // Plain text matches only itself, whole.
      {"Constanța", "Constanța", true},
      {"Constanța", "Constanța ", false},
      {"Cluj", "Cluj-Napoca", false},
      {"", "", true},
      {"", "Olt", false},
      // "*": any run, none included, anywhere.
      {"*", "", true},
      {"*", "Satu Mare", true},
      {"C*", "Constanța", true},
      {"C*", "Cluj", true},
      {"C*", "Alba", false},
      {"*a", "Alba", true},
      {"*ra*", "Caraș-Severin", true},
      {"B*u", "Bacău", true},
      {"B*u", "Buzău", true},
      {"B*u", "București", false},
      {"**", "Gorj", true},
      {"*a*a*a*", "Caraș-Severina", true},
      {"*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
      // "?": exactly one character.
      {"Ol?", "Olt", true},
      {"Ol?", "Ol", false},
      {"Ol?", "Oltt", false},
      {"???", "Olt", true},
      {"?*", "", false},
      // One character is what a reader sees: a Romanian letter with its mark is one.
      {"Ia?i", "Iași", true},
      {"Bac?u", "Bacău", true},
      {"Ia?i", "Ias\xCC\xA6i", true},            // "ș" written as "s" + combining comma below
      {"Ia\xC8\x99i", "Ias\xCC\xA6i", true},      // precomposed and decomposed "ș" are one letter
      {"?", "\xF0\x9F\x8E\xA3", true},            // one emoji, four bytes
      {"??", "\xF0\x9F\x8E\xA3", false},
      // Case and diacritics count.
      {"constanța", "Constanța", false},
      {"Constanta", "Constanța", false},
      {"Iasi", "Iași", false},
      {"BACĂU", "Bacău", false},
      // Everything but "*" and "?" is literal: no regular-expression or character-class reading.
      {"S.", "Sa", false},
      {"S.", "S.", true},
      {"[AB]lba", "Alba", false},
      {"[AB]lba", "[AB]lba", true},
      {"Al\\*a", "Alba", false},
      {"Al\\*a", "Al\\xa", true},
      {"^Olt$", "Olt", false},
      {"Olt|Gorj", "Gorj", false},
      {"(Olt)", "(Olt)", true},
      {"%", "Olt", false},
      {"_lt", "Olt", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(matchesWildcard(c.pattern, c.text), c.matches) << '"' << c.pattern << "\" vs \"" << c.text << '"';
}

TEST(WildcardTest, TextsThatAreNotUtf8MatchByteForByte) {
  const std::string broken = "Ol\xFF";
  EXPECT_TRUE(matchesWildcard(broken, broken));
  EXPECT_TRUE(matchesWildcard("Ol?", broken));
  EXPECT_TRUE(matchesWildcard("O*", broken));
  EXPECT_FALSE(matchesWildcard("Ol\xFE", broken));
  EXPECT_FALSE(matchesWildcard(broken, "Ol\xEF\xBF\xBD"));  // not the replacement character
}

}  // namespace
}  // namespace fm::text
