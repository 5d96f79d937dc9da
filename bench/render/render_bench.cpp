// A full phone screen drawn and encoded to PNG, as the host's "shot" does: a bar over a table
// of ten rows, each with a picture and two texts, 320 x 568 points at scale 2.

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bench/side_by_side.h"
#include "platform/render/renderer.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"
#include "platform/ui/window.h"

namespace {

using namespace fm;

class Rows : public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  explicit Rows(ui::ImageRef picture) : picture_(std::move(picture)) {}
  int numberOfRows(ui::TableView&, int) override { return 10; }
  std::optional<double> heightForRow(ui::TableView&, ui::IndexPath) override { return 80; }
  ui::TableViewCellRef cellForRow(ui::TableView& table, ui::IndexPath ip) override {
    auto cell = table.dequeueReusableCell("Row");
    if (!cell) {
      cell = std::make_shared<ui::TableViewCell>(ui::CellStyle::Default, "Row");
      auto image = std::make_shared<ui::ImageView>(ui::Rect{10, 10, 60, 60});
      image->setTag(1);
      image->setContentMode(ui::ContentMode::ScaleAspectFill);
      image->setClipsToBounds(true);
      cell->contentView()->addSubview(image);
      auto name = std::make_shared<ui::Label>(ui::Rect{80, 10, 230, 20});
      name->setTag(2);
      name->setFont(ui::Font("Arial-BoldMT", 16));
      cell->contentView()->addSubview(name);
      auto detail = std::make_shared<ui::Label>(ui::Rect{80, 32, 230, 40});
      detail->setTag(3);
      detail->setFont(ui::Font("Arial", 12));
      detail->setNumberOfLines(2);
      detail->setTextColor(Color::rgb(0x4a, 0x4a, 0x4a));
      cell->contentView()->addSubview(detail);
    }
    std::static_pointer_cast<ui::ImageView>(cell->viewWithTag(1))->setImage(picture_);
    std::static_pointer_cast<ui::Label>(cell->viewWithTag(2))->setText("Lacul " + std::to_string(ip.row + 1));
    std::static_pointer_cast<ui::Label>(cell->viewWithTag(3))
        ->setText("Crap, caras si stiuca; maluri accesibile, parcare aproape de apa.");
    cell->setBackgroundColor(ip.row % 2 == 0 ? Color::rgb(0xf0, 0xf0, 0xf0) : Color::white());
    return cell;
  }

 private:
  ui::ImageRef picture_;
};

ui::ImageRef picture() {
  std::vector<std::uint8_t> px;
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 120; ++x)
      px.insert(px.end(), {static_cast<std::uint8_t>(x * 2), static_cast<std::uint8_t>(y * 2), 120, 255});
  return std::make_shared<ui::Image>(120, 120, 2.0, std::move(px));
}

// The screen: a bar over the table. The rows are kept alive by the table's owner.
struct PhoneScreen {
  std::shared_ptr<Rows> rows = std::make_shared<Rows>(picture());
  std::shared_ptr<ui::View> view = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 568});
  PhoneScreen() {
    render::installTextMeasurer();
    view->setBackgroundColor(Color::white());
    auto bar = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 64});
    bar->setBackgroundColor(Color::rgb(0x07, 0x60, 0x66));
    auto title = std::make_shared<ui::Label>(ui::Rect{0, 20, 320, 44});
    title->setText("Locații");
    title->setFont(ui::Font("Arial-BoldMT", 17));
    title->setTextColor(Color::white());
    title->setTextAlignment(ui::TextAlignment::Center);
    bar->addSubview(title);
    auto table = std::make_shared<ui::TableView>(ui::Rect{0, 64, 320, 504});
    table->setDataSource(rows);
    table->setDelegate(rows);
    table->setSeparatorColor(Color::rgb(0xd6, 0xd6, 0xd6));
    view->addSubview(table);
    view->addSubview(bar);
    table->reloadData();
  }
};

void BM_FullScreenToPng(benchmark::State& state) {
  PhoneScreen phone;
  auto& screen = phone.view;
  for (auto _ : state) {
    auto png = render::encodePng(render::renderView(*screen, 2));
    benchmark::DoNotOptimize(png);
  }
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FullScreenToPng)->Unit(benchmark::kMillisecond);

// A "shot" to a file: the window encoded straight from its drawing surface, beside the way
// through a straight-alpha bitmap (drawn, converted, converted back, encoded). Counter
// "times_via_bitmap": ours / that way (below 1: ours is quicker).
void BM_ScreenshotToFile(benchmark::State& state) {
  PhoneScreen phone;
  auto window = std::make_shared<ui::Window>(ui::Rect{0, 0, 320, 568});
  window->addSubview(phone.view);
  std::string pattern = (std::filesystem::temp_directory_path() / "fm-render-bench-XXXXXX").string();
  const std::string dir = ::mkdtemp(pattern.data());
  const std::string path = dir + "/shot.png";
  fm::bench::SideBySide sides;
  bool written = true;
  for (auto _ : state) {
    double ours = fm::bench::SideBySide::seconds([&] { written &= render::writeScreenshot(*window, path, 2).ok(); });
    double reference =
        fm::bench::SideBySide::seconds([&] { written &= render::writePng(render::renderWindow(*window, 2), path).ok(); });
    sides.add(ours, reference);
  }
  std::filesystem::remove_all(dir);
  if (!written) state.SkipWithError("a screenshot could not be written");
  sides.report(state, "times_via_bitmap");
}
BENCHMARK(BM_ScreenshotToFile)->Unit(benchmark::kMillisecond)->Iterations(40);

void BM_FullScreenDrawOnly(benchmark::State& state) {
  auto screen = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 568});
  screen->setBackgroundColor(Color::white());
  auto rows = std::make_shared<Rows>(picture());
  auto table = std::make_shared<ui::TableView>(ui::Rect{0, 0, 320, 568});
  table->setDataSource(rows);
  table->setDelegate(rows);
  screen->addSubview(table);
  table->reloadData();
  for (auto _ : state) benchmark::DoNotOptimize(render::renderView(*screen, 2));
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FullScreenDrawOnly)->Unit(benchmark::kMillisecond);

}  // namespace
