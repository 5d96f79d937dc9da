#include "tests/ui/ui_test_support.h"

#include "platform/drawer/drawer_container.h"

namespace fm::ui::testing {
namespace {

using Journal = std::shared_ptr<std::vector<std::string>>;

class ControllerTest : public PhoneTest {
 protected:
  Journal journal = std::make_shared<std::vector<std::string>>();
  std::shared_ptr<Recorder> make(const std::string& name) {
    return std::make_shared<Recorder>(name, journal);
  }
  std::vector<std::string> take() {
    auto out = *journal;
    journal->clear();
    return out;
  }
};

TEST_F(ControllerTest, PushAndPopSendAppearanceCallsInThePlatformsOrder) {
  auto a = make("A"), b = make("B"), c = make("C");
  auto nav = std::make_shared<NavigationController>(a);
  auto w = showWindow(nav);
  EXPECT_EQ(take(), (std::vector<std::string>{"A:didLoad", "A:willAppear", "A:didAppear"}));

  struct Step {
    std::string what;
    std::function<void()> act;
    std::vector<std::string> expected;
  };
  std::vector<Step> steps = {
      {"push B unanimated",
       [&] { nav->pushViewController(b, false); },
       {"B:didLoad", "A:willDisappear", "B:willAppear", "A:didDisappear", "B:didAppear"}},
      {"push C animated",
       [&] { nav->pushViewController(c, true); },
       {"C:didLoad", "B:willDisappear", "C:willAppear"}},
      {"0.34 s later", [&] { advance(0.34); }, {}},
      {"transition over", [&] { advance(0.01); }, {"B:didDisappear", "C:didAppear"}},
      {"pop animated",
       [&] { EXPECT_EQ(nav->popViewController(true), c); },
       {"C:willDisappear", "B:willAppear"}},
      {"pop over", [&] { advance(0.35); }, {"C:didDisappear", "B:didAppear"}},
      {"pop to root",
       [&] { nav->popToRootViewController(false); },
       {"B:willDisappear", "A:willAppear", "B:didDisappear", "A:didAppear"}},
      {"pop at the root", [&] { EXPECT_EQ(nav->popViewController(true), nullptr); }, {}},
  };
  for (auto& s : steps) {
    s.act();
    EXPECT_EQ(take(), s.expected) << s.what;
  }
  EXPECT_EQ(nav->viewControllers(), (std::vector<ViewControllerRef>{a}));
  EXPECT_EQ(c->parent(), nullptr);
  EXPECT_EQ(c->viewIfLoaded()->superview(), nullptr);
  EXPECT_EQ(a->view()->superview(), nav->view().get());
}

TEST_F(ControllerTest, PoppedScreenStillKnowsItsNavigationWhileDisappearing) {
  struct Leaving : Recorder {
    using Recorder::Recorder;
    bool hadNavigation = false;
    void viewWillDisappear(bool animated) override {
      hadNavigation = navigationController() != nullptr;
      Recorder::viewWillDisappear(animated);
    }
  };
  auto a = make("A");
  auto b = std::make_shared<Leaving>("B", journal);
  auto nav = std::make_shared<NavigationController>(a);
  auto w = showWindow(nav);
  nav->pushViewController(b, false);
  nav->popViewController(false);
  EXPECT_TRUE(b->hadNavigation);
  EXPECT_EQ(b->navigationController(), nullptr);
}

TEST_F(ControllerTest, PushWhileAnimatingFinishesTheRunningTransitionFirst) {
  auto a = make("A"), b = make("B"), c = make("C");
  auto nav = std::make_shared<NavigationController>(a);
  auto w = showWindow(nav);
  take();
  nav->pushViewController(b, true);
  nav->pushViewController(c, true);
  EXPECT_EQ(take(),
            (std::vector<std::string>{"B:didLoad", "A:willDisappear", "B:willAppear", "A:didDisappear",
                                      "B:didAppear", "C:didLoad", "B:willDisappear", "C:willAppear"}));
  advance(1);
  EXPECT_EQ(take(), (std::vector<std::string>{"B:didDisappear", "C:didAppear"}));
  // A controller already on a stack is refused.
  nav->pushViewController(b, false);
  EXPECT_TRUE(logHas("cannot be pushed"));
  EXPECT_EQ(nav->viewControllers().size(), 3u);
}

TEST_F(ControllerTest, NavigationBarShowsTheTopItemAndABackButtonThatPops) {
  auto a = make("A"), b = make("B");
  a->setTitle("Hartă");
  b->setTitle("Locații");
  auto nav = std::make_shared<NavigationController>(a);
  auto w = showWindow(nav);
  nav->pushViewController(b, false);
  w->layoutIfNeeded();
  auto& bar = nav->navigationBar();
  EXPECT_EQ(bar.text(), "Locații");
  ASSERT_NE(bar.backButton(), nullptr);
  EXPECT_EQ(bar.backButton()->text(), "Hartă");
  w->tapAt(centreOf(*bar.backButton()));
  EXPECT_EQ(nav->topViewController(), a);
  // A left item replaces the back button; a title view replaces the title.
  int pressed = 0;
  nav->pushViewController(b, false);
  b->navigationItem().setLeftBarButtonItem(std::make_shared<BarButtonItem>(
      "Înapoi", BarButtonItemStyle::Bordered, [&](BarButtonItem&) { ++pressed; }));
  auto logo = std::make_shared<ImageView>(Rect{0, 0, 120, 30});
  b->navigationItem().setTitleView(logo);
  w->layoutIfNeeded();
  EXPECT_EQ(bar.backButton(), nullptr);
  EXPECT_EQ(bar.titleDisplay(), logo);
  EXPECT_EQ(logo->frame(), (Rect{100, 7, 120, 30}));
  auto button =
      findView(nav->view(), [](const View& v) { return v.kind() == "BarButton" && v.text() == "Înapoi"; });
  ASSERT_NE(button, nullptr);
  w->tapAt(centreOf(*button));
  EXPECT_EQ(pressed, 1);
  EXPECT_EQ(nav->topViewController(), b);
}

TEST_F(ControllerTest, OpaqueBarPutsContentUnderItAndHiddenBarGivesAllTheScreen) {
  auto a = make("A");
  auto nav = std::make_shared<NavigationController>(a);
  auto w = showWindow(nav);
  nav->navigationBar().setTranslucent(false);
  w->layoutIfNeeded();
  EXPECT_EQ(nav->navigationBar().frame(), (Rect{0, 20, 320, 44}));
  EXPECT_EQ(a->view()->frame(), (Rect{0, 64, 320, 504}));
  nav->setNavigationBarHidden(true, false);
  w->layoutIfNeeded();
  EXPECT_EQ(a->view()->frame(), (Rect{0, 0, 320, 568}));
}

// Translucent bars are the default from system 7 on; before, a screen's content starts under
// its bars unless the bars were made translucent.
TEST_F(ControllerTest, BarsAreOpaqueUnlessToldOtherwiseBeforeSystem7) {
  struct Case {
    double version;
    bool translucent;
    Rect content;  // in the navigation controller's view
  } cases[] = {
      {7.0, true, {0, 0, 320, 568}},  // under both bars: the whole screen
      {7.1, true, {0, 0, 320, 568}},
      {6.1, false, {0, 44, 320, 455}},  // between the bars (the status bar is above the window's content)
  };
  for (const auto& c : cases) {
    phone::setSystemVersion(c.version);
    auto a = make("A");
    auto nav = std::make_shared<NavigationController>(a);
    auto tabs = std::make_shared<TabBarController>();
    tabs->setViewControllers({nav});
    auto w = showWindow(tabs);
    w->layoutIfNeeded();
    EXPECT_EQ(nav->navigationBar().isTranslucent(), c.translucent) << c.version;
    EXPECT_EQ(tabs->tabBar().isTranslucent(), c.translucent) << c.version;
    EXPECT_EQ(a->view()->frame(), c.content) << c.version;
    nav->navigationBar().setTranslucent(!c.translucent);  // what a screen sets stays set
    EXPECT_EQ(nav->navigationBar().isTranslucent(), !c.translucent) << c.version;
  }
}

TEST_F(ControllerTest, AppWideBarAppearanceReachesBarsMadeBeforeItWasSet) {
  auto nav = std::make_shared<NavigationController>(make("A"));  // made first, as start-up does
  nav->navigationBar().setTranslucent(false);                    // set on the bar: it stays
  auto& a = NavigationBar::appearance();
  a.tintColor = Color::rgb(0x07, 0x60, 0x66);
  a.barStyle = BarStyle::Black;
  a.translucent = true;
  a.alpha = 1;
  auto w = showWindow(nav);
  auto& bar = nav->navigationBar();
  EXPECT_EQ(bar.tintColor(), std::optional<Color>(Color::rgb(0x07, 0x60, 0x66)));
  EXPECT_EQ(bar.barStyle(), BarStyle::Black);
  EXPECT_FALSE(bar.isTranslucent());
  EXPECT_EQ(bar.titleColor(), Color::white());  // a black bar titles in white
}

TEST_F(ControllerTest, PresentingOverAnEditingScreenTakesTheKeyboardDown) {
  auto a = make("A");
  auto w = showWindow(std::make_shared<NavigationController>(a));
  auto field = std::make_shared<TextField>(Rect{10, 100, 200, 30});
  a->view()->addSubview(field);
  ASSERT_TRUE(field->becomeFirstResponder());
  a->present(make("Login"), false);
  EXPECT_FALSE(w->keyboard().shown);
  EXPECT_FALSE(field->isFirstResponder());
}

TEST_F(ControllerTest, TabSwitchDisappearsTheOldTabAndAppearsTheNew) {
  auto a = make("A"), b = make("B");
  auto navA = std::make_shared<NavigationController>(a), navB = std::make_shared<NavigationController>(b);
  auto tabs = std::make_shared<TabBarController>();
  tabs->setViewControllers({navA, navB});
  auto w = showWindow(tabs);
  EXPECT_EQ(take(), (std::vector<std::string>{"A:didLoad", "A:willAppear", "A:didAppear"}));
  tabs->setSelectedIndex(1);
  EXPECT_EQ(take(), (std::vector<std::string>{"B:didLoad", "A:willDisappear", "B:willAppear",
                                              "A:didDisappear", "B:didAppear"}));
  EXPECT_EQ(a->tabBarController(), tabs);
  // Out of range: nothing changes, the console says why.
  tabs->setSelectedIndex(4);
  EXPECT_EQ(tabs->selectedIndex(), 1);
  EXPECT_TRUE(logHas("Tab 4 does not exist"));
  // A disabled tab item does not answer a tap.
  a->tabBarItem()->setEnabled(false);
  w->layoutIfNeeded();
  auto tabButton = findView(tabs->view(), [](const View& v) {
    auto b = dynamic_cast<const TabBarButton*>(&v);
    return b && b->index() == 0;
  });
  ASSERT_NE(tabButton, nullptr);
  w->tapAt(centreOf(*tabButton));
  EXPECT_EQ(tabs->selectedIndex(), 1);
  a->tabBarItem()->setEnabled(true);
  w->tapAt(centreOf(*tabButton));
  EXPECT_EQ(tabs->selectedIndex(), 0);
  EXPECT_EQ(take(),
            (std::vector<std::string>{"B:willDisappear", "A:willAppear", "B:didDisappear", "A:didAppear"}));
}

// The whole root of the application: a drawer around a tab bar of navigations.
class ModalTest : public ControllerTest {
 protected:
  void SetUp() override {
    ControllerTest::SetUp();
    map = make("Map");
    places = make("Places");
    menu = make("Menu");
    finder = make("Finder");
    tabs = std::make_shared<TabBarController>();
    tabs->setViewControllers(
        {std::make_shared<NavigationController>(map), std::make_shared<NavigationController>(places)});
    drawer = drawer::DrawerContainer::make(tabs, finder, menu);
    w = showWindow(drawer);
    take();
  }
  std::shared_ptr<Recorder> map, places, menu, finder;
  std::shared_ptr<TabBarController> tabs;
  std::shared_ptr<drawer::DrawerContainer> drawer;
  std::shared_ptr<Window> w;
};

TEST_F(ModalTest, ModalFromANestedChildCoversTheWindowAndDismissalFromInsideRestores) {
  EXPECT_EQ(tabs->parent(), drawer);  // the container is the tab bar's parent
  auto page = make("Page");
  auto pageNav = std::make_shared<NavigationController>(page);
  map->present(pageNav, false);
  EXPECT_EQ(take(), (std::vector<std::string>{"Page:didLoad", "Map:willDisappear", "Finder:willDisappear",
                                              "Menu:willDisappear", "Page:willAppear", "Map:didDisappear",
                                              "Finder:didDisappear", "Menu:didDisappear", "Page:didAppear"}));
  EXPECT_EQ(w->topViewController(), pageNav);
  EXPECT_EQ(pageNav->presentingViewController(), drawer);
  w->layoutIfNeeded();
  EXPECT_EQ(pageNav->view()->frameInWindow(), w->bounds());
  auto hit = w->hitTest({160, 300});
  ASSERT_NE(hit, nullptr);
  EXPECT_TRUE(hit->isDescendantOf(pageNav->view().get()));

  // A screen pushed inside the presented navigation dismisses the whole presentation.
  auto inner = make("Inner");
  pageNav->pushViewController(inner, false);
  take();
  bool completed = false;
  inner->dismiss(false, [&] { completed = true; });
  EXPECT_TRUE(completed);
  EXPECT_EQ(take(), (std::vector<std::string>{"Inner:willDisappear", "Map:willAppear", "Finder:willAppear",
                                              "Menu:willAppear", "Inner:didDisappear", "Map:didAppear",
                                              "Finder:didAppear", "Menu:didAppear"}));
  EXPECT_EQ(w->topViewController(), drawer);
  EXPECT_EQ(pageNav->viewIfLoaded()->superview(), nullptr);
  EXPECT_EQ(drawer->presentedViewController(), nullptr);
  EXPECT_TRUE(w->hitTest({160, 300})->isDescendantOf(map->view().get()));
}

TEST_F(ModalTest, PresentingFromTheOpenDrawerKeepsItOpenAfterDismissal) {
  drawer->toggleRight();
  advance(0.2);
  ASSERT_EQ(drawer->state(), drawer::kRightOpen);
  take();
  auto page = make("Terms");
  auto pageNav = std::make_shared<NavigationController>(page);
  menu->present(pageNav, true);
  EXPECT_EQ(w->topViewController(), pageNav);
  advance(kModalDuration);
  EXPECT_EQ(page->appearanceState(), AppearanceState::Appeared);
  page->dismiss(false);
  EXPECT_EQ(drawer->state(), drawer::kRightOpen);
  EXPECT_EQ(menu->appearanceState(), AppearanceState::Appeared);
  EXPECT_EQ(map->appearanceState(), AppearanceState::Appeared);
}

TEST_F(ModalTest, AnimatedDismissalRunsItsCompletionAfterTheTransition) {
  auto pageNav = std::make_shared<NavigationController>(make("Page"));
  map->present(pageNav, false);
  bool completed = false;
  pageNav->dismiss(true, [&] { completed = true; });
  advance(kModalDuration - 0.01);
  EXPECT_FALSE(completed);
  EXPECT_NE(pageNav->viewIfLoaded()->superview(), nullptr);  // still sliding away
  advance(0.01);
  EXPECT_TRUE(completed);
  EXPECT_EQ(pageNav->viewIfLoaded()->superview(), nullptr);
  // Dismissing with nothing presented still runs the completion.
  completed = false;
  map->dismiss(false, [&] { completed = true; });
  idle();
  EXPECT_TRUE(completed);
}

TEST_F(ModalTest, ScreenInsideAPresentationFindsThePresentersTabBar) {
  auto inner = make("Inner");
  auto nav = std::make_shared<NavigationController>(inner);
  tabs->present(nav, false);
  EXPECT_EQ(inner->tabBarController(), tabs);
  EXPECT_EQ(inner->navigationController(), nav);
}

// A resource that makes a panel view and a non-view helper wired to its owner.
struct Helper : InterfaceObject {
  std::weak_ptr<ViewController> owner;
};
class Panel : public ViewController {
 public:
  using ViewController::ViewController;
  std::shared_ptr<Helper> listener;
  std::shared_ptr<Label> caption;
};

TEST_F(ControllerTest, InterfaceResourcesBuildViewsAndWireObjectsToTheOwner) {
  registerInterface("PanelLayout", [](const InterfaceObjectRef& owner) -> TopLevelObjects {
    auto panel = std::dynamic_pointer_cast<Panel>(owner);
    auto root = std::make_shared<View>(Rect{0, 0, 320, 200});
    auto caption = std::make_shared<Label>(Rect{10, 10, 300, 20});
    caption->setTag(2);
    root->addSubview(caption);
    auto helper = std::make_shared<Helper>();
    helper->owner = panel;
    if (panel) {
      panel->caption = caption;
      panel->listener = helper;
    }
    return {root, helper};
  });
  auto panel = std::make_shared<Panel>("PanelLayout");
  auto view = panel->view();
  EXPECT_EQ(view->frame(), (Rect{0, 0, 320, 200}));
  EXPECT_EQ(view->viewWithTag(2), panel->caption);
  ASSERT_NE(panel->listener, nullptr);
  EXPECT_EQ(panel->listener->owner.lock(), panel);

  auto objects = loadInterface("PanelLayout", nullptr);
  ASSERT_TRUE(objects.has_value());
  EXPECT_NE(firstOfType<Helper>(*objects), nullptr);
  EXPECT_NE(firstOfType<View>(*objects), nullptr);

  // A name with no resource: a clear console line and a plain view, not a crash.
  auto missing = std::make_shared<ViewController>("NoSuchLayout");
  EXPECT_NE(missing->view(), nullptr);
  EXPECT_TRUE(logHas("NoSuchLayout"));
  EXPECT_FALSE(loadInterface("NoSuchLayout", nullptr).has_value());
}

TEST_F(ControllerTest, ReplacingTheViewAfterLoadPutsTheNewOneInItsPlace) {
  auto a = make("A");
  auto nav = std::make_shared<NavigationController>(a);
  auto w = showWindow(nav);
  auto old = a->view();
  auto replacement = std::make_shared<View>();
  a->setView(replacement);
  EXPECT_EQ(old->superview(), nullptr);
  EXPECT_EQ(replacement->superview(), nav->view().get());
  EXPECT_EQ(replacement->frame(), old->frame());
  a->setView(old);
  EXPECT_EQ(old->superview(), nav->view().get());
}

TEST_F(ControllerTest, RotationAsksTheVisibleScreenAndCallsItInsideTheAnimation) {
  struct Gallery : Recorder {
    using Recorder::Recorder;
    int supportedInterfaceOrientations() const override { return orientations::All; }
    std::vector<Size> seen;
    void willAnimateRotationToInterfaceOrientation(InterfaceOrientation, double) override {
      seen.push_back(view()->window()->bounds().size);
    }
  };
  auto a = make("A");
  auto nav = std::make_shared<NavigationController>(a);
  auto w = showWindow(nav);
  w->rotate(InterfaceOrientation::LandscapeLeft);
  EXPECT_EQ(w->orientation(), InterfaceOrientation::Portrait);  // A is portrait only
  auto g = std::make_shared<Gallery>("G", journal);
  nav->pushViewController(g, false);
  w->rotate(InterfaceOrientation::LandscapeLeft);
  EXPECT_EQ(w->orientation(), InterfaceOrientation::LandscapeLeft);
  ASSERT_EQ(g->seen.size(), 1u);
  EXPECT_EQ(g->seen[0], (Size{568, 320}));
}

// Going back from a screen turned to landscape to one that shows only in portrait turns the
// window back along with the pop; the screen below hears the rotation and is laid out for it.
TEST_F(ControllerTest, APopToAPortraitScreenTurnsTheWindowBack) {
  struct Page : Recorder {
    using Recorder::Recorder;
    std::vector<std::string> calls;
    void willAnimateRotationToInterfaceOrientation(InterfaceOrientation to, double) override {
      calls.push_back(isPortrait(to) ? "animate to portrait" : "animate to landscape");
    }
  };
  struct Gallery : Recorder {
    using Recorder::Recorder;
    int supportedInterfaceOrientations() const override { return orientations::All; }
  };
  auto page = std::make_shared<Page>("Loc", journal);
  auto nav = std::make_shared<NavigationController>(page);
  auto w = showWindow(nav);
  nav->pushViewController(std::make_shared<Gallery>("Galerie", journal), false);
  w->rotate(InterfaceOrientation::LandscapeRight, 0.4);
  advance(1);
  ASSERT_EQ(w->orientation(), InterfaceOrientation::LandscapeRight);

  nav->popViewController(true);
  advance(1);
  EXPECT_EQ(w->orientation(), InterfaceOrientation::Portrait);
  EXPECT_EQ(page->calls, std::vector<std::string>{"animate to portrait"});
  w->layoutIfNeeded();
  EXPECT_EQ(page->view()->frameInWindow().size, (Size{320, 568}));

  // A pop that lands on a screen showing in the window's orientation turns nothing.
  nav->pushViewController(std::make_shared<Gallery>("Galerie", journal), false);
  nav->popViewController(false);
  EXPECT_EQ(page->calls.size(), 1u);
}

TEST_F(ControllerTest, RotationReachesAScreenUnderDrawerTabsAndNavigation) {
  struct Gallery : Recorder {
    using Recorder::Recorder;
    int supportedInterfaceOrientations() const override { return orientations::AllButUpsideDown; }
    std::vector<std::string> calls;
    Size boundsWhileAnimating;
    void willRotateToInterfaceOrientation(InterfaceOrientation, double) override { calls.push_back("will"); }
    void willAnimateRotationToInterfaceOrientation(InterfaceOrientation, double) override {
      calls.push_back("animate");
      boundsWhileAnimating = view()->bounds().size;
    }
    void didRotateFromInterfaceOrientation(InterfaceOrientation from) override {
      calls.push_back(from == InterfaceOrientation::Portrait ? "did from portrait" : "did");
    }
  };
  auto first = make("Harta");
  auto nav = std::make_shared<NavigationController>(first);
  auto tabs = std::make_shared<TabBarController>();
  tabs->setViewControllers({nav});
  auto container = drawer::DrawerContainer::make(tabs, make("Stânga"), make("Dreapta"));
  auto w = showWindow(container);
  auto gallery = std::make_shared<Gallery>("Galerie", journal);
  nav->pushViewController(gallery, false);
  idle();

  w->rotate(InterfaceOrientation::LandscapeLeft, 0.4);
  EXPECT_EQ(w->orientation(), InterfaceOrientation::LandscapeLeft);
  EXPECT_EQ(gallery->calls, (std::vector<std::string>{"will", "animate"}));
  advance(0.4);
  EXPECT_EQ(gallery->calls, (std::vector<std::string>{"will", "animate", "did from portrait"}));
  w->layoutIfNeeded();
  EXPECT_EQ(container->view()->bounds().size, (Size{568, 320}));
  EXPECT_EQ(gallery->view()->window(), w.get());
  EXPECT_EQ(gallery->view()->frameInWindow().width(), 568);
  EXPECT_EQ(gallery->boundsWhileAnimating.width, 568);
  // Upside down is not among the gallery's: the phone turns, the screen does not.
  w->rotate(InterfaceOrientation::PortraitUpsideDown);
  EXPECT_EQ(w->orientation(), InterfaceOrientation::LandscapeLeft);
}

TEST_F(ControllerTest, TapRecognisersLeaveControlsAndTextInputsTheirTaps) {
  auto root = std::make_shared<View>(Rect{0, 0, 320, 568});
  auto screen = std::make_shared<ViewController>();
  screen->setView(root);
  auto w = showWindow(screen);
  auto comment = std::make_shared<TextView>(Rect{10, 100, 300, 80});
  auto field = std::make_shared<TextField>(Rect{10, 200, 300, 40});
  auto button = std::make_shared<Button>(Rect{10, 260, 300, 40});
  auto caption = std::make_shared<Label>(Rect{10, 320, 300, 40});
  for (const ViewRef& v : std::vector<ViewRef>{comment, field, button, caption}) root->addSubview(v);
  int pressed = 0, endEditingTaps = 0;
  button->addAction(ControlEvent::TouchUpInside, [&](Control&) { ++pressed; });
  auto tap = std::make_shared<TapGestureRecognizer>([&](TapGestureRecognizer&) {
    ++endEditingTaps;
    root->endEditing(true);
  });
  root->addGestureRecognizer(tap);  // cancels touches, the platform's default
  ASSERT_TRUE(tap->cancelsTouchesInView());

  w->tapAt(centreOf(*comment));
  EXPECT_TRUE(comment->isFirstResponder());
  EXPECT_EQ(endEditingTaps, 0);
  w->tapAt(centreOf(*field));
  EXPECT_TRUE(field->isFirstResponder());
  w->tapAt(centreOf(*button));
  EXPECT_EQ(pressed, 1);
  EXPECT_EQ(endEditingTaps, 0);
  // Anywhere else the recogniser takes the tap and editing ends.
  w->tapAt(centreOf(*caption));
  EXPECT_EQ(endEditingTaps, 1);
  EXPECT_EQ(w->firstResponder(), nullptr);
}

}  // namespace
}  // namespace fm::ui::testing
