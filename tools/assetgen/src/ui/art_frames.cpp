// art_frames.cpp — frame sequences: the logo's opening, the penalty countdown digits, the
// tutorial's pinch hint, the set completion worm and the sound waves.
#include "ui/art.h"
#include "ui/paint.h"

#include <array>
#include <cmath>

namespace assetgen::ui {

namespace {

// Draws the numbered pictures of several short animations with cairo and lists them for the asset
// generator. The functions paint with fixed coordinates on a canvas whose size is set separately
// in frameArt, so the two have to change together. A frame number that starts at 1 chooses what is
// added, moved or lifted in a picture. frameArt paints nothing itself: it returns named entries
// whose draw functions hold their frame number and do the work when they are called.
constexpr double kPi = 3.14159265358979323846;

// The second radius is tied to r, so a sparkle keeps its proportions at any size: r = 22 gives
// 6.16.
void sparkle(cairo_t* cr, double x, double y, double r, double alpha) {
    starPath(cr, x, y, r, r * 0.28, 4);
    cairo_set_source_rgba(cr, 1, 1, 0.85, alpha);
    cairo_fill(cr);
}

// Logo frames: 1 a white flash of the lettering, 2 the coloured lettering, 3 the whole logo.
void drawLogo(cairo_t* cr, const Context& ctx, int frame) {
    // Must equal the width given to the logo entries in frameArt, because the badge and the
    // lettering are centred from it.
    const double w = 600;
    // Painted before the lettering, which would otherwise be covered. Frame 1 has no badge, so the
    // flash stands alone. The corner radius of 85 is half the height of 170, which makes the ends
    // full half circles.
    if (frame >= 2) {
        // The badge behind the word.
        roundedRect(cr, 40, 70, w - 80, 170, 85);
        dropShadow(cr, 10, 6, 0.35);
        verticalGradient(cr, 70, 240, hex(0x7B5CD6), hex(0x4A2F9A));
        cairo_fill_preserve(cr);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.8);
        cairo_set_line_width(cr, 5);
        cairo_stroke(cr);
    }
    if (frame == 1) {
        // Position, size and maximum width match those of the other branch, so the word stays in
        // place when the flash turns into the coloured lettering. Change them in both.
        lettering(cr, {.text = "Kestrelle",
                       .cx = w / 2,
                       .cy = 150,
                       .size = 120,
                       .maxWidth = 500,
                       .fillTop = colors::white,
                       .fillBottom = hex(0xFFF3B0),
                       .outline = hex(0xFFFFFF),
                       .outlineWidth = 10,
                       .shadow = 0.15});
    } else {
        lettering(cr, {.text = "Kestrelle",
                       .cx = w / 2,
                       .cy = 150,
                       .size = 120,
                       .maxWidth = 500,
                       .fillTop = colors::goldTop,
                       .fillBottom = colors::goldBottom,
                       .outline = hex(0x3A1F6E),
                       .outlineWidth = 12,
                       .shadow = 0.4});
    }
    if (frame == 3) {
        // The sticker is placed from -60 to 60 around the moved origin, so it turns about its own
        // centre, by 0.25 radians or about 14 degrees anticlockwise. The restore keeps the turn
        // away from the plate drawn next.
        cairo_save(cr);
        cairo_translate(cr, 505, 95);
        cairo_rotate(cr, -0.25);
        sticker(cr, ctx, "magnifying-glass-tilted-left", -60, -60, 120, 120);
        cairo_restore(cr);
        // The plate starts at y = 225 and the badge ends at 240, so it overlaps the badge's lower
        // edge. Its text is centred at 252, the middle of 225 to 279, and the maximum width of 270
        // leaves 15 units at either end.
        roundedRect(cr, 150, 225, 300, 54, 27);
        dropShadow(cr, 4, 3, 0.3);
        verticalGradient(cr, 225, 279, colors::greenTop, colors::greenBottom);
        cairo_fill_preserve(cr);
        setColor(cr, colors::greenEdge);
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        lettering(cr, {.text = "spot the difference",
                       .cx = w / 2,
                       .cy = 252,
                       .size = 30,
                       .maxWidth = 270,
                       .outline = colors::greenEdge,
                       .outlineWidth = 4,
                       .shadow = 0});
    }
    double alpha = frame == 1 ? 0.6 : 1.0;
    sparkle(cr, 70, 70, 22, alpha);
    sparkle(cr, 545, 230, 16, alpha);
    if (frame >= 2) sparkle(cr, 110, 260, 12, alpha);
}

// Paints from back to front: a glow that fades out at radius 198, a white disc, a red disc and the
// digit. All are centred on 200, half of the 400 unit canvas, so the glow stops 2 units short of
// the edge.
void drawCountdown(cairo_t* cr, int digit) {
    const double c = 200;
    cairo_pattern_t* glow = cairo_pattern_create_radial(c, c, 60, c, c, 198);
    cairo_pattern_add_color_stop_rgba(glow, 0, 1, 0.85, 0.4, 0.55);
    cairo_pattern_add_color_stop_rgba(glow, 1, 1, 0.6, 0.2, 0.0);
    cairo_arc(cr, c, c, 198, 0, 2 * kPi);
    cairo_set_source(cr, glow);
    cairo_fill(cr);
    // The context keeps its own reference to the pattern, so this only gives up the one held here.
    cairo_pattern_destroy(glow);
    cairo_arc(cr, c, c, 150, 0, 2 * kPi);
    dropShadow(cr, 12, 6, 0.35);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
    // The red disc has radius 138 on a white one of 150, which leaves a white ring 12 units wide.
    cairo_arc(cr, c, c, 138, 0, 2 * kPi);
    // The inner circle of the gradient sits up and to the left of the centre, so the lightest spot
    // does too and the disc looks round.
    cairo_pattern_t* body = cairo_pattern_create_radial(c - 40, c - 50, 20, c, c, 150);
    cairo_pattern_add_color_stop_rgb(body, 0, 1.0, 0.62, 0.45);
    cairo_pattern_add_color_stop_rgb(body, 1, 0.84, 0.16, 0.22);
    cairo_set_source(cr, body);
    cairo_fill(cr);
    cairo_pattern_destroy(body);
    lettering(cr, {.text = std::to_string(digit),
                   .cx = c,
                   .cy = c + 4,
                   .size = 230,
                   .maxWidth = 260,
                   .fillTop = colors::white,
                   .fillBottom = hex(0xFFE9C8),
                   .outline = hex(0x8A1020),
                   .outlineWidth = 18,
                   .shadow = 0.35});
}

void touchDot(cairo_t* cr, double x, double y) {
    cairo_arc(cr, x, y, 26, 0, 2 * kPi);
    dropShadow(cr, 6, 3, 0.3);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.92);
    cairo_fill_preserve(cr);
    setColor(cr, colors::blueEdge);
    cairo_set_line_width(cr, 5);
    cairo_stroke(cr);
    cairo_arc(cr, x, y, 12, 0, 2 * kPi);
    setColor(cr, colors::blueBottom, 0.8);
    cairo_fill(cr);
}

// Only builds the path; the caller has to fill it. Cairo does not keep the path in the saved
// state, so it survives the restore while the move and the turn are undone. The tip lies 16 units
// ahead of (x, y) and the back edge 10 behind, enough to hide the rounded end of a shaft that
// stops there.
void arrowHead(cairo_t* cr, double x, double y, double angle) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, angle);
    cairo_move_to(cr, 16, 0);
    cairo_line_to(cr, -10, -13);
    cairo_line_to(cr, -10, 13);
    cairo_close_path(cr);
    cairo_restore(cr);
}

// The pinch-out hint: two fingertips moving apart along the diagonal.
void drawZoom(cairo_t* cr, int frame) {
    const double c = 137.5;
    // Frames 1, 2 and 3 give 28, 58 and 88.
    double d = 28 + 30 * (frame - 1); // half distance between the fingertips
    // The x and y share of one unit along a 45 degree diagonal, about 0.707.
    double u = std::sqrt(0.5);
    roundedRect(cr, 30, 30, 215, 215, 30);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.18);
    cairo_fill_preserve(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.7);
    cairo_set_line_width(cr, 4);
    // Cairo copies the dash lengths during the call, so the temporary array may end with the
    // statement.
    cairo_set_dash(cr, std::array<double, 2>{14, 10}.data(), 2, 0);
    cairo_stroke(cr);
    // Back to solid lines; the arrow shafts below would be dashed as well.
    cairo_set_dash(cr, nullptr, 0, 0);
    // s = 1 is the upper right finger and s = -1 the lower left one. Since y grows downwards, y
    // takes the opposite sign to x.
    for (int s : {-1, 1}) {
        double x = c + s * d * u, y = c - s * d * u;
        double ax = c + s * (d + 62) * u, ay = c - s * (d + 62) * u;
        // The shaft starts 30 units from the fingertip's centre, just outside the dot, whose
        // radius of 26 grows to 28.5 with its outline.
        cairo_move_to(cr, x + s * 30 * u, y - s * 30 * u);
        cairo_line_to(cr, ax, ay);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.95);
        cairo_set_line_width(cr, 8);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
        arrowHead(cr, ax, ay, s > 0 ? -kPi / 4 : 3 * kPi / 4);
        cairo_fill(cr);
        touchDot(cr, x, y);
    }
}

// A caterpillar whose segments ripple from tail to head over five frames.
void drawWorm(cairo_t* cr, int frame) {
    const int segments = 5;
    // Five steps of 72 degrees make a full turn, so frame 5 leads back into frame 1. The divisor
    // has to match the number of worm frames made in frameArt.
    double phase = (frame - 1) * 2 * kPi / 5;
    for (int i = 0; i < segments; ++i) {
        // A segment is lifted only while its sine is positive and otherwise rests on the ground;
        // the delay of 1.1 radians per segment makes the wave travel. In frame 2 the phase is
        // 1.257, so the tail rises by about 8.6 units, the next segment by 1.4 and the third not
        // at all.
        double x = 22 + i * 19, lift = 9 * std::max(0.0, std::sin(phase - i * 1.1));
        // The last segment is the head, with radius 21; the others grow from 15 to 17.4. Centres
        // are 19 units apart, so neighbours overlap and the head, painted last, lies in front.
        double y = 86 - lift, r = i == segments - 1 ? 21 : 15 + i * 0.8;
        cairo_arc(cr, x, y, r, 0, 2 * kPi);
        if (i == 0) dropShadow(cr, 3, 2, 0.25);
        cairo_pattern_t* p = cairo_pattern_create_radial(x - r * 0.3, y - r * 0.4, r * 0.1, x, y, r);
        cairo_pattern_add_color_stop_rgb(p, 0, 0.75, 0.95, 0.45);
        cairo_pattern_add_color_stop_rgb(p, 1, 0.25, 0.62, 0.12);
        cairo_set_source(cr, p);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(p);
        setColor(cr, colors::greenEdge);
        cairo_set_line_width(cr, 2.5);
        cairo_stroke(cr);
        if (i == segments - 1) {
            for (int e : {-1, 1}) { // eyes
                cairo_arc(cr, x + 2 + e * 7, y - 5, 5, 0, 2 * kPi);
                cairo_set_source_rgb(cr, 1, 1, 1);
                cairo_fill(cr);
                cairo_arc(cr, x + 3 + e * 7, y - 4.5, 2.6, 0, 2 * kPi);
                setColor(cr, colors::ink);
                cairo_fill(cr);
            }
            // With y pointing down, these angles cover the lower part of the circle, so the mouth
            // curves up at its ends.
            cairo_arc(cr, x + 2, y + 4, 7, 0.2 * kPi, 0.8 * kPi); // smile
            setColor(cr, colors::ink);
            cairo_set_line_width(cr, 2.2);
            cairo_stroke(cr);
            for (int e : {-1, 1}) { // feelers
                cairo_move_to(cr, x + e * 6, y - r + 3);
                cairo_line_to(cr, x + e * 12, y - r - 12);
                cairo_stroke(cr);
                cairo_arc(cr, x + e * 12, y - r - 13, 3.5, 0, 2 * kPi);
                setColor(cr, hex(0xFF7A59));
                cairo_fill(cr);
                // The tip has changed the colour, so ink is set again for the second feeler's
                // line.
                setColor(cr, colors::ink);
            }
        }
    }
}

// Draws count arcs opening to the right around a centre just outside the left edge, with radii 22,
// 39 and 56. An arc is stroked twice, blue 11 wide and then white 7 wide, which leaves 2 units of
// blue on either side.
void drawWave(cairo_t* cr, int count) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < count; ++i) {
        double r = 22 + i * 17;
        for (int pass = 0; pass < 2; ++pass) {
            cairo_arc(cr, -2, 75, r, -0.9, 0.9);
            if (pass == 0)
                setColor(cr, colors::blueEdge, 0.6);
            else
                cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_set_line_width(cr, pass == 0 ? 11 : 7);
            cairo_stroke(cr);
        }
    }
}

} // namespace

std::vector<UiArt> frameArt() {
    std::vector<UiArt> art;
    // The draw functions run after the loop has moved on, so they capture i by value. The number
    // is used directly: wait_3 shows the digit 3 and wave-2 has two arcs.
    for (int i = 1; i <= 3; ++i) {
        art.push_back({.name = "logo-" + std::to_string(i),
                       .w = 600,
                       .h = 320,
                       .draw = [i](cairo_t* cr, const Context& ctx) { drawLogo(cr, ctx, i); }});
        art.push_back({.name = "wait_" + std::to_string(i),
                       .w = 400,
                       .h = 400,
                       .draw = [i](cairo_t* cr, const Context&) { drawCountdown(cr, i); }});
        art.push_back({.name = "zoom-" + std::to_string(i),
                       .w = 275,
                       .h = 275,
                       .draw = [i](cairo_t* cr, const Context&) { drawZoom(cr, i); }});
        art.push_back({.name = "wave-" + std::to_string(i),
                       .w = 65,
                       .h = 150,
                       .draw = [i](cairo_t* cr, const Context&) { drawWave(cr, i); }});
    }
    for (int i = 1; i <= 5; ++i)
        art.push_back({.name = "worm-progress-" + std::to_string(i),
                       .w = 125,
                       .h = 125,
                       .draw = [i](cairo_t* cr, const Context&) { drawWorm(cr, i); }});
    return art;
}

} // namespace assetgen::ui
