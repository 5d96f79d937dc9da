#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>

#include "platform/foundation/phone.h"
#include "platform/render/renderer.h"
#include "platform/render/text.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/table_view.h"
#include "platform/ui/text_metrics.h"
#include "platform/ui/text_view.h"
#include "platform/ui/toolbar.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"

#ifndef FISHMAP_RENDER_GOLDEN_DIR
#define FISHMAP_RENDER_GOLDEN_DIR "golden"
#endif

namespace fm::render {
namespace {

struct Rgba {
  int r, g, b, a;
};

Rgba pixel(const Bitmap& bitmap, int x, int y) {
  const auto* p = bitmap.at(x, y);
  return {p[0], p[1], p[2], p[3]};
}

void expectColor(const Bitmap& bitmap, int x, int y, Rgba want, int tolerance, const char* what) {
  Rgba got = pixel(bitmap, x, y);
  EXPECT_LE(std::abs(got.r - want.r), tolerance) << what << " red at " << x << "," << y;
  EXPECT_LE(std::abs(got.g - want.g), tolerance) << what << " green at " << x << "," << y;
  EXPECT_LE(std::abs(got.b - want.b), tolerance) << what << " blue at " << x << "," << y;
  EXPECT_LE(std::abs(got.a - want.a), tolerance) << what << " alpha at " << x << "," << y;
}

// A 4 x 2 pixel image: left half red, right half blue.
ui::ImageRef twoColourImage() {
  std::vector<std::uint8_t> px;
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) {
      bool left = x < 2;
      px.insert(px.end(), {static_cast<std::uint8_t>(left ? 255 : 0), 0,
                           static_cast<std::uint8_t>(left ? 0 : 255), 255});
    }
  return std::make_shared<ui::Image>(4, 2, 1.0, std::move(px));
}

// The scene both the pixel checks and the golden picture use: 160 x 120 points.
std::shared_ptr<ui::View> scene() {
  auto root = std::make_shared<ui::View>(ui::Rect{0, 0, 160, 120});
  root->setBackgroundColor(Color::white());

  // A clipping box whose child overflows to the right.
  auto clip = std::make_shared<ui::View>(ui::Rect{10, 10, 40, 40});
  clip->setBackgroundColor(Color::rgb(0x07, 0x60, 0x66));
  clip->setClipsToBounds(true);
  auto overflow = std::make_shared<ui::View>(ui::Rect{20, 10, 60, 20});
  overflow->setBackgroundColor(Color::rgb(0xd8, 0x61, 0x63));
  clip->addSubview(overflow);
  root->addSubview(clip);

  // Half-transparent black over white.
  auto half = std::make_shared<ui::View>(ui::Rect{60, 10, 20, 20});
  half->setBackgroundColor(Color::black());
  half->setAlpha(0.5);
  root->addSubview(half);

  // Hidden: never drawn.
  auto hidden = std::make_shared<ui::View>(ui::Rect{90, 10, 20, 20});
  hidden->setBackgroundColor(Color::black());
  hidden->setHidden(true);
  root->addSubview(hidden);

  // Aspect fit of a 2:1 image into a square leaves bands above and below.
  auto image = std::make_shared<ui::ImageView>(ui::Rect{120, 10, 30, 30});
  image->setImage(twoColourImage());
  image->setContentMode(ui::ContentMode::ScaleAspectFit);
  image->setBackgroundColor(Color::rgb(0xda, 0xda, 0xda));
  root->addSubview(image);

  // Rounded corners with a border.
  auto rounded = std::make_shared<ui::View>(ui::Rect{10, 60, 50, 30});
  rounded->setBackgroundColor(Color::rgb(0x38, 0xb7, 0xae));
  rounded->layer().cornerRadius = 8;
  rounded->layer().borderWidth = 2;
  rounded->layer().borderColor = Color::black();
  root->addSubview(rounded);

  auto label = std::make_shared<ui::Label>(ui::Rect{70, 60, 85, 40});
  label->setText("Pescuit la crap");
  label->setFont(ui::Font("Arial-BoldMT", 14));
  label->setTextColor(Color::rgb(0x01, 0x16, 0x1b));
  label->setNumberOfLines(2);
  label->setTextAlignment(ui::TextAlignment::Center);
  root->addSubview(label);
  return root;
}

TEST(RenderView, DrawsFramesClippingAlphaHiddenAndContentModesAtScale) {
  auto root = scene();
  Bitmap b = renderView(*root, 2);
  ASSERT_EQ(b.width, 320);
  ASSERT_EQ(b.height, 240);
  const Rgba white{255, 255, 255, 255};
  struct Case {
    const char* what;
    int x, y;  // pixels
    Rgba want;
  } cases[] = {
      {"background", 2, 2, white},
      {"clip box", 24, 24, {0x07, 0x60, 0x66, 255}},
      {"overflow inside the box", 70, 44, {0xd8, 0x61, 0x63, 255}},
      {"overflow cut at the box edge", 110, 44, white},
      {"half alpha black over white", 140, 40, {128, 128, 128, 255}},
      {"hidden view", 200, 40, white},
      {"aspect fit band above the image", 270, 24, {0xda, 0xda, 0xda, 255}},
      {"image left half", 250, 50, {255, 0, 0, 255}},
      {"image right half", 290, 50, {0, 0, 255, 255}},
      {"rounded corner cut", 21, 121, white},
      {"border", 60, 121, {0, 0, 0, 255}},
      {"rounded fill", 60, 150, {0x38, 0xb7, 0xae, 255}},
  };
  for (const auto& c : cases) expectColor(b, c.x, c.y, c.want, 3, c.what);
}

TEST(RenderView, MatchesTheGoldenPicture) {
  auto root = scene();
  // Text edges may differ by a shade between font rasterisers; shapes must not.
  auto status = checkGoldenImage(renderView(*root, 2), FISHMAP_RENDER_GOLDEN_DIR "/scene.png", 24, 60);
  EXPECT_TRUE(status.ok()) << status.error().message;
}

// The first and last rows (of the columns from x0 to x1), or columns (of the rows from x0 to x1),
// with dark ink; -1 when none.
std::pair<int, int> inkSpan(const Bitmap& b, bool rows, int from, int to) {
  int first = -1, last = -1;
  const int lines = rows ? b.height : b.width;
  for (int i = 0; i < lines; ++i)
    for (int j = from; j < to; ++j) {
      Rgba p = rows ? pixel(b, j, i) : pixel(b, i, j);
      if (p.a > 0 && p.r < 128) {
        if (first < 0) first = i;
        last = i;
        break;
      }
    }
  return {first, last};
}

std::pair<int, int> inkRows(const Bitmap& b, int x0, int x1) { return inkSpan(b, true, x0, x1); }
std::pair<int, int> inkColumns(const Bitmap& b, int y0, int y1) { return inkSpan(b, false, y0, y1); }

TEST(RenderView, TextIsDrawnWithinTheHeightItMeasures) {
  const char* text = "Lacul are maluri accesibile si adancimi de pana la 9 metri, bun pentru crap";
  ui::Font font("Arial", 12);
  TextSize size = measureText(text, "Arial", 12, 120, Wrap::Words);
  ASSERT_EQ(size.lines, 4);
  auto root = std::make_shared<ui::View>(ui::Rect{0, 0, 120, size.height + 20});
  root->setBackgroundColor(Color::white());
  auto label = std::make_shared<ui::Label>(ui::Rect{0, 0, 120, size.height});
  label->setText(text);
  label->setFont(font);
  label->setNumberOfLines(0);
  label->setLineBreakMode(ui::LineBreakMode::WordWrap);
  root->addSubview(label);
  Bitmap b = renderView(*root, 2);
  auto [first, last] = inkRows(b, 0, b.width);
  ASSERT_GE(first, 0);
  // Ink of the last line reaches into the last line's band, and nothing falls below the box.
  EXPECT_LE(last, static_cast<int>(size.height * 2));
  EXPECT_GT(last, static_cast<int>((size.height - size.height / size.lines) * 2));
}

TEST(RenderView, LabelCutsLinesThatDoNotFit) {
  auto root = std::make_shared<ui::View>(ui::Rect{0, 0, 100, 100});
  root->setBackgroundColor(Color::white());
  auto label = std::make_shared<ui::Label>(ui::Rect{0, 0, 100, 100});
  label->setText("unu doi trei patru cinci sase sapte opt noua zece unsprezece doisprezece");
  label->setFont(ui::Font("Arial", 14));
  label->setNumberOfLines(2);
  root->addSubview(label);
  Bitmap b = renderView(*root, 1);
  auto [first, last] = inkRows(b, 0, b.width);
  double line = lineHeight("Arial", 14);
  // Two lines, centred vertically: the ink spans about two line heights.
  EXPECT_LE(last - first, static_cast<int>(2 * line) + 1);
  EXPECT_GT(last - first, static_cast<int>(line));
}

// A text view's text is drawn inside its insets and no further than its own frame: a long text
// scrolls, it does not spill over the views below.
TEST(RenderView, ATextViewDrawsItsTextWithinItsInsetsAndFrame) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += "Respectă legea pescuitului și regulile fiecărei ape. ";
  auto root = std::make_shared<ui::View>(ui::Rect{0, 0, 200, 200});
  root->setBackgroundColor(Color::white());
  auto terms = std::make_shared<ui::TextView>(ui::Rect{0, 0, 200, 100});
  terms->setFont(ui::Font("Arial", 14));
  terms->setTextContainerInset({30, 20, 8, 20});
  terms->setText(text);
  terms->setBackgroundColor(Color::clear());
  root->addSubview(terms);
  Bitmap b = renderView(*root, 1);
  auto [first, last] = inkRows(b, 0, b.width);
  ASSERT_GE(first, 0);
  EXPECT_GE(first, 30) << "the text starts below the top inset";
  EXPECT_LT(last, 100) << "nothing is drawn below the text view";
  auto [left, right] = inkColumns(b, 0, b.height);
  EXPECT_GE(left, 20 + static_cast<int>(ui::TextView::kLinePadding)) << "inside the left inset";
  EXPECT_LE(right, 200 - 20 - static_cast<int>(ui::TextView::kLinePadding)) << "inside the right inset";
}

TEST(ImageFromView, HasThePixelSizeOfTheScale) {
  auto view = std::make_shared<ui::View>(ui::Rect{5, 5, 30, 20});
  view->setBackgroundColor(Color::rgb(0x04, 0x2e, 0x37));
  auto image = imageFromView(*view, 2);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->pixelWidth(), 60);
  EXPECT_EQ(image->pixelHeight(), 40);
  EXPECT_DOUBLE_EQ(image->width(), 30);
  EXPECT_EQ(image->pixelAt(30, 20) >> 8, 0x042e37u) << std::hex << image->pixelAt(30, 20);
}

TEST(TextMeasurer, InstalledMeasurerIsTheRenderersLayout) {
  installTextMeasurer();
  ASSERT_TRUE(ui::hasTextMeasurer());
  const char* text = "Adaugă prima fotografie a locului de pescuit";
  struct Case {
    ui::LineBreakMode mode;
    Wrap wrap;
  } cases[] = {{ui::LineBreakMode::WordWrap, Wrap::Words}, {ui::LineBreakMode::CharWrap, Wrap::Characters}};
  for (const auto& c : cases) {
    ui::Size ui = ui::measureText(text, ui::Font("Arial-BoldMT", 14), 150, c.mode);
    TextSize ours = measureText(text, "Arial-BoldMT", 14, 150, c.wrap);
    EXPECT_EQ(ui.width, ours.width);
    EXPECT_EQ(ui.height, ours.height);
  }
}

TEST(ContentPainter, ModulesDrawTheirOwnViews) {
  struct Marked : ui::View {
    using ui::View::View;
  };
  int id = addContentPainter([](const ui::View& v, double scale) -> ui::ImageRef {
    if (!dynamic_cast<const Marked*>(&v)) return nullptr;
    return ui::Image::filled(v.bounds().size, scale, 0, 200, 0);
  });
  auto root = std::make_shared<ui::View>(ui::Rect{0, 0, 20, 10});
  root->setBackgroundColor(Color::white());
  root->addSubview(std::make_shared<Marked>(ui::Rect{0, 0, 10, 10}));
  Bitmap b = renderView(*root, 1);
  removeContentPainter(id);
  expectColor(b, 5, 5, {0, 200, 0, 255}, 2, "painted by the module");
  expectColor(b, 15, 5, {255, 255, 255, 255}, 2, "plain view");
  Bitmap after = renderView(*root, 1);
  expectColor(after, 5, 5, {255, 255, 255, 255}, 2, "painter removed");
}

TEST(RenderView, SeparatorsFollowTheTablesInsetUnlessTheCellSetsItsOwn) {
  // Two plain rows of 44 points with red separators; the line under row 0 is at y 44.
  struct Rows : ui::TableViewDataSource {
    std::optional<ui::EdgeInsets> cellInset;
    int numberOfRows(ui::TableView&, int) override { return 2; }
    ui::TableViewCellRef cellForRow(ui::TableView&, ui::IndexPath) override {
      auto cell = std::make_shared<ui::TableViewCell>();
      if (cellInset) cell->setSeparatorInset(*cellInset);
      return cell;
    }
  };
  struct Case {
    const char* what;
    std::optional<ui::EdgeInsets> tableInset, cellInset;
    bool lineAtFive;  // whether the separator reaches x = 5
  } cases[] = {
      {"the default inset of 15", std::nullopt, std::nullopt, false},
      {"zero insets on the table", ui::EdgeInsets{0, 0, 0, 0}, std::nullopt, true},
      {"the cell's own inset wins", ui::EdgeInsets{0, 0, 0, 0}, ui::EdgeInsets{0, 15, 0, 0}, false},
  };
  for (const auto& c : cases) {
    auto rows = std::make_shared<Rows>();
    rows->cellInset = c.cellInset;
    auto table = std::make_shared<ui::TableView>(ui::Rect{0, 0, 100, 120});
    table->setSeparatorColor(Color::rgb(255, 0, 0));
    if (c.tableInset) table->setSeparatorInset(*c.tableInset);
    table->setDataSource(rows);
    table->reloadData();
    Bitmap b = renderView(*table, 2);
    // The half-point line just above y 44 is the pixel row 87 at scale 2.
    Rgba at5 = pixel(b, 5 * 2, 87), at40 = pixel(b, 40 * 2, 87);
    EXPECT_LT(at40.g, 200) << c.what << ": a separator in the middle of the row";
    if (c.lineAtFive)
      EXPECT_LT(at5.g, 200) << c.what;
    else
      EXPECT_GT(at5.g, 240) << c.what;
  }
}

TEST(RenderView, APinnedSectionHeaderHidesTheSeparatorsOfTheRowsUnderIt) {
  // One section of 44-point rows under a white 30-point header; scrolled by 50, the header is
  // pinned at the top (content 50 to 80) over the line under row 0 (content 74, view 24). The
  // line under row 1 (content 118, view 68) is in the open.
  struct Rows : ui::TableViewDataSource, ui::TableViewDelegate {
    int numberOfRows(ui::TableView&, int) override { return 6; }
    ui::TableViewCellRef cellForRow(ui::TableView&, ui::IndexPath) override {
      return std::make_shared<ui::TableViewCell>();
    }
    std::optional<double> heightForHeader(ui::TableView&, int) override { return 30; }
    ui::ViewRef viewForHeader(ui::TableView&, int) override {
      auto header = std::make_shared<ui::View>(ui::Rect{0, 0, 100, 30});
      header->setBackgroundColor(Color::rgb(255, 255, 255));
      return header;
    }
  };
  auto rows = std::make_shared<Rows>();
  auto table = std::make_shared<ui::TableView>(ui::Rect{0, 0, 100, 120});
  table->setSeparatorColor(Color::rgb(255, 0, 0));
  table->setDataSource(rows);
  table->setDelegate(rows);
  table->reloadData();
  table->setContentOffset({0, 50});
  ASSERT_EQ(table->headerViewForSection(0)->frame().y(), 50);
  Bitmap b = renderView(*table, 2);
  EXPECT_GT(pixel(b, 40 * 2, 24 * 2 - 1).g, 240) << "the line under row 0 shows through the header";
  EXPECT_LT(pixel(b, 40 * 2, 68 * 2 - 1).g, 200) << "the line under row 1 is drawn";
}

}  // namespace
}  // namespace fm::render

namespace fm::render {
namespace {

// Sets the phone's system version for one test and puts it back.
class SystemVersion {
 public:
  explicit SystemVersion(double version) : before_(phone::systemVersion()) { phone::setSystemVersion(version); }
  ~SystemVersion() { phone::setSystemVersion(before_); }

 private:
  double before_;
};

// A white 12 x 12 square: the kind of picture a bar button carries (a shape on transparency).
ui::ImageRef whiteSquare() { return ui::Image::filled({12, 12}, 1, 255, 255, 255); }

TEST(RenderBars, BarButtonImagesTakeTheBarsTintFromSevenOn) {
  const Color tint = Color::rgb(0x07, 0x60, 0x66);
  for (double version : {7.0, 6.1}) {
    SCOPED_TRACE(version);
    SystemVersion system(version);
    auto bar = std::make_shared<ui::NavigationBar>();
    bar->setFrame({0, 0, 320, 44});
    bar->setBarStyle(ui::BarStyle::Black);
    bar->setTintColor(tint);
    auto item = std::make_shared<ui::NavigationItem>();
    item->setRightBarButtonItem(std::make_shared<ui::BarButtonItem>(whiteSquare(), ui::BarButtonItemStyle::Bordered));
    bar->showItems(item, nullptr);
    bar->layoutSubviews();
    const ui::View* button = nullptr;
    for (const auto& v : bar->subviews())
      if (dynamic_cast<const ui::BarItemButton*>(v.get())) button = v.get();
    ASSERT_NE(button, nullptr);
    Bitmap b = renderView(*bar, 1);
    const ui::Rect f = button->frame();
    const int x = static_cast<int>(f.midX()), y = static_cast<int>(f.midY());
    if (version >= 7)
      expectColor(b, x, y, {0x07, 0x60, 0x66, 255}, 3, "the image in the bar's tint");
    else
      expectColor(b, x, y, {255, 255, 255, 255}, 3, "the image as it is");
  }
}

TEST(RenderBars, BeforeSevenTheTabBarIsDark) {
  for (double version : {6.1, 7.0}) {
    SCOPED_TRACE(version);
    SystemVersion system(version);
    auto bar = std::make_shared<ui::TabBar>();
    bar->setFrame({0, 0, 320, 49});
    Bitmap b = renderView(*bar, 1);
    const Rgba corner = pixel(b, 2, 40);
    if (version < 7)
      EXPECT_LT(corner.r + corner.g + corner.b, 3 * 60) << "dark, so the white selected title shows";
    else
      EXPECT_GT(corner.r + corner.g + corner.b, 3 * 200) << "the light bar of 7.0";
  }
}

TEST(RenderBars, TheBackButtonShowsAChevronBeforeTheTitleBelow) {
  const Color tint = Color::rgb(0x38, 0xb7, 0xae);
  auto bar = std::make_shared<ui::NavigationBar>();
  bar->setFrame({0, 0, 320, 44});
  bar->setBarStyle(ui::BarStyle::Black);
  bar->setTintColor(tint);
  auto below = std::make_shared<ui::NavigationItem>();
  below->setTitle("Locații");
  bar->showItems(std::make_shared<ui::NavigationItem>(), below);
  bar->layoutSubviews();
  auto back = bar->backButton();
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->text(), "Locații");
  // Room for the chevron and the whole title.
  const double titleWidth = ui::measureText("Locații", ui::Font::system(17), 0, ui::LineBreakMode::Clip).width;
  EXPECT_GE(back->frame().width(), titleWidth + ui::NavigationBar::kBackIndicatorWidth);

  Bitmap b = renderView(*bar, 1);
  const ui::Rect f = back->frame();
  // The chevron's point, at the button's left edge and its middle height, is drawn in the tint.
  expectColor(b, static_cast<int>(f.x() + 3), static_cast<int>(f.midY()), {0x38, 0xb7, 0xae, 255}, 40,
              "the chevron's point");
  // Nothing of the title stands over the chevron: above and below the point is the bar.
  const Rgba above = pixel(b, static_cast<int>(f.x() + 3), static_cast<int>(f.midY()) - 8);
  EXPECT_LT(above.r + above.g + above.b, 3 * 60) << "the black bar beside the chevron";
}

}  // namespace
}  // namespace fm::render

namespace fm::render {
namespace {

// The screenshot is encoded straight from the drawing surface: it must hold exactly the pixels
// the window renders to, half-transparent views, anti-aliased text and edges included, and an
// unwritable place gives an error and leaves nothing behind.
TEST(Screenshot, HoldsExactlyThePixelsOfTheRenderedWindow) {
  auto window = std::make_shared<ui::Window>(ui::Rect{0, 0, 170, 130});
  auto content = scene();
  content->setFrame({5, 5, 160, 120});
  window->addSubview(content);
  const std::string dir = ::testing::TempDir() + "fm-screenshot-" + std::to_string(::getpid());
  const std::string path = dir + "/shot.png";
  for (double scale : {1.0, 2.0}) {
    ASSERT_TRUE(writeScreenshot(*window, path, scale).ok());
    auto written = readPng(path);
    ASSERT_TRUE(written.ok()) << written.error().description();
    Bitmap drawn = renderWindow(*window, scale);
    ASSERT_EQ(written->width, drawn.width);
    ASSERT_EQ(written->height, drawn.height);
    EXPECT_TRUE(written->rgba == drawn.rgba) << "scale " << scale;
  }
  EXPECT_FALSE(writeScreenshot(*window, "/proc/no-such-folder/shot.png", 1).ok());
  std::filesystem::remove_all(dir);
}

// An alert's shadow is a faint blur the same all round its box: nothing offset, no slab.
TEST(RenderView, AnAlertsShadowIsFaintAndTheSameOnEverySide) {
  auto root = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 480});
  root->setBackgroundColor(Color::white());
  auto alert = std::make_shared<ui::AlertView>("Conexiune", "Probleme cu conexiunea la internet.",
                                               std::weak_ptr<ui::AlertViewDelegate>(), "Ok");
  alert->setFrame(root->bounds());
  root->addSubview(alert);
  alert->layoutIfNeeded();
  constexpr double kScale = 4;
  Bitmap b = renderView(*root, kScale);
  const ui::Rect box = alert->box()->frame();
  auto at = [&](double x, double y) {
    return pixel(b, static_cast<int>(x * kScale), static_cast<int>(y * kScale));
  };
  const Rgba backdrop = at(5, 5);  // the dimmed screen, far from the box
  // Sampled inside one ring of the blur whatever fraction of a point the box stands at.
  for (double d : {1.5, 5.5}) {
    SCOPED_TRACE(d);
    const Rgba left = at(box.minX() - d - 0.25, box.midY());
    const Rgba right = at(box.maxX() + d, box.midY());
    const Rgba above = at(box.midX(), box.minY() - d - 0.25);
    const Rgba below = at(box.midX(), box.maxY() + d);
    for (const Rgba& side : {right, above, below}) EXPECT_NEAR(side.g, left.g, 6);
    EXPECT_LE(left.g, backdrop.g) << "a shadow, however faint";
  }
  const int edge = at(box.midX(), box.maxY() + 1.5).g;
  EXPECT_LT(edge, backdrop.g - 4) << "the shadow shows next to the box";
  EXPECT_GT(edge, backdrop.g - 40) << "and is faint";
}

}  // namespace
}  // namespace fm::render
