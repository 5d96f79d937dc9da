#include "core/widgets/loader.h"

#include <algorithm>
#include <cmath>

#include "core/util/hex_color.h"
#include "platform/foundation/log.h"
#include "platform/ui/animation.h"
#include "platform/ui/colors.h"
#include "platform/ui/screen.h"
#include "platform/ui/text_metrics.h"

namespace tk {

namespace {

constexpr const char* kInitialCaption = "Vizizev informații ...";
constexpr double kCaptionHeight = 50;
constexpr double kLogoRaise = 50;
constexpr double kSinkBelow = 50;
// The logo's ring, inside its stroke, as a share of the logo's width, less a margin for the
// caption's letters.
constexpr double kRingInnerRadius = 0.445;
constexpr double kCaptionMargin = 4;

fm::ui::AnimationOptions easeIn() {
  fm::ui::AnimationOptions o;
  o.curve = fm::ui::AnimationCurve::EaseIn;
  return o;
}

}  // namespace

std::shared_ptr<TKLoader> TKLoader::initWithFrame(fm::ui::Rect frame) {
  return std::make_shared<TKLoader>(frame);
}

TKLoader::TKLoader(fm::ui::Rect frame) : View(frame), random_(std::random_device{}()) {
  fm::log::line("CREEAZA LOADER-UL");
  fm::ui::Rect screen = fm::ui::Screen::main().bounds();
  setBackgroundColor(colorWithHexString("01161b"));

  logo_ = std::make_shared<fm::ui::ImageView>(fm::ui::Image::named("trelvikBigLogo"));
  fm::ui::Size logoSize = logo_->frame().size;
  logo_->setOrigin(
      {(screen.width() - logoSize.width) / 2, (screen.height() - logoSize.height) / 2 - kLogoRaise});

  fishingCork_ = std::make_shared<fm::ui::ImageView>(fm::ui::Image::named("newFishingCork.png"));
  fm::ui::Size corkSize = fishingCork_->frame().size;
  // The lower half of the float hangs below the bottom edge, as in water.
  fishingCork_->setOrigin({(frame.width() - corkSize.width) / 2, frame.height() - corkSize.height / 2});
  beginingFrame_ = fishingCork_->frame();

  infoTextField_ = std::make_shared<fm::ui::TextField>(
      fm::ui::Rect(5, (screen.height() - kCaptionHeight) / 2, screen.width(), kCaptionHeight));
  infoTextField_->setFont(fm::ui::Font("Arial", 14));
  infoTextField_->setTextColor(fm::ui::colors::white());
  infoTextField_->setBackgroundColor(fm::ui::colors::clear());
  infoTextField_->setTextAlignment(fm::ui::TextAlignment::Center);
  infoTextField_->setText(kInitialCaption);
  infoTextField_->setContentVerticalAlignment(fm::ui::ContentVerticalAlignment::Top);
  infoTextField_->setNumberOfLines(0);
  fitCaptionInLogo();

  addSubview(logo_);
  addSubview(fishingCork_);
  addSubview(infoTextField_);
}

// Empty when the overlay is not held by a shared pointer: its steps then simply do not chain.
std::weak_ptr<TKLoader> TKLoader::weakSelf() {
  return std::static_pointer_cast<TKLoader>(weak_from_this().lock());
}

void TKLoader::updateLogoInfoWith(const std::string& text) {
  infoTextField_->setText(text);
  fitCaptionInLogo();
}

void TKLoader::fitCaptionInLogo() {
  // The caption's lines start at the field's top, inside the ring's lower half: each line must
  // stay within the ring's chord at its lowest point. The widest width that keeps every line so
  // is the text's.
  fm::ui::Rect field = infoTextField_->frame();
  fm::ui::Rect logo = logo_->frame();
  if (logo.isEmpty()) return;  // no logo to fit in: the caption keeps the field's width
  const double radius = logo.width() * kRingInnerRadius - kCaptionMargin;
  const fm::ui::Font font = infoTextField_->font();
  const std::string text = infoTextField_->value();
  // A caption no width fits in the ring (very long) keeps the ring's full width.
  double width = 2 * radius;
  for (double tried = width; tried > 2 * kCaptionMargin; tried -= 2) {
    double height = text.empty() ? 0
                                 : fm::ui::measureText(text, font, {tried, 1000}, fm::ui::LineBreakMode::WordWrap, 0)
                                       .height;
    double lowest = std::max(std::abs(field.minY() - logo.midY()), std::abs(field.minY() + height - logo.midY()));
    if (height <= field.height() && lowest < radius && 2 * std::sqrt(radius * radius - lowest * lowest) >= tried) {
      width = tried;
      break;
    }
  }
  // Clear side views hold the text to that width, centred under the logo.
  double left = std::max(0.0, logo.midX() - width / 2 - field.minX());
  double right = std::max(0.0, field.maxX() - (logo.midX() + width / 2));
  auto side = [&](double w) {
    auto pad = std::make_shared<fm::ui::View>(fm::ui::Rect{0, 0, w, field.height()});
    pad->setUserInteractionEnabled(false);
    return pad;
  };
  infoTextField_->setLeftView(side(left));
  infoTextField_->setLeftViewMode(fm::ui::ViewMode::Always);
  infoTextField_->setRightView(side(right));
  infoTextField_->setRightViewMode(fm::ui::ViewMode::Always);
}

void TKLoader::startAnimatingWithFirstStep(bool first) {
  // A bob started after the dismissal began would fight the sinking float.
  if (isTimeToStop_) return;
  int right = std::uniform_int_distribution<int>(0, kMaxStepRight)(random_);
  int down = std::uniform_int_distribution<int>(0, kMaxStepDown)(random_);
  fm::ui::Point origin = fishingCork_->frame().origin;
  fm::ui::Rect target({origin.x + right, origin.y + down}, beginingFrame_.size);
  fm::ui::Rect destination = first ? target : beginingFrame_;

  std::weak_ptr<TKLoader> weak = weakSelf();
  fm::ui::animate(
      kStepSeconds, easeIn(), [this, destination] { fishingCork_->setFrame(destination); },
      [weak, first](bool) {
        auto self = weak.lock();
        if (!self || self->isTimeToStop_) return;
        self->startAnimatingWithFirstStep(!first);
      });
}

void TKLoader::stopAnimating() {
  std::weak_ptr<TKLoader> weak = weakSelf();
  isTimeToStop_ = true;
  fm::ui::Rect sunk = fishingCork_->frame();
  sunk.origin.y = frame().height() + kSinkBelow;
  fm::ui::animate(
      kStepSeconds, easeIn(), [this, sunk] { fishingCork_->setFrame(sunk); },
      [weak](bool) {
        auto self = weak.lock();
        if (!self) return;
        fm::ui::animate(
            kStepSeconds, easeIn(), [&self] { self->setBackgroundColor(fm::ui::colors::clear()); },
            [weak](bool) {
              if (auto s = weak.lock()) s->removeFromSuperview();
            });
      });
}

}  // namespace tk
