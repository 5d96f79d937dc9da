#pragma once

// The account-creation form's checks, in the order they run; only the first that fails is
// reported. Positions are those of the form's fields: 0 first name, 1 last name, 2 e-mail,
// 3 e-mail again, 4 password, 5 password again.

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace tk {

inline constexpr int kSignUpFieldCount = 6;
inline constexpr int kMinimumPasswordLength = 8;

inline constexpr const char* kSignUpEmptyFieldMessage =
    "Pentru a cotinua trebuie să completezi toate câmpurile de text.";
inline constexpr const char* kSignUpEmailFormatMessage = "E-mailurile trebuie să aibă format potrivit standardelor.";
inline constexpr const char* kSignUpShortPasswordMessage = "Parolele trebuie să aibă minim 8 caractere";
inline constexpr const char* kSignUpEmailMismatchMessage = "E-mailurile trebuie să coincidă.";
inline constexpr const char* kSignUpPasswordMismatchMessage = "Parolele trebuie să coincidă";
inline constexpr const char* kPasswordCharactersMessage =
    "Parola poate conține doar litere latine (cu sau fără diacritice), cifre și semnele unei tastaturi "
    "obișnuite: fără litere din alte alfabete, emoji sau simboluri precum €.";

// Whether a password reaches the server as itself. Request bodies are reduced to ASCII (letters
// with diacritics become their base letters, which the stored accounts rely on), and every other
// character becomes "?": two passwords differing only there would open the same account, so
// such a password is neither made nor sent.
bool passwordSurvivesAsciiReduction(const std::string& password);

struct SignUpProblem {
  std::string message;
  int focus = 0;              // the field that gets the focus
  std::vector<int> cleared;   // the fields emptied
  bool emptyField = false;    // the emptiness check failed (the form scrolls to `focus`)
};

// The first failing check of the texts in field order, or nothing when all pass. A password with
// characters that do not survive the reduction to ASCII keeps its text, so the member sees what
// to change.
std::optional<SignUpProblem> firstSignUpProblem(const std::array<std::string, kSignUpFieldCount>& texts);

}  // namespace tk
