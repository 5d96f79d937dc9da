#include "tests/ui/ui_test_support.h"

namespace fm::ui::testing {
namespace {

class Answers : public AlertViewDelegate, public ActionSheetDelegate {
 public:
  std::vector<std::string> calls;
  void alertViewClickedButton(AlertView& a, int i) override { calls.push_back(tagged(a, "clicked", i)); }
  void alertViewDidDismiss(AlertView& a, int i) override { calls.push_back(tagged(a, "dismissed", i)); }
  void actionSheetClickedButton(ActionSheet&, int i) override {
    calls.push_back("sheet " + std::to_string(i));
  }

 private:
  static std::string tagged(AlertView& a, const char* what, int i) {
    return std::to_string(a.tag()) + " " + what + " " + std::to_string(i);
  }
};

class AlertTest : public PhoneTest {
 protected:
  void SetUp() override {
    PhoneTest::SetUp();
    w = showWindow(std::make_shared<ViewController>());
  }
  // What a person does: find the button showing `title` on screen and tap it.
  bool tapButton(const std::string& title) {
    w->layoutIfNeeded();
    auto top = w->topOverlay();
    if (!top) return false;
    auto b =
        findView(top, [&](const View& v) { return dynamic_cast<const Button*>(&v) && v.text() == title; });
    if (!b) return false;
    return w->tapAt(centreOf(*b)) != nullptr;
  }
  std::shared_ptr<Window> w;
  std::shared_ptr<Answers> answers = std::make_shared<Answers>();
};

TEST_F(AlertTest, AlertStaysUpUntilAButtonIsChosenThenTellsItsDelegate) {
  auto alert = std::make_shared<AlertView>("Cont neconfirmat", "Confirmă adresa.\nVerifică e-mailul.",
                                           answers, "Continuă", std::vector<std::string>{"Login"});
  alert->setTag(3);
  EXPECT_EQ(alert->cancelButtonIndex(), 0);
  EXPECT_EQ(alert->firstOtherButtonIndex(), 1);
  alert->show();
  advance(10);
  EXPECT_TRUE(alert->isVisible());
  EXPECT_EQ(w->topOverlay(), alert);
  EXPECT_TRUE(answers->calls.empty());
  // Taps outside the alert's box reach nothing below.
  EXPECT_EQ(w->tapAt({5, 5}), alert);
  ASSERT_TRUE(tapButton("Login"));
  EXPECT_EQ(answers->calls, (std::vector<std::string>{"3 clicked 1", "3 dismissed 1"}));
  EXPECT_FALSE(alert->isVisible());
  EXPECT_EQ(w->topOverlay(), nullptr);
}

TEST_F(AlertTest, AlertsShownInSequenceAreAnsweredNewestFirst) {
  auto first = std::make_shared<AlertView>("Eroare", "Probleme cu conexiunea la internet.", answers, "Ok");
  first->setTag(2);
  auto second = std::make_shared<AlertView>("Session Error", "", answers, "Cancel");
  second->setTag(3);
  first->show();
  second->show();
  ASSERT_TRUE(tapButton("Cancel"));
  ASSERT_TRUE(tapButton("Ok"));
  EXPECT_EQ(answers->calls,
            (std::vector<std::string>{"3 clicked 0", "3 dismissed 0", "2 clicked 0", "2 dismissed 0"}));
}

TEST_F(AlertTest, BadAnswersAndMissingDelegatesAreHarmless) {
  auto alert = std::make_shared<AlertView>("Titlu", "Mesaj", std::weak_ptr<AlertViewDelegate>(), "Ok");
  EXPECT_FALSE(alert->clickButton(0));  // not shown yet
  alert->show();
  EXPECT_FALSE(alert->clickButton(5));
  EXPECT_FALSE(alert->clickButton("Nu există"));
  EXPECT_TRUE(alert->isVisible());
  {
    auto gone = std::make_shared<Answers>();
    alert->setDelegate(gone);
  }
  EXPECT_TRUE(alert->clickButton("Ok"));  // the delegate went away: the alert just closes
  EXPECT_FALSE(alert->isVisible());

  Application::shared().reset();  // no key window
  auto orphan = std::make_shared<AlertView>("Fără fereastră", "", answers, "Ok");
  orphan->show();
  EXPECT_FALSE(orphan->isVisible());
  EXPECT_TRUE(logHas("has no window"));
}

TEST_F(AlertTest, ActionSheetIndexesRunOthersThenCancel) {
  auto sheet = std::make_shared<ActionSheet>(
      "Select source for profile photo:", answers, "Cancel", "",
      std::vector<std::string>{"Take a new photo", "Load photo from Camera Roll"});
  EXPECT_EQ(sheet->indexOfButton("Take a new photo"), 0);
  EXPECT_EQ(sheet->indexOfButton("Load photo from Camera Roll"), 1);
  EXPECT_EQ(sheet->cancelButtonIndex(), 2);
  sheet->showInView(w.get());
  w->layoutIfNeeded();
  EXPECT_LE(sheet->panel()->frameInWindow().maxY(), 568);
  ASSERT_TRUE(tapButton("Load photo from Camera Roll"));
  sheet->showInView(w.get());
  ASSERT_TRUE(tapButton("Cancel"));
  sheet->showInView(w.get());
  w->tapAt({160, 20});  // above the sheet: cancels
  EXPECT_EQ(answers->calls, (std::vector<std::string>{"sheet 1", "sheet 2", "sheet 2"}));
  EXPECT_FALSE(sheet->isVisible());

  auto withDestructive =
      std::make_shared<ActionSheet>("", answers, "Anulează", "Șterge", std::vector<std::string>{"A"});
  EXPECT_EQ(withDestructive->destructiveButtonIndex(), 0);
  EXPECT_EQ(withDestructive->indexOfButton("A"), 1);
  EXPECT_EQ(withDestructive->cancelButtonIndex(), 2);
}

}  // namespace
}  // namespace fm::ui::testing
