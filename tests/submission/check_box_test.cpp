// The check-box group: where its boxes stand, how ticks are kept, and what a person sees.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/automation/registry.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/log.h"
#include "platform/foundation/phone.h"
#include "platform/render/renderer.h"
#include "platform/ui/application.h"
#include "platform/ui/image.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"
#include "submission/check_box/check_box.h"
#include "submission/check_box/check_box_commands.h"
#include "submission/check_box/check_box_view.h"

namespace {

using fm::ui::Rect;
using tk::TKCheckBoxButton;
using tk::TKCheckBoxView;

class CheckBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fm::log::setEcho(false);
    fm::log::clearCaptured();
    fm::dispatch::runloop::setClockMode(fm::dispatch::runloop::ClockMode::Manual);
    fm::dispatch::runloop::reset();
    fm::ui::Screen::main().reset();
    fm::phone::setBundle(FISHMAP_BUNDLE_DIR);
    fm::ui::Image::clearCache();
  }
  void TearDown() override {
    fm::dispatch::runloop::reset();
    fm::ui::Application::shared().reset();
  }

  // The group in a window, as the form shows it, so taps go through hit testing.
  std::shared_ptr<fm::ui::Window> windowWith(const std::shared_ptr<TKCheckBoxView>& group) {
    auto window = std::make_shared<fm::ui::Window>();
    window->makeKeyAndVisible();
    window->addSubview(group);
    return window;
  }
  // A person's tap on the middle of the n-th box (from 0).
  static void tapBox(fm::ui::Window& window, const TKCheckBoxView& group, std::size_t n) {
    window.tapAt(group.checkButtons().at(n)->button()->frameInWindow().center());
    fm::dispatch::runloop::runUntilIdle();
  }
  static std::vector<std::string> selected(const TKCheckBoxView& group) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < group.selectedInfo().count(); ++i) out.push_back(std::string(group.selectedInfo().at(i).text()));
    return out;
  }
  static void expectBox(const TKCheckBoxButton& box, bool ticked) {
    const char* image = ticked ? TKCheckBoxButton::kTickedImage : TKCheckBoxButton::kUntickedImage;
    EXPECT_EQ(box.state(), ticked ? TKCheckBoxButton::kTicked : TKCheckBoxButton::kUnticked) << box.tag();
    EXPECT_EQ(box.normalImageName(), image) << box.tag();
    ASSERT_NE(fm::ui::Image::named(image), nullptr) << "the bundle draws " << image;
    EXPECT_EQ(box.image(fm::ui::control_state::Normal), fm::ui::Image::named(image)) << box.tag();
  }
};

TEST_F(CheckBoxTest, RowsFromTheInterfaceResourceHaveALabelAndABoxWithinTheirFrame) {
  auto row = tk::TKCheckBox::init();
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->frame(), (Rect{0, 0, 150, 30}));
  ASSERT_NE(row->labelTitle(), nullptr);
  ASSERT_NE(row->button(), nullptr);
  EXPECT_EQ(row->labelTitle()->superview(), row.get());
  EXPECT_EQ(row->button()->superview(), row.get());
  for (const auto& sub : row->subviews()) {
    const Rect f = sub->frame();
    EXPECT_GE(f.x(), 0);
    EXPECT_GE(f.y(), 0);
    EXPECT_LE(f.x() + f.width(), 150);
    EXPECT_LE(f.y() + f.height(), 30);
  }
  EXPECT_NE(tk::TKCheckBox::init(), row) << "each row is new";
}

TEST_F(CheckBoxTest, BoxesStandInTwoColumnsAndTheGroupGrowsWithItsRows) {
  struct Case {
    std::vector<std::string> titles;
    std::vector<Rect> rows;
    double height;
  } cases[] = {
      {{"Crap", "Caras", "Știucă", "Șalău", "Biban"},
       {{15, 20, 150, 30}, {170, 20, 150, 30}, {15, 60, 150, 30}, {170, 60, 150, 30}, {15, 100, 150, 30}},
       150},
      {{"Crap", "Caras"}, {{15, 20, 150, 30}, {170, 20, 150, 30}}, 70},
      {{"Crap"}, {{15, 20, 150, 30}}, 70},
      {{}, {}, 70},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.titles.size()) + " titles");
    auto group = TKCheckBoxView::initWithInfo(c.titles);
    EXPECT_EQ(group->frame(), (Rect{0, 0, 320, c.height}));
    EXPECT_EQ(group->infos(), c.titles);
    EXPECT_EQ(group->selectedInfo().count(), 0u);
    ASSERT_TRUE(group->selectedInfo().isList());
    ASSERT_EQ(group->checkButtons().size(), c.rows.size());
    ASSERT_EQ(group->subviews().size(), c.rows.size());
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      const auto& row = group->checkButtons()[i];
      EXPECT_EQ(group->subviews()[i], row);
      EXPECT_EQ(row->frame(), c.rows[i]) << i;
      EXPECT_EQ(row->labelTitle()->text(), c.titles[i]);
      EXPECT_EQ(row->button()->tag(), static_cast<int>(i) + 1);
      expectBox(*row->button(), false);
    }
  }
}

TEST_F(CheckBoxTest, TicksAreKeptInTheOrderTheyWereMade) {
  auto group = TKCheckBoxView::initWithInfo({"A", "B", "C"});
  auto window = windowWith(group);
  tapBox(*window, *group, 1);  // B
  tapBox(*window, *group, 0);  // A
  EXPECT_EQ(selected(*group), (std::vector<std::string>{"B", "A"}));
  tapBox(*window, *group, 1);  // B off
  EXPECT_EQ(selected(*group), (std::vector<std::string>{"A"}));
  expectBox(*group->checkButtons()[1]->button(), false);
  tapBox(*window, *group, 1);  // B again
  EXPECT_EQ(selected(*group), (std::vector<std::string>{"A", "B"}));
  expectBox(*group->checkButtons()[0]->button(), true);
  expectBox(*group->checkButtons()[1]->button(), true);
  expectBox(*group->checkButtons()[2]->button(), false);

  // A tap on a title (not on its box) ticks nothing.
  window->tapAt(group->checkButtons()[2]->labelTitle()->frameInWindow().center());
  fm::dispatch::runloop::runUntilIdle();
  EXPECT_EQ(selected(*group), (std::vector<std::string>{"A", "B"}));
}

TEST_F(CheckBoxTest, UntickingATitleThatOccursTwiceRemovesBothEntries) {
  auto group = TKCheckBoxView::initWithInfo({"Da", "Nu", "Da"});
  auto window = windowWith(group);
  tapBox(*window, *group, 0);
  tapBox(*window, *group, 1);
  tapBox(*window, *group, 2);
  EXPECT_EQ(selected(*group), (std::vector<std::string>{"Da", "Nu", "Da"}));
  tapBox(*window, *group, 2);
  EXPECT_EQ(selected(*group), (std::vector<std::string>{"Nu"}));
  expectBox(*group->checkButtons()[0]->button(), true) ;  // its box still shows the tick
}

TEST_F(CheckBoxTest, CleaningUnticksEveryBoxAndStartsANewList) {
  auto group = TKCheckBoxView::initWithInfo({"Parcare", "Toaletă", "Cazare", "Foișor"});
  auto window = windowWith(group);
  tapBox(*window, *group, 3);
  tapBox(*window, *group, 0);
  const fm::Value handedOut = group->selectedInfo();  // as the form keeps it for the request
  group->cleanIt();
  EXPECT_EQ(group->selectedInfo().count(), 0u);
  for (const auto& row : group->checkButtons()) expectBox(*row->button(), false);
  EXPECT_EQ(handedOut.count(), 2u) << "a list handed out before keeps its ticks";

  tapBox(*window, *group, 2);
  EXPECT_EQ(selected(*group), (std::vector<std::string>{"Cazare"}));
  EXPECT_EQ(handedOut.count(), 2u);
}

TEST_F(CheckBoxTest, AGroupOutlivedByNoOneReleasesItsRows) {
  std::weak_ptr<TKCheckBoxView> weakGroup;
  std::weak_ptr<tk::TKCheckBox> weakRow;
  {
    auto group = TKCheckBoxView::initWithInfo({"A", "B"});
    weakGroup = group;
    weakRow = group->checkButtons()[0];
  }
  EXPECT_TRUE(weakGroup.expired()) << "the boxes must not keep their group alive";
  EXPECT_TRUE(weakRow.expired());
}

TEST_F(CheckBoxTest, AScriptTicksABoxByItsTitle) {
  tk::registerCheckBoxCommands();
  auto fish = TKCheckBoxView::initWithInfo({"Crap", "Șalău", "Somn"});
  auto bait = TKCheckBoxView::initWithInfo({"Porumb", "Somn"});
  bait->setOrigin({0, 200});
  auto window = windowWith(fish);
  window->addSubview(bait);

  auto run = [](const std::string& line) { return fm::automation::runLine(line); };
  auto ticked = run("tick Șalău");
  ASSERT_TRUE(ticked.ok()) << ticked.error().description();
  EXPECT_EQ(*ticked, "[\"Șalău\"]");
  EXPECT_EQ(*run("tick Crap"), "[\"Șalău\",\"Crap\"]");
  EXPECT_EQ(*run("tick Porumb"), "[\"Porumb\"]") << "each group keeps its own ticks";
  EXPECT_EQ(*run("tick Șalău"), "[\"Crap\"]") << "a second tap unticks";
  EXPECT_EQ(selected(*fish), (std::vector<std::string>{"Crap"}));

  EXPECT_FALSE(run("tick Somn").ok()) << "two boxes carry that title";
  EXPECT_FALSE(run("tick Biban").ok());
  EXPECT_FALSE(run("tick").ok());
  bait->setHidden(true);
  EXPECT_FALSE(run("tick Porumb").ok()) << "a hidden box cannot be reached";
  EXPECT_EQ(*run("tick Somn"), "[\"Crap\",\"Somn\"]");
}

TEST_F(CheckBoxTest, TheTickedBoxIsDrawnWhereItsRowStands) {
  fm::render::installTextMeasurer();
  auto group = TKCheckBoxView::initWithInfo({"Porumb", "Viermuși", "Râme"});
  group->setBackgroundColor(fm::Color::white());
  auto window = windowWith(group);
  tapBox(*window, *group, 1);
  const fm::render::Bitmap bitmap = fm::render::renderView(*group, 1);
  ASSERT_EQ(bitmap.width, 320);
  auto greenish = [&](const tk::TKCheckBox& row) {
    // Inside the box's top-left corner, clear of the tick's stroke: filled when ticked, white
    // inside an empty box.
    const fm::ui::Rect f = row.button()->frameInWindow();
    const std::uint8_t* p = bitmap.at(static_cast<int>(f.x()) + 7, static_cast<int>(f.y()) + 7);
    return p[0] < 200 && p[1] > p[0];
  };
  EXPECT_FALSE(greenish(*group->checkButtons()[0]));
  EXPECT_TRUE(greenish(*group->checkButtons()[1]));
  EXPECT_FALSE(greenish(*group->checkButtons()[2]));
}

}  // namespace
