#pragma once

// Inside the renderer only: the one place that builds Pango layouts, shared by measuring and
// drawing so both see the same line breaks and heights.

#include <pango/pangocairo.h>

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/render/text.h"

namespace fm::render::detail {

enum class Align { Left, Center, Right };
enum class Ellipsis { None, Start, Middle, End };

struct TextStyle {
  std::string font;
  double size = 17;
  double width = 0;   // <= 0: no wrapping
  double height = 0;  // > 0: lines beyond this height are dropped
  Wrap wrap = Wrap::Words;
  int maxLines = 0;  // 0: as many as fit
  Align align = Align::Left;
  Ellipsis ellipsis = Ellipsis::None;  // how a text that does not fit is cut ("…")
};

struct LayoutDeleter {
  void operator()(PangoLayout* l) const { g_object_unref(l); }
};
using LayoutPtr = std::unique_ptr<PangoLayout, LayoutDeleter>;

// Pango's font map is not safe to share between threads; every use holds this lock.
std::mutex& pangoLock();

// A layout for the text in the style. Caller holds pangoLock().
LayoutPtr makeLayout(std::string_view text, const TextStyle& style);

// The laid-out size of a layout in points (not rounded).
void layoutSize(PangoLayout* layout, double& width, double& height);

// A Pango font description for a font name at a size in points. Caller owns the result.
PangoFontDescription* describeFont(const std::string& name, double size);

}  // namespace fm::render::detail
