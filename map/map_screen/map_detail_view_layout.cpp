// The interface resource "TKMapDetailView": a dark card with the place's name on top and its
// locality, type and views below a thin rule.

#include <mutex>

#include "core/util/hex_color.h"
#include "map/map_screen/map_detail_view.h"
#include "platform/ui/colors.h"
#include "platform/ui/interface_resources.h"

namespace tk {

namespace {

std::shared_ptr<fm::ui::Label> line(fm::ui::Rect frame, fm::ui::Font font, fm::Color color) {
  auto label = std::make_shared<fm::ui::Label>(frame);
  label->setFont(std::move(font));
  label->setTextColor(color);
  label->setBackgroundColor(fm::ui::colors::clear());
  return label;
}

fm::ui::TopLevelObjects buildMapDetailView(const fm::ui::InterfaceObjectRef&) {
  auto card = std::make_shared<TKMapDetailView>(
      fm::ui::Rect{0, 0, TKMapDetailView::kWidth, TKMapDetailView::kHeight});
  card->setBackgroundColor(colorWithHexString("042e37"));
  card->layer().cornerRadius = 8;
  card->layer().borderWidth = 1;
  card->layer().borderColor = colorWithHexString("38b7ae");

  auto name = line({12, 10, 204, 28}, fm::ui::Font("Arial-BoldMT", 17), fm::ui::colors::white());
  auto rule = std::make_shared<fm::ui::View>(fm::ui::Rect{12, 44, 204, 1});
  rule->setBackgroundColor(colorWithHexString("38b7ae"));
  const fm::Color detail = colorWithHexString("d7e4e2");
  auto locality = line({12, 54, 204, 24}, fm::ui::Font("Arial", 14), detail);
  auto type = line({12, 84, 204, 24}, fm::ui::Font("Arial", 14), detail);
  auto views = line({12, 114, 204, 24}, fm::ui::Font("Arial", 14), detail);
  for (const auto& v : std::initializer_list<fm::ui::ViewRef>{name, rule, locality, type, views})
    card->addSubview(v);

  card->setLocationName(name);
  card->setPlaceName(locality);
  card->setLocationType(type);
  card->setNumberOfViews(views);
  return {card};
}

}  // namespace

void registerMapDetailViewInterface() {
  static std::once_flag registered;
  std::call_once(registered,
                 [] { fm::ui::registerInterface(TKMapDetailView::kInterfaceName, buildMapDetailView); });
}

}  // namespace tk
