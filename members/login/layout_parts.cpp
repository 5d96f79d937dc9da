#include "members/login/layout_parts.h"

#include "core/util/hex_color.h"
#include "platform/ui/font.h"

namespace tk {

std::shared_ptr<fm::ui::TextField> formField(fm::ui::Rect frame, int tag, const std::string& placeholder,
                                             fm::ui::KeyboardType keyboard, bool secure) {
  auto field = std::make_shared<fm::ui::TextField>(frame);
  field->setTag(tag);
  field->setPlaceholder(placeholder);
  field->setBorderStyle(fm::ui::TextBorderStyle::RoundedRect);
  field->setBackgroundColor(fm::Color::white());
  field->setFont(fm::ui::Font::system(16));
  field->setKeyboardType(keyboard);
  field->setSecureTextEntry(secure);
  field->layer().cornerRadius = 6;
  return field;
}

std::shared_ptr<fm::ui::Button> filledButton(fm::ui::Rect frame, int tag, const std::string& title,
                                             const char* hexColor) {
  auto button = std::make_shared<fm::ui::Button>(frame);
  button->setTag(tag);
  button->setTitle(title);
  button->setTitleColor(fm::Color::white());
  button->titleLabel().setFont(fm::ui::Font::boldSystem(17));
  button->setBackgroundColor(colorWithHexString(hexColor));
  button->layer().cornerRadius = 6;
  return button;
}

std::shared_ptr<fm::ui::Label> whiteLabel(fm::ui::Rect frame, const std::string& text, fm::ui::Font font) {
  auto label = std::make_shared<fm::ui::Label>(frame);
  label->setText(text);
  label->setFont(std::move(font));
  label->setTextColor(fm::Color::white());
  label->setTextAlignment(fm::ui::TextAlignment::Center);
  return label;
}

std::shared_ptr<fm::ui::Button> linkButton(fm::ui::Rect frame, const std::string& title) {
  auto button = std::make_shared<fm::ui::Button>(frame);
  button->setTitle(title);
  button->setTitleColor(fm::Color::white());
  button->titleLabel().setFont(fm::ui::Font::system(14));
  return button;
}

}  // namespace tk
