#pragma once

// The full-screen loading overlay shown while the application loads or sends something: a dark
// background, the logo, a fishing float bobbing at the bottom edge and a caption. The caption's
// line runs across the logo's lower half: a caption too wide for the ring wraps inside it.
//
// Callers add it to the key window, start the bobbing, may change the caption while they work,
// and stop it when done: the float sinks (1 s), the background fades (1 s), then the overlay
// takes itself off the window. An overlay is used once; each use makes a new one.

#include <functional>
#include <memory>
#include <random>
#include <string>

#include "platform/ui/image_view.h"
#include "platform/ui/text_field.h"
#include "platform/ui/view.h"

namespace tk {

class TKLoader : public fm::ui::View {
 public:
  static constexpr double kStepSeconds = 1.0;
  static constexpr int kMaxStepRight = 49;
  static constexpr int kMaxStepDown = 39;

  // `frame` is the overlay's (callers pass the main screen's bounds).
  static std::shared_ptr<TKLoader> initWithFrame(fm::ui::Rect frame);
  explicit TKLoader(fm::ui::Rect frame);

  std::string kind() const override { return "Loader"; }

  void updateLogoInfoWith(const std::string& text);
  // Bobbing: with first true the float moves to a fresh random spot, otherwise back to rest;
  // each step starts the next, the other way, until stopAnimating.
  void startAnimatingWithFirstStep(bool first);  // nothing once stopAnimating has begun
  void stopAnimating();

  const std::shared_ptr<fm::ui::ImageView>& logo() const { return logo_; }
  const std::shared_ptr<fm::ui::ImageView>& fishingCork() const { return fishingCork_; }
  fm::ui::Rect beginingFrame() const { return beginingFrame_; }
  const std::shared_ptr<fm::ui::TextField>& infoTextField() const { return infoTextField_; }
  bool isTimeToStop() const { return isTimeToStop_; }

  // Tests: where the random steps come from.
  void setRandomSeed(unsigned seed) { random_.seed(seed); }

 private:
  std::weak_ptr<TKLoader> weakSelf();
  // Narrows the caption's text to what the logo's ring holds, as wide as its lines allow.
  void fitCaptionInLogo();

  std::shared_ptr<fm::ui::ImageView> logo_;
  std::shared_ptr<fm::ui::ImageView> fishingCork_;
  fm::ui::Rect beginingFrame_;
  std::shared_ptr<fm::ui::TextField> infoTextField_;
  bool isTimeToStop_ = false;
  std::mt19937 random_;
};

}  // namespace tk
