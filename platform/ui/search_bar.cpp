#include "platform/ui/search_bar.h"

#include "platform/ui/image_view.h"
#include "platform/ui/screen.h"

namespace fm::ui {

namespace {

// The magnifier the field shows at its left until the application replaces it.
class SearchIconView : public ImageView {
 public:
  SearchIconView() : ImageView(Rect{0, 0, 20, 20}) {}
  std::string kind() const override { return "SearchIcon"; }
};

}  // namespace

SearchBar::SearchBar() : SearchBar(Rect{0, 0, Screen::main().bounds().width(), kHeight}) {}

SearchBar::SearchBar(Rect frame) : View(frame), field_(std::make_shared<TextField>()) {
  setBackgroundColor(Color{0.79, 0.79, 0.81, 1});
  field_->setBorderStyle(TextBorderStyle::RoundedRect);
  field_->setBackgroundColor(Color::white());
  field_->setFont(Font::system(14));
  field_->setLeftView(std::make_shared<SearchIconView>());
  field_->setLeftViewMode(ViewMode::Always);
  field_->setReturnKeyType(ReturnKeyType::Search);
  addSubview(field_);
}

Size SearchBar::sizeThatFits(Size) const {
  double w = superview() ? superview()->bounds().width() : Screen::main().bounds().width();
  return {w, kHeight};
}

void SearchBar::layoutSubviews() {
  double h = std::min(28.0, bounds().height());
  field_->setFrame({8, (bounds().height() - h) / 2, std::max(0.0, bounds().width() - 16), h});
}

}  // namespace fm::ui
