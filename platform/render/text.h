#pragma once

// Text measuring with the same layout engine that draws the screen, so a height the
// application computes for a text is the height the text takes when it is drawn.
//
// Fonts are named as the application names them: a family ("Arial"), or a PostScript-style
// face name ("Arial-BoldMT", "Arial-ItalicMT", "Helvetica-Bold"). An empty name is the
// system font. Fontconfig supplies the faces; the metric-compatible Liberation fonts stand in
// for Arial, Helvetica, Times and Courier.

#include <string>
#include <string_view>

namespace fm::render {

enum class Wrap {
  Words,       // break between words; a word longer than the line is broken by characters
  Characters,  // break at any character
};

struct TextSize {
  double width = 0;
  double height = 0;
  int lines = 0;
  friend bool operator==(const TextSize&, const TextSize&) = default;
};

// The face behind a font name.
struct FontFace {
  std::string family;  // the family asked of fontconfig ("Arial")
  bool bold = false;
  bool italic = false;
  bool installed = true;     // false when fontconfig has no such family and the system font stands in
  std::string actualFamily;  // the family fontconfig picked ("Liberation Sans")
};

// The family used for an empty font name.
inline constexpr const char* kSystemFontFamily = "Liberation Sans";

// Resolves a font name. A name that no installed font answers to gives the system font with
// installed == false, and writes one console line the first time it is asked for.
FontFace resolveFont(const std::string& name);

// The size a text takes in `fontName` at `fontSize` points, wrapped within `width` points
// (width <= 0: one unwrapped paragraph per line of text). With maxHeight > 0 only the whole
// lines that fit in that height count, as a box of that height would show them. Sizes are
// rounded up to whole points. An empty text measures 0 x 0.
TextSize measureText(std::string_view text, const std::string& fontName, double fontSize, double width,
                     Wrap wrap, double maxHeight = 0);

// The height of one line of the font (ascent + descent), rounded up to whole points.
double lineHeight(const std::string& fontName, double fontSize);

}  // namespace fm::render
