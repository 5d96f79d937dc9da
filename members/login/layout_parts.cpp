/*
 * Style helpers for the layouts' set steps. Each one sets fonts and colours on a view that is
 * already built, and fields and filled buttons also get a 6-point corner radius. They never size
 * or place a view.
 */
#include "members/login/layout_parts.h"

#include "core/util/hex_color.h"

namespace tk {

void styleFormField(fm::ui::TextField& field, fm::ui::KeyboardType keyboard, bool secure) {
  field.setBorderStyle(fm::ui::TextBorderStyle::RoundedRect);
  field.setBackgroundColor(fm::Color::white());
  field.setFont(fm::ui::Font::system(16));
  field.setKeyboardType(keyboard);
  field.setSecureTextEntry(secure);
  field.layer().cornerRadius = 6;
}

void styleFilledButton(fm::ui::Button& button, const char* hexColor) {
  button.setTitleColor(fm::Color::white());
  button.titleLabel().setFont(fm::ui::Font::boldSystem(17));
  // The colour is a hex string for colorWithHexString, such as "38b7ae" for the create button.
  button.setBackgroundColor(colorWithHexString(hexColor));
  button.layer().cornerRadius = 6;
}

void styleLinkButton(fm::ui::Button& button) {
  button.setTitleColor(fm::Color::white());
  button.titleLabel().setFont(fm::ui::Font::system(14));
}

void styleWhiteLabel(fm::ui::Label& label, fm::ui::Font font) {
  label.setFont(std::move(font));
  label.setTextColor(fm::Color::white());
  label.setTextAlignment(fm::ui::TextAlignment::Center);
}

}  // namespace tk
