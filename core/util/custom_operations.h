#pragma once

// Class-level helpers of the drawers: the colour parser (the same one the other screens use),
// the font list on the console, a content frame for an orientation, and small animations that
// bring a view in or take it away.

#include <memory>
#include <string_view>

#include "core/util/hex_color.h"
#include "platform/ui/geometry.h"
#include "platform/ui/view.h"
#include "platform/ui/view_controller.h"

namespace tk {

class KWCustomOperations {
 public:
  // The animations animateView() runs, each over kAnimationTime seconds.
  static constexpr int kFadeAnimation = 0;   // the view fades in from transparent
  static constexpr int kSlideAnimation = 1;  // the view slides in from its superview's right edge
  static constexpr double kAnimationTime = 0.3;

  KWCustomOperations() = delete;
  static fm::Color colorWithHexString(std::string_view text) { return tk::colorWithHexString(text); }

  // Every font family the phone offers, each followed by its font names (indented), one per
  // console line.
  static void printFonts();
  // The view's bounds at `xOffset`, with width and height swapped for a landscape orientation.
  static fm::ui::Rect calculateFrameForContent(const fm::ui::View& view, fm::ui::InterfaceOrientation orientation,
                                               double xOffset);
  // Brings the view in with one of the animations above; another number does nothing.
  static void animateView(const std::shared_ptr<fm::ui::View>& view, int animation);
  // Fades the view out and then takes it from its superview when it will be removed; otherwise
  // fades it in from transparent.
  static void fadeView(const std::shared_ptr<fm::ui::View>& view, double timeOfAnimation, bool willBeRemoved);
  // Moves the view to `frame`, then takes it from its superview when it will be removed.
  static void tweenView(const std::shared_ptr<fm::ui::View>& view, fm::ui::Rect frame, double timeOfAnimation,
                        bool willBeRemoved);
};

}  // namespace tk
