// art_icons.cpp — round control icons, currency icons and the shop's pack pictures.
#include "ui/art.h"
#include "ui/paint.h"

#include <cmath>

namespace assetgen::ui {

namespace {

// Builds the small pictures of the interface: glossy round buttons, single icons, and fanned piles
// of icons with a number on them. The helpers return entries whose draw functions hold copies of
// their settings, and iconArt puts these together under their final names. Button symbols are
// drawn in a unit space that roundButton scales to the disc, so one symbol serves any button size.
// Piles are built in layers: fan draws the icons and counted wraps that drawing to add the number.
constexpr double kPi = 3.14159265358979323846;

// A glossy disc button; `glyph` draws the white symbol centred on (0, 0) with radius 1.
UiArt roundButton(std::string name, double size, Rgb top, Rgb bottom, Rgb edge, void (*glyph)(cairo_t*)) {
    // Everything is captured by value, because the drawing runs after this function has returned.
    // All lengths are shares of size: at size 70 the disc has radius 29.4 and the face 26.46,
    // which leaves a rim of about 3 units in the edge colour.
    return {.name = std::move(name), .w = size, .h = size, .draw = [=](cairo_t* cr, const Context&) {
                double c = size / 2, r = size * 0.42;
                cairo_arc(cr, c, c - size * 0.01, r, 0, 2 * kPi);
                dropShadow(cr, size * 0.05, size * 0.03, 0.35);
                setColor(cr, edge);
                cairo_fill(cr);
                cairo_arc(cr, c, c - size * 0.01, r * 0.9, 0, 2 * kPi);
                verticalGradient(cr, c - r, c + r, top, bottom);
                cairo_fill(cr);
                // The gloss circle reaches above the button's face, so it is clipped to it. Cairo
                // can only shrink a clip, and the restore is what removes it before the symbol is
                // drawn.
                cairo_save(cr);
                cairo_arc(cr, c, c - size * 0.01, r * 0.9, 0, 2 * kPi);
                cairo_clip(cr);
                // Centred 0.75 r above the middle with radius 0.85 r, so its lower edge falls 0.1
                // r below the middle and the shine covers roughly the upper half.
                cairo_arc(cr, c, c - r * 0.75, r * 0.85, 0, 2 * kPi); // gloss
                cairo_set_source_rgba(cr, 1, 1, 1, 0.25);
                cairo_fill(cr);
                cairo_restore(cr);
                cairo_save(cr);
                cairo_translate(cr, c, c - size * 0.01);
                // One unit of the symbol becomes 0.55 r, about 16 units on a button of size 70.
                // Line widths set by the symbol are scaled too, and the restore undoes any cap,
                // join or width it sets.
                cairo_scale(cr, r * 0.55, r * 0.55);
                glyph(cr);
                cairo_restore(cr);
            }};
}

// Finishes a symbol whose closed outline is already the current path, and uses that path up. The
// stroke is centred on the outline and the white fill then covers its inner half, so 0.11 of the
// 0.22 stays visible as the rim.
void whiteGlyph(cairo_t* cr) {
    // Symbols are drawn in unit space; a dark rim keeps them readable on the gradient.
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.18);
    cairo_set_line_width(cr, 0.22);
    cairo_stroke_preserve(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
}

// Points left, with its tip at x = -0.95. The outline mirrors itself about y = 0, so a change to a
// corner above needs the same one below.
void arrowGlyph(cairo_t* cr) {
    cairo_move_to(cr, -0.95, 0);
    cairo_line_to(cr, -0.1, -0.8);
    cairo_line_to(cr, -0.1, -0.35);
    cairo_line_to(cr, 0.9, -0.35);
    cairo_line_to(cr, 0.9, 0.35);
    cairo_line_to(cr, -0.1, 0.35);
    cairo_line_to(cr, -0.1, 0.8);
    cairo_close_path(cr);
    whiteGlyph(cr);
}

void gearGlyph(cairo_t* cr) {
    constexpr int teeth = 8;
    for (int i = 0; i < teeth * 2; ++i) {
        // Step i covers 22.5 degrees around i * 22.5. Even steps are teeth at radius 1, odd ones
        // gaps at 0.74. A step ends at the angle where the next begins, so the sides of the teeth
        // run straight along the radius.
        double a0 = (i - 0.5) * kPi / teeth, a1 = (i + 0.5) * kPi / teeth;
        double r = i % 2 == 0 ? 1.0 : 0.74;
        if (i == 0)
            cairo_move_to(cr, r * std::cos(a0), r * std::sin(a0));
        else
            cairo_line_to(cr, r * std::cos(a0), r * std::sin(a0));
        cairo_line_to(cr, r * std::cos(a1), r * std::sin(a1));
    }
    cairo_close_path(cr);
    // Without a new sub-path, a line would join the outline to the start of the hole.
    cairo_new_sub_path(cr);
    // The hole runs against the direction of the outline. Under cairo's default winding rule the
    // two cancel, so the middle stays empty; running the same way, it would be filled.
    cairo_arc_negative(cr, 0, 0, 0.34, 2 * kPi, 0);
    cairo_close_path(cr);
    whiteGlyph(cr);
}

// The corners average to x = -0.03, so the triangle looks centred although it reaches further to
// the right than to the left.
void playGlyph(cairo_t* cr) {
    cairo_move_to(cr, -0.5, -0.85);
    cairo_line_to(cr, 0.9, 0);
    cairo_line_to(cr, -0.5, 0.85);
    cairo_close_path(cr);
    whiteGlyph(cr);
}

// Two open lines enclose no area to fill, so whiteGlyph cannot be used. They are stroked twice
// instead, dark at 0.62 and white at 0.42, which leaves a rim of 0.1 on either side.
void crossGlyph(cairo_t* cr) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, -0.65, -0.65);
    cairo_line_to(cr, 0.65, 0.65);
    cairo_move_to(cr, 0.65, -0.65);
    cairo_line_to(cr, -0.65, 0.65);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.18);
    cairo_set_line_width(cr, 0.62);
    cairo_stroke_preserve(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 0.42);
    cairo_stroke(cr);
}

// Clip art in a box.
UiArt clip(std::string name, double w, double h, std::string icon, double inset = 0.06) {
    // The inset is a share of the box taken from both sides: 0.12 of 150 leaves 18 units free and
    // an icon box of 114.
    return {.name = std::move(name), .w = w, .h = h, .draw = [=](cairo_t* cr, const Context& ctx) {
                sticker(cr, ctx, icon, w * inset, h * inset, w * (1 - 2 * inset), h * (1 - 2 * inset));
            }};
}

// Several copies of an icon spread across the box, each turned about its own centre, back to
// front, so the pile stays inside the box whatever the icon's shape.
UiArt fan(std::string name, std::string icon, int count, double spreadDegrees, std::string extra = "") {
    return {.name = std::move(name), .w = 150, .h = 150, .draw = [=](cairo_t* cr, const Context& ctx) {
                // Four or more copies are drawn smaller, so that they hide less of one another.
                double size = count > 3 ? 74 : 86;
                for (int i = 0; i < count; ++i) {
                    // Runs from -0.5 for the first copy to 0.5 for the last. A single copy gets 0,
                    // which also avoids dividing by zero.
                    double f = count == 1 ? 0 : double(i) / (count - 1) - 0.5;
                    // The row keeps 4 units free at either side before turning: three copies of 86
                    // are centred at 47, 75 and 103. The outer ones sit 8 units lower, which gives
                    // the arch.
                    double cx = 75 + f * (150 - size - 8), cy = 66 + std::abs(f) * 16;
                    cairo_save(cr);
                    cairo_translate(cr, cx, cy);
                    // The outer copies turn by half the spread, so 60 degrees means -30 to 30.
                    cairo_rotate(cr, f * spreadDegrees * kPi / 180);
                    sticker(cr, ctx, icon, -size / 2, -size / 2, size, size);
                    cairo_restore(cr);
                }
                // A bigger pack shows its extra (a bag, a star) in front, at the lower left.
                if (!extra.empty()) sticker(cr, ctx, extra, 4, 74, 70, 70);
            }};
}

// The number of a pack on a small plate at the lower right.
UiArt counted(UiArt base, std::string label) {
    // The earlier drawing is copied out before base.draw is replaced, and it runs first so that
    // the number lands on top. The position of the number suits the 150 unit box made by fan.
    auto inner = base.draw;
    base.draw = [=](cairo_t* cr, const Context& ctx) {
        inner(cr, ctx);
        lettering(cr, {.text = label,
                       .cx = 112,
                       .cy = 124,
                       .size = 38,
                       .maxWidth = 80,
                       .outline = hex(0x3A2A5A),
                       .shadow = 0.3});
    };
    return base;
}

} // namespace

// The number of icons in a pile is only a hint of the amount: keys_10 draws five keys and
// hints_100 five magnifiers. The label carries the real number, so it has to be changed along with
// the name.
std::vector<UiArt> iconArt() {
    using namespace colors;
    std::vector<UiArt> art;
    art.push_back(roundButton("back", 70, blueTop, blueBottom, blueEdge, &arrowGlyph));
    art.push_back(roundButton("settings", 70, blueTop, blueBottom, blueEdge, &gearGlyph));
    art.push_back(roundButton("play", 96, greenTop, greenBottom, greenEdge, &playGlyph));
    art.push_back(roundButton("close", 75, redTop, redBottom, redEdge, &crossGlyph));
    art.push_back(clip("lock", 96, 96, "locked"));
    art.push_back(clip("e_coin", 107, 107, "coin"));
    art.push_back(clip("e_loupe", 107, 107, "magnifying-glass-tilted-left"));
    art.push_back(clip("e_key", 107, 107, "key"));
    art.push_back(clip("loupe", 70, 70, "magnifying-glass-tilted-left"));
    art.push_back(clip("keys_1", 150, 150, "key", 0.12));
    art.push_back(counted(fan("keys_5", "key", 3, 60), "x5"));
    art.push_back(counted(fan("keys_10", "key", 5, 76), "x10"));
    art.push_back(clip("hints_1", 150, 150, "magnifying-glass-tilted-left", 0.12));
    art.push_back(counted(fan("hints_10", "magnifying-glass-tilted-left", 3, 56), "x10"));
    art.push_back(counted(fan("hints_100", "magnifying-glass-tilted-left", 5, 72, "glowing-star"), "x100"));
    art.push_back(counted(fan("coins_600", "coin", 4, 66, "money-bag"), "600"));
    art.push_back(clip("lb_ads", 40, 40, "clapper-board", 0.02));
    art.push_back({.name = "lb_25", .w = 55, .h = 45, .draw = [](cairo_t* cr, const Context&) {
                       // Centred on half of 55 by 45, the size of this entry.
                       starPath(cr, 27.5, 22.5, 22, 17, 12);
                       dropShadow(cr, 2, 1, 0.3);
                       verticalGradient(cr, 0, 45, redTop, redBottom);
                       cairo_fill_preserve(cr);
                       cairo_set_source_rgb(cr, 1, 1, 1);
                       cairo_set_line_width(cr, 1.5);
                       cairo_stroke(cr);
                       lettering(cr, {.text = "-25%",
                                      .cx = 27.5,
                                      .cy = 23,
                                      .size = 15,
                                      .maxWidth = 36,
                                      .outline = redEdge,
                                      .outlineWidth = 2,
                                      .shadow = 0});
                   }});
    return art;
}

} // namespace assetgen::ui
