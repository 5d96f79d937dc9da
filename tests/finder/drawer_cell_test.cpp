#include "members/drawer_cell/side_menu_table_cell.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/util/hex_color.h"
#include "finder_test_support.h"
#include "map/markers/tk_pin_image.h"

namespace tk {
namespace {

using fm::ui::Rect;

class DrawerCellTest : public testing::DrawerPhoneTest {
 protected:
  std::shared_ptr<TKSideMenuTableCell> makeCell() {
    return std::make_shared<TKSideMenuTableCell>(fm::ui::CellStyle::Default, "ProfileCellIdentifier");
  }

  template <class T>
  static int countSubviews(const fm::ui::View& view) {
    return static_cast<int>(std::count_if(view.subviews().begin(), view.subviews().end(),
                                          [](const fm::ui::ViewRef& v) { return dynamic_cast<T*>(v.get()); }));
  }
};

TEST_F(DrawerCellTest, BuildsAWhiteTitleOnTheDarkRow) {
  auto cell = makeCell();
  EXPECT_EQ(cell->reuseIdentifier(), "ProfileCellIdentifier");
  const auto& title = cell->cellTitle();
  ASSERT_TRUE(title);
  EXPECT_EQ(title->superview(), cell->contentView().get());
  EXPECT_EQ(title->frame(), (Rect{10, 10, 210, 20}));
  EXPECT_EQ(title->font().name(), "Arial-BoldMT");
  EXPECT_EQ(title->font().pointSize(), 15);
  EXPECT_EQ(title->textColor(), fm::Color::white());
  EXPECT_EQ(title->backgroundColor(), fm::Color::clear());
  EXPECT_EQ(cell->backgroundColor(), colorWithHexString("01161b"));
  ASSERT_TRUE(cell->selectedBackgroundView());
  EXPECT_EQ(cell->selectedBackgroundView()->backgroundColor(), colorWithHexString("063b45"));
  EXPECT_EQ(cell->accessoryType(), fm::ui::CellAccessoryType::None);
  EXPECT_FALSE(cell->imageViewAccessory()) << "no pin until a finder row asks for one";
  EXPECT_FALSE(cell->notification()) << "no badge until the menu asks for one";
}

TEST_F(DrawerCellTest, SelectionColoursTheRowAndKeepsTheTitleWhite) {
  struct Case {
    std::vector<bool> steps;
    const char* background;
  };
  const Case cases[] = {
      {{true}, "063b45"},
      {{false}, "01161b"},
      {{true, false}, "01161b"},
      {{false, true}, "063b45"},
      {{true, true}, "063b45"},
  };
  for (const Case& c : cases) {
    auto cell = makeCell();
    for (bool selected : c.steps) cell->setSelected(selected, true);
    SCOPED_TRACE(c.background);
    EXPECT_EQ(cell->isSelected(), c.steps.back()) << "the standard selection still happens";
    EXPECT_EQ(cell->contentView()->backgroundColor(), colorWithHexString(c.background));
    EXPECT_EQ(cell->cellTitle()->textColor(), fm::Color::white());
  }
}

TEST_F(DrawerCellTest, AFinderRowShowsThePinOfItsRowAtTheRight) {
  struct Case {
    int row;
    int pin;
  };
  const Case cases[] = {{0, 1}, {5, 18}, {7, 25}, {14, 20}, {17, 24}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    auto cell = makeCell();
    cell->setImageFor(c.row);
    const auto& pin = cell->imageViewAccessory();
    ASSERT_TRUE(pin);
    EXPECT_EQ(pin->superview(), cell.get());
    EXPECT_EQ(pin->frame(), (Rect{220, 0, 56, 40}));
    EXPECT_EQ(pin->contentMode(), fm::ui::ContentMode::ScaleAspectFit);
    ASSERT_TRUE(pin->image()) << "the bundle has pin_" << c.pin;
    EXPECT_EQ(pin->image(), fm::ui::Image::named("pin_" + std::to_string(c.pin)));
  }
}

TEST_F(DrawerCellTest, AReusedRowShowsOnlyItsNewPin) {
  auto cell = makeCell();
  cell->setImageFor(7);
  auto first = cell->imageViewAccessory();
  cell->setImageFor(2);
  EXPECT_EQ(first->superview(), nullptr) << "the old pin left the row";
  EXPECT_EQ(countSubviews<fm::ui::ImageView>(*cell), 1);
  EXPECT_EQ(cell->imageViewAccessory()->image(), TKPinImage::imageForRow(2));
}

TEST_F(DrawerCellTest, ARowGivenABadgeTwiceHoldsOne) {
  auto cell = makeCell();
  cell->setNotificationsView();
  auto first = cell->notification();
  cell->setNotificationsView();
  EXPECT_NE(cell->notification(), first) << "a new badge each time";
  EXPECT_EQ(first->superview(), nullptr);
  EXPECT_EQ(countSubviews<TKNotificationView>(*cell), 1);
  EXPECT_EQ(cell->notification()->frame(), (Rect{230, 0, 21, 44}));
}

TEST_F(DrawerCellTest, TheBadgeIsBuiltAsDrawnAndNeverShowsItsCount) {
  TKNotificationView fresh;
  EXPECT_EQ(fresh.frame(), (Rect{0, 0, 21, 44}));
  EXPECT_EQ(fresh.bgImageView()->frame(), (Rect{0, 0, 21, 44}));
  EXPECT_EQ(fresh.bgImageView()->contentMode(), fm::ui::ContentMode::ScaleAspectFit);
  EXPECT_TRUE(fresh.bgImageView()->image()) << "the bundle has notificationBox";
  EXPECT_EQ(fresh.notificationNumber()->frame(), (Rect{0, 0, 21, 44}));
  EXPECT_EQ(fresh.notificationNumber()->textAlignment(), fm::ui::TextAlignment::Center);
  EXPECT_EQ(fresh.notificationNumber()->font(), fm::ui::Font("Arial-BoldMT", 12));
  EXPECT_EQ(fresh.notificationNumber()->textColor(), fm::Color::white());

  for (int count : {10, 0, -3, 1000}) {
    SCOPED_TRACE(count);
    auto cell = makeCell();
    cell->setNotificationsView();
    cell->notification()->addNumberOfNotifications(count);
    const auto& badge = *cell->notification();
    EXPECT_EQ(badge.notificationNumber()->text(), std::to_string(count));
    EXPECT_TRUE(badge.bgImageView()->isHidden());
    EXPECT_TRUE(badge.notificationNumber()->isHidden());
    EXPECT_FALSE(badge.notificationNumber()->isVisibleInTree());
  }
}

}  // namespace
}  // namespace tk
