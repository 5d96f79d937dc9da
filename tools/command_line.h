#pragma once

// The command line of the build's tools: a fixed number of plain arguments, or --help.

#include <cstdio>
#include <optional>
#include <string_view>

namespace fm::tools {

// Answers the exit code when the tool should stop here: 0 after printing the usage on standard
// output for --help (or -h); 2 after printing it on standard error for a wrong number of
// arguments or an option the tool does not know (a folder named "--help" is never made).
// Nothing when the tool has its `count` arguments and should go on.
inline std::optional<int> checkArguments(int argc, char** argv, int count, const char* usage) {
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(usage, stdout);
      return 0;
    }
  }
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg.size() > 1 && arg[0] == '-') {
      std::fprintf(stderr, "unknown option %s\n%s", argv[i], usage);
      return 2;
    }
  }
  if (argc != count + 1) {
    std::fputs(usage, stderr);
    return 2;
  }
  return std::nullopt;
}

}  // namespace fm::tools
