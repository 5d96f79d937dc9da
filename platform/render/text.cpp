#include "platform/render/text.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>

#include "platform/foundation/log.h"
#include "platform/render/detail/pango_text.h"

namespace fm::render {
namespace detail {
namespace {

// Unhinted outlines and unrounded positions: the layout of a text is then the same at every
// scale, so what is measured at 1x is exactly what is drawn at 2x.
PangoContext* sharedContext() {
  static PangoContext* context = [] {
    PangoFontMap* map = pango_cairo_font_map_new();
    PangoContext* ctx = pango_font_map_create_context(map);
    g_object_unref(map);  // the context keeps it
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(ctx, options);
    cairo_font_options_destroy(options);
    pango_cairo_context_set_resolution(ctx, 72);
    pango_context_set_round_glyph_positions(ctx, FALSE);
    return ctx;
  }();
  return context;
}

std::string lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Families whose metric-compatible stand-ins fontconfig is configured to give.
bool isMetricAlias(const std::string& requested, const std::string& actual) {
  static const std::map<std::string, std::string> aliases = {
      {"arial", "liberation sans"},          {"helvetica", "liberation sans"},
      {"helvetica neue", "liberation sans"}, {"times new roman", "liberation serif"},
      {"times", "liberation serif"},         {"courier new", "liberation mono"},
      {"courier", "liberation mono"},
  };
  auto it = aliases.find(lower(requested));
  return it != aliases.end() && it->second == lower(actual);
}

struct ParsedName {
  std::string family;
  bool bold = false;
  bool italic = false;
};

ParsedName parseName(const std::string& name) {
  ParsedName p;
  std::string family = name;
  std::string style;
  if (auto dash = name.find('-'); dash != std::string::npos) {
    family = name.substr(0, dash);
    style = lower(name.substr(dash + 1));
  }
  // PostScript names carry foundry suffixes ("ArialMT", "TimesNewRomanPSMT").
  static const std::map<std::string, std::string> postscript = {
      {"ArialMT", "Arial"},
      {"TimesNewRomanPSMT", "Times New Roman"},
      {"TimesNewRoman", "Times New Roman"},
      {"CourierNewPSMT", "Courier New"},
      {"CourierNew", "Courier New"},
      {"HelveticaNeue", "Helvetica Neue"},
  };
  if (auto it = postscript.find(family); it != postscript.end()) family = it->second;
  // The platform's own font (".System", ".System-Bold") is the system family.
  if (family.empty() || family[0] == '.') family.clear();
  p.family = family;
  p.bold = style.find("bold") != std::string::npos;
  p.italic = style.find("italic") != std::string::npos || style.find("oblique") != std::string::npos;
  return p;
}

}  // namespace

std::mutex& pangoLock() {
  static std::mutex m;
  return m;
}

FontFace resolveLocked(const std::string& name) {
  static std::map<std::string, FontFace> cache;
  if (auto it = cache.find(name); it != cache.end()) return it->second;

  FontFace face;
  ParsedName parsed = parseName(name);
  face.family = parsed.family.empty() ? kSystemFontFamily : parsed.family;
  face.bold = parsed.bold;
  face.italic = parsed.italic;

  PangoFontDescription* desc = pango_font_description_new();
  pango_font_description_set_family(desc, face.family.c_str());
  pango_font_description_set_absolute_size(desc, 12 * PANGO_SCALE);
  PangoFont* font =
      pango_font_map_load_font(pango_context_get_font_map(sharedContext()), sharedContext(), desc);
  pango_font_description_free(desc);
  if (font) {
    PangoFontDescription* got = pango_font_describe(font);
    const char* fam = pango_font_description_get_family(got);
    face.actualFamily = fam ? fam : "";
    pango_font_description_free(got);
    g_object_unref(font);
  }
  face.installed =
      lower(face.actualFamily) == lower(face.family) || isMetricAlias(face.family, face.actualFamily);
  if (!face.installed) {
    fm::log::line("Font \"" + name + "\" is not installed; the system font stands in.");
    face.family = kSystemFontFamily;
    face.actualFamily = kSystemFontFamily;
  }
  cache.emplace(name, face);
  return face;
}

PangoFontDescription* describeFont(const std::string& name, double size) {
  FontFace face = resolveLocked(name);
  PangoFontDescription* desc = pango_font_description_new();
  pango_font_description_set_family(desc, face.family.c_str());
  pango_font_description_set_weight(desc, face.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(desc, face.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  double points = size > 0 && std::isfinite(size) ? size : 17;
  pango_font_description_set_absolute_size(desc, points * PANGO_SCALE);
  return desc;
}

void layoutSize(PangoLayout* layout, double& width, double& height) {
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  width = static_cast<double>(logical.width) / PANGO_SCALE;
  height = static_cast<double>(logical.height) / PANGO_SCALE;
}

LayoutPtr makeLayout(std::string_view text, const TextStyle& style) {
  LayoutPtr layout(pango_layout_new(sharedContext()));
  PangoFontDescription* desc = describeFont(style.font, style.size);
  pango_layout_set_font_description(layout.get(), desc);
  pango_font_description_free(desc);
  pango_layout_set_text(layout.get(), text.data(), static_cast<int>(text.size()));
  if (style.width > 0) {
    pango_layout_set_width(layout.get(), static_cast<int>(std::lround(style.width * PANGO_SCALE)));
    pango_layout_set_wrap(layout.get(),
                          style.wrap == Wrap::Characters ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
  }
  switch (style.align) {
    case Align::Left:
      pango_layout_set_alignment(layout.get(), PANGO_ALIGN_LEFT);
      break;
    case Align::Center:
      pango_layout_set_alignment(layout.get(), PANGO_ALIGN_CENTER);
      break;
    case Align::Right:
      pango_layout_set_alignment(layout.get(), PANGO_ALIGN_RIGHT);
      break;
  }
  int allowed = style.maxLines > 0 ? style.maxLines : 0;
  if (style.height > 0 && pango_layout_get_line_count(layout.get()) > 1) {
    // Whole lines that fit in the box; at least one, as a label shows its first line clipped.
    PangoLayoutIter* iter = pango_layout_get_iter(layout.get());
    int fit = 0;
    do {
      int y0 = 0, y1 = 0;
      pango_layout_iter_get_line_yrange(iter, &y0, &y1);
      if (static_cast<double>(y1) / PANGO_SCALE > style.height + 0.01) break;
      ++fit;
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    fit = std::max(fit, 1);
    allowed = allowed > 0 ? std::min(allowed, fit) : fit;
  }
  PangoEllipsizeMode ellipsis = PANGO_ELLIPSIZE_NONE;
  switch (style.ellipsis) {
    case Ellipsis::None:
      break;
    case Ellipsis::Start:
      ellipsis = PANGO_ELLIPSIZE_START;
      break;
    case Ellipsis::Middle:
      ellipsis = PANGO_ELLIPSIZE_MIDDLE;
      break;
    case Ellipsis::End:
      ellipsis = PANGO_ELLIPSIZE_END;
      break;
  }
  if (allowed > 0) {
    pango_layout_set_height(layout.get(), -allowed);
    pango_layout_set_ellipsize(layout.get(), ellipsis);
    if (ellipsis == PANGO_ELLIPSIZE_NONE && pango_layout_get_line_count(layout.get()) > allowed) {
      // Without an ellipsis Pango keeps every line: cut the text after the last allowed line.
      PangoLayoutLine* last = pango_layout_get_line_readonly(layout.get(), allowed - 1);
      int end = last->start_index + last->length;
      pango_layout_set_text(layout.get(), text.data(), end);
    }
  }
  return layout;
}

}  // namespace detail

namespace {
double roundUp(double v) { return std::ceil(v - 1e-6); }
}  // namespace

FontFace resolveFont(const std::string& name) {
  std::lock_guard lock(detail::pangoLock());
  return detail::resolveLocked(name);
}

TextSize measureText(std::string_view text, const std::string& fontName, double fontSize, double width,
                     Wrap wrap, double maxHeight) {
  if (text.empty()) return {};
  std::lock_guard lock(detail::pangoLock());
  detail::TextStyle style;
  style.font = fontName;
  style.size = fontSize;
  style.width = width;
  style.wrap = wrap;
  auto layout = detail::makeLayout(text, style);

  TextSize size;
  PangoLayoutIter* iter = pango_layout_get_iter(layout.get());
  double bottom = 0, widest = 0;
  int lines = 0;
  do {
    int y0 = 0, y1 = 0;
    pango_layout_iter_get_line_yrange(iter, &y0, &y1);
    double lineBottom = static_cast<double>(y1) / PANGO_SCALE;
    if (maxHeight > 0 && lines > 0 && lineBottom > maxHeight + 0.01) break;
    PangoRectangle logical;
    pango_layout_iter_get_line_extents(iter, nullptr, &logical);
    widest = std::max(widest, static_cast<double>(logical.width) / PANGO_SCALE);
    bottom = lineBottom;
    ++lines;
  } while (pango_layout_iter_next_line(iter));
  pango_layout_iter_free(iter);
  if (maxHeight > 0 && bottom > maxHeight + 0.01) {
    // Not even one whole line fits: the box shows nothing.
    return {};
  }
  size.width = roundUp(widest);
  size.height = roundUp(bottom);
  size.lines = lines;
  return size;
}

double lineHeight(const std::string& fontName, double fontSize) {
  std::lock_guard lock(detail::pangoLock());
  detail::TextStyle style;
  style.font = fontName;
  style.size = fontSize;
  auto layout = detail::makeLayout("Ag", style);
  double w = 0, h = 0;
  detail::layoutSize(layout.get(), w, h);
  return roundUp(h);
}

}  // namespace fm::render
