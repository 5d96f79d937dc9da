#include "core/util/custom_operations.h"

#include "platform/foundation/log.h"
#include "platform/ui/animation.h"
#include "platform/ui/font.h"

namespace tk {

void KWCustomOperations::printFonts() {
  for (const std::string& family : fm::ui::Font::familyNames()) {
    fm::log::line(family);
    for (const std::string& name : fm::ui::Font::fontNamesForFamilyName(family)) fm::log::line("  " + name);
  }
}

fm::ui::Rect KWCustomOperations::calculateFrameForContent(const fm::ui::View& view,
                                                          fm::ui::InterfaceOrientation orientation, double xOffset) {
  const fm::ui::Size size = view.bounds().size;
  const bool landscape = orientation == fm::ui::InterfaceOrientation::LandscapeLeft ||
                         orientation == fm::ui::InterfaceOrientation::LandscapeRight;
  return landscape ? fm::ui::Rect{xOffset, 0, size.height, size.width} : fm::ui::Rect{xOffset, 0, size.width, size.height};
}

void KWCustomOperations::animateView(const std::shared_ptr<fm::ui::View>& view, int animation) {
  if (!view) return;
  if (animation == kFadeAnimation) {
    fadeView(view, kAnimationTime, false);
  } else if (animation == kSlideAnimation) {
    const fm::ui::Rect target = view->frame();
    const double edge = view->superview() ? view->superview()->bounds().width() : target.maxX();
    fm::ui::performWithoutAnimation([&] { view->setFrame({edge, target.y(), target.width(), target.height()}); });
    tweenView(view, target, kAnimationTime, false);
  }
}

void KWCustomOperations::fadeView(const std::shared_ptr<fm::ui::View>& view, double timeOfAnimation,
                                  bool willBeRemoved) {
  if (!view) return;
  if (!willBeRemoved) fm::ui::performWithoutAnimation([&] { view->setAlpha(0); });
  std::weak_ptr<fm::ui::View> weak = view;
  fm::ui::animate(
      timeOfAnimation, [&] { view->setAlpha(willBeRemoved ? 0 : 1); },
      [weak, willBeRemoved](bool) {
        if (auto v = weak.lock(); v && willBeRemoved) v->removeFromSuperview();
      });
}

void KWCustomOperations::tweenView(const std::shared_ptr<fm::ui::View>& view, fm::ui::Rect frame,
                                   double timeOfAnimation, bool willBeRemoved) {
  if (!view) return;
  std::weak_ptr<fm::ui::View> weak = view;
  fm::ui::animate(
      timeOfAnimation, [&] { view->setFrame(frame); },
      [weak, willBeRemoved](bool) {
        if (auto v = weak.lock(); v && willBeRemoved) v->removeFromSuperview();
      });
}

}  // namespace tk
