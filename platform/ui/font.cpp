#include "platform/ui/font.h"

#include <array>
#include <string_view>

namespace fm::ui {

namespace {

bool endsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// The part of a PostScript name before its face ("Arial-BoldMT" -> "Arial").
std::string_view base(std::string_view name) {
  auto dash = name.find('-');
  return dash == std::string_view::npos ? name : name.substr(0, dash);
}

std::string_view face(std::string_view name) {
  auto dash = name.find('-');
  return dash == std::string_view::npos ? std::string_view() : name.substr(dash + 1);
}

}  // namespace

bool Font::isSystem() const { return !name_.empty() && name_[0] == '.'; }

std::string Font::family() const {
  if (isSystem() || name_.empty()) return "Helvetica Neue";
  std::string_view b = base(name_);
  if (endsWith(b, "MT") && b.size() > 2) b.remove_suffix(2);  // "ArialMT" is Arial
  return std::string(b);
}

bool Font::isBold() const {
  if (name_ == kBoldSystemName) return true;
  std::string_view f = face(name_);
  return f.find("Bold") != std::string_view::npos || f.find("Black") != std::string_view::npos ||
         f.find("Heavy") != std::string_view::npos;
}

bool Font::isItalic() const {
  std::string_view f = face(name_);
  return f.find("Italic") != std::string_view::npos || f.find("Oblique") != std::string_view::npos;
}

bool Font::isKnownName() const {
  static constexpr std::array<std::string_view, 14> known = {".System",
                                                             ".System-Bold",
                                                             "Arial",
                                                             "ArialMT",
                                                             "Arial-BoldMT",
                                                             "Arial-ItalicMT",
                                                             "Arial-BoldItalicMT",
                                                             "Helvetica",
                                                             "Helvetica-Bold",
                                                             "Helvetica-Oblique",
                                                             "HelveticaNeue",
                                                             "HelveticaNeue-Bold",
                                                             "HelveticaNeue-Light",
                                                             "HelveticaNeue-Medium"};
  for (auto k : known)
    if (k == name_) return true;
  return false;
}

double Font::lineHeight() const { return size_ * 1.15; }

}  // namespace fm::ui
