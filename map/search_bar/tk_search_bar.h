#pragma once

// The search bar of the drawers' finders: a flat bar without a search icon whose keyboard
// carries "Anulează" and "Caută". Only "Caută" searches: it makes the bar's text the one
// search text the place finder and the member finder share, then tells the bar's delegate.
// The keyboard's own search key starts nothing.

#include <memory>
#include <string>

#include "platform/ui/search_bar.h"

namespace tk {

// What a finder searches: the kind a finder reports to the screen that installed it.
namespace SearchKind {
inline constexpr int Members = 0;
inline constexpr int Places = 1;
}  // namespace SearchKind

// Told after "Caută", once the bar's text is the current search text.
class TKSearchBarDelegate {
 public:
  virtual ~TKSearchBarDelegate() = default;
  virtual void userHitSearchButton() = 0;
};

class TKSearchBar : public fm::ui::SearchBar {
 public:
  static constexpr const char* kCancelTitle = "Anulează";
  static constexpr const char* kSearchTitle = "Caută";
  // The bar's flat background, as six hexadecimal digits.
  static constexpr const char* kBackgroundHex = "042e37";

  // initWithFrame:ofType: the configured bar of that SearchKind.
  static std::shared_ptr<TKSearchBar> initWithFrame(fm::ui::Rect frame, int searchKind);

  // Use initWithFrame: the keyboard toolbar is wired to the bar once it is shared.
  TKSearchBar(fm::ui::Rect frame, int searchKind);

  std::string kind() const override { return "TKSearchBar"; }
  int searchKind() const { return searchKind_; }

  std::weak_ptr<TKSearchBarDelegate> searchDelegate() const { return searchDelegate_; }
  void setSearchDelegate(std::weak_ptr<TKSearchBarDelegate> delegate) { searchDelegate_ = std::move(delegate); }

  // Makes the view (or nothing) the left view of the bar's text field; no change when the bar
  // has no text field among its direct subviews.
  void setTextFieldLeftView(fm::ui::ViewRef view);

  // "Caută": hides the keyboard, makes the bar's text the current search text and tells the
  // delegate.
  void doneWithNumberPad();
  // "Anulează": hides the keyboard; the text stays and the search text in force is kept.
  void cancelNumberPad();

 private:
  void configure();
  int searchKind_;
  std::weak_ptr<TKSearchBarDelegate> searchDelegate_;
};

}  // namespace tk
