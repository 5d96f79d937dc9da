#pragma once

// A fresh phone with the build's bundle and empty shared lists, for the drawer's finder tests.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/state/locations_mutable_array.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/log.h"
#include "platform/foundation/phone.h"
#include "platform/ui/application.h"
#include "platform/ui/image.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"

namespace tk::testing {

class DrawerPhoneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fm::dispatch::runloop::setClockMode(fm::dispatch::runloop::ClockMode::Manual);
    fm::dispatch::runloop::reset();
    fm::ui::Application::shared().reset();
    fm::ui::Screen::main().reset();
    fm::phone::setSystemVersion(7.0);
    fm::phone::setBundle(FISHMAP_BUNDLE_DIR);
    fm::ui::Image::clearCache();
    fm::log::setEcho(false);
    fm::log::clearCaptured();
    TKLocationsMutableArray::locationsType().removeAll();
    TKLocationsMutableArray::searchString().removeAll();
  }
  void TearDown() override {
    TKLocationsMutableArray::locationsType().removeAll();
    TKLocationsMutableArray::searchString().removeAll();
    fm::dispatch::runloop::runUntilIdle();
    fm::dispatch::runloop::reset();
    fm::ui::Application::shared().reset();
  }

  std::shared_ptr<fm::ui::Window> showWindow(fm::ui::ViewControllerRef root) {
    auto w = std::make_shared<fm::ui::Window>();
    w->setRootViewController(std::move(root));
    w->makeKeyAndVisible();
    fm::dispatch::runloop::runUntilIdle();
    w->layoutIfNeeded();
    return w;
  }

  static int logCount(const std::string& line) {
    int n = 0;
    for (const auto& l : fm::log::captured())
      if (l == line) ++n;
    return n;
  }

  static fm::Value searchText() { return TKLocationsMutableArray::searchString().last(); }
};

}  // namespace tk::testing
