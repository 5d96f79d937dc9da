#pragma once

// A fresh phone for each test: a new home folder, the build's bundle, the manual clock, a new
// application object, social sign-in and application state. Callbacks of the social network
// reach the application the way the host wires them: through the application object.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/startup/app_delegate.h"
#include "platform/ui/alert_view.h"

namespace tk::testing {

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Launches the application as the host does; answers the delegate.
  std::shared_ptr<AppDelegate> launch();
  // The alerts up now, oldest first.
  std::vector<std::shared_ptr<fm::ui::AlertView>> alerts() const;
  bool logged(const std::string& line) const;

  std::shared_ptr<AppDelegate> app;
  std::string home;
};

}  // namespace tk::testing
