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

namespace {

struct Family {
  std::string_view name;
  std::vector<std::string_view> fonts;
};

const std::vector<Family>& families() {
  static const std::vector<Family> table = {
      {"Arial", {"ArialMT", "Arial-BoldMT", "Arial-ItalicMT", "Arial-BoldItalicMT"}},
      {"Helvetica", {"Helvetica", "Helvetica-Bold", "Helvetica-Oblique"}},
      {"Helvetica Neue", {"HelveticaNeue", "HelveticaNeue-Bold", "HelveticaNeue-Light", "HelveticaNeue-Medium"}},
  };
  return table;
}

}  // namespace

std::vector<std::string> Font::familyNames() {
  std::vector<std::string> out;
  for (const Family& f : families()) out.emplace_back(f.name);
  return out;
}

std::vector<std::string> Font::fontNamesForFamilyName(std::string_view family) {
  for (const Family& f : families())
    if (f.name == family) return {f.fonts.begin(), f.fonts.end()};
  return {};
}

bool Font::isKnownName() const {
  if (name_ == kSystemName || name_ == kBoldSystemName || name_ == "Arial") return true;
  for (const Family& f : families())
    for (std::string_view font : f.fonts)
      if (font == name_) return true;
  return false;
}

double Font::lineHeight() const { return size_ * 1.15; }

}  // namespace fm::ui
