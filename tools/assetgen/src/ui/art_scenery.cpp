// art_scenery.cpp — the full-screen backgrounds, the coming-soon tiles, the photo placeholder and
// the localised header images.
#include "ui/art.h"
#include "ui/paint.h"

#include "core/rng.h"
#include "texts/languages.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>

namespace assetgen::ui {

namespace {

// Paints the large backgrounds, the preview tiles and the photo placeholder, and letters the
// header images from the texts of the languages. The first helpers paint sky elements that the
// scenes stack from back to front. Headers are driven by data: headerArt reads the JSON of a
// language, skips records it cannot use, and attaches a message to a title that has to shrink too
// far. allArt joins these lists with those of the other art functions into the one the program
// draws from.
constexpr double kPi = 3.14159265358979323846;

// All parts go into one path that is filled once, so the see-through white is even. Filled
// separately at 0.85, overlaps would reach about 0.98 and show as brighter patches. The first line
// drops any path left over, and the new sub-paths keep lines from being drawn between the circles.
void cloud(cairo_t* cr, double x, double y, double s, double alpha) {
    cairo_new_path(cr);
    cairo_arc(cr, x, y, 60 * s, 0, 2 * kPi);
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + 70 * s, y - 25 * s, 75 * s, 0, 2 * kPi);
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + 150 * s, y, 58 * s, 0, 2 * kPi);
    cairo_new_sub_path(cr);
    // The bar ends at y + 60 s, level with the bottom of the left circle, which gives the cloud a
    // flat base.
    roundedRect(cr, x, y - 10 * s, 150 * s, 70 * s, 35 * s);
    cairo_set_source_rgba(cr, 1, 1, 1, alpha);
    cairo_fill(cr);
}

void rays(cairo_t* cr, double cx, double cy, double length, int count, double alpha) {
    for (int i = 0; i < count; ++i) {
        // A ray takes half of its share of the circle and the other half stays open: 18 rays are
        // 10 degrees wide with gaps of 10 degrees.
        double a0 = 2 * kPi * i / count, a1 = a0 + kPi / count;
        cairo_move_to(cr, cx, cy);
        cairo_line_to(cr, cx + length * std::cos(a0), cy + length * std::sin(a0));
        cairo_line_to(cr, cx + length * std::cos(a1), cy + length * std::sin(a1));
        cairo_close_path(cr);
    }
    // One gradient serves all the rays; it fades to nothing at their full length, so their
    // straight outer ends do not show.
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, length);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, alpha);
    cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 0);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

// The generator belongs to the caller and moves on with three numbers per circle, in the order x,
// y, radius. Changing that order or the count changes the picture for the same seed. Only the
// centres are kept inside w by h, so circles may reach over the edge.
void bokeh(cairo_t* cr, Rng& rng, double w, double h, int count, double maxR, double alpha) {
    for (int i = 0; i < count; ++i) {
        double x = rng.uniform(0, w), y = rng.uniform(0, h), r = rng.uniform(maxR * 0.3, maxR);
        cairo_pattern_t* p = cairo_pattern_create_radial(x, y, 0, x, y, r);
        cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, alpha);
        // The circle stays fairly bright up to 70 % of its radius and then drops to nothing, which
        // gives a soft disc instead of a point of light.
        cairo_pattern_add_color_stop_rgba(p, 0.7, 1, 1, 1, alpha * 0.6);
        cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 0);
        cairo_arc(cr, x, y, r, 0, 2 * kPi);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
    }
}

// Fills from a wavy crest down to the bottom edge h. The crest adds two sines, 1.2 and 2.5 waves
// across the width, so it does not look regular; it stays within 1.4 amp of base. With 48 steps, a
// width of 1440 gives a point every 30 units.
void hill(cairo_t* cr, double w, double h, double base, double amp, double phase, Rgb top, Rgb bottom) {
    cairo_move_to(cr, 0, h);
    for (int i = 0; i <= 48; ++i) {
        double x = w * i / 48.0;
        cairo_line_to(cr, x,
                      base - amp * std::sin(phase + x / w * 2.4 * kPi) -
                          amp * 0.4 * std::sin(phase * 2 + x / w * 5 * kPi));
    }
    cairo_line_to(cr, w, h);
    cairo_close_path(cr);
    verticalGradient(cr, base - amp, h, top, bottom);
    cairo_fill(cr);
}

// The menu's landscape: sky, sun rays, clouds, bokeh and rolling hills.
void drawMenuBackground(cairo_t* cr) {
    const double w = 1440, h = 2564;
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(sky, 0, 0.36, 0.72, 0.96);
    cairo_pattern_add_color_stop_rgb(sky, 0.55, 0.72, 0.9, 0.99);
    cairo_pattern_add_color_stop_rgb(sky, 1, 0.98, 0.93, 0.8);
    cairo_set_source(cr, sky);
    cairo_fill(cr);
    cairo_pattern_destroy(sky);
    rays(cr, w / 2, h * 0.3, 1500, 18, 0.22);
    // A fixed seed, so the layout does not change from run to run.
    Rng rng(0xb0c4);
    // Centres stay in the upper 70 %, above y = 1795, and radii below 90, so the circles end
    // before the highest possible crest of the hills, at about 1902.
    bokeh(cr, rng, w, h * 0.7, 26, 90, 0.22);
    cloud(cr, 120, 420, 1.3, 0.85);
    cloud(cr, 980, 300, 1.0, 0.8);
    cloud(cr, 1050, 1150, 0.8, 0.55);
    cloud(cr, 60, 1350, 0.7, 0.5);
    // From back to front: later hills start lower, at 0.86 and 0.93 of the height, so the crests
    // behind them stay in view.
    hill(cr, w, h, h * 0.78, 70, 0.4, hex(0xB8E986), hex(0x7CC45A));
    hill(cr, w, h, h * 0.86, 60, 2.1, hex(0x8FD66A), hex(0x4E9E36));
    hill(cr, w, h, h * 0.93, 45, 4.0, hex(0x6CC04C), hex(0x3C8A2A));
}

// The stage behind the play screens: calm, so the pictures stand out.
void drawGameBackground(cairo_t* cr) {
    const double w = 1440, h = 2564;
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.42, 0.74, 0.93);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.7, 0.88, 0.97);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    // A faint lattice of dots.
    for (int row = 0; row < 40; ++row) {
        for (int col = 0; col < 24; ++col) {
            // Odd rows move by half a column, which staggers the dots. The 24 columns reach x =
            // 1472 and the 40 rows y = 2574, just past the 1440 by 2564 stage; a larger stage
            // needs more of both.
            double x = col * 64 + (row % 2) * 32, y = row * 66;
            cairo_arc(cr, x, y, 7, 0, 2 * kPi);
            cairo_set_source_rgba(cr, 1, 1, 1, 0.10);
            cairo_fill(cr);
        }
    }
    Rng rng(0x9a3e);
    bokeh(cr, rng, w, h, 14, 120, 0.12);
}

// The measures are shares of w and h, so the tile can change size. The icon is painted before the
// question mark, which therefore lies on top where they meet.
void drawComingSoon(cairo_t* cr, const Context& ctx, double w, double h, Rgb top, Rgb bottom,
                    const char* icon) {
    cairo_rectangle(cr, 0, 0, w, h);
    verticalGradient(cr, 0, h, top, bottom);
    cairo_fill(cr);
    rays(cr, w / 2, h / 2, w * 0.8, 14, 0.3);
    // The seed comes from the red of the top colour, so tiles with different reds get different
    // circles, while two with the same red would get the same ones.
    Rng rng(std::uint64_t(top.r * 1000));
    bokeh(cr, rng, w, h, 10, h * 0.2, 0.25);
    emoji(cr, ctx, icon, w * 0.06, h * 0.42, h * 0.5, h * 0.5);
    lettering(cr, {.text = "?",
                   .cx = w / 2,
                   .cy = h / 2,
                   .size = h * 0.72,
                   .maxWidth = w,
                   .fillTop = colors::white,
                   .fillBottom = hex(0xFFF1C4),
                   .outline = hex(0x4A2F9A),
                   .outlineWidth = 8,
                   .shadow = 0.35});
}

// A head and shoulders in the 128 unit square. The second arc is the upper half of a circle
// centred on the bottom edge; it reaches up to y = 82, which leaves 8 units below the head, and it
// is filled with the white already set.
void drawPhotoPlaceholder(cairo_t* cr) {
    cairo_rectangle(cr, 0, 0, 128, 128);
    verticalGradient(cr, 0, 128, hex(0xDDE6EF), hex(0xAFC0D2));
    cairo_fill(cr);
    cairo_arc(cr, 64, 50, 24, 0, 2 * kPi);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
    cairo_fill(cr);
    cairo_arc(cr, 64, 128, 46, kPi, 2 * kPi);
    cairo_fill(cr);
}

} // namespace

// The sizes given here repeat those written in the drawing functions or passed to them, so both
// places have to change together.
std::vector<UiArt> sceneryArt() {
    std::vector<UiArt> art;
    art.push_back({.name = "background",
                   .w = 1440,
                   .h = 2564,
                   .jpeg = true,
                   .retina = false,
                   .draw = [](cairo_t* cr, const Context&) { drawMenuBackground(cr); }});
    art.push_back({.name = "backgroundGame",
                   .w = 1440,
                   .h = 2564,
                   .jpeg = true,
                   .retina = false,
                   .draw = [](cairo_t* cr, const Context&) { drawGameBackground(cr); }});
    // The tiles show a preview of 1424 x 848 pictures; these stand in for one.
    art.push_back({.name = "comingsoon1",
                   .w = 290,
                   .h = 173,
                   .jpeg = true,
                   .draw = [](cairo_t* cr, const Context& ctx) {
                       drawComingSoon(cr, ctx, 290, 173, hex(0xFFC68A), hex(0xF0728A), "calendar");
                   }});
    art.push_back({.name = "comingsoon2",
                   .w = 290,
                   .h = 173,
                   .jpeg = true,
                   .draw = [](cairo_t* cr, const Context& ctx) {
                       drawComingSoon(cr, ctx, 290, 173, hex(0x9FD8FF), hex(0x8A6CE8), "wrapped-gift");
                   }});
    art.push_back({.name = "tempphoto", .w = 128, .h = 128, .draw = [](cairo_t* cr, const Context&) {
                       drawPhotoPlaceholder(cr);
                   }});
    return art;
}

namespace {

// The largest share of its record's size at which each header is shown (the menu's cards show
// the duel title at a quarter, the result screens and the popups theirs at half).
double headerShownScale(const std::string& key) {
    // The lookup goes by the record's key and not by its image name. A key that is not listed
    // counts as shown at full size, so a new header that is shown smaller has to be added here.
    if (key == "onlineImage") return 0.25;
    if (key == "victoryImage" || key == "setcomplImage" || key == "hintsImage" || key == "shophelpImage" ||
        key == "keysImage" || key == "settingsImage" || key == "languageImage")
        return 0.5;
    return 1;
}

// A title lettered at less than this share of its size reads too small beside the others: the
// translation is to be shortened.
constexpr double kSmallestHeaderFit = 0.7;

} // namespace

std::vector<UiArt> headerArt(const TextsByLanguage& textsByLanguage) {
    std::vector<UiArt> art;
    for (const auto& [language, json] : textsByLanguage) {
        // Exceptions are turned off, so text that is not valid JSON gives a discarded value. That
        // is not an object, and the language is skipped without a message.
        auto texts = nlohmann::json::parse(json, nullptr, false);
        if (!texts.is_object()) continue;
        const std::string family = texts::letteringFamily(language);
        for (const auto& [key, value] : texts.items()) {
            // The texts also hold entries that are not headers; only objects with a string under
            // "image" go on.
            if (!value.is_object() || !value.contains("image") || !value["image"].is_string()) continue;
            // A missing size becomes 0 and the record is dropped below. A size of another type,
            // such as a string, makes the JSON library throw.
            double w = value.value("w", 0.0), h = value.value("h", 0.0);
            std::string text = value.value("text", std::string());
            if (w <= 0 || h <= 0) continue;
            // The victory words sit on the orange ribbon: white with a deep red rim; screen titles
            // sit on cream popups and cards: white with a purple rim.
            bool ribbon = key == "victoryImage" || key == "setcomplImage";
            // All measures follow the image: at 400 by 100 the size is 80, the centre lies at y =
            // 47, slightly above the middle, and the text may be 376 wide. The same object is
            // measured below and drawn later, so the check applies to what is painted.
            const Lettering l{.text = text,
                              .cx = w / 2,
                              .cy = h * 0.47,
                              .size = h * 0.8,
                              .maxWidth = w * 0.94,
                              .family = family,
                              .fillTop = colors::white,
                              .fillBottom = ribbon ? hex(0xFFE9A8) : hex(0xFFF0CF),
                              .outline = ribbon ? hex(0x8E1A12) : hex(0x4A2F9A),
                              .shadow = 0.35};
            UiArt a{.name = value["image"].get<std::string>(),
                    .w = w,
                    .h = h,
                    .draw = [l](cairo_t* cr, const Context&) { lettering(cr, l); },
                    .source = value.dump() + " " + family,
                    .pixelScale = headerShownScale(key)};
            // The art is still added when the title is too long; only its problem text is set. The
            // share is rounded for the message, so a fit of 0.698 fails and is reported as 70 %.
            if (const double fit = letteringFit(l); fit < kSmallestHeaderFit) {
                char share[16];
                std::snprintf(share, sizeof share, "%.0f %%", fit * 100);
                a.problem = "interface_" + language + ".json: the title of " + key + " \"" + text +
                            "\" fits its image at " + share + " of its size: shorten it";
            }
            art.push_back(std::move(a));
        }
    }
    return art;
}

std::vector<UiArt> allArt(const TextsByLanguage& texts) {
    std::vector<UiArt> all;
    // The elements of a braced list are constant and cannot be moved from. Taking part by value
    // makes a copy, whose entries can then be moved into the result. The order of the list is the
    // order of the art.
    for (auto part : {controlArt(), iconArt(), frameArt(), sceneryArt(), headerArt(texts)})
        for (auto& a : part)
            all.push_back(std::move(a));
    return all;
}

} // namespace assetgen::ui
