// The looks of containers and bars: tables and cells, navigation and tab bars, alerts, sheets
// and the keyboard.

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/render/detail/canvas.h"
#include "platform/render/detail/painters.h"
#include "platform/ui/action_sheet.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/application.h"
#include "platform/ui/colors.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/table_view.h"
#include "platform/ui/window.h"

namespace fm::render::detail {
namespace {

Color barColor(ui::BarStyle style, std::optional<Color> tint, bool translucent) {
  Color c =
      tint.value_or(style == ui::BarStyle::Default ? Color{0.97, 0.97, 0.97, 1} : Color{0.08, 0.08, 0.08, 1});
  if (translucent) c.a *= 0.92;
  return c;
}

TextStyle systemText(double size, bool bold = false, Align align = Align::Center) {
  TextStyle style;
  style.font = bold ? ui::Font::kBoldSystemName : ui::Font::kSystemName;
  style.size = size;
  style.maxLines = 1;
  style.ellipsis = Ellipsis::End;
  style.align = align;
  return style;
}

// How far above a bar the status bar strip reaches, so the bar's colour runs under it.
double strip(const ui::View& bar) {
  double y = bar.frameInWindow().y();
  double status = ui::statusBarHeight();
  return y > 0 && y <= status + 0.5 ? y : 0;
}

void paintNavigationBar(cairo_t* cr, const ui::NavigationBar& bar, const ui::Rect& b) {
  double up = strip(bar);
  Color c = barColor(bar.barStyle(), bar.barTintColor(), bar.isTranslucent());
  fillRect(cr, {0, -up, b.width(), b.height() + up}, c);
  bool dark = bar.barStyle() != ui::BarStyle::Default && !bar.barTintColor();
  line(cr, 0, b.height() - 0.25, b.width(), b.height() - 0.25,
       dark ? Color{0, 0, 0, 1} : Color{0.7, 0.7, 0.7, 1}, 0.5);
}

void paintTabBar(cairo_t* cr, const ui::TabBar& bar, const ui::Rect& b) {
  // Before 7.0 every tab bar was the dark bar of those systems (titles are white on it).
  const ui::BarStyle style = ui::systemVersion() < 7 ? ui::BarStyle::Black : bar.barStyle();
  fillRect(cr, b, barColor(style, bar.barTintColor(), bar.isTranslucent()));
  bool dark = style != ui::BarStyle::Default && !bar.barTintColor();
  line(cr, 0, 0.25, b.width(), 0.25, dark ? Color{0.2, 0.2, 0.2, 1} : Color{0.7, 0.7, 0.7, 1}, 0.5);
}

const ui::TabBar* tabBarOf(const ui::View& v) {
  for (const ui::View* p = v.superview(); p; p = p->superview())
    if (auto* bar = dynamic_cast<const ui::TabBar*>(p)) return bar;
  return nullptr;
}

void paintTabBarButton(cairo_t* cr, const ui::TabBarButton& button, const ui::Rect& b) {
  const auto& item = button.item();
  if (!item) return;
  const ui::TabBar* bar = tabBarOf(button);
  bool selected = bar && bar->selectedIndex() == button.index();
  Color title = bar ? bar->titleColor(selected) : Color::black();
  Color tint = selected ? (bar && bar->selectedImageTintColor()
                               ? *bar->selectedImageTintColor()
                               : button.tintColor().value_or(ui::colors::defaultTint()))
                        : Color{0.57, 0.57, 0.57, 1};
  double alpha = item->isEnabled() ? 1 : 0.35;
  ui::ImageRef image = selected && item->selectedImage() ? item->selectedImage() : item->image();
  if (image) {
    ui::Size s = image->size();
    double maxSide = 30;
    double k = std::min({1.0, maxSide / std::max(1.0, s.width), maxSide / std::max(1.0, s.height)});
    ui::Rect dest{(b.width() - s.width * k) / 2, 4 + (30 - s.height * k) / 2, s.width * k, s.height * k};
    // Tab images are shapes: their alpha takes the tint of the state.
    drawImageTinted(cr, image, dest, {tint.r, tint.g, tint.b, tint.a * alpha});
  }
  if (!item->title().empty()) {
    title.a *= alpha;
    drawText(cr, item->title(), systemText(10), {2, b.height() - 16, b.width() - 4, 14}, title);
  }
  if (!item->badgeValue().empty()) {
    double w = std::max(18.0, 10.0 + 7.0 * item->badgeValue().size());
    ui::Rect badge{b.midX() + 6, 2, w, 18};
    fillRect(cr, badge, {0.9, 0.2, 0.2, 1}, 9);
    drawText(cr, item->badgeValue(), systemText(12, true), badge, Color::white());
  }
}

void paintCell(cairo_t* cr, const ui::TableViewCell& cell, const ui::Rect& b) {
  bool lit =
      (cell.isSelected() || cell.isHighlighted()) && cell.selectionStyle() != ui::CellSelectionStyle::None;
  if (lit && !cell.selectedBackgroundView()) fillRect(cr, b, {0.85, 0.85, 0.86, 1});
  if (cell.accessoryView()) return;
  Color mark{0.7, 0.7, 0.72, 1};
  double x = b.width() - 15, y = b.height() / 2;
  switch (cell.accessoryType()) {
    case ui::CellAccessoryType::None:
      break;
    case ui::CellAccessoryType::DisclosureIndicator:
    case ui::CellAccessoryType::DetailDisclosureButton:
      cairo_set_line_width(cr, 2);
      setColor(cr, mark);
      cairo_move_to(cr, x - 5, y - 6);
      cairo_line_to(cr, x + 1, y);
      cairo_line_to(cr, x - 5, y + 6);
      cairo_stroke(cr);
      break;
    case ui::CellAccessoryType::Checkmark:
      cairo_set_line_width(cr, 2);
      setColor(cr, cell.tintColor().value_or(ui::colors::defaultTint()));
      cairo_move_to(cr, x - 10, y);
      cairo_line_to(cr, x - 5, y + 5);
      cairo_line_to(cr, x + 3, y - 6);
      cairo_stroke(cr);
      break;
  }
}

void paintSeparators(cairo_t* cr, const ui::TableView& table, const ui::Rect& b) {
  if (table.separatorStyle() == ui::SeparatorStyle::None) return;
  ui::Point offset = table.presentationContentOffset();
  // Section headers lie over the rows (a pinned header covers the rows scrolling under it), so
  // the lines of the rows beneath them stay hidden.
  std::vector<ui::Rect> headers;
  for (int s = 0; s < table.numberOfSections(); ++s)
    if (auto header = table.headerViewForSection(s); header && !header->isHidden())
      headers.push_back(header->presentationFrame());
  for (const auto& cell : table.visibleCells()) {
    if (!cell || cell->isHidden()) continue;
    ui::Rect f = cell->presentationFrame();
    ui::EdgeInsets inset = cell->hasOwnSeparatorInset() ? cell->separatorInset() : table.separatorInset();
    const double lineY = f.maxY() - 0.25;
    if (std::any_of(headers.begin(), headers.end(),
                    [&](const ui::Rect& h) { return lineY > h.minY() && lineY < h.maxY(); }))
      continue;
    double y = lineY - offset.y;
    if (y < -1 || y > b.height() + 1) continue;
    line(cr, f.x() + inset.left - offset.x, y, f.maxX() - inset.right - offset.x, y, table.separatorColor(),
         0.5);
  }
}

void paintRefreshControl(cairo_t* cr, const ui::RefreshControl& control, const ui::Rect& b) {
  Color grey{0.45, 0.45, 0.45, 1};
  if (control.isRefreshing()) {
    double cx = b.midX(), cy = control.title().empty() ? b.midY() : b.midY() - 9;
    for (int i = 0; i < 12; ++i) {
      double a = i * M_PI / 6;
      line(cr, cx + std::cos(a) * 5, cy + std::sin(a) * 5, cx + std::cos(a) * 10, cy + std::sin(a) * 10,
           {grey.r, grey.g, grey.b, 0.25 + 0.75 * i / 11.0}, 2);
    }
  }
  if (!control.title().empty())
    drawText(cr, control.title(), systemText(12), {0, b.height() - 22, b.width(), 16}, grey);
}

void paintAlert(cairo_t* cr, const ui::AlertView& alert, const ui::Rect& b) {
  if (alert.backgroundColor().a <= 0) fillRect(cr, b, {0, 0, 0, 0.4});
  if (const auto& box = alert.box()) {
    ui::Rect f = box->presentationFrame();
    const double corner = box->layer().cornerRadius;
    // A faint blur all round the box, as the phone's: an offset shadow reads as a grey slab
    // below it.
    drawShadow(cr, f, 10, 0.18, {0, 0}, Color::black(), corner);
    if (box->backgroundColor().a <= 0) fillRect(cr, f, {0.97, 0.97, 0.97, 1}, corner);
  }
}

void paintSheet(cairo_t* cr, const ui::ActionSheet& sheet, const ui::Rect& b) {
  if (sheet.backgroundColor().a <= 0) fillRect(cr, b, {0, 0, 0, 0.4});
  if (const auto& panel = sheet.panel()) {
    ui::Rect f = panel->presentationFrame();
    if (panel->backgroundColor().a <= 0) fillRect(cr, f, {0.95, 0.95, 0.96, 1});
  }
}

// Our keyboard: a light tray of flat keys with a Romanian layout.
void paintKeyboard(cairo_t* cr, const ui::Rect& b) {
  fillRect(cr, b, {0.82, 0.83, 0.85, 1});
  const char* rows[3] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  double gap = 6, keyW = (b.width() - gap * 11) / 10, keyH = (b.height() - 4 * 12) / 4;
  TextStyle letters = systemText(std::min(22.0, keyH * 0.55));
  Color keyColor = Color::white(), ink{0.1, 0.1, 0.1, 1}, dim{0.68, 0.7, 0.73, 1};
  for (int r = 0; r < 3; ++r) {
    std::string keys = rows[r];
    double rowW = keys.size() * keyW + (keys.size() - 1) * gap;
    double x = (b.width() - rowW) / 2, y = 10 + r * (keyH + 12);
    for (char k : keys) {
      ui::Rect key{x, y, keyW, keyH};
      fillRect(cr, key.offsetBy(0, 1), {0.53, 0.54, 0.56, 1}, 5);
      fillRect(cr, key, keyColor, 5);
      drawText(cr, std::string(1, k), letters, key, ink);
      x += keyW + gap;
    }
    if (r == 2) {
      ui::Rect shift{gap / 2 + 2, y, keyW * 1.3, keyH},
          del{b.width() - gap / 2 - 2 - keyW * 1.3, y, keyW * 1.3, keyH};
      fillRect(cr, shift, dim, 5);
      fillRect(cr, del, dim, 5);
      drawText(cr, "⇧", letters, shift, ink);
      drawText(cr, "⌫", letters, del, ink);
    }
  }
  double y = 10 + 3 * (keyH + 12);
  ui::Rect numbers{gap / 2 + 2, y, keyW * 2.5, keyH};
  ui::Rect ret{b.width() - gap / 2 - 2 - keyW * 2.5, y, keyW * 2.5, keyH};
  ui::Rect space{numbers.maxX() + gap, y, ret.minX() - numbers.maxX() - 2 * gap, keyH};
  fillRect(cr, numbers, dim, 5);
  fillRect(cr, ret, dim, 5);
  fillRect(cr, space, keyColor, 5);
  TextStyle small = systemText(15);
  drawText(cr, "123", small, numbers, ink);
  drawText(cr, "spațiu", small, space, ink);
  drawText(cr, "Enter", small, ret, ink);
}

// Signal dots and a battery at the top of the window, in the status bar's style.
void paintStatusBar(cairo_t* cr, const ui::Window& window) {
  auto& app = ui::Application::shared();
  double h = ui::statusBarHeight();
  if (h <= 0 || app.isStatusBarHidden()) return;
  Color ink = app.statusBarStyle() == ui::StatusBarStyle::LightContent ? Color::white() : Color::black();
  for (int i = 0; i < 5; ++i) fillRect(cr, {6.0 + i * 7, h / 2 - 3, 5.5, 5.5}, ink, 2.75);
  double w = window.bounds().width();
  ui::Rect battery{w - 32, h / 2 - 5, 22, 10};
  strokeRect(cr, battery, ink, 1, 2.5);
  fillRect(cr, battery.insetBy(2, 2), ink, 1);
  fillRect(cr, {battery.maxX() + 1, h / 2 - 2, 2, 4}, ink, 1);
}

}  // namespace

bool paintMoreKinds(cairo_t* cr, const ui::View& view, const ui::Rect& b) {
  if (auto* cell = dynamic_cast<const ui::TableViewCell*>(&view)) {
    paintCell(cr, *cell, b);
  } else if (auto* nav = dynamic_cast<const ui::NavigationBar*>(&view)) {
    paintNavigationBar(cr, *nav, b);
  } else if (auto* tabs = dynamic_cast<const ui::TabBar*>(&view)) {
    paintTabBar(cr, *tabs, b);
  } else if (auto* tab = dynamic_cast<const ui::TabBarButton*>(&view)) {
    paintTabBarButton(cr, *tab, b);
  } else if (auto* refresh = dynamic_cast<const ui::RefreshControl*>(&view)) {
    paintRefreshControl(cr, *refresh, b);
  } else if (auto* alert = dynamic_cast<const ui::AlertView*>(&view)) {
    paintAlert(cr, *alert, b);
  } else if (auto* sheet = dynamic_cast<const ui::ActionSheet*>(&view)) {
    paintSheet(cr, *sheet, b);
  } else if (dynamic_cast<const ui::KeyboardView*>(&view)) {
    paintKeyboard(cr, b);
  } else {
    return false;
  }
  return true;
}

void paintAfterSubviews(cairo_t* cr, const ui::View& view, const ui::Rect& b) {
  if (auto* table = dynamic_cast<const ui::TableView*>(&view)) {
    paintSeparators(cr, *table, b);
  } else if (auto* window = dynamic_cast<const ui::Window*>(&view)) {
    paintStatusBar(cr, *window);
  }
}

bool skipSubview(const ui::View& parent, const ui::View& sub) { return false; }

}  // namespace fm::render::detail
