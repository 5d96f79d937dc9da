#include "members/login/sign_up_checks.h"

#include <algorithm>

#include "core/text/validation.h"
#include "platform/foundation/text.h"

namespace tk {

namespace {
constexpr int kEmail = 2, kEmailCheck = 3, kPassword = 4, kPasswordCheck = 5;
}

bool passwordSurvivesAsciiReduction(const std::string& password) {
  // The reduction writes one character per character it reads, and a "?" only for a "?" or for a
  // character it cannot keep: as many "?" out as in means nothing was lost.
  const std::string reduced = fm::text::foldToAscii(password);
  return std::count(reduced.begin(), reduced.end(), '?') == std::count(password.begin(), password.end(), '?');
}

std::optional<SignUpProblem> firstSignUpProblem(const std::array<std::string, kSignUpFieldCount>& texts) {
  for (int i = 0; i < kSignUpFieldCount; ++i)
    if (texts[i].empty()) return SignUpProblem{kSignUpEmptyFieldMessage, i, {}, true};
  if (!isValidEmail(texts[kEmail]))
    return SignUpProblem{kSignUpEmailFormatMessage, kEmail, {kEmail, kEmailCheck}};
  if (!isLengthyEnough(texts[kPassword], kMinimumPasswordLength))
    return SignUpProblem{kSignUpShortPasswordMessage, kPassword, {kPassword, kPasswordCheck}};
  if (!passwordSurvivesAsciiReduction(texts[kPassword]))
    return SignUpProblem{kPasswordCharactersMessage, kPassword, {}};
  if (texts[kEmailCheck] != texts[kEmail])
    return SignUpProblem{kSignUpEmailMismatchMessage, kEmail, {kEmail, kEmailCheck}};
  if (texts[kPasswordCheck] != texts[kPassword])
    return SignUpProblem{kSignUpPasswordMismatchMessage, kPassword, {kPassword, kPasswordCheck}};
  return std::nullopt;
}

}  // namespace tk
