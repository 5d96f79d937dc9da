#include "map/map_screen/map_detail_view.h"

#include "map/place_cell/view_count.h"
#include "platform/ui/interface_resources.h"

namespace tk {

namespace {

// A record value as a callout line shows it: texts as they are, numbers in decimal, nothing
// for what is absent, null or of another kind.
std::string shownText(const fm::Value& v) {
  if (v.isString()) return std::string(v.text());
  if (v.isInt() || v.isDouble()) return v.description();
  return {};
}

// What the locality line shows for a place that has none.
constexpr const char* kUnknownLocality = "—";

}  // namespace

MapDetailTexts mapDetailTextsFor(const fm::Value& record) {
  std::string locality = shownText(record["localitate"]);
  if (locality.empty()) locality = kUnknownLocality;
  return MapDetailTexts{
      .placeName = "Localitate:" + locality,
      .locationName = shownText(record["name"]),
      .locationType = "Tip locație:" + shownText(record["type_name"]),
      .numberOfViews = "Număr vizualizări:" + std::to_string(viewCount(record)),
  };
}

std::shared_ptr<TKMapDetailView> TKMapDetailView::loadFromInterface(const fm::ui::InterfaceObjectRef& owner) {
  registerMapDetailViewInterface();
  auto objects = fm::ui::loadInterface(kInterfaceName, owner);
  if (!objects || objects->empty()) return nullptr;
  return std::dynamic_pointer_cast<TKMapDetailView>(objects->front());
}

void TKMapDetailView::setTheTextFields() {
  for (const auto& label : {placeName_, locationName_, locationType_, numberOfViews_}) {
    if (!label) continue;
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumScaleFactor(kMinimumScaleFactor);
  }
}

void TKMapDetailView::populateWithInfo(const fm::Value& record) {
  MapDetailTexts texts = mapDetailTextsFor(record);
  if (placeName_) placeName_->setText(texts.placeName);
  if (locationName_) locationName_->setText(texts.locationName);
  if (locationType_) locationType_->setText(texts.locationType);
  if (numberOfViews_) numberOfViews_->setText(texts.numberOfViews);
}

}  // namespace tk
