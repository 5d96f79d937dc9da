#include "core/widgets/view_convert.h"

#include <gtest/gtest.h>

#include "platform/ui/screen.h"

namespace {

class ViewConvert : public ::testing::Test {
 protected:
  void TearDown() override { fm::ui::Screen::main().reset(); }
};

TEST_F(ViewConvert, ScreenScaleIsTheScreensOrOne) {
  EXPECT_EQ(tk::screenScale(), 2);
  fm::ui::Screen::main().setScale(3);
  EXPECT_EQ(tk::screenScale(), 3);
  fm::ui::Screen::main().setScale(0);  // a screen without a scale
  EXPECT_EQ(tk::screenScale(), 1);
}

TEST_F(ViewConvert, AViewBecomesAnImageOfItsSizeAtTheScreensScale) {
  struct Case {
    double screenScale;
    int pixelWidth;
  };
  const Case cases[] = {{2, 40}, {1, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screenScale);
    fm::ui::Screen::main().setScale(c.screenScale);
    fm::ui::View view(fm::ui::Rect(50, 60, 20, 10));
    view.setBackgroundColor(fm::Color::rgb(0x04, 0x2e, 0x37));
    auto child = std::make_shared<fm::ui::View>(fm::ui::Rect(10, 0, 10, 10));
    child->setBackgroundColor(fm::Color::white());
    view.addSubview(child);

    auto image = tk::imageFromView(view);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), (fm::ui::Size{20, 10}));
    EXPECT_EQ(image->pixelWidth(), c.pixelWidth);
    EXPECT_EQ(image->pixelAt(1, 1), 0x042e37ffu) << "the view's own colour, not its position";
    EXPECT_EQ(image->pixelAt(c.pixelWidth - 1, 1), 0xffffffffu) << "subviews are drawn too";
  }
}

}  // namespace
