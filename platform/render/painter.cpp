// How each kind of view looks. The look is our own: flat, light bars, a thin-lined keyboard;
// what the application sets (frames, colours, fonts, images, texts) is drawn as set.

#include "platform/render/detail/painter.h"

#include <cmath>
#include <map>
#include <mutex>

#include "platform/render/detail/canvas.h"
#include "platform/render/detail/painters.h"
#include "platform/render/renderer.h"
#include "platform/ui/activity_indicator.h"
#include "platform/ui/button.h"
#include "platform/ui/colors.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/picker_view.h"
#include "platform/ui/screen.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/search_bar.h"
#include "platform/ui/segmented_control.h"
#include "platform/ui/text_field.h"
#include "platform/ui/text_view.h"
#include "platform/ui/toolbar.h"

namespace fm::render {
namespace {

struct PainterRegistry {
  std::mutex mutex;
  std::map<int, ContentPainter> painters;
  int nextId = 1;
};

PainterRegistry& painterRegistry() {
  static PainterRegistry r;
  return r;
}

}  // namespace

int addContentPainter(ContentPainter painter) {
  auto& r = painterRegistry();
  std::lock_guard lock(r.mutex);
  int id = r.nextId++;
  r.painters[id] = std::move(painter);
  return id;
}

void removeContentPainter(int id) {
  auto& r = painterRegistry();
  std::lock_guard lock(r.mutex);
  r.painters.erase(id);
}

namespace detail {
namespace {

ui::ImageRef paintedByModule(const ui::View& view, double scale) {
  std::vector<ContentPainter> painters;
  {
    auto& r = painterRegistry();
    std::lock_guard lock(r.mutex);
    if (r.painters.empty()) return nullptr;
    for (const auto& [id, p] : r.painters) painters.push_back(p);
  }
  for (const auto& p : painters)
    if (auto image = p(view, scale)) return image;
  return nullptr;
}

double deviceScale(cairo_t* cr) {
  double sx = 1, sy = 0;
  cairo_user_to_device_distance(cr, &sx, &sy);
  return std::max(1.0, std::hypot(sx, sy));
}

ui::Rect localBounds(const ui::View& v) {
  ui::Rect f = v.presentationFrame();
  return {0, 0, f.width(), f.height()};
}

Color tintOf(const ui::View& v) { return v.tintColor().value_or(ui::colors::defaultTint()); }

Align alignOf(ui::TextAlignment a) {
  switch (a) {
    case ui::TextAlignment::Center:
      return Align::Center;
    case ui::TextAlignment::Right:
      return Align::Right;
    default:
      return Align::Left;
  }
}

void applyLineBreak(TextStyle& style, ui::LineBreakMode mode) {
  switch (mode) {
    case ui::LineBreakMode::WordWrap:
      style.wrap = Wrap::Words;
      break;
    case ui::LineBreakMode::CharWrap:
      style.wrap = Wrap::Characters;
      break;
    case ui::LineBreakMode::Clip:
      style.wrap = Wrap::Words;
      break;
    case ui::LineBreakMode::TruncateHead:
      style.ellipsis = Ellipsis::Start;
      break;
    case ui::LineBreakMode::TruncateTail:
      style.ellipsis = Ellipsis::End;
      break;
    case ui::LineBreakMode::TruncateMiddle:
      style.ellipsis = Ellipsis::Middle;
      break;
  }
}

void paintLabel(cairo_t* cr, const ui::Label& label, const ui::Rect& b) {
  if (label.text().empty()) return;
  ui::Font font = label.effectiveFont();
  TextStyle style;
  style.font = font.name();
  style.size = font.pointSize();
  style.width = b.width();
  style.height = b.height();
  style.maxLines = label.numberOfLines();
  style.align = alignOf(label.textAlignment());
  applyLineBreak(style, label.effectiveLineBreakMode());
  Color shadow = label.shadowColor();
  if (shadow.a > 0) {
    ui::Size o = label.shadowOffset();
    drawText(cr, label.text(), style, b.offsetBy(o.width, o.height), shadow);
  }
  drawText(cr, label.text(), style, b, label.effectiveTextColor());
}

void paintImageView(cairo_t* cr, const ui::ImageView& view, const ui::Rect& b) {
  ui::ImageRef image = view.displayedImage();
  if (!image) return;
  drawImage(cr, image, ui::ImageView::imageRect(image->size(), b, view.contentMode()));
}

void paintButton(cairo_t* cr, const ui::Button& button, const ui::Rect& b) {
  if (auto background = button.currentBackgroundImage()) drawImage(cr, background, b);
  bool disabled = !button.isEnabled();
  if (auto image = button.currentImage()) drawImage(cr, image, button.imageRect(), disabled ? 0.5 : 1);
  // The title label draws itself when it is one of the button's subviews.
  const ui::Label& label = button.titleLabel();
  if (label.superview() == &button) return;
  std::string title = button.currentTitle();
  if (title.empty()) return;
  TextStyle style;
  style.font = label.font().name();
  style.size = label.font().pointSize();
  style.maxLines = 1;
  style.ellipsis = Ellipsis::End;
  style.align = Align::Center;
  Color color = button.currentTitleColor();
  drawText(cr, title, style, button.titleRect(), color);
}

void paintTextField(cairo_t* cr, const ui::TextField& field, const ui::Rect& b) {
  switch (field.borderStyle()) {
    case ui::TextBorderStyle::None:
      break;
    case ui::TextBorderStyle::Line:
      strokeRect(cr, b, Color::black(), 1);
      break;
    case ui::TextBorderStyle::Bezel:
      strokeRect(cr, b, ui::colors::gray(), 1);
      break;
    case ui::TextBorderStyle::RoundedRect:
      fillRect(cr, b, Color::white(), 5);
      strokeRect(cr, b, {0.8, 0.8, 0.8, 1}, 1, 5);
      break;
  }
  ui::Rect area = field.textRect();
  ui::Font font = field.font();
  TextStyle style;
  style.font = font.name();
  style.size = font.pointSize();
  style.maxLines = 1;
  style.align = alignOf(field.textAlignment());
  std::string shown = field.text();
  VAlign valign = VAlign::Center;
  if (field.contentVerticalAlignment() == ui::ContentVerticalAlignment::Top) valign = VAlign::Top;
  if (field.contentVerticalAlignment() == ui::ContentVerticalAlignment::Bottom) valign = VAlign::Bottom;
  if (field.numberOfLines() != 1 && !field.isEditing()) {
    style.maxLines = field.numberOfLines();
    style.wrap = Wrap::Words;
    style.width = area.width();
  }
  cairo_save(cr);
  cairo_rectangle(cr, area.x(), area.y(), area.width(), area.height());
  cairo_clip(cr);
  if (!shown.empty()) {
    drawText(cr, shown, style, area, field.textColor(), valign);
  } else if (!field.placeholder().empty()) {
    style.ellipsis = Ellipsis::End;
    drawText(cr, field.placeholder(), style, area, {0.7, 0.7, 0.7, 1});
  }
  cairo_restore(cr);
  if (field.isFirstResponder()) {
    // The caret after the text, so a screenshot shows where typing goes.
    double textWidth =
        shown.empty() ? 0 : measureText(shown, font.name(), font.pointSize(), 0, Wrap::Words).width;
    double x = area.x() + std::min(textWidth + 1, area.width() - 1);
    if (style.align == Align::Center) x = area.midX() + textWidth / 2 + 1;
    if (style.align == Align::Right) x = area.maxX() - 1;
    double h = std::min(area.height(), font.pointSize() * 1.2);
    line(cr, x, area.midY() - h / 2, x, area.midY() + h / 2, tintOf(field), 2);
  }
}

void paintTextView(cairo_t* cr, const ui::TextView& view, const ui::Rect& b) {
  if (view.text().empty()) return;
  ui::Point offset = view.presentationContentOffset();
  ui::Font font = view.font();
  TextStyle style;
  style.font = font.name();
  style.size = font.pointSize();
  style.wrap = Wrap::Words;
  // Where the view measures its content: inside the container's insets and line padding.
  ui::EdgeInsets inset = view.textContainerInset();
  ui::Rect box{inset.left + ui::TextView::kLinePadding - offset.x, inset.top - offset.y,
               std::max(1.0, view.wrapWidth(b.width())), 1e6};
  style.width = box.width();
  // The text scrolls inside the view: what lies beyond its frame is not drawn.
  cairo_save(cr);
  cairo_rectangle(cr, b.x(), b.y(), b.width(), b.height());
  cairo_clip(cr);
  drawText(cr, view.text(), style, box, view.textColor(), VAlign::Top);
  cairo_restore(cr);
}

Color barBackground(ui::BarStyle style, std::optional<Color> barTint) {
  if (barTint) return *barTint;
  switch (style) {
    case ui::BarStyle::Default:
      return {0.97, 0.97, 0.97, 1};
    case ui::BarStyle::Black:
      return {0.08, 0.08, 0.08, 1};
    case ui::BarStyle::BlackTranslucent:
      return {0.08, 0.08, 0.08, 0.88};
  }
  return Color::white();
}

void paintToolbar(cairo_t* cr, const ui::Toolbar& bar, const ui::Rect& b) {
  fillRect(cr, b, barBackground(bar.barStyle(), bar.barTintColor()));
  bool dark = bar.barStyle() != ui::BarStyle::Default;
  line(cr, 0, 0.25, b.width(), 0.25, dark ? Color{0.3, 0.3, 0.3, 1} : Color{0.7, 0.7, 0.7, 1}, 0.5);
}

// Whether the view sits on a black bar without a tint of its own (its items then draw white).
bool onDarkBar(const ui::View& v) {
  for (const ui::View* p = v.superview(); p; p = p->superview()) {
    if (auto* t = dynamic_cast<const ui::Toolbar*>(p))
      return t->barStyle() != ui::BarStyle::Default && !t->barTintColor();
    if (auto* n = dynamic_cast<const ui::NavigationBar*>(p))
      return n->barStyle() != ui::BarStyle::Default && !n->barTintColor();
  }
  return false;
}

void paintBarItemButton(cairo_t* cr, const ui::BarItemButton& button, const ui::Rect& b) {
  const auto& item = button.item();
  if (!item || item->customView()) return;
  Color tint = item->tintColor().value_or(
      button.tintColor().value_or(onDarkBar(button) ? Color::white() : ui::colors::defaultTint()));
  double alpha = item->isEnabled() ? 1 : 0.4;
  if (auto image = item->image()) {
    ui::Size s = image->size();
    ui::Rect dest{(b.width() - s.width) / 2, (b.height() - s.height) / 2, s.width, s.height};
    // From 7.0 on a bar-button image is a shape drawn in the tint, as the words of its
    // neighbours are; before, the image was drawn as it is.
    if (ui::systemVersion() >= 7)
      drawImageTinted(cr, image, dest, {tint.r, tint.g, tint.b, tint.a * alpha});
    else
      drawImage(cr, image, dest, alpha);
    return;
  }
  std::string title = item->title();
  if (title.empty()) return;
  // The back button its navigation bar made: a chevron, then the title of the screen below.
  ui::Rect textArea = b;
  auto* bar = dynamic_cast<const ui::NavigationBar*>(button.superview());
  if (bar && bar->backButton().get() == &button) {
    const double w = ui::NavigationBar::kBackIndicatorWidth, x = b.x(), mid = b.y() + b.height() / 2;
    cairo_save(cr);
    cairo_set_source_rgba(cr, tint.r, tint.g, tint.b, tint.a * alpha);
    cairo_set_line_width(cr, 2.5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr, x + w - 3, mid - 9);
    cairo_line_to(cr, x + 3, mid);
    cairo_line_to(cr, x + w - 3, mid + 9);
    cairo_stroke(cr);
    cairo_restore(cr);
    textArea = {x + w, b.y(), std::max(0.0, b.width() - w), b.height()};
  }
  TextStyle style;
  bool done =
      item->style() == ui::BarButtonItemStyle::Done || item->systemItem() == ui::BarButtonSystemItem::Done;
  style.font = done ? ui::Font::kBoldSystemName : ui::Font::kSystemName;
  style.size = 16;
  style.maxLines = 1;
  style.ellipsis = Ellipsis::End;
  style.align = Align::Center;
  if (item->style() == ui::BarButtonItemStyle::Bordered) {
    strokeRect(cr, b.insetBy(0, 7), {tint.r, tint.g, tint.b, tint.a * alpha * 0.6}, 1, 5);
  }
  drawText(cr, title, style, textArea, {tint.r, tint.g, tint.b, tint.a * alpha});
}

void paintSegmentedControl(cairo_t* cr, const ui::SegmentedControl& control, const ui::Rect& b) {
  Color tint = onDarkBar(control) ? Color::white() : tintOf(control);
  ui::Rect frame = b.insetBy(0.5, 0.5);
  strokeRect(cr, frame, tint, 1, 4);
  for (int i = 0; i < control.numberOfSegments(); ++i) {
    ui::Rect r = control.segmentRect(i);
    bool selected = i == control.selectedSegmentIndex();
    bool enabled = control.isEnabled() && control.isEnabledForSegment(i);
    if (selected) {
      cairo_save(cr);
      roundedRect(cr, frame, 4);
      cairo_clip(cr);
      fillRect(cr, r, tint);
      cairo_restore(cr);
    }
    if (i > 0) line(cr, r.x(), frame.y(), r.x(), frame.maxY(), tint, 1);
    TextStyle style;
    style.font = ui::Font::kSystemName;
    style.size = 13;
    style.maxLines = 1;
    style.ellipsis = Ellipsis::End;
    style.align = Align::Center;
    Color text = selected ? (onDarkBar(control) ? Color::black() : Color::white()) : tint;
    if (!enabled) text.a *= 0.4;
    drawText(cr, control.titleForSegment(i), style, r.insetBy(4, 0), text);
  }
}

void paintSearchBar(cairo_t* cr, const ui::SearchBar& bar, const ui::Rect& b) {
  if (auto image = bar.backgroundImage()) {
    drawImage(cr, image, b);
    return;
  }
  Color background = bar.barTintColor().value_or(
      bar.barStyle() == ui::BarStyle::Default ? Color{0.79, 0.79, 0.81, 1} : Color{0.08, 0.08, 0.08, 1});
  fillRect(cr, b, background);
}

void paintActivityIndicator(cairo_t* cr, const ui::ActivityIndicatorView& view, const ui::Rect& b) {
  if (!view.isAnimating()) return;
  bool large = view.style() == ui::ActivityIndicatorStyle::WhiteLarge;
  Color color = view.color().value_or(view.style() == ui::ActivityIndicatorStyle::Gray ? ui::colors::gray()
                                                                                       : Color::white());
  double radius = large ? 18 : 10;
  double cx = b.midX(), cy = b.midY();
  for (int i = 0; i < 12; ++i) {
    double angle = i * M_PI / 6;
    double c = std::cos(angle), s = std::sin(angle);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    line(cr, cx + c * radius * 0.5, cy + s * radius * 0.5, cx + c * radius, cy + s * radius,
         {color.r, color.g, color.b, color.a * (0.25 + 0.75 * i / 11.0)}, large ? 3.5 : 2);
  }
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

void paintPicker(cairo_t* cr, const ui::PickerView& picker, const ui::Rect& b) {
  constexpr double rowHeight = 32;
  int components = std::max(1, picker.numberOfComponents());
  double columnWidth = b.width() / components;
  double middle = b.midY();
  if (picker.showsSelectionIndicator()) {
    line(cr, 0, middle - rowHeight / 2, b.width(), middle - rowHeight / 2, {0.75, 0.75, 0.75, 1}, 0.5);
    line(cr, 0, middle + rowHeight / 2, b.width(), middle + rowHeight / 2, {0.75, 0.75, 0.75, 1}, 0.5);
  }
  TextStyle style;
  style.font = ui::Font::kSystemName;
  style.maxLines = 1;
  style.ellipsis = Ellipsis::End;
  style.align = Align::Center;
  for (int c = 0; c < components; ++c) {
    int rows = picker.numberOfRows(c);
    int selected = std::max(0, picker.selectedRow(c));
    for (int r = 0; r < rows; ++r) {
      double y = middle + (r - selected) * rowHeight - rowHeight / 2;
      if (y + rowHeight < 0 || y > b.height()) continue;
      double distance = std::abs(r - selected);
      style.size = r == selected ? 21 : 18;
      Color color{0, 0, 0, r == selected ? 1.0 : std::max(0.15, 0.55 - distance * 0.1)};
      drawText(cr, picker.titleForRow(r, c), style, {c * columnWidth + 8, y, columnWidth - 16, rowHeight},
               color);
    }
  }
}

}  // namespace

void paintOwnContent(cairo_t* cr, const ui::View& view, double scale) {
  ui::Rect b = localBounds(view);
  const ui::Layer& layer = view.layer();
  fillRect(cr, b, view.presentationBackgroundColor(), layer.cornerRadius);

  if (auto image = paintedByModule(view, scale)) {
    drawImage(cr, image, b);
  } else if (paintMoreKinds(cr, view, b)) {
    // drawn by a container or bar painter
  } else if (auto* bar = dynamic_cast<const ui::BarItemButton*>(&view)) {
    paintBarItemButton(cr, *bar, b);
  } else if (auto* button = dynamic_cast<const ui::Button*>(&view)) {
    paintButton(cr, *button, b);
  } else if (auto* field = dynamic_cast<const ui::TextField*>(&view)) {
    paintTextField(cr, *field, b);
  } else if (auto* segmented = dynamic_cast<const ui::SegmentedControl*>(&view)) {
    paintSegmentedControl(cr, *segmented, b);
  } else if (auto* label = dynamic_cast<const ui::Label*>(&view)) {
    paintLabel(cr, *label, b);
  } else if (auto* imageView = dynamic_cast<const ui::ImageView*>(&view)) {
    paintImageView(cr, *imageView, b);
  } else if (auto* textView = dynamic_cast<const ui::TextView*>(&view)) {
    paintTextView(cr, *textView, b);
  } else if (auto* toolbar = dynamic_cast<const ui::Toolbar*>(&view)) {
    paintToolbar(cr, *toolbar, b);
  } else if (auto* search = dynamic_cast<const ui::SearchBar*>(&view)) {
    paintSearchBar(cr, *search, b);
  } else if (auto* spinner = dynamic_cast<const ui::ActivityIndicatorView*>(&view)) {
    paintActivityIndicator(cr, *spinner, b);
  } else if (auto* picker = dynamic_cast<const ui::PickerView*>(&view)) {
    paintPicker(cr, *picker, b);
  }

  if (layer.borderWidth > 0) strokeRect(cr, b, layer.borderColor, layer.borderWidth, layer.cornerRadius);
}

void paintTree(cairo_t* cr, const ui::View& view) {
  double alpha = view.presentationAlpha();
  if (view.isHidden() || alpha <= 0.01) return;
  ui::Rect b = localBounds(view);
  const ui::Layer& layer = view.layer();

  cairo_save(cr);
  if (alpha < 0.999) cairo_push_group(cr);
  if (layer.shadowOpacity > 0)
    drawShadow(cr, b, layer.shadowRadius, layer.shadowOpacity, layer.shadowOffset, layer.shadowColor,
               layer.cornerRadius);
  paintOwnContent(cr, view, deviceScale(cr));
  if (view.clipsToBounds()) {
    roundedRect(cr, b, layer.cornerRadius);
    cairo_clip(cr);
  }
  ui::Point origin = view.bounds().origin;
  if (auto* scroll = dynamic_cast<const ui::ScrollView*>(&view)) origin = scroll->presentationContentOffset();
  for (const ui::ViewRef& sub : view.subviews()) {
    if (!sub || skipSubview(view, *sub)) continue;
    ui::Rect f = sub->presentationFrame();
    cairo_save(cr);
    cairo_translate(cr, f.x() - origin.x, f.y() - origin.y);
    paintTree(cr, *sub);
    cairo_restore(cr);
  }
  paintAfterSubviews(cr, view, b);
  if (alpha < 0.999) {
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, alpha);
  }
  cairo_restore(cr);
}

}  // namespace detail
}  // namespace fm::render
