#pragma once

// The callout the map shows above a tapped marker: the place's name, locality, type and number
// of views. Loaded from the interface resource "TKMapDetailView" (its first top-level object),
// which lays out the four labels and wires them to the outlets below.

#include <memory>
#include <string>

#include "platform/foundation/value.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"

namespace tk {

// What the callout tells the screen that built it; nothing so far, the screen handles the tap
// through the map.
class TKShowDetailLocationDelegate {
 public:
  virtual ~TKShowDetailLocationDelegate() = default;
};

// The four texts of a callout for a place record.
struct MapDetailTexts {
  std::string placeName;      // "Localitate:<localitate>"
  std::string locationName;   // the place's "name"
  std::string locationType;   // "Tip locație:<type_name>"
  std::string numberOfViews;  // "Număr vizualizări:<views>", views as an integer
};
MapDetailTexts mapDetailTextsFor(const fm::Value& record);

class TKMapDetailView : public fm::ui::View {
 public:
  static constexpr const char* kInterfaceName = "TKMapDetailView";
  // The size the map screen gives every callout.
  static constexpr double kWidth = 228;
  static constexpr double kHeight = 154;
  // Labels shrink to fit their width down to this font size (points).
  static constexpr double kMinimumScaleFactor = 6.0;

  using View::View;
  std::string kind() const override { return "TKMapDetailView"; }

  // The first object of the interface resource, with `owner` as its owner; nullptr when the
  // resource is missing or holds no callout.
  static std::shared_ptr<TKMapDetailView> loadFromInterface(const fm::ui::InterfaceObjectRef& owner);

  void setTheTextFields();
  void populateWithInfo(const fm::Value& record);

  // Outlets.
  const std::shared_ptr<fm::ui::Label>& placeName() const { return placeName_; }
  void setPlaceName(std::shared_ptr<fm::ui::Label> l) { placeName_ = std::move(l); }
  const std::shared_ptr<fm::ui::Label>& locationName() const { return locationName_; }
  void setLocationName(std::shared_ptr<fm::ui::Label> l) { locationName_ = std::move(l); }
  const std::shared_ptr<fm::ui::Label>& locationType() const { return locationType_; }
  void setLocationType(std::shared_ptr<fm::ui::Label> l) { locationType_ = std::move(l); }
  const std::shared_ptr<fm::ui::Label>& numberOfViews() const { return numberOfViews_; }
  void setNumberOfViews(std::shared_ptr<fm::ui::Label> l) { numberOfViews_ = std::move(l); }

  std::shared_ptr<TKShowDetailLocationDelegate> detailViewDelegate() const { return detailViewDelegate_.lock(); }
  void setDetailViewDelegate(std::weak_ptr<TKShowDetailLocationDelegate> d) { detailViewDelegate_ = std::move(d); }

 private:
  std::shared_ptr<fm::ui::Label> placeName_, locationName_, locationType_, numberOfViews_;
  std::weak_ptr<TKShowDetailLocationDelegate> detailViewDelegate_;
};

// Registers the interface resource "TKMapDetailView" (once; later calls do nothing).
void registerMapDetailViewInterface();

}  // namespace tk
