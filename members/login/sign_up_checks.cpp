#include "members/login/sign_up_checks.h"

#include "core/text/validation.h"

namespace tk {

namespace {
constexpr int kEmail = 2, kEmailCheck = 3, kPassword = 4, kPasswordCheck = 5;
}

std::optional<SignUpProblem> firstSignUpProblem(const std::array<std::string, kSignUpFieldCount>& texts) {
  for (int i = 0; i < kSignUpFieldCount; ++i)
    if (texts[i].empty()) return SignUpProblem{kSignUpEmptyFieldMessage, i, {}, true};
  if (!isValidEmail(texts[kEmail]))
    return SignUpProblem{kSignUpEmailFormatMessage, kEmail, {kEmail, kEmailCheck}};
  if (!isLengthyEnough(texts[kPassword], kMinimumPasswordLength))
    return SignUpProblem{kSignUpShortPasswordMessage, kPassword, {kPassword, kPasswordCheck}};
  if (texts[kEmailCheck] != texts[kEmail])
    return SignUpProblem{kSignUpEmailMismatchMessage, kEmail, {kEmail, kEmailCheck}};
  if (texts[kPasswordCheck] != texts[kPassword])
    return SignUpProblem{kSignUpPasswordMismatchMessage, kPassword, {kPassword, kPasswordCheck}};
  return std::nullopt;
}

}  // namespace tk
