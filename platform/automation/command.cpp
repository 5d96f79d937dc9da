/*
 * Parses one line of the automation command language into a Command. Line ends and outer blanks
 * are dropped, and blank or "#" lines give nothing to run. The first word becomes the name, and
 * splitWords cuts the rest into words, with quotes grouping. The number and date parsers accept an
 * argument only when the whole word is one value.
 */
#include "platform/automation/command.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "platform/foundation/calendar.h"

namespace fm::automation {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
  return s;
}

Error syntaxError(const std::string& message) { return Error{"command", 1, message}; }

// Splits into words; quotes group and are removed. Fails on an unterminated quote.
Result<std::vector<std::string>> splitWords(std::string_view s) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && isSpace(s[i])) ++i;
    if (i >= s.size()) break;
    std::string word;
    bool quotedWord = false;
    // Quotes may sit inside a word: a"b c"d is the single word "ab cd".
    while (i < s.size() && !isSpace(s[i])) {
      if (s[i] == '"') {
        quotedWord = true;
        ++i;
        bool closed = false;
        while (i < s.size()) {
          if (s[i] == '\\' && i + 1 < s.size() && (s[i + 1] == '"' || s[i + 1] == '\\')) {
            word += s[i + 1];
            i += 2;
          } else if (s[i] == '"') {
            closed = true;
            ++i;
            break;
          } else {
            word += s[i++];
          }
        }
        if (!closed) return syntaxError("unterminated quote");
      } else {
        word += s[i++];
      }
    }
    // The flag lets "" give an empty argument. Unquoted text never makes an empty word.
    if (!word.empty() || quotedWord) words.push_back(std::move(word));
  }
  return words;
}

}  // namespace

const std::string& Command::arg(std::size_t i) const {
  static const std::string none;
  return i < args.size() ? args[i] : none;
}

Result<std::optional<Command>> parseLine(std::string_view line, int number) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  std::string_view body = trim(line);
  // Only a "#" at the start of the line makes a comment; anywhere later it is an ordinary
  // argument.
  if (body.empty() || body.front() == '#') return std::optional<Command>{};

  Command command;
  command.line = number;
  command.source = std::string(line);
  std::size_t end = 0;
  while (end < body.size() && !isSpace(body[end])) ++end;
  command.name = std::string(body.substr(0, end));
  std::string_view rest = trim(body.substr(end));

  auto words = splitWords(rest);
  if (!words) return words.error();
  command.args = std::move(*words);
  // One quoted group is the text itself; anything else is taken as written.
  if (rest.size() >= 2 && rest.front() == '"' && command.args.size() == 1) {
    command.rest = command.args[0];
  } else {
    // For "a b" c there are two arguments, so rest keeps its quotes as written.
    command.rest = std::string(rest);
  }
  return std::optional<Command>(std::move(command));
}

std::optional<double> parseNumber(std::string_view word) {
  // Without this check an empty word would read as 0, since strtod would stop at the end of the
  // empty text.
  if (word.empty()) return std::nullopt;
  std::string text(word);
  char* end = nullptr;
  double v = std::strtod(text.c_str(), &end);
  // The end check rejects trailing text such as "5s", and isfinite rejects "inf" and "nan".
  if (end != text.c_str() + text.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<int> parseInteger(std::string_view word) {
  int v = 0;
  auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
  // from_chars accepts no leading "+" or blank, so "+3" fails while "-3" parses. A value beyond
  // int's range gives an error code, and so nothing.
  if (ec != std::errc() || ptr != word.data() + word.size() || word.empty()) return std::nullopt;
  return v;
}

std::optional<Date> parseDateTime(std::string_view word) {
  for (const char* pattern : {"yyyy-MM-dd'T'HH:mm:ss", "yyyy-MM-dd'T'HH:mm", "yyyy-MM-dd"})
    if (auto d = calendar::parse(word, pattern)) return d;
  return std::nullopt;
}

}  // namespace fm::automation
