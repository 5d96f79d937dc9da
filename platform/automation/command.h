#pragma once

// One line of the command language: a command name and its arguments.
//
//   tap Autentificare          -> name "tap", rest "Autentificare", args {"Autentificare"}
//   tap "Trimite comentariu"   -> rest "Trimite comentariu" (the quotes group, and are removed)
//   row 0 3                    -> args {"0", "3"}
//   # a comment                -> nothing to run
//
// Inside double quotes \" is a quote and \\ a backslash.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/result.h"
#include "platform/foundation/value.h"

namespace fm::automation {

struct Command {
  int line = 0;                   // 1-based line number in its script (0 for a single command)
  std::string source;             // the line as written, without its line end
  std::string name;               // the first word
  std::vector<std::string> args;  // the words after it, quotes grouping
  std::string rest;               // everything after the name, trimmed; one quoted group unquoted

  // The argument at `i`, or "" when there is none.
  const std::string& arg(std::size_t i) const;
};

// Parses one line. Blank lines and lines starting with "#" give nothing to run; an
// unterminated quote is an error.
Result<std::optional<Command>> parseLine(std::string_view line, int number = 0);

// Numbers in arguments: the whole word must be a number.
std::optional<double> parseNumber(std::string_view word);
std::optional<int> parseInteger(std::string_view word);
// A date and time in the phone's time zone: "2014-06-01T10:00", "2014-06-01T10:00:30" or
// "2014-06-01" (midnight).
std::optional<Date> parseDateTime(std::string_view word);

}  // namespace fm::automation
