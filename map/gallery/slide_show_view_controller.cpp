/*
 * Builds a paged photo gallery on a black root view holding a paging scroll view.
 * populateScrollViewWithinfo adds one image view per address and starts each download, and
 * scrollToPhotoIndex jumps to a page. Page views are tagged from 1, and those tags tie the code
 * together: rotation lays out every subview tagged 1 or more at (tag − 1) page widths, and the
 * "gallery" automation key counts them. Every method that touches the scroll view calls view()
 * first, so loadView has created it.
 */
#include "map/gallery/slide_show_view_controller.h"

#include "core/images/web_image_operations.h"
#include "core/util/hex_color.h"
#include "platform/automation/registry.h"
#include "platform/ui/colors.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/screen.h"
#include "platform/ui/tab_bar_controller.h"

namespace tk {

namespace {

// The height the navigation and status bars take from a page.
constexpr double kBarsHeight = 64;

fm::ui::Size portraitScreen() { return fm::ui::Screen::main().bounds().size; }

}  // namespace

std::shared_ptr<TKSlideShowViewController> TKSlideShowViewController::initWithInfo(const fm::Value& info) {
  auto gallery = std::make_shared<TKSlideShowViewController>(info);
  // Forces loadView so the scroll view exists before the state key or any caller reads it.
  gallery->view();
  // For scripts: the newest gallery's pages, the page in view, the page size and how many pages
  // show their photo (the others still show the placeholder); null once it is closed.
  std::weak_ptr<TKSlideShowViewController> weak = gallery;
  fm::automation::registerStateKey("gallery", [weak]() -> fm::Value {
    auto shown = weak.lock();
    if (!shown) return fm::Value::null();
    const auto& scroll = *shown->slideShowScrollView();
    const double width = scroll.bounds().width();
    auto placeholder = fm::ui::Image::named("trelvikBigLogo");
    long long pages = 0, photos = 0;
    fm::ui::Size pageSize{0, 0};
    for (const auto& sub : scroll.subviews()) {
      auto page = std::dynamic_pointer_cast<fm::ui::ImageView>(sub);
      if (!page || page->tag() < 1) continue;
      ++pages;
      if (page->tag() == 1) pageSize = page->frame().size;
      if (page->image() && page->image() != placeholder) ++photos;
    }
    // Rounds to the nearest page, e.g. offset 480 on a 320-wide view gives 1.5 + 0.5 → page 2,
    // offset 300 gives 0.94 + 0.5 → page 1.
    const long long page = width > 0 ? static_cast<long long>(scroll.contentOffset().x / width + 0.5) : 0;
    return fm::Value::dict({{"pages", pages},
                            {"page", page},
                            {"pageSize", fm::Value::list({static_cast<long long>(pageSize.width),
                                                          static_cast<long long>(pageSize.height)})},
                            {"photos", photos}});
  });
  return gallery;
}

TKSlideShowViewController::TKSlideShowViewController(fm::Value info) : info_(std::move(info)) {}

void TKSlideShowViewController::loadView() {
  auto screen = portraitScreen();
  auto root = std::make_shared<fm::ui::View>(fm::ui::Rect{0, 0, screen.width, screen.height});
  root->setBackgroundColor(fm::ui::colors::black());
  slideShowScrollView_ = std::make_shared<fm::ui::ScrollView>(fm::ui::Rect{0, 0, screen.width, screen.height});
  slideShowScrollView_->setPagingEnabled(true);
  root->addSubview(slideShowScrollView_);
  setView(root);
}

void TKSlideShowViewController::populateScrollViewWithinfo() {
  view();
  auto screen = portraitScreen();
  // Pages leave room for the bars, e.g. a 568-point-tall screen gives 504-point pages.
  const double pageHeight = screen.height - kBarsHeight;
  const std::size_t n = info_.isList() ? info_.count() : 0;
  auto placeholder = fm::ui::Image::named("trelvikBigLogo");
  for (std::size_t i = 0; i < n; ++i) {
    auto page = std::make_shared<fm::ui::ImageView>(
        fm::ui::Rect{static_cast<double>(i) * screen.width, 0, screen.width, pageHeight});
    page->setBackgroundColor(colorWithHexString("01161b"));
    page->setImage(placeholder);
    page->setContentMode(fm::ui::ContentMode::ScaleAspectFit);
    page->setClipsToBounds(true);
    // Tags start at 1, leaving tag 0 to subviews that are not pages.
    page->setTag(static_cast<int>(i) + 1);
    slideShowScrollView_->addSubview(page);
    std::weak_ptr<fm::ui::ImageView> weakPage = page;
    // Each address is read as the text of the list item at the page's index.
    KWWebImageOperations::downloadImageWithURL(std::string(info_.at(i).text()), [weakPage](bool success, fm::ui::ImageRef image) {
      // A gallery closed before its photo came has nothing left to show it in.
      auto shown = weakPage.lock();
      if (success && image && shown) shown->setImage(std::move(image));
    });
  }
  // Content is n screen widths wide, and an empty or non-list info gives zero width.
  slideShowScrollView_->setContentSize({static_cast<double>(n) * screen.width, pageHeight});
}

void TKSlideShowViewController::scrollToPhotoIndex(int index) {
  view();
  // Page index maps to index screen widths, e.g. page 2 on a 320-wide screen is offset 640.
  slideShowScrollView_->setContentOffset({index * portraitScreen().width, 0}, false);
}

void TKSlideShowViewController::viewWillAppear(bool animated) {
  // Hides the tab bar so the gallery uses the screen below the bars.
  if (auto tabs = tabBarController()) tabs->tabBar().setHidden(true);
}

int TKSlideShowViewController::supportedInterfaceOrientations() const { return fm::ui::orientations::All; }

void TKSlideShowViewController::willAnimateRotationToInterfaceOrientation(fm::ui::InterfaceOrientation to,
                                                                          double duration) {
  auto screen = portraitScreen();
  // Landscape swaps the screen sides, e.g. 320×568 gives 568×256 pages, and portrait gives
  // 320×504.
  fm::ui::Size page = fm::ui::isPortrait(to) ? fm::ui::Size{screen.width, screen.height - kBarsHeight}
                                             : fm::ui::Size{screen.height, screen.width - kBarsHeight};
  slideShowScrollView_->setFrame({0, 0, page.width, page.height});
  int pages = 0;
  for (const auto& sub : slideShowScrollView_->subviews()) {
    int tag = sub->tag();
    if (tag < 1) continue;  // the scroll view's own indicators, if any
    sub->setFrame({(tag - 1) * page.width, 0, page.width, page.height});
    ++pages;
  }
  // Only the content width changes, while its height stays as it was.
  slideShowScrollView_->setContentSize({page.width * pages, slideShowScrollView_->contentSize().height});
  // Every rotation goes back to the first page.
  slideShowScrollView_->setContentOffset({0, 0}, true);
}

}  // namespace tk
