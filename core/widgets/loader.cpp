#include "core/widgets/loader.h"

#include "core/util/hex_color.h"
#include "platform/foundation/log.h"
#include "platform/ui/animation.h"
#include "platform/ui/colors.h"
#include "platform/ui/screen.h"

namespace tk {

namespace {

constexpr const char* kInitialCaption = "Vizizev informații ...";
constexpr double kCaptionHeight = 50;
constexpr double kLogoRaise = 50;
constexpr double kSinkBelow = 50;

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

  addSubview(logo_);
  addSubview(fishingCork_);
  addSubview(infoTextField_);
}

// Empty when the overlay is not held by a shared pointer: its steps then simply do not chain.
std::weak_ptr<TKLoader> TKLoader::weakSelf() {
  return std::static_pointer_cast<TKLoader>(weak_from_this().lock());
}

void TKLoader::updateLogoInfoWith(const std::string& text) { infoTextField_->setText(text); }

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
