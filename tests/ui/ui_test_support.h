#pragma once

// A fresh simulated phone for each test: manual clock, no application state, default screen.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/dispatch/dispatch.h"
#include "platform/foundation/log.h"
#include "platform/foundation/phone.h"
#include "platform/ui/ui.h"

namespace fm::ui::testing {

class PhoneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dispatch::runloop::setClockMode(dispatch::runloop::ClockMode::Manual);
    dispatch::runloop::reset();
    Application::shared().reset();
    Screen::main().reset();
    NotificationCenter::defaultCenter().reset();
    setAnimationsEnabled(true);
    setTextMeasurer({});
    NavigationBar::appearance() = {};
    TabBarItem::appearance() = {};
    phone::setSystemVersion(7.0);
    log::setEcho(false);
    log::clearCaptured();
  }
  void TearDown() override {
    dispatch::runloop::runUntilIdle();
    dispatch::runloop::reset();
    Application::shared().reset();
  }

  // A key, visible window showing `root`.
  std::shared_ptr<Window> showWindow(ViewControllerRef root) {
    auto w = std::make_shared<Window>();
    w->setRootViewController(std::move(root));
    w->makeKeyAndVisible();
    dispatch::runloop::runUntilIdle();
    return w;
  }

  static void advance(double seconds) { dispatch::runloop::advance(seconds); }
  static void idle() { dispatch::runloop::runUntilIdle(); }

  static bool logHas(const std::string& part) {
    for (const auto& l : log::captured())
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
};

// A controller that writes its life cycle into a shared journal as "name:event".
class Recorder : public ViewController {
 public:
  Recorder(std::string name, std::shared_ptr<std::vector<std::string>> journal)
      : name_(std::move(name)), journal_(std::move(journal)) {}
  std::string kind() const override { return "Recorder"; }
  void viewDidLoad() override { note("didLoad"); }
  void viewWillAppear(bool) override { note("willAppear"); }
  void viewDidAppear(bool) override { note("didAppear"); }
  void viewWillDisappear(bool) override { note("willDisappear"); }
  void viewDidDisappear(bool) override { note("didDisappear"); }
  const std::string& name() const { return name_; }

 private:
  void note(const char* what) { journal_->push_back(name_ + ":" + what); }
  std::string name_;
  std::shared_ptr<std::vector<std::string>> journal_;
};

// The centre of a view in window coordinates.
inline Point centreOf(const View& v) { return v.convertPoint(v.bounds().center(), nullptr); }

}  // namespace fm::ui::testing
