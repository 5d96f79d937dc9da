#include "tests/startup/startup_fixture.h"

#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <filesystem>

#include "platform/dispatch/dispatch.h"
#include "platform/foundation/log.h"
#include "platform/foundation/phone.h"
#include "platform/social/session.h"
#include "platform/ui/application.h"
#include "root/main_menu_view_controller.h"
#include "tests/support/fresh_phone.h"

namespace tk::testing {

namespace runloop = fm::dispatch::runloop;

void StartupTest::SetUp() {
  static std::atomic<int> counter{0};
  fm::log::clearCaptured();
  home =
      ::testing::TempDir() + "startup-home-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  std::filesystem::remove_all(home);
  std::filesystem::create_directories(home);
  fm::phone::setHome(home);
  fm::phone::setBundle(FISHMAP_BUNDLE_DIR);
  resetPhoneProcess();
  fm::social::simulation::setUrlOpener([](const std::string& url, const std::string& source) {
    return fm::ui::Application::shared().handleOpenURL(url, source);
  });
}

void StartupTest::TearDown() {
  endPhoneLaunch();
  app.reset();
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
