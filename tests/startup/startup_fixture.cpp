#include "tests/startup/startup_fixture.h"

#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <filesystem>

#include "core/state/zpt_manager.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/log.h"
#include "platform/foundation/phone.h"
#include "platform/foundation/settings.h"
#include "platform/maps/service.h"
#include "platform/social/session.h"
#include "platform/ui/application.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/notification_center.h"
#include "platform/ui/screen.h"
#include "platform/ui/string_table.h"
#include "platform/ui/tab_bar_controller.h"

namespace tk::testing {

namespace runloop = fm::dispatch::runloop;

void StartupTest::SetUp() {
  static std::atomic<int> counter{0};
  fm::log::setEcho(false);
  fm::log::clearCaptured();
  runloop::setClockMode(runloop::ClockMode::Manual);
  runloop::reset();
  home =
      ::testing::TempDir() + "startup-home-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  std::filesystem::remove_all(home);
  std::filesystem::create_directories(home);
  fm::phone::setHome(home);
  fm::phone::setBundle(FISHMAP_BUNDLE_DIR);
  fm::phone::setSystemVersion(7.0);
  fm::reloadSettings();
  fm::ui::reloadStringTables();
  fm::ui::Image::clearCache();
  fm::ui::Screen::main().reset();
  fm::ui::Application::shared().reset();
  fm::ui::NotificationCenter::defaultCenter().reset();
  fm::ui::NavigationBar::appearance() = {};
  fm::ui::TabBarItem::appearance() = {};
  fm::maps::resetServiceForTesting();
  fm::social::Session::resetForTests();
  fm::social::simulation::setUrlOpener([](const std::string& url, const std::string& source) {
    return fm::ui::Application::shared().handleOpenURL(url, source);
  });
  ZPTManager::resetForTests();
}

void StartupTest::TearDown() {
  // The root lives in the application state; let it go with this test's application.
  ZPTManager::sharedManager().setMainTabMenu(nullptr);
  ZPTManager::sharedManager().setAccountPage(nullptr);
  app.reset();
  fm::ui::Application::shared().reset();
  fm::social::Session::resetForTests();
  runloop::reset();
  std::filesystem::remove_all(home);
}

std::shared_ptr<AppDelegate> StartupTest::launch() {
  auto delegate = makeApplicationDelegate();
  EXPECT_TRUE(fm::ui::Application::shared().launch(delegate));
  app = std::dynamic_pointer_cast<AppDelegate>(delegate);
  runloop::runUntilIdle();
  return app;
}

std::vector<std::shared_ptr<fm::ui::AlertView>> StartupTest::alerts() const {
  std::vector<std::shared_ptr<fm::ui::AlertView>> out;
  auto window = fm::ui::Application::shared().keyWindow();
  if (!window) return out;
  for (const auto& v : window->overlays()) {
    if (auto alert = std::dynamic_pointer_cast<fm::ui::AlertView>(v); alert && alert->isVisible())
      out.push_back(alert);
  }
  return out;
}

bool StartupTest::logged(const std::string& line) const {
  auto lines = fm::log::captured();
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

}  // namespace tk::testing
