#pragma once

// The host: boots the simulated phone and the application on it, then hands it to a script or
// to a person at a prompt.

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "platform/dispatch/dispatch.h"
#include "platform/foundation/result.h"

namespace fm::host {

struct Options {
  std::string server;  // host[:port] the application talks to ("" keeps the bundle's)
  std::string home;    // the phone's home folder (a new folder is a fresh install)
  std::string bundle;  // the application's resources
  std::string script;  // commands to run; "" reads them from standard input
  std::string shots;   // where relative screenshot paths land ("" = the current folder)
  double screenWidth = 320;
  double screenHeight = 568;
  std::optional<double> systemVersion;
  std::string timeZone;
  dispatch::runloop::ClockMode clock = dispatch::runloop::ClockMode::Real;
  std::string now;  // the phone's date and time at start on the manual clock ("" = the default)
  bool help = false;
};

// Reads the command line (without the program name). Bad options are errors naming them.
Result<Options> parseOptions(const std::vector<std::string>& args);
std::string usageText();

// Sets up the phone (folders, screen, clock, fonts) and launches the application through the
// application object and its delegate.
Status boot(const Options& options);

class Terminal;

// Runs the script (or the lines of `in`, typed or piped) and answers the process exit code: 0
// when every line passed, 1 at the first failing line of a script (its number and the reason go
// to `err`) or when any line of `in` failed.
int run(const Options& options, std::istream& in, Terminal& terminal, std::ostream& err);

// The whole program: options, boot, run.
int main(int argc, char** argv);

}  // namespace fm::host
