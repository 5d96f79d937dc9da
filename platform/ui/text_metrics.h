#pragma once

// Measuring text. The real measurer lives with the renderer (it lays text out with the same
// fonts it draws with, so what is measured is what is drawn) and installs itself here; fm_ui
// never links a text engine. Until one is installed a simple, deterministic estimate is used
// (half an em per character, lines of Font::lineHeight()), which keeps layout tests free of
// installed fonts.

#include <functional>
#include <string>

#include "platform/ui/font.h"
#include "platform/ui/geometry.h"

namespace fm::ui {

// How text breaks into lines within a width.
enum class LineBreakMode {
  WordWrap,  // at word boundaries; a word wider than the line breaks by characters
  CharWrap,  // at any character
  Clip,      // one line per paragraph, cut at the edge
  TruncateHead,
  TruncateTail,
  TruncateMiddle,
};

// The size the text needs: its widest line (never more than maxWidth when wrapping) and the
// height of all its lines. An empty text measures 0 x 0. maxWidth <= 0 means unbounded.
using TextMeasurer =
    std::function<Size(const std::string& text, const Font& font, double maxWidth, LineBreakMode mode)>;

// Installed by the renderer at start; an empty function puts the estimate back.
void setTextMeasurer(TextMeasurer measurer);
bool hasTextMeasurer();

Size measureText(const std::string& text, const Font& font, double maxWidth, LineBreakMode mode);
// The same, limited to a number of lines (0 = no limit) and a maximum height.
Size measureText(const std::string& text, const Font& font, Size box, LineBreakMode mode, int maxLines);

// The estimate used when no measurer is installed (exposed for tests and benchmarks).
Size estimateText(const std::string& text, const Font& font, double maxWidth, LineBreakMode mode);

}  // namespace fm::ui
