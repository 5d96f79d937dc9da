// The driver against a small screen built from the platform's own views: what a script can
// find, tap, type and answer, and what it is told when something is not there.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>

#include "platform/automation/driver.h"
#include "platform/automation/golden.h"
#include "platform/automation/registry.h"
#include "platform/dispatch/dispatch.h"
#include "platform/drawer/drawer_container.h"
#include "platform/foundation/files.h"
#include "platform/foundation/log.h"
#include "platform/foundation/phone.h"
#include "platform/render/renderer.h"
#include "platform/ui/action_sheet.h"
#include "platform/ui/activity_indicator.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/picker_view.h"
#include "platform/ui/screen.h"
#include "platform/ui/segmented_control.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/table_view.h"
#include "platform/ui/text_field.h"
#include "platform/ui/toolbar.h"
#include "platform/ui/web_view.h"
#include "platform/ui/window.h"

#ifndef FISHMAP_AUTOMATION_GOLDEN_DIR
#define FISHMAP_AUTOMATION_GOLDEN_DIR "golden"
#endif

namespace fm::automation {
namespace {

// A bundle folder of its own holding a plain picture under each of the file names, made the
// phone's bundle (with the image cache emptied, so that named images come from it); removed when
// it ends.
class PictureBundle {
 public:
  PictureBundle(const std::string& name, ui::Size size, std::initializer_list<const char*> pictures)
      : dir_(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(dir_);
    for (const char* picture : pictures) {
      auto png = ui::Image::filled(size, 1, 10, 20, 30)->pngData();
      written_ = written_ && png.ok() && files::writeAtomically((dir_ / picture).string(), *png).ok();
    }
    phone::setBundle(dir_.string());
    ui::Image::clearCache();
  }
  ~PictureBundle() {
    ui::Image::clearCache();
    std::filesystem::remove_all(dir_);
  }
  PictureBundle(const PictureBundle&) = delete;
  PictureBundle& operator=(const PictureBundle&) = delete;

  // Whether every picture was written.
  bool written() const { return written_; }

 private:
  std::filesystem::path dir_;
  bool written_ = true;
};

struct Recorder : ui::AlertViewDelegate, ui::ActionSheetDelegate {
  int alertIndex = -1;
  int sheetIndex = -1;
  void alertViewClickedButton(ui::AlertView&, int index) override { alertIndex = index; }
  void actionSheetClickedButton(ui::ActionSheet&, int index) override { sheetIndex = index; }
};

class Places : public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  int numberOfSections(ui::TableView&) override { return 2; }
  int numberOfRows(ui::TableView&, int section) override { return section == 0 ? 3 : 30; }
  ui::TableViewCellRef cellForRow(ui::TableView& table, ui::IndexPath ip) override {
    auto cell = table.dequeueReusableCell("Loc");
    if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::CellStyle::Default, "Loc");
    cell->textLabel()->setText("Loc " + std::to_string(ip.section) + "." + std::to_string(ip.row));
    cell->setUserInteractionEnabled(ip != deaf);
    return cell;
  }
  void didSelectRow(ui::TableView&, ui::IndexPath ip) override { selected.push_back(ip); }
  std::vector<ui::IndexPath> selected;
  ui::IndexPath deaf{-1, -1};  // the row whose cell ignores touches
};

// A form screen: a title, a field with a keyboard toolbar, buttons (one twice, one disabled).
class FormController : public ui::ViewController {
 public:
  void loadView() override {
    auto root = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 568});
    root->setBackgroundColor(Color::white());
    auto title = std::make_shared<ui::Label>(ui::Rect{20, 80, 280, 30});
    title->setText("Autentificare");
    root->addSubview(title);
    email = std::make_shared<ui::TextField>(ui::Rect{20, 120, 280, 30});
    email->setPlaceholder("E-mail");
    email->setTag(212);
    email->setBorderStyle(ui::TextBorderStyle::RoundedRect);
    auto bar = std::make_shared<ui::Toolbar>(ui::Rect{0, 0, 320, 44});
    segments = std::make_shared<ui::SegmentedControl>(std::vector<std::string>{"Precedentul", "Următorul"});
    segments->setMomentary(true);
    segments->sizeToFit();
    segments->addAction(ui::ControlEvent::ValueChanged, [this](ui::Control& c) {
      toolbarPresses.push_back(static_cast<ui::SegmentedControl&>(c).selectedSegmentIndex());
    });
    bar->setItems(
        {std::make_shared<ui::BarButtonItem>(segments), ui::BarButtonItem::flexibleSpace(),
         std::make_shared<ui::BarButtonItem>(ui::BarButtonSystemItem::Done,
                                             [this](ui::BarButtonItem&) { toolbarPresses.push_back(2); })});
    email->setInputAccessoryView(bar);
    root->addSubview(email);
    auto send = std::make_shared<ui::Button>(ui::Rect{20, 170, 130, 40});
    send->setTitle("Trimite");
    send->addAction(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { ++sends; });
    root->addSubview(send);
    auto again = std::make_shared<ui::Button>(ui::Rect{170, 170, 130, 40});
    again->setTitle("Trimite");
    again->setTag(7);
    again->addAction(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { ++sends; });
    root->addSubview(again);
    auto off = std::make_shared<ui::Button>(ui::Rect{20, 220, 130, 40});
    off->setTitle("Șterge");
    off->setEnabled(false);
    root->addSubview(off);
    setView(root);
  }
  std::shared_ptr<ui::TextField> email;
  std::shared_ptr<ui::SegmentedControl> segments;
  std::vector<int> toolbarPresses;
  int sends = 0;
};

class DriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dispatch::runloop::setClockMode(dispatch::runloop::ClockMode::Manual);
    dispatch::runloop::reset();
    log::setEcho(false);
    ui::Application::shared().reset();
    ui::Screen::main().reset();
    render::installTextMeasurer();
    registerScreenCommands();

    form = std::make_shared<FormController>();
    formNav = std::make_shared<ui::NavigationController>(form);
    form->setTitle("Intră");
    places = std::make_shared<Places>();
    table = std::make_shared<ui::TableViewController>();
    table->setTitle("Locații");
    listNav = std::make_shared<ui::NavigationController>(table);
    tabs = std::make_shared<ui::TabBarController>();
    tabs->setViewControllers({formNav, listNav});
    // Opaque bars, as the application sets them: content starts below the bars.
    formNav->navigationBar().setTranslucent(false);
    listNav->navigationBar().setTranslucent(false);
    tabs->tabBar().setTranslucent(false);
    window = std::make_shared<ui::Window>(ui::Screen::main().bounds());
    window->setRootViewController(tabs);
    window->makeKeyAndVisible();
    ui::Application::shared().setKeyWindow(window);
    table->tableView()->setDataSource(places);
    table->tableView()->setDelegate(places);
    table->tableView()->reloadData();
    settle();
  }
  void TearDown() override {
    ui::Application::shared().reset();
    dispatch::runloop::reset();
    log::setEcho(true);
  }

  std::shared_ptr<FormController> form;
  std::shared_ptr<ui::NavigationController> formNav, listNav;
  std::shared_ptr<Places> places;
  std::shared_ptr<ui::TableViewController> table;
  std::shared_ptr<ui::TabBarController> tabs;
  std::shared_ptr<ui::Window> window;
  Recorder recorder;
};

TEST_F(DriverTest, TapFindsOneVisibleEnabledViewOrSaysWhy) {
  struct Case {
    const char* target;
    bool ok;
    const char* message;
  } cases[] = {
      {"#7", true, ""},
      {"Trimite", false, "2 visible views show \"Trimite\": Button at (20,"},
      {"Șterge", false, "the view that shows \"Șterge\" is disabled"},
      {"Înregistrare", false, "no visible view shows \"Înregistrare\"; on screen: "},
      {"#999", false, "no visible view carries the tag 999"},
  };
  for (const auto& c : cases) {
    auto s = tap(c.target);
    EXPECT_EQ(s.ok(), c.ok) << c.target;
    if (!c.ok) {
      EXPECT_NE(s.error().message.find(c.message), std::string::npos) << s.error().message;
    }
  }
  EXPECT_EQ(form->sends, 1);
  // What is on screen is listed, the tab titles and the title label among it.
  auto missing = tap("Înregistrare");
  EXPECT_NE(missing.error().message.find("\"Autentificare\""), std::string::npos);
}

// The form with controls that show no text, named by bundle images.
class TextlessControlsTest : public DriverTest {
 protected:
  void SetUp() override {
    DriverTest::SetUp();
    bundle.emplace("fishmap-textless", ui::Size{20, 20},
                   std::initializer_list<const char*>{"logoutFromAccountBtn.png", "pin_3@2x.png",
                                                      "friendsNavigationBarButtonItem.png"});
    ASSERT_TRUE(bundle->written());
  }
  void TearDown() override {
    bundle.reset();
    DriverTest::TearDown();
  }
  std::optional<PictureBundle> bundle;
};

TEST_F(TextlessControlsTest, ATapThatFindsNothingNamesTheControlsWithoutTextByImageAndTag) {
  // A button by its image and tag, one by its tag alone, one by its image alone, and a bar item
  // by its image (the navigation bar's right item).
  auto logout = std::make_shared<ui::Button>(ui::Rect{20, 280, 40, 40});
  logout->setImage(ui::Image::named("logoutFromAccountBtn"));
  logout->setTag(5);
  form->view()->addSubview(logout);
  auto tagged = std::make_shared<ui::Button>(ui::Rect{80, 280, 40, 40});
  tagged->setTag(9);
  form->view()->addSubview(tagged);
  auto pictured = std::make_shared<ui::Button>(ui::Rect{140, 280, 40, 40});
  pictured->setImage(ui::Image::named("pin_3"));
  form->view()->addSubview(pictured);
  form->navigationItem().setRightBarButtonItem(std::make_shared<ui::BarButtonItem>(
      ui::Image::named("friendsNavigationBarButtonItem"), ui::BarButtonItemStyle::Plain, [](ui::BarButtonItem&) {}));
  // Not listed: a hidden one, one with a text (among the texts), the field (its placeholder).
  auto hidden = std::make_shared<ui::Button>(ui::Rect{200, 280, 40, 40});
  hidden->setTag(11);
  hidden->setHidden(true);
  form->view()->addSubview(hidden);
  settle();

  for (const char* target : {"Ieșire", "#404", "@logout"}) {
    auto missing = tap(target);
    ASSERT_FALSE(missing.ok()) << target;
    const std::string& message = missing.error().message;
    EXPECT_NE(message.find("; controls without text: "), std::string::npos) << message;
    for (const char* listed : {"@logoutFromAccountBtn #5", "#9", "@pin_3", "@friendsNavigationBarButtonItem"})
      EXPECT_NE(message.find(listed), std::string::npos) << listed << " in: " << message;
    for (const char* unlisted : {"#11", "#7", "#212"})
      EXPECT_EQ(message.find(unlisted), std::string::npos) << unlisted << " in: " << message;
  }
  // What it lists can be tapped as listed.
  int logouts = 0;
  logout->addAction(ui::ControlEvent::TouchUpInside, [&](ui::Control&) { ++logouts; });
  ASSERT_TRUE(tap("@logoutFromAccountBtn").ok());
  ASSERT_TRUE(tap("#5").ok());
  EXPECT_EQ(logouts, 2);
}

TEST_F(DriverTest, ANavigationBarTitleCountsOnlyWhereItIsShown) {
  // The list's tab is titled like its screen: the bar shows the title, so the tab button and the
  // bar's title are two different things to tap.
  ASSERT_TRUE(tab(1).ok());
  auto both = tap("Locații");
  ASSERT_FALSE(both.ok());
  EXPECT_NE(both.error().message.find("2 visible views show \"Locații\""), std::string::npos)
      << both.error().message;
  // A logo in place of the title: the title is not on screen, so the tab is the one that shows it.
  auto logo = std::make_shared<ui::ImageView>(ui::Image::filled({80, 20}, 2, 0, 0, 0));
  table->navigationItem().setTitleView(logo);
  settle();
  ASSERT_EQ(findVisibleByText("Locații").size(), 1u);
  EXPECT_EQ(findVisibleByText("Locații").front()->kind(), "TabBarButton");
  ASSERT_TRUE(tap("Locații").ok());
}

TEST_F(DriverTest, WhatCoversTheScreenIsNamedWithHowToClearIt) {
  ASSERT_TRUE(tab(1).ok());
  auto delegate = std::shared_ptr<Recorder>(&recorder, [](Recorder*) {});
  auto box = std::make_shared<ui::AlertView>("Atenție", "Contul nu este confirmat.", delegate, "Ok",
                                             std::vector<std::string>{"Login"});
  box->show();
  settle();
  const std::string underAlert =
      "is in the way; answer it with \"alert <button>\" (buttons: \"Ok\", \"Login\")";
  struct Case {
    const char* line;
    const char* message;
  } alertCases[] = {
      {"tab 0", "the tab bar is out of reach: the alert \"Atenție\" "},
      {"row 0 1", "the table is out of reach: the alert \"Atenție\" "},
      {"scroll 1 5", "the table is out of reach: the alert \"Atenție\" "},
      {"pull", "the table is out of reach: the alert \"Atenție\" "},
      {"back", "the navigation bar is out of reach: the alert \"Atenție\" "},
      {"tap Loc 0.1", "no visible view shows \"Loc 0.1\" (the alert \"Atenție\" "},
  };
  for (const auto& c : alertCases) {
    auto r = runLine(c.line);
    ASSERT_FALSE(r.ok()) << c.line;
    EXPECT_NE(r.error().message.find(std::string(c.message) + underAlert), std::string::npos)
        << c.line << ": " << r.error().message;
  }
  EXPECT_TRUE(places->selected.empty());
  ASSERT_TRUE(alert("Ok").ok());

  auto photo = std::make_shared<ui::ActionSheet>("Sursa fotografiei", delegate, "Anulează", "",
                                                 std::vector<std::string>{"Fă o fotografie"});
  photo->showInView(window.get());
  settle();
  auto r = runLine("row 0 1");
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.error().message.find("the table is out of reach: the action sheet \"Sursa fotografiei\" is in the "
                                   "way; answer it with \"sheet <button>\" (buttons: \"Fă o fotografie\", "
                                   "\"Anulează\")"),
            std::string::npos)
      << r.error().message;
  ASSERT_TRUE(sheet("Anulează").ok());
  ASSERT_TRUE(row(0, 1).ok());

  // A screen presented over the tabs, as the sign-in screen is.
  auto signIn = std::make_shared<FormController>();
  tabs->present(signIn, false);
  settle();
  auto covered = tab(0);
  ASSERT_FALSE(covered.ok());
  EXPECT_EQ(covered.error().message,
            "the tab bar is out of reach: the screen presented over it (showing \"Autentificare\") is in the way");
  signIn->dismiss(false);
  settle();
  ASSERT_TRUE(tab(0).ok());
}

TEST_F(DriverTest, APickerOrTheKeyboardOverTheTabBarIsNamedWithHowToCloseIt) {
  struct Waters : ui::PickerViewDataSource, ui::PickerViewDelegate {
    int numberOfRows(ui::PickerView&, int) override { return 2; }
    std::string titleForRow(ui::PickerView&, int row, int) override { return row ? "Râu" : "Lac"; }
  };
  auto waters = std::make_shared<Waters>();
  auto wheel = std::make_shared<ui::PickerView>();
  wheel->setDataSource(waters);
  wheel->setDelegate(waters);
  auto kind = std::make_shared<ui::TextField>(ui::Rect{20, 280, 280, 30});
  kind->setPlaceholder("Tipul apei");
  kind->setInputView(wheel);
  kind->setInputAccessoryView(form->email->inputAccessoryView());
  form->view()->addSubview(kind);
  settle();

  ASSERT_TRUE(tap("Tipul apei").ok());
  auto picking = tab(1);
  ASSERT_FALSE(picking.ok());
  EXPECT_EQ(picking.error().message,
            "the tab bar is out of reach: the picker in place of the keyboard is in the way; choose a row with "
            "\"picker <row title>\" and close it with \"toolbar done\"");
  ASSERT_TRUE(tap("E-mail").ok());
  auto typing = tab(1);
  ASSERT_FALSE(typing.ok());
  EXPECT_EQ(typing.error().message,
            "the tab bar is out of reach: the keyboard is in the way; close it with \"toolbar done\"");
  EXPECT_EQ(tabs->selectedIndex(), 0);
}

TEST_F(DriverTest, TheNthOfSeveralAndAPointCanBeTapped) {
  int second = 0;
  auto again = std::dynamic_pointer_cast<ui::Control>(form->view()->viewWithTag(7));
  again->addAction(ui::ControlEvent::TouchUpInside, [&](ui::Control&) { ++second; });
  ASSERT_TRUE(runLine("tap \"Trimite\" 2").ok());
  EXPECT_EQ(second, 1);
  EXPECT_EQ(form->sends, 1);
  ASSERT_TRUE(runLine("tap #7 1").ok());
  EXPECT_EQ(second, 2);

  struct Case {
    const char* line;
    const char* message;
  } cases[] = {
      {"tap \"Trimite\" 3", "only 2 visible views show \"Trimite\", not 3"},
      {"tap \"Șterge\" 1", "the view that shows \"Șterge\" is disabled"},
      {"tap Trimite 2", "no visible view shows \"Trimite 2\""},  // unquoted: one text
      {"tap #7 0", "usage: tap"},
      {"tap-at 400 10", "(400,10) is outside the screen"},
      {"tap-at 10", "usage: tap-at <x> <y>"},
  };
  for (const auto& c : cases) {
    auto r = runLine(c.line);
    ASSERT_FALSE(r.ok()) << c.line;
    EXPECT_NE(r.error().message.find(c.message), std::string::npos) << c.line << ": " << r.error().message;
  }
  EXPECT_EQ(form->sends, 2);

  ui::Point centre = again->frameInWindow().center();
  ASSERT_TRUE(runLine("tap-at " + std::to_string(centre.x) + " " + std::to_string(centre.y)).ok());
  EXPECT_EQ(second, 3);
}

TEST_F(DriverTest, TheKeyboardsReturnAndDeleteKeysReachTheField) {
  int returns = 0;
  form->email->addAction(ui::ControlEvent::EditingDidEndOnExit, [&](ui::Control&) { ++returns; });
  auto idle = runLine("key return");
  ASSERT_FALSE(idle.ok());
  EXPECT_NE(idle.error().message.find("no keyboard is showing"), std::string::npos);
  ASSERT_TRUE(tap("E-mail").ok());
  ASSERT_TRUE(type("ab").ok());
  ASSERT_TRUE(runLine("key delete").ok());
  EXPECT_EQ(form->email->value(), "a");
  ASSERT_TRUE(runLine("key return").ok());
  ASSERT_TRUE(runLine("key search").ok());
  EXPECT_EQ(returns, 2);
  EXPECT_FALSE(runLine("key escape").ok());
}

TEST_F(DriverTest, TheScreenShowsTheWindowsLastTransition) {
  EXPECT_EQ(screenDump().find("transition"), std::string::npos);
  ui::Transition t;
  t.type = ui::TransitionType::Push;
  t.subtype = ui::TransitionSubtype::FromBottom;
  t.duration = 0.3;
  t.timing = ui::TimingFunction::EaseInEaseOut;
  window->layer().addTransition(t);
  std::string dump = screenDump();
  EXPECT_EQ(dump.substr(0, dump.find('\n')),
            "Window (0,0 320x568) transition push from-bottom 0.3s ease-in-ease-out running");
  ASSERT_TRUE(runLine("wait 0.3").ok());
  dump = screenDump();
  EXPECT_EQ(dump.substr(0, dump.find('\n')),
            "Window (0,0 320x568) transition push from-bottom 0.3s ease-in-ease-out");
}

TEST_F(DriverTest, ModulesAddTheirOwnKeysToTheState) {
  int count = 3;
  registerStateKey("storedNotifications", [&] { return Value(static_cast<long long>(count)); });
  registerStateKey("isMarkerOnMap", [] { return Value(); });
  Value state = Value::dict({{"loginStatus", 201}});
  addRegisteredState(state);
  EXPECT_EQ(state["storedNotifications"].intValue(), 3);
  EXPECT_TRUE(state["isMarkerOnMap"].isNull());  // nothing yet reads as null, not missing
  EXPECT_EQ(state["loginStatus"].intValue(), 201);
  count = 4;
  addRegisteredState(state);
  EXPECT_EQ(state["storedNotifications"].intValue(), 4);
  unregisterStateKey("storedNotifications");
  unregisterStateKey("isMarkerOnMap");
  Value empty = Value::dict({});
  addRegisteredState(empty);
  EXPECT_TRUE(empty["storedNotifications"].isAbsent());
}

TEST_F(DriverTest, TapOnAFieldByPlaceholderStartsEditingAndTypeFillsIt) {
  EXPECT_FALSE(type("x").ok());  // nothing is being edited yet
  ASSERT_TRUE(tap("E-mail").ok());
  EXPECT_TRUE(form->email->isFirstResponder());
  EXPECT_TRUE(window->keyboard().shown);
  ASSERT_TRUE(type("ion@exemplu.ro").ok());
  EXPECT_EQ(form->email->value(), "ion@exemplu.ro");
  EXPECT_TRUE(toolbar("next").ok());
  EXPECT_TRUE(toolbar("previous").ok());
  EXPECT_TRUE(toolbar("done").ok());
  EXPECT_EQ(form->toolbarPresses, (std::vector<int>{1, 0, 2}));
  auto unknown = toolbar("Caută");
  ASSERT_FALSE(unknown.ok());
  EXPECT_NE(unknown.error().message.find("has no \"Caută\""), std::string::npos) << unknown.error().message;
}

TEST_F(DriverTest, PickerInPlaceOfTheKeyboardIsTurnedToARowByItsTitle) {
  struct Waters : ui::PickerViewDataSource, ui::PickerViewDelegate {
    std::vector<std::string> titles{"Lac", "Râu", "Baltă"};
    std::vector<int> chosen;
    int numberOfRows(ui::PickerView&, int) override { return static_cast<int>(titles.size()); }
    std::string titleForRow(ui::PickerView&, int row, int) override { return titles[row]; }
    void didSelectRow(ui::PickerView&, int row, int) override { chosen.push_back(row); }
  };
  auto waters = std::make_shared<Waters>();
  auto wheel = std::make_shared<ui::PickerView>();
  wheel->setDataSource(waters);
  wheel->setDelegate(waters);
  auto kind = std::make_shared<ui::TextField>(ui::Rect{20, 280, 280, 30});
  kind->setPlaceholder("Tipul apei");
  kind->setInputView(wheel);
  form->view()->addSubview(kind);
  settle();

  auto none = picker("Lac");
  ASSERT_FALSE(none.ok());
  EXPECT_NE(none.error().message.find("no picker is showing"), std::string::npos);
  ASSERT_TRUE(tap("Tipul apei").ok());
  ASSERT_EQ(window->keyboard().inputView, wheel);
  ASSERT_TRUE(runLine("picker Baltă").ok());
  EXPECT_EQ(waters->chosen, (std::vector<int>{2}));
  EXPECT_EQ(wheel->selectedRow(0), 2);
  auto missing = picker("Mare");
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error().message.find("has no row \"Mare\" (rows: \"Lac\", \"Râu\", \"Baltă\")"),
            std::string::npos)
      << missing.error().message;
  EXPECT_EQ(waters->chosen, (std::vector<int>{2}));
}

TEST_F(DriverTest, SwipeMovesTheFrontScrollViewByAScreenfulOrSaysNothingScrolls) {
  // A gallery of three pages of 200 points on the form.
  auto gallery = std::make_shared<ui::ScrollView>(ui::Rect{60, 280, 200, 100});
  gallery->setContentSize({600, 100});
  gallery->setPagingEnabled(true);
  form->view()->addSubview(gallery);
  settle();
  struct Step {
    const char* line;
    bool ok;
    double x;
  } steps[] = {
      {"swipe right", false, 0},  // already on the first page
      {"swipe left", true, 200},  {"swipe left", true, 400}, {"swipe left", false, 400},  // the last page
      {"swipe right", true, 200}, {"swipe up", false, 200},  {"swipe sideways", false, 200},
  };
  for (const auto& s : steps) {
    auto result = runLine(s.line);
    EXPECT_EQ(result.ok(), s.ok) << s.line;
    EXPECT_EQ(gallery->contentOffset().x, s.x) << s.line;
  }
  auto stuck = swipe("up");
  ASSERT_FALSE(stuck.ok());
  EXPECT_NE(stuck.error().message.find("nothing on screen scrolls up"), std::string::npos);

  // The list of the other tab scrolls by the height of the table.
  ASSERT_TRUE(tab(1).ok());
  auto list = table->tableView();
  ASSERT_TRUE(swipe("up").ok());
  EXPECT_EQ(list->contentOffset().y, list->bounds().height());
  ASSERT_TRUE(swipe("down").ok());
  EXPECT_EQ(list->contentOffset().y, 0);
}

TEST_F(DriverTest, ToolbarWithoutKeyboardSaysSo) {
  auto s = toolbar("done");
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().message, "no keyboard toolbar is showing");
}

TEST_F(DriverTest, AlertAndSheetAreAnsweredByTitleAndTellTheirDelegate) {
  auto delegate = std::shared_ptr<Recorder>(&recorder, [](Recorder*) {});
  auto box = std::make_shared<ui::AlertView>("Atenție", "Contul nu este confirmat.", delegate, "Continuă",
                                             std::vector<std::string>{"Login"});
  box->show();
  settle();
  EXPECT_NE(screenDump().find("Alert"), std::string::npos);
  EXPECT_TRUE(expectText("Contul nu este confirmat.").ok());
  // The alert covers the screen: what is under it cannot be tapped.
  EXPECT_FALSE(tap("#7").ok());
  auto wrong = alert("Nu");
  ASSERT_FALSE(wrong.ok());
  EXPECT_NE(wrong.error().message.find("has no button \"Nu\" (buttons: \"Continuă\", \"Login\")"),
            std::string::npos)
      << wrong.error().message;
  EXPECT_FALSE(sheet("Login").ok());
  ASSERT_TRUE(alert("Login").ok());
  EXPECT_EQ(recorder.alertIndex, 1);
  EXPECT_FALSE(alert("Login").ok());

  auto photo = std::make_shared<ui::ActionSheet>(
      "Select source for profile photo:", delegate, "Cancel", "",
      std::vector<std::string>{"Take a new photo", "Load photo from Camera Roll"});
  photo->showInView(window.get());
  settle();
  ASSERT_TRUE(sheet("Cancel").ok());
  EXPECT_EQ(recorder.sheetIndex, 2);
}

TEST_F(DriverTest, TabRowScrollPullAndBack) {
  EXPECT_FALSE(pull().ok());  // the form has no table
  ASSERT_TRUE(tab(1).ok());
  EXPECT_EQ(tabs->selectedIndex(), 1);
  auto outOfRange = tab(5);
  ASSERT_FALSE(outOfRange.ok());
  EXPECT_NE(outOfRange.error().message.find("tab 5 does not exist (the tab bar has 2)"), std::string::npos);

  // A row's text is tapped like any other: the table hears the selection.
  ASSERT_TRUE(tap("Loc 0.1").ok());
  ASSERT_EQ(places->selected.size(), 1u);
  EXPECT_EQ(places->selected[0], (ui::IndexPath{0, 1}));
  places->selected.clear();

  ASSERT_TRUE(row(1, 25).ok());
  ASSERT_EQ(places->selected.size(), 1u);
  EXPECT_EQ(places->selected[0], (ui::IndexPath{1, 25}));
  EXPECT_TRUE(expectText("Loc 1.25").ok());
  auto noRow = row(0, 3);
  ASSERT_FALSE(noRow.ok());
  EXPECT_NE(noRow.error().message.find("row 3 does not exist (section 0 has 3)"), std::string::npos);
  EXPECT_FALSE(row(2, 0).ok());
  ASSERT_TRUE(scroll(0, 0).ok());
  EXPECT_TRUE(expectText("Loc 0.0").ok());

  auto noRefresh = pull();
  ASSERT_FALSE(noRefresh.ok());
  EXPECT_NE(noRefresh.error().message.find("no pull-to-refresh control"), std::string::npos);
  int refreshed = 0;
  auto control = std::make_shared<ui::RefreshControl>();
  control->setTitle("Trage pentru a updata.");
  control->addAction(ui::ControlEvent::ValueChanged, [&](ui::Control&) { ++refreshed; });
  table->setRefreshControl(control);
  settle();
  ASSERT_TRUE(pull().ok());
  EXPECT_EQ(refreshed, 1);

  // Back pops a pushed screen; on the root screen there is no back button.
  EXPECT_FALSE(back().ok());
  auto detail = std::make_shared<ui::ViewController>();
  detail->setTitle("Detaliu");
  listNav->pushViewController(detail, false);
  settle();
  ASSERT_TRUE(back().ok());
  dispatch::runloop::advance(1);
  EXPECT_EQ(listNav->viewControllers().size(), 1u);
}

TEST_F(DriverTest, ARowWhoseCellIgnoresTouchesCannotBeTapped) {
  places->deaf = {1, 20};
  ASSERT_TRUE(tab(1).ok());
  // Off screen at first: the row is scrolled to before the refusal.
  auto refused = row(1, 20);
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.error().message.find("row 1 20 ignores touches"), std::string::npos)
      << refused.error().message;
  EXPECT_TRUE(places->selected.empty());
  ASSERT_TRUE(row(1, 21).ok());
  ASSERT_EQ(places->selected.size(), 1u);
  EXPECT_EQ(places->selected[0], (ui::IndexPath{1, 21}));
}

TEST_F(DriverTest, CommandsReachTheDriverWithLineArguments) {
  struct Case {
    const char* line;
    bool ok;
    const char* message;
  } cases[] = {
      {"tap #7", true, ""},
      {"tab x", false, "usage: tab <n>"},
      {"row 1", false, "usage: row <section> <row>"},
      {"drawer up", false, "no drawer container is on screen"},
      {"expect Autentificare", true, ""},
      {"expect Parola", false, "\"Parola\" is not on the screen"},
      {"screen now", false, "usage: screen"},
  };
  for (const auto& c : cases) {
    auto r = runLine(c.line);
    EXPECT_EQ(r.ok(), c.ok) << c.line;
    if (!c.ok) {
      EXPECT_NE(r.error().message.find(c.message), std::string::npos) << c.line << ": " << r.error().message;
    }
  }
}

TEST_F(DriverTest, ScreenDumpMatchesItsGolden) {
  ASSERT_TRUE(tap("E-mail").ok());
  ASSERT_TRUE(type("ion").ok());
  auto s = checkGoldenText(screenDump(), FISHMAP_AUTOMATION_GOLDEN_DIR "/form_screen.txt");
  EXPECT_TRUE(s.ok()) << s.error().message;
}

TEST_F(DriverTest, ScreenshotWithBarsAndKeyboardMatchesItsGolden) {
  ASSERT_TRUE(tap("E-mail").ok());
  ASSERT_TRUE(type("ion@exemplu.ro").ok());
  auto picture = render::renderWindow(*window, 2);
  ASSERT_EQ(picture.width, 640);
  ASSERT_EQ(picture.height, 1136);
  auto s = render::checkGoldenImage(picture, FISHMAP_AUTOMATION_GOLDEN_DIR "/form_keyboard.png", 24, 400);
  EXPECT_TRUE(s.ok()) << s.error().message;
}

TEST(DumpView, MarksStateAndOmitsWhatHiddenViewsHold) {
  auto root = std::make_shared<ui::View>(ui::Rect{0, 0, 100, 50});
  auto hidden = std::make_shared<ui::View>(ui::Rect{0, 0, 10, 10});
  hidden->setHidden(true);
  hidden->addSubview(std::make_shared<ui::Label>(ui::Rect{0, 0, 5, 5}));
  root->addSubview(hidden);
  auto button = std::make_shared<ui::Button>(ui::Rect{10.5, 0, 40, 20});
  button->setTitle("Caută \"rapid\"");
  button->setTag(1000);
  button->setEnabled(false);
  button->setImage(ui::Image::filled({8, 6}, 2, 0, 0, 0));
  root->addSubview(button);
  auto secret = std::make_shared<ui::TextField>(ui::Rect{0, 25, 100, 25});
  secret->setSecureTextEntry(true);
  secret->setText("parola123");
  root->addSubview(secret);
  std::string dump = dumpView(*root);
  EXPECT_EQ(dump.substr(0, dump.find('\n')), "View (0,0 100x50)");
  EXPECT_NE(dump.find("\n  View (0,0 10x10) hidden\n"), std::string::npos) << dump;
  EXPECT_EQ(dump.find("Label"), std::string::npos) << dump;
  EXPECT_NE(dump.find("  Button (10.5,0 40x20) \"Caută \\\"rapid\\\"\" image 8x6 #1000 disabled\n"),
            std::string::npos)
      << dump;
  // A password shows as dots, never as itself.
  EXPECT_EQ(dump.find("parola123"), std::string::npos) << dump;
}

// A window whose root is the drawer container, as the application's is.
class DrawerDriverTest : public ::testing::Test {
 protected:
  static ui::ViewControllerRef panel(Color color) {
    auto c = std::make_shared<ui::ViewController>();
    c->view()->setBackgroundColor(color);
    return c;
  }
  void SetUp() override {
    dispatch::runloop::setClockMode(dispatch::runloop::ClockMode::Manual);
    dispatch::runloop::reset();
    log::setEcho(false);
    ui::Application::shared().reset();
    ui::Screen::main().reset();
    registerScreenCommands();
    container =
        drawer::DrawerContainer::make(panel(Color::white()), panel(Color::rgb(0x04, 0x2e, 0x37)), nullptr);
    window = std::make_shared<ui::Window>(ui::Screen::main().bounds());
    window->setRootViewController(container);
    window->makeKeyAndVisible();
    ui::Application::shared().setKeyWindow(window);
    settle();
  }
  void TearDown() override {
    ui::Application::shared().reset();
    dispatch::runloop::reset();
    log::setEcho(true);
  }
  std::shared_ptr<drawer::DrawerContainer> container;
  std::shared_ptr<ui::Window> window;
};

TEST_F(DrawerDriverTest, DrawerCommandsMoveTheContainerAndTheCentreCastsItsShadow) {
  auto none = runLine("drawer right");
  ASSERT_FALSE(none.ok());
  EXPECT_NE(none.error().message.find("there is no right drawer"), std::string::npos);
  ASSERT_TRUE(runLine("drawer left").ok());
  ASSERT_TRUE(runLine("wait 0.5").ok());
  EXPECT_EQ(container->state(), drawer::kLeftOpen);

  auto picture = render::renderWindow(*window, 1);
  auto at = [&](int x, int y) { return picture.at(x, y); };
  // The drawer's colour far from the edge, the shadow darkening it next to the centre, the
  // centre's white beyond.
  EXPECT_NEAR(at(100, 300)[2], 0x37, 3);
  EXPECT_LT(at(268, 300)[2], 0x37 - 8);
  EXPECT_EQ(at(280, 300)[0], 255);

  ASSERT_TRUE(runLine("drawer close").ok());
  ASSERT_TRUE(runLine("wait 0.5").ok());
  EXPECT_EQ(container->state(), drawer::kClosed);
}

TEST_F(DrawerDriverTest, RepeatingAnOpenWhileTheDrawerMovesLeavesItOpen) {
  // Scripts do not wait between lines: the second "drawer left" comes while the first still moves.
  ASSERT_TRUE(runLine("drawer left").ok());
  ASSERT_TRUE(runLine("drawer left").ok());
  ASSERT_TRUE(runLine("wait 0.5").ok());
  EXPECT_EQ(container->state(), drawer::kLeftOpen);
  ASSERT_TRUE(runLine("drawer left").ok());
  ASSERT_TRUE(runLine("wait 0.5").ok());
  EXPECT_EQ(container->state(), drawer::kLeftOpen);
  ASSERT_TRUE(runLine("drawer close").ok());
  ASSERT_TRUE(runLine("drawer close").ok());
  ASSERT_TRUE(runLine("wait 0.5").ok());
  EXPECT_EQ(container->state(), drawer::kClosed);
}

TEST_F(DrawerDriverTest, WebCommandsReadThePageAndFailItsLoad) {
  struct Listener : ui::WebViewDelegate {
    std::vector<std::string> failures;
    void webViewDidFailLoad(ui::WebView&, const Error& e) override { failures.push_back(e.message); }
  };
  auto listener = std::make_shared<Listener>();
  auto web = std::make_shared<ui::WebView>(ui::Rect{0, 0, 320, 568});
  web->setDelegate(listener);
  container->centre()->view()->addSubview(web);
  // A turning indicator over its centre, as the video page has.
  auto spinner = std::make_shared<ui::ActivityIndicatorView>(ui::Rect{140, 264, 40, 40},
                                                             ui::ActivityIndicatorStyle::White);
  container->centre()->view()->addSubview(spinner);
  spinner->startAnimating();
  EXPECT_FALSE(runLine("web html").ok() && runLine("web html")->empty() == false);  // nothing loaded yet
  const std::string page =
      "<html><head><title>Video</title></head><body><div id=\"player\"></div></body></html>";
  web->loadHTMLString(page);
  settle();
  auto html = runLine("web html");
  ASSERT_TRUE(html.ok()) << html.error().message;
  EXPECT_EQ(*html, page);
  EXPECT_NE(screenDump().find("WebView (0,0 320x568) \"Video\""), std::string::npos) << screenDump();
  ASSERT_TRUE(runLine("web fail Conexiunea a eșuat").ok());
  EXPECT_EQ(listener->failures, (std::vector<std::string>{"Conexiunea a eșuat"}));
  EXPECT_FALSE(runLine("web").ok());
}

// The application's shape: drawer → tabs → navigation → a screen whose image-only bar items
// toggle the drawers and set themselves again when the toggle completes.
class DrawerButtonTest : public DrawerDriverTest {
 protected:
  void SetUp() override {
    DrawerDriverTest::SetUp();
    bundle.emplace("fishmap-drawer-buttons", ui::Size{24, 24},
                   std::initializer_list<const char*>{"menuLeft@2x.png", "menuRight.png"});
    ASSERT_TRUE(bundle->written());
    setDrawerButtonImages("menuLeft.png", "menuRight");

    screen = std::make_shared<ui::ViewController>();
    screen->setTitle("Harta");
    auto nav = std::make_shared<ui::NavigationController>(screen);
    auto tabs = std::make_shared<ui::TabBarController>();
    tabs->setViewControllers({nav});
    container = drawer::DrawerContainer::make(tabs, panel(Color::black()), panel(Color::black()));
    window->setRootViewController(container);
    setupItems();
    settle();
  }
  void TearDown() override {
    setDrawerButtonImages("", "");
    bundle.reset();
    DrawerDriverTest::TearDown();
  }
  void setupItems() {
    auto item = [this](const char* image, bool left) {
      return std::make_shared<ui::BarButtonItem>(
          ui::Image::named(image), ui::BarButtonItemStyle::Bordered, [this, left](ui::BarButtonItem&) {
            ++presses;
            auto done = [this] {
              ++completions;
              setupItems();
            };
            left ? container->toggleLeft(done) : container->toggleRight(done);
          });
    };
    screen->navigationItem().setLeftBarButtonItem(item("menuLeft", true));
    screen->navigationItem().setRightBarButtonItem(item("menuRight", false));
  }

  std::optional<PictureBundle> bundle;
  std::shared_ptr<ui::ViewController> screen;
  int presses = 0, completions = 0;
};

TEST_F(DrawerButtonTest, ImageOnlyBarItemsShowTheirImageAndATapByItReachesThem) {
  std::string dump = screenDump();
  EXPECT_NE(dump.find(") @menuLeft"), std::string::npos) << dump;
  EXPECT_NE(dump.find(") @menuRight"), std::string::npos) << dump;

  ASSERT_TRUE(runLine("tap @menuLeft.png").ok());
  ASSERT_TRUE(runLine("wait 0.5").ok());
  EXPECT_EQ(container->state(), drawer::kLeftOpen);
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(completions, 1);

  auto missing = runLine("tap @nowhere");
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error().message.find("no visible view shows the image \"nowhere\""), std::string::npos)
      << missing.error().message;
}

TEST_F(DrawerButtonTest, DrawerCommandsPressTheScreensOwnButtonWhenItIsInReach) {
  ASSERT_TRUE(runLine("drawer right").ok());
  ASSERT_TRUE(runLine("wait 0.5").ok());
  EXPECT_EQ(container->state(), drawer::kRightOpen);
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(completions, 1);  // the screen's completion handler ran

  // Open already: nothing is pressed (a press would toggle it shut).
  ASSERT_TRUE(runLine("drawer right").ok());
  ASSERT_TRUE(runLine("wait 0.5").ok());
  EXPECT_EQ(container->state(), drawer::kRightOpen);
  EXPECT_EQ(presses, 1);

  // From the other drawer the button is out of reach under the open drawer: the container moves.
  ASSERT_TRUE(runLine("drawer left").ok());
  ASSERT_TRUE(runLine("wait 1").ok());
  EXPECT_EQ(container->state(), drawer::kLeftOpen);
  EXPECT_EQ(presses, 1);

  // A screen without drawer buttons (a visiting member's map has no left one).
  ASSERT_TRUE(runLine("drawer close").ok());
  ASSERT_TRUE(runLine("wait 0.5").ok());
  screen->navigationItem().setLeftBarButtonItems({});
  ASSERT_TRUE(runLine("drawer left").ok());
  ASSERT_TRUE(runLine("wait 0.5").ok());
  EXPECT_EQ(container->state(), drawer::kLeftOpen);
  EXPECT_EQ(presses, 1);
}

}  // namespace
}  // namespace fm::automation
