#include "app/host.h"

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "app/app_commands.h"
#include "app/application_delegate.h"
#include "app/device_commands.h"
#include "app/map_commands.h"
#include "app/terminal.h"
#include "members/login/login_commands.h"
#include "platform/automation/driver.h"
#include "platform/automation/registry.h"
#include "platform/automation/script.h"
#include "platform/foundation/heap.h"
#include "platform/foundation/log.h"
#include "platform/foundation/phone.h"
#include "platform/foundation/settings.h"
#include "platform/media/video_page.h"
#include "platform/render/renderer.h"
#include "platform/social/session.h"
#include "platform/ui/application.h"
#include "platform/ui/screen.h"
#include "submission/check_box/check_box_commands.h"

#ifndef FISHMAP_BUNDLE_DIR
#define FISHMAP_BUNDLE_DIR "bundle"
#endif

namespace fm::host {
namespace {

// The manual clock's default start, in the phone's zone.
constexpr const char* kDefaultNow = "2014-06-01T10:00";

Error optionError(const std::string& message) { return Error{"options", 1, message}; }

std::optional<double> parseDouble(const std::string& s) {
  if (s.empty()) return std::nullopt;
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  if (end != s.c_str() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace

std::string usageText() {
  return "usage: fishmap [options]\n"
         "  --server <url>          the server the application talks to (http://host:port)\n"
         "  --home <dir>            the phone's home folder; a new folder is a fresh install\n"
         "  --bundle <dir>          the application's resources (default: the build's bundle)\n"
         "  --script <file>         run the commands of a file (else a prompt on standard input)\n"
         "  --shots <dir>           the folder relative \"shot\" paths are written to\n"
         "  --screen <w>x<h>        the screen in points (default 320x568, scale 2)\n"
         "  --system-version <v>    the phone's system version (default 7.0)\n"
         "  --tz <zone>             the phone's time zone (default Europe/Bucharest)\n"
         "  --clock manual|real     manual: time moves only with \"wait\" (default real)\n"
         "  --now <date>            the phone's time at start on the manual clock, in its zone\n"
         "                          (yyyy-MM-ddTHH:mm; default 2014-06-01T10:00)\n"
         "  --help                  this text\n"
         "Commands are listed by \"help\" at the prompt.\n";
}

Result<Options> parseOptions(const std::vector<std::string>& args) {
  Options o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& name = args[i];
    if (name == "--help" || name == "-h") {
      o.help = true;
      continue;
    }
    static const char* withValue[] = {"--server", "--home",           "--bundle", "--script", "--shots",
                                      "--screen", "--system-version", "--tz",     "--clock",  "--now"};
    bool known = false;
    for (const char* w : withValue) known = known || name == w;
    if (!known) return optionError("unknown option \"" + name + "\"");
    if (i + 1 >= args.size()) return optionError(name + " needs a value");
    const std::string& value = args[++i];
    if (name == "--server") {
      std::string host = value;
      if (host.rfind("http://", 0) == 0)
        host = host.substr(7);
      else if (host.find("://") != std::string::npos)
        return optionError("--server: only http:// addresses are spoken (\"" + value + "\")");
      while (!host.empty() && host.back() == '/') host.pop_back();
      if (host.empty() || host.find('/') != std::string::npos)
        return optionError("--server: \"" + value + "\" is not host[:port]");
      o.server = host;
    } else if (name == "--home") {
      o.home = value;
    } else if (name == "--bundle") {
      o.bundle = value;
    } else if (name == "--script") {
      o.script = value;
    } else if (name == "--shots") {
      o.shots = value;
    } else if (name == "--screen") {
      auto x = value.find('x');
      auto w = x == std::string::npos ? std::nullopt : parseDouble(value.substr(0, x));
      auto h = x == std::string::npos ? std::nullopt : parseDouble(value.substr(x + 1));
      if (!w || !h || *w < 1 || *h < 1 || *w > 4096 || *h > 4096)
        return optionError("--screen: \"" + value + "\" is not <width>x<height> in points");
      o.screenWidth = *w;
      o.screenHeight = *h;
    } else if (name == "--system-version") {
      auto v = parseDouble(value);
      if (!v || *v <= 0) return optionError("--system-version: \"" + value + "\" is not a number");
      o.systemVersion = *v;
    } else if (name == "--tz") {
      if (value.empty()) return optionError("--tz needs a zone name");
      o.timeZone = value;
    } else if (name == "--clock") {
      if (value == "manual")
        o.clock = dispatch::runloop::ClockMode::Manual;
      else if (value == "real")
        o.clock = dispatch::runloop::ClockMode::Real;
      else
        return optionError("--clock: \"" + value + "\" is neither manual nor real");
    } else if (name == "--now") {
      // Checked for its form here; read in the phone's zone at boot.
      if (!automation::parseDateTime(value))
        return optionError("--now: \"" + value + "\" is not yyyy-MM-ddTHH:mm");
      o.now = value;
    }
  }
  // On the real clock the phone's time is the system's.
  if (!o.now.empty() && o.clock != dispatch::runloop::ClockMode::Manual)
    return optionError("--now needs --clock manual");
  return o;
}

Status boot(const Options& options) {
  heap::useSteadyHeap();
  dispatch::runloop::setClockMode(options.clock);

  std::string home = options.home.empty() ? "fishmap-home" : options.home;
  std::error_code ec;
  std::filesystem::create_directories(home, ec);
  if (ec) return Error{"host", 1, "cannot make the home folder " + home + ": " + ec.message()};
  phone::setHome(std::filesystem::absolute(home, ec).string());
  std::string bundle = options.bundle.empty() ? FISHMAP_BUNDLE_DIR : options.bundle;
  if (!std::filesystem::is_directory(bundle, ec))
    std::cerr << "fishmap: no bundle at " << bundle << "; resources will be missing\n";
  phone::setBundle(bundle);
  if (!options.timeZone.empty()) phone::setTimeZone(options.timeZone);
  // Read in the phone's zone, so the zone comes first.
  if (options.clock == dispatch::runloop::ClockMode::Manual) {
    auto start = automation::parseDateTime(options.now.empty() ? kDefaultNow : options.now);
    if (!start) return Error{"host", 1, "--now: \"" + options.now + "\" is not yyyy-MM-ddTHH:mm"};
    dispatch::runloop::setPhoneTime(start->seconds);
  }
  if (options.systemVersion) phone::setSystemVersion(*options.systemVersion);
  if (!options.server.empty()) {
    // The application speaks plain HTTP to a host[:port]; accept the address with its scheme too.
    std::string host = options.server;
    if (host.rfind("http://", 0) == 0) host = host.substr(7);
    while (!host.empty() && host.back() == '/') host.pop_back();
    overrideServerHost(host);
  }

  ui::Screen::main().setSize({options.screenWidth, options.screenHeight});
  ui::Screen::main().setScale(2);
  render::installTextMeasurer();
  media::installVideoServicePages();
  automation::registerScreenCommands();
  registerDeviceCommands();
  registerApplicationCommands();
  registerMapCommands();
  tk::registerSignInCommands();
  tk::registerCheckBoxCommands();
  // The social application calls back with a URL, which the phone hands to the application.
  social::simulation::setUrlOpener([](const std::string& url, const std::string& source) {
    return ui::Application::shared().handleOpenURL(url, source);
  });
  if (!options.shots.empty()) {
    std::filesystem::create_directories(options.shots, ec);
    if (ec)
      return Error{"host", 1, "cannot make the screenshot folder " + options.shots + ": " + ec.message()};
    // Relative screenshot paths land in the chosen folder.
    std::string folder = options.shots;
    automation::registerCommand(
        "shot",
        [folder](const automation::Command& c) -> Result<std::string> {
          if (c.rest.empty()) return Error{"command", 4, "usage: shot <file.png>"};
          std::filesystem::path path(c.rest);
          if (path.is_relative()) path = std::filesystem::path(folder) / path;
          auto s = automation::shot(path.string());
          if (!s) return s.error();
          return std::string();
        },
        "shot <file.png>", "a screenshot of the window (relative paths go to --shots)");
  }

  if (!ui::Application::shared().launch(makeApplicationDelegate()))
    return Error{"host", 2, "the application did not finish launching"};
  automation::settle();
  return Ok{};
}

int run(const Options& options, std::istream& in, Terminal& terminal, std::ostream& err) {
  if (!options.script.empty()) {
    std::ifstream script(options.script);
    if (!script) {
      err << "fishmap: cannot read the script " << options.script << '\n';
      return 2;
    }
    automation::ScriptRunner runner(terminal.out());
    auto outcome = runner.runScript(script);
    if (!outcome.ok) {
      err << "fishmap: " << options.script << ": " << outcome.message << '\n';
      return 1;
    }
    return 0;
  }
  // Typed or piped, lines run as they come, and the loop runs between them: on the real clock
  // time goes on while the host waits for the next line.
  return runPrompt(in, terminal).ok ? 0 : 1;
}

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  auto options = parseOptions(args);
  if (!options) {
    std::cerr << "fishmap: " << options.error().message << '\n' << usageText();
    return 2;
  }
  if (options->help) {
    std::cout << usageText();
    return 0;
  }
  // At a terminal the application's console lines are marked, and kept off the prompt's line.
  // Kept for the whole process: worker threads may write a console line while it exits.
  bool prompting = options->script.empty() && isatty(STDIN_FILENO);
  static Terminal* terminal = new Terminal(std::cout, std::cerr, prompting ? "fishmap> " : "",
                                           isatty(STDERR_FILENO) != 0);
  if (terminal->marksConsole()) log::setEchoWriter([](const std::string& line) { terminal->consoleLine(line); });
  auto booted = boot(*options);
  if (!booted) {
    std::cerr << "fishmap: " << booted.error().message << '\n';
    return 3;
  }
  int code = run(*options, std::cin, *terminal, std::cerr);
  std::cout.flush();
  return code;
}

}  // namespace fm::host
