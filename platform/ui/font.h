#pragma once

// A font as the application names it: a PostScript-style name and a size in points. A value:
// copy it freely. The renderer maps names to installed families ("Arial" and "Arial-BoldMT"
// resolve through fontconfig); this layer only carries the name and answers the questions
// layout needs (family, weight).

#include <string>
#include <string_view>
#include <vector>

namespace fm::ui {

class Font {
 public:
  // The platform's own font, used by labels and fields that set none.
  static constexpr double kDefaultSize = 17;
  static constexpr const char* kSystemName = ".System";
  static constexpr const char* kBoldSystemName = ".System-Bold";

  Font() = default;
  Font(std::string name, double size) : name_(std::move(name)), size_(size) {}

  static Font withName(std::string name, double size) { return Font(std::move(name), size); }
  static Font system(double size = kDefaultSize) { return Font(kSystemName, size); }
  static Font boldSystem(double size = kDefaultSize) { return Font(kBoldSystemName, size); }

  const std::string& name() const { return name_; }
  double pointSize() const { return size_; }
  Font withSize(double size) const { return Font(name_, size); }

  // The family and face the name stands for: "Arial-BoldMT" is Arial, bold; ".System" is the
  // platform's sans-serif. Unknown names keep their text as the family.
  std::string family() const;
  bool isBold() const;
  bool isItalic() const;
  bool isSystem() const;
  // Whether the name is one this phone knows ("Arial", "Arial-BoldMT", "Arial-ItalicMT",
  // "Arial-BoldItalicMT", "Helvetica", "Helvetica-Bold", the system fonts). The renderer tells
  // what is installed; this answers what the platform would offer by that name.
  bool isKnownName() const;

  // The families the phone offers by name, and the font names of one family (nothing for a
  // family it does not offer). The platform's own font is not listed, as on the phone.
  static std::vector<std::string> familyNames();
  static std::vector<std::string> fontNamesForFamilyName(std::string_view family);

  // Line height as the phone lays out single lines: about 1.15 of the point size.
  double lineHeight() const;

  friend bool operator==(const Font&, const Font&) = default;

 private:
  std::string name_ = kSystemName;
  double size_ = kDefaultSize;
};

}  // namespace fm::ui
