#include "core/widgets/window_transition.h"

#include "platform/ui/application.h"
#include "platform/ui/window.h"

namespace tk {

void addWindowPushTransition(fm::ui::ViewController& screen, fm::ui::TransitionSubtype from) {
  fm::ui::Window* window = screen.isViewLoaded() ? screen.viewIfLoaded()->window() : nullptr;
  if (!window) window = fm::ui::Application::shared().keyWindow().get();
  if (!window) return;
  fm::ui::Transition push;
  push.type = fm::ui::TransitionType::Push;
  push.subtype = from;
  push.duration = kWindowSlideSeconds;
  push.timing = fm::ui::TimingFunction::EaseInEaseOut;
  window->layer().addTransition(push);
}

}  // namespace tk
