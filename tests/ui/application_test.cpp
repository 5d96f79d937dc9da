#include "tests/ui/ui_test_support.h"

namespace fm::ui::testing {
namespace {

class ApplicationTest : public PhoneTest {};

class AppDelegate : public ApplicationDelegate {
 public:
  std::vector<std::string> calls;
  std::shared_ptr<Window> window;
  bool didFinishLaunching(Application& app, const Value&) override {
    calls.push_back("launched");
    window = std::make_shared<Window>(Screen::main().bounds());
    window->setRootViewController(std::make_shared<ViewController>());
    window->makeKeyAndVisible();
    app.setStatusBarStyle(StatusBarStyle::LightContent);
    return true;
  }
  void didBecomeActive(Application&) override { calls.push_back("active"); }
  void willResignActive(Application&) override { calls.push_back("resign"); }
  void didEnterBackground(Application&) override { calls.push_back("background"); }
  void willEnterForeground(Application&) override { calls.push_back("foreground"); }
  bool openURL(Application&, const std::string& url, const std::string& source, const Value&) override {
    calls.push_back("open " + url + " from " + source);
    return url.rfind("fb", 0) == 0;
  }
};

TEST_F(ApplicationTest, LaunchGoesThroughTheDelegateAsOnThePhone) {
  Screen::main().setSize({320, 480});
  auto delegate = std::make_shared<AppDelegate>();
  EXPECT_TRUE(Application::shared().launch(delegate));
  auto& app = Application::shared();
  EXPECT_EQ(app.delegateAs<AppDelegate>(), delegate);
  EXPECT_EQ(app.keyWindow(), delegate->window);
  EXPECT_EQ(app.keyWindow()->bounds(), (Rect{0, 0, 320, 480}));
  EXPECT_EQ(app.statusBarStyle(), StatusBarStyle::LightContent);
  EXPECT_EQ(app.state(), ApplicationState::Active);
  EXPECT_TRUE(app.handleOpenURL("fb123://authorize", "com.facebook.Facebook"));
  EXPECT_FALSE(app.handleOpenURL("http://example.test", ""));
  app.enterBackground();
  app.enterForeground();
  EXPECT_EQ(delegate->calls,
            (std::vector<std::string>{
                "launched", "active", "open fb123://authorize from com.facebook.Facebook",
                "open http://example.test from ", "resign", "background", "foreground", "active"}));
  // Outside addresses are not opened by this phone: recorded and answered no.
  EXPECT_FALSE(app.openURL("http://www.example.test"));
  EXPECT_EQ(app.openedURLs().size(), 1u);
}

TEST_F(ApplicationTest, OlderSystemsStartTheContentUnderTheStatusBar) {
  struct Case {
    double version;
    Rect rootFrame;
    Rect barFrame;
  } cases[] = {
      {7.0, {0, 0, 320, 568}, {0, 20, 320, 44}},
      {6.1, {0, 20, 320, 548}, {0, 0, 320, 44}},
  };
  for (const auto& c : cases) {
    phone::setSystemVersion(c.version);
    EXPECT_EQ(systemVersion(), c.version);
    auto nav = std::make_shared<NavigationController>(std::make_shared<ViewController>());
    auto w = showWindow(nav);
    w->layoutIfNeeded();
    EXPECT_EQ(nav->view()->frame(), c.rootFrame) << c.version;
    EXPECT_EQ(nav->navigationBar().frame(), c.barFrame) << c.version;
  }
  EXPECT_EQ(userInterfaceIdiom(), UserInterfaceIdiom::Phone);
}

TEST_F(ApplicationTest, NotificationCentreTellsEachObserverOnceAndForgetsRemovedOnes) {
  auto& centre = NotificationCenter::defaultCenter();
  auto a = std::make_shared<int>(0), b = std::make_shared<int>(0);
  int sender = 0, other = 0;
  std::vector<std::string> heard;
  EXPECT_TRUE(centre.addObserver(a, "changed", &sender, [&](const Notification& n) {
    heard.push_back("a" + std::to_string(n.userInfo["event"].intValue()));
  }));
  // Registering again replaces the handler instead of adding one.
  EXPECT_FALSE(centre.addObserver(a, "changed", &sender, [&](const Notification& n) {
    heard.push_back("A" + std::to_string(n.userInfo["event"].intValue()));
    centre.removeObserver(b.get());  // b is removed before its turn
  }));
  centre.addObserver(b, "changed", nullptr, [&](const Notification&) { heard.push_back("b"); });
  centre.post("changed", &other, Value::dict({{"event", 1}}));  // a watches only `sender`
  centre.post("changed", &sender, Value::dict({{"event", 2}}));
  centre.post("changed", &sender, Value::dict({{"event", 3}}));
  EXPECT_EQ(heard, (std::vector<std::string>{"b", "A2", "A3"}));
  a.reset();
  centre.post("changed", &sender);
  EXPECT_EQ(heard.size(), 3u);
  EXPECT_EQ(centre.observerCount("changed"), 0u);
}

TEST_F(ApplicationTest, TextViewsEditOnlyWhenEditable) {
  struct Listener : TextViewDelegate {
    std::vector<std::string> calls;
    void textViewDidBeginEditing(TextView&) override { calls.push_back("begin"); }
    void textViewDidChange(TextView& t) override { calls.push_back("change " + t.text()); }
    void textViewDidEndEditing(TextView&) override { calls.push_back("end"); }
  };
  auto screen = std::make_shared<ViewController>();
  auto w = showWindow(screen);
  auto listener = std::make_shared<Listener>();
  auto comment = std::make_shared<TextView>(Rect{10, 100, 300, 80});
  comment->setDelegate(listener);
  screen->view()->addSubview(comment);
  w->tapAt(centreOf(*comment));
  comment->insertText("Super loc");
  comment->endEditing(true);
  comment->setText("");
  EXPECT_EQ(listener->calls, (std::vector<std::string>{"begin", "change Super loc", "end"}));
  EXPECT_EQ(comment->text(), "");
  auto list = std::make_shared<TextView>(Rect{10, 200, 300, 80});
  list->setEditable(false);
  screen->view()->addSubview(list);
  w->tapAt(centreOf(*list));
  EXPECT_FALSE(list->isFirstResponder());
  EXPECT_FALSE(list->insertText("x"));
  EXPECT_FALSE(w->keyboard().shown);
}

}  // namespace
}  // namespace fm::ui::testing
