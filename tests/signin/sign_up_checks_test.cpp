// The account-creation form's checks, alone: their order and what each one empties and focuses.

#include <gtest/gtest.h>

#include "members/login/sign_up_checks.h"

namespace tk {
namespace {

using Texts = std::array<std::string, kSignUpFieldCount>;

Texts filled() {
  return {"Mihai", "Pescaru", "mihai@pescari.ro", "mihai@pescari.ro", "parola123", "parola123"};
}

TEST(SignUpChecks, OnlyTheFirstFailingCheckIsReported) {
  struct Case {
    const char* name;
    Texts texts;
    const char* message;  // nullptr: every check passes
    int focus;
    std::vector<int> cleared;
  };
  auto with = [](std::initializer_list<std::pair<int, const char*>> changes) {
    Texts t = filled();
    for (auto [i, v] : changes) t[i] = v;
    return t;
  };
  const Case cases[] = {
      {"all empty", Texts{}, kSignUpEmptyFieldMessage, 0, {}},
      {"only the password check empty", with({{5, ""}}), kSignUpEmptyFieldMessage, 5, {}},
      {"no dot after the at sign", with({{2, "mihai@pescari"}, {3, "mihai@pescari"}}), kSignUpEmailFormatMessage, 2,
       {2, 3}},
      {"a password of 7 characters", with({{4, "parola1"}, {5, "parola1"}}), kSignUpShortPasswordMessage, 4, {4, 5}},
      {"a password of exactly 8 characters", with({{4, "parola12"}, {5, "parola12"}}), nullptr, 0, {}},
      {"8 characters counted as letters, not bytes", with({{4, "știucăăă"}, {5, "știucăăă"}}), nullptr, 0, {}},
      {"the check differs only in case", with({{3, "Mihai@pescari.ro"}}), kSignUpEmailMismatchMessage, 2, {2, 3}},
      {"the passwords differ", with({{5, "parola124"}}), kSignUpPasswordMismatchMessage, 4, {4, 5}},
      {"bad format and a short password", with({{2, "mihai"}, {4, "scurt"}}), kSignUpEmailFormatMessage, 2, {2, 3}},
      {"a short password before an e-mail mismatch", with({{3, "altul@pescari.ro"}, {4, "scurt"}}),
       kSignUpShortPasswordMessage, 4, {4, 5}},
      // Kept as typed: the member sees which characters to change.
      {"a Cyrillic password", with({{4, "пароль12"}, {5, "пароль12"}}), kPasswordCharactersMessage, 4, {}},
      {"an emoji before a password mismatch", with({{4, "parola🎣12"}, {5, "parola12"}}),
       kPasswordCharactersMessage, 4, {}},
      {"a short password before its characters", with({{4, "пар"}, {5, "пар"}}), kSignUpShortPasswordMessage,
       4, {4, 5}},
      {"everything right", filled(), nullptr, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto problem = firstSignUpProblem(c.texts);
    if (!c.message) {
      EXPECT_FALSE(problem.has_value());
      continue;
    }
    ASSERT_TRUE(problem.has_value());
    EXPECT_EQ(problem->message, c.message);
    EXPECT_EQ(problem->focus, c.focus);
    EXPECT_EQ(problem->cleared, c.cleared);
    EXPECT_EQ(problem->emptyField, std::string(c.message) == kSignUpEmptyFieldMessage);
  }
}

// The body's reduction to ASCII keeps what it can reduce to a base letter; every other character
// would arrive as "?", and two such passwords would open one account.
TEST(SignUpChecks, APasswordMustReachTheServerAsItself) {
  const struct {
    const char* password;
    bool survives;
  } cases[] = {
      {"parola123", true},
      {"p@r0la&=+% ?!", true},  // ASCII signs, a literal question mark included
      {"știucă și țipar", true},  // Romanian diacritics become base letters
      {"crème brûlée ñ", true},
      {"ştiucă", true},  // s and t with cedilla, as older keyboards type them
      {"pa" "\xCC\x81" "rola", true},  // a typed as a plus a combining acute accent
      {"пароль12", false},
      {"абвгде12", false},
      {"parola🎣", false},
      {"parolaß12", false},  // no canonical decomposition
      {"preț 10€", false},
      {"ø123456789", false},
      {"\xCC\x81" "parola12", false},  // a combining accent with no letter under it
      {"?", true},
      {"", true},
  };
  for (const auto& c : cases) EXPECT_EQ(passwordSurvivesAsciiReduction(c.password), c.survives) << c.password;
}

}  // namespace
}  // namespace tk
