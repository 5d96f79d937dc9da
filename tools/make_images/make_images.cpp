// Draws every image resource of the application at scale 2 ("name@2x.png").
// Usage: fishmap-make-images <bundle folder>

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tools/command_line.h"

namespace {

constexpr double kScale = 2;
constexpr double kPi = 3.14159265358979323846;

struct Rgb {
  double r, g, b;
};

Rgb hex(unsigned v) { return {((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0}; }

void set(cairo_t* cr, Rgb c, double a = 1) { cairo_set_source_rgba(cr, c.r, c.g, c.b, a); }

Rgb hsv(double h, double s, double v) {
  double c = v * s, x = c * (1 - std::fabs(std::fmod(h / 60.0, 2) - 1)), m = v - c;
  double r = 0, g = 0, b = 0;
  if (h < 60)
    r = c, g = x;
  else if (h < 120)
    r = x, g = c;
  else if (h < 180)
    g = c, b = x;
  else if (h < 240)
    g = x, b = c;
  else if (h < 300)
    r = x, b = c;
  else
    r = c, b = x;
  return {r + m, g + m, b + m};
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
  cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
  cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
  cairo_close_path(cr);
}

// A small fish, facing right, centred on (cx, cy), `len` long.
void fish(cairo_t* cr, double cx, double cy, double len) {
  double h = len * 0.42;
  cairo_move_to(cr, cx - len * 0.5, cy);
  cairo_curve_to(cr, cx - len * 0.2, cy - h, cx + len * 0.25, cy - h * 0.9, cx + len * 0.45, cy);
  cairo_curve_to(cr, cx + len * 0.25, cy + h * 0.9, cx - len * 0.2, cy + h, cx - len * 0.5, cy);
  cairo_close_path(cr);
  cairo_move_to(cr, cx - len * 0.42, cy);
  cairo_line_to(cr, cx - len * 0.62, cy - h * 0.55);
  cairo_line_to(cr, cx - len * 0.62, cy + h * 0.55);
  cairo_close_path(cr);
}

void text(cairo_t* cr, const char* s, double x, double y, double size, bool bold) {
  cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL,
                         bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
  cairo_move_to(cr, x, y);
  cairo_show_text(cr, s);
}

void centredText(cairo_t* cr, const char* s, double cx, double cy, double size, bool bold) {
  cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL,
                         bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
  cairo_text_extents_t e;
  cairo_text_extents(cr, s, &e);
  cairo_move_to(cr, cx - e.width / 2 - e.x_bearing, cy - e.height / 2 - e.y_bearing);
  cairo_show_text(cr, s);
}

int failures = 0;

void draw(const std::string& dir, const std::string& name, double w, double h,
          const std::function<void(cairo_t*)>& paint) {
  int pw = static_cast<int>(std::lround(w * kScale)), ph = static_cast<int>(std::lround(h * kScale));
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph);
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, kScale, kScale);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  paint(cr);
  cairo_destroy(cr);
  std::string path = dir + "/" + name + "@2x.png";
  if (cairo_surface_write_to_png(surface, path.c_str()) != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "could not write %s\n", path.c_str());
    ++failures;
  }
  cairo_surface_destroy(surface);
}

const Rgb kTeal = hex(0x076066);
const Rgb kAqua = hex(0x38b7ae);
const Rgb kWhite = {1, 1, 1};

// A map pin: a drop with a white disc, in the given colour.
void pin(cairo_t* cr, Rgb colour, double w, double h) {
  double r = w * 0.42, cx = w / 2, cy = r + 1.5;
  cairo_move_to(cr, cx, h - 1);
  cairo_curve_to(cr, cx - r * 0.3, h - r * 0.9, cx - r, cy + r * 0.8, cx - r, cy);
  cairo_arc(cr, cx, cy, r, kPi, 2 * kPi);
  cairo_curve_to(cr, cx + r, cy + r * 0.8, cx + r * 0.3, h - r * 0.9, cx, h - 1);
  cairo_close_path(cr);
  set(cr, colour);
  cairo_fill_preserve(cr);
  set(cr, {0, 0, 0}, 0.35);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  cairo_arc(cr, cx, cy, r * 0.45, 0, 2 * kPi);
  set(cr, kWhite);
  cairo_fill(cr);
}

void frame(cairo_t* cr, double w, double h, double inset) {
  set(cr, kWhite);
  roundedRect(cr, 0.5, 0.5, w - 1, h - 1, 3);
  cairo_fill_preserve(cr);
  set(cr, hex(0xb9c4c4));
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  set(cr, hex(0xe3ecec));
  cairo_rectangle(cr, inset, inset, w - 2 * inset, h - 2 * inset);
  cairo_fill(cr);
}


// A medal of the member page, 40 points square: a ribbon behind a disc with a rim and a sign.
void medal(cairo_t* cr, Rgb ribbon, Rgb face, Rgb rim, const std::function<void(cairo_t*)>& sign) {
  // The ribbon: two bands meeting behind the disc.
  set(cr, ribbon);
  cairo_move_to(cr, 9, 0);
  cairo_line_to(cr, 17, 0);
  cairo_line_to(cr, 23, 16);
  cairo_line_to(cr, 15, 16);
  cairo_close_path(cr);
  cairo_fill(cr);
  cairo_move_to(cr, 31, 0);
  cairo_line_to(cr, 23, 0);
  cairo_line_to(cr, 17, 16);
  cairo_line_to(cr, 25, 16);
  cairo_close_path(cr);
  cairo_fill(cr);
  set(cr, {0, 0, 0}, 0.18);
  cairo_rectangle(cr, 9, 0, 22, 2);
  cairo_fill(cr);
  // The disc, lit from the top left.
  const double cx = 20, cy = 25, r = 14;
  cairo_pattern_t* p = cairo_pattern_create_radial(cx - 5, cy - 5, 1, cx, cy, r);
  cairo_pattern_add_color_stop_rgb(p, 0, std::fmin(1, face.r + 0.25), std::fmin(1, face.g + 0.25),
                                   std::fmin(1, face.b + 0.25));
  cairo_pattern_add_color_stop_rgb(p, 1, face.r, face.g, face.b);
  cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
  cairo_set_source(cr, p);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(p);
  set(cr, rim);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  cairo_arc(cr, cx, cy, r - 3.5, 0, 2 * kPi);
  set(cr, rim, 0.6);
  cairo_set_line_width(cr, 0.8);
  cairo_stroke(cr);
  sign(cr);
}

// A five-pointed star centred on (cx, cy).
void star(cairo_t* cr, double cx, double cy, double outer, double inner) {
  for (int i = 0; i < 10; ++i) {
    double a = -kPi / 2 + i * kPi / 5, rr = i % 2 ? inner : outer;
    if (i == 0)
      cairo_move_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
    else
      cairo_line_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
  }
  cairo_close_path(cr);
}

}  // namespace

int main(int argc, char** argv) {
  if (auto done = fm::tools::checkArguments(
          argc, argv, 1,
          "usage: fishmap-make-images <bundle folder>\n"
          "Draws every image resource of the application into the folder, at scale 2 (name@2x.png).\n"))
    return *done;
  std::string dir = argv[1];

  draw(dir, "navigationBarLogo", 120, 30, [](cairo_t* cr) {
    set(cr, kWhite);
    fish(cr, 16, 15, 22);
    cairo_fill(cr);
    text(cr, "Trelvik", 32, 20.5, 15, true);
  });
  draw(dir, "trelvikBigLogo", 200, 200, [](cairo_t* cr) {
    cairo_arc(cr, 100, 100, 92, 0, 2 * kPi);
    set(cr, kTeal);
    cairo_fill_preserve(cr);
    set(cr, kAqua);
    cairo_set_line_width(cr, 6);
    cairo_stroke(cr);
    // The fish reaches from its tail at 0.62 of its length behind its centre to its snout at
    // 0.45 ahead: so placed, it is centred in the ring. It is about 0.6 of its length high, and
    // short enough to end above the loader's caption, which starts 25 points below the centre.
    constexpr double kFishLength = 86;
    set(cr, kWhite);
    fish(cr, 100 + (0.62 - 0.45) / 2 * kFishLength, 100, kFishLength);
    cairo_fill(cr);
  });
  draw(dir, "newFishingCork", 40, 60, [](cairo_t* cr) {
    set(cr, hex(0x333333));
    cairo_set_line_width(cr, 2);
    cairo_move_to(cr, 20, 2);
    cairo_line_to(cr, 20, 58);
    cairo_stroke(cr);
    cairo_save(cr);
    cairo_translate(cr, 20, 32);
    cairo_scale(cr, 13, 18);
    cairo_arc(cr, 0, 0, 1, kPi, 2 * kPi);
    cairo_restore(cr);
    set(cr, hex(0xd7263d));
    cairo_fill(cr);
    cairo_save(cr);
    cairo_translate(cr, 20, 32);
    cairo_scale(cr, 13, 18);
    cairo_arc(cr, 0, 0, 1, 0, kPi);
    cairo_restore(cr);
    set(cr, kWhite);
    cairo_fill(cr);
  });

  // Tab bar images: white shapes the tab bar tints.
  draw(dir, "hartaTabBarImage", 30, 30, [](cairo_t* cr) {
    set(cr, kWhite);
    cairo_set_line_width(cr, 2);
    cairo_move_to(cr, 3, 7);
    cairo_line_to(cr, 11, 4);
    cairo_line_to(cr, 19, 7);
    cairo_line_to(cr, 27, 4);
    cairo_line_to(cr, 27, 23);
    cairo_line_to(cr, 19, 26);
    cairo_line_to(cr, 11, 23);
    cairo_line_to(cr, 3, 26);
    cairo_close_path(cr);
    cairo_move_to(cr, 11, 4);
    cairo_line_to(cr, 11, 23);
    cairo_move_to(cr, 19, 7);
    cairo_line_to(cr, 19, 26);
    cairo_stroke(cr);
  });
  draw(dir, "locatiiTabBarImage", 30, 30, [](cairo_t* cr) {
    set(cr, kWhite);
    for (int i = 0; i < 3; ++i) {
      cairo_arc(cr, 6, 8 + i * 7, 2, 0, 2 * kPi);
      cairo_fill(cr);
      cairo_rectangle(cr, 11, 7 + i * 7, 16, 2.5);
      cairo_fill(cr);
    }
  });
  draw(dir, "adaugaOLocatieTabBarImage", 30, 30, [](cairo_t* cr) {
    pin(cr, kWhite, 22, 28);
    set(cr, {0, 0, 0}, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_rectangle(cr, 9.8, 5, 2.4, 10);
    cairo_rectangle(cr, 6, 8.8, 10, 2.4);
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  });
  draw(dir, "prieteniTabBarImage", 30, 30, [](cairo_t* cr) {
    set(cr, kWhite);
    cairo_arc(cr, 11, 9, 4.5, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_arc(cr, 11, 25, 9, kPi, 2 * kPi);
    cairo_fill(cr);
    cairo_arc(cr, 21, 10, 3.5, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_arc(cr, 22, 24, 7, kPi, 2 * kPi);
    cairo_fill(cr);
  });

  // Bar buttons.
  draw(dir, "searchNavigationBarButtonItem", 24, 24, [](cairo_t* cr) {
    set(cr, kWhite);
    cairo_set_line_width(cr, 2.4);
    cairo_arc(cr, 10, 10, 6.5, 0, 2 * kPi);
    cairo_stroke(cr);
    cairo_move_to(cr, 15, 15);
    cairo_line_to(cr, 21, 21);
    cairo_stroke(cr);
  });
  draw(dir, "friendsNavigationBarButtonItem", 24, 24, [](cairo_t* cr) {
    set(cr, kWhite);
    cairo_arc(cr, 12, 8, 4.5, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_arc(cr, 12, 23, 9, kPi, 2 * kPi);
    cairo_fill(cr);
  });
  draw(dir, "back-arrow", 24, 24, [](cairo_t* cr) {
    set(cr, kWhite);
    cairo_set_line_width(cr, 2.6);
    cairo_move_to(cr, 15, 4);
    cairo_line_to(cr, 7, 12);
    cairo_line_to(cr, 15, 20);
    cairo_stroke(cr);
  });

  // Pins: one hue per index, spread so that neighbours differ; pinRestaurants stands apart.
  for (int i = 0; i <= 25; ++i) {
    double hue = std::fmod(i * 137.508, 360.0);
    double value = i % 2 ? 0.78 : 0.92;
    Rgb colour = i == 0 ? hex(0x076066) : hsv(hue, 0.78, value);
    char name[16];
    std::snprintf(name, sizeof name, "pin_%d", i);
    draw(dir, name, 30, 42, [colour](cairo_t* cr) { pin(cr, colour, 30, 42); });
  }
  draw(dir, "pinRestaurants", 30, 42, [](cairo_t* cr) { pin(cr, hex(0x8a5a2b), 30, 42); });

  // Place cell and detail.
  draw(dir, "stackOfPicsForLocationsView", 86, 80, [](cairo_t* cr) {
    for (int i = 2; i >= 0; --i) {
      cairo_save(cr);
      cairo_translate(cr, 43, 40);
      cairo_rotate(cr, (i - 1) * 0.08);
      set(cr, kWhite);
      cairo_rectangle(cr, -38, -34, 76, 68);
      cairo_fill_preserve(cr);
      set(cr, hex(0xaab5b5));
      cairo_set_line_width(cr, 1);
      cairo_stroke(cr);
      cairo_restore(cr);
    }
  });
  draw(dir, "imagePreview", 80, 60, [](cairo_t* cr) {
    frame(cr, 80, 60, 4);
    set(cr, hex(0x9fb8b8));
    cairo_move_to(cr, 10, 50);
    cairo_line_to(cr, 30, 26);
    cairo_line_to(cr, 44, 40);
    cairo_line_to(cr, 54, 32);
    cairo_line_to(cr, 70, 50);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_arc(cr, 58, 17, 5, 0, 2 * kPi);
    cairo_fill(cr);
  });
  draw(dir, "videoPreview", 80, 60, [](cairo_t* cr) {
    frame(cr, 80, 60, 4);
    set(cr, hex(0x9fb8b8));
    cairo_arc(cr, 40, 30, 14, 0, 2 * kPi);
    cairo_fill(cr);
    set(cr, kWhite);
    cairo_move_to(cr, 35, 22);
    cairo_line_to(cr, 48, 30);
    cairo_line_to(cr, 35, 38);
    cairo_close_path(cr);
    cairo_fill(cr);
  });
  // The place detail's two buttons, drawn at the size they are shown (172 x 37).
  draw(dir, "addNewPicToLocationButton", 172, 37, [](cairo_t* cr) {
    set(cr, kAqua);
    roundedRect(cr, 1, 1, 170, 35, 6);
    cairo_fill(cr);
    set(cr, kWhite);
    cairo_rectangle(cr, 16.5, 10.5, 3, 16);
    cairo_rectangle(cr, 10, 17, 16, 3);
    cairo_fill(cr);
    centredText(cr, "Adaugă o fotografie", 98, 18.5, 13, true);
  });
  draw(dir, "addNewCommentToLocationButton", 172, 37, [](cairo_t* cr) {
    set(cr, kAqua);
    roundedRect(cr, 1, 1, 170, 35, 6);
    cairo_fill(cr);
    set(cr, kWhite);
    centredText(cr, "Adaugă comentariu", 86, 18.5, 13, true);
  });

  // Add-place form.
  draw(dir, "addLocationStep2headerMapOverlay", 320, 40, [](cairo_t* cr) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, 40);
    cairo_pattern_add_color_stop_rgba(p, 0, kTeal.r, kTeal.g, kTeal.b, 0.9);
    cairo_pattern_add_color_stop_rgba(p, 1, kTeal.r, kTeal.g, kTeal.b, 0.6);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
  });
  draw(dir, "addLocationStep2CheckBox", 24, 24, [](cairo_t* cr) {
    set(cr, kAqua);
    roundedRect(cr, 1, 1, 22, 22, 4);
    cairo_fill(cr);
    set(cr, kWhite);
    cairo_set_line_width(cr, 3);
    cairo_move_to(cr, 6, 12);
    cairo_line_to(cr, 10.5, 17);
    cairo_line_to(cr, 18, 7);
    cairo_stroke(cr);
  });
  draw(dir, "addLocationStep2CheckBoxDeselected", 24, 24, [](cairo_t* cr) {
    set(cr, kWhite);
    roundedRect(cr, 1.5, 1.5, 21, 21, 4);
    cairo_fill_preserve(cr);
    set(cr, hex(0x8fa3a3));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
  });

  // The mark of a form row filled from a picker: a small downward triangle.
  draw(dir, "addLocationStep2PickerMark", 20, 20, [](cairo_t* cr) {
    set(cr, kTeal);
    cairo_move_to(cr, 4, 7);
    cairo_line_to(cr, 16, 7);
    cairo_line_to(cr, 10, 14);
    cairo_close_path(cr);
    cairo_fill(cr);
  });

  // Members, notifications, account.
  draw(dir, "imageHolderForFriendPhoto", 60, 60, [](cairo_t* cr) { frame(cr, 60, 60, 3); });
  draw(dir, "loginBg", 320, 568, [](cairo_t* cr) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, 568);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.03, 0.30, 0.33);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.01, 0.12, 0.16);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
    set(cr, kWhite, 0.06);
    cairo_set_line_width(cr, 2);
    for (int i = 0; i < 12; ++i) {
      double y = 300 + i * 22;
      cairo_move_to(cr, 0, y);
      for (int x = 0; x <= 320; x += 40) cairo_curve_to(cr, x + 10, y - 6, x + 30, y + 6, x + 40, y);
      cairo_stroke(cr);
    }
  });
  draw(dir, "logoutFromAccountBtn", 250, 44, [](cairo_t* cr) {
    set(cr, hex(0xc0392b));
    roundedRect(cr, 1, 1, 248, 42, 8);
    cairo_fill(cr);
    set(cr, kWhite);
    centredText(cr, "Ieșire din cont", 125, 22, 16, true);
  });
  draw(dir, "notificationBox", 30, 20, [](cairo_t* cr) {
    set(cr, hex(0xd7263d));
    roundedRect(cr, 1, 1, 28, 18, 9);
    cairo_fill(cr);
  });

  // The medals the server names for a member (its "medalii"): three metals for how much a member
  // fishes and shares, and three for what they do most.
  struct Metal {
    const char* name;
    unsigned ribbon, face, rim;
  };
  for (const Metal& m : {Metal{"medalie_aur", 0xc0392b, 0xe8b923, 0x9c7412},
                         Metal{"medalie_argint", 0x2c6fbb, 0xc3c9cd, 0x7d868c},
                         Metal{"medalie_bronz", 0x2e8b57, 0xc47a3c, 0x7f4a1f}}) {
    const Rgb rim = hex(m.rim);
    draw(dir, m.name, 40, 40, [&](cairo_t* cr) {
      medal(cr, hex(m.ribbon), hex(m.face), rim, [&](cairo_t* c) {
        fish(c, 20.5, 25, 14);
        set(c, rim);
        cairo_fill(c);
      });
    });
  }
  draw(dir, "medalie_fotograf", 40, 40, [](cairo_t* cr) {
    medal(cr, kTeal, hex(0x2e86c1), hex(0xe8b923), [](cairo_t* c) {
      set(c, kWhite);
      roundedRect(c, 12.5, 20, 15, 11, 2);
      cairo_fill(c);
      cairo_rectangle(c, 16.5, 18, 6, 3);
      cairo_fill(c);
      cairo_arc(c, 20, 25.5, 3.6, 0, 2 * kPi);
      set(c, hex(0x2e86c1));
      cairo_fill(c);
      cairo_arc(c, 20, 25.5, 1.6, 0, 2 * kPi);
      set(c, kWhite);
      cairo_fill(c);
    });
  });
  draw(dir, "medalie_explorator", 40, 40, [](cairo_t* cr) {
    medal(cr, kAqua, hex(0x27ae60), hex(0xe8b923), [](cairo_t* c) {
      // A compass rose: the north half red.
      set(c, kWhite);
      star(c, 20, 25, 8.5, 2.2);
      cairo_fill(c);
      cairo_move_to(c, 20, 16.5);
      cairo_line_to(c, 22.2, 25);
      cairo_line_to(c, 17.8, 25);
      cairo_close_path(c);
      set(c, hex(0xc0392b));
      cairo_fill(c);
    });
  });
  draw(dir, "medalie_comentator", 40, 40, [](cairo_t* cr) {
    medal(cr, hex(0xe67e22), hex(0x8e44ad), hex(0xe8b923), [](cairo_t* c) {
      set(c, kWhite);
      roundedRect(c, 12, 18.5, 16, 11, 3);
      cairo_fill(c);
      cairo_move_to(c, 15, 29);
      cairo_line_to(c, 14, 33);
      cairo_line_to(c, 19, 29);
      cairo_close_path(c);
      cairo_fill(c);
      set(c, hex(0x8e44ad));
      for (int i = 0; i < 3; ++i) {
        cairo_arc(c, 16 + i * 4, 24, 1.1, 0, 2 * kPi);
        cairo_fill(c);
      }
    });
  });

  return failures ? 1 : 0;
}
