// ui_jobs.cpp — writes the interface art (1x and @2x) into the interface folder, and a contact
// sheet of all of it beside the resources (../contact/interface.png) for people to look at.
#include "ui/art.h"
#include "ui/paint.h"

#include "core/image.h"
#include "core/output.h"
#include "job.h"
#include "texts/languages.h"

#include <cmath>
#include <cstdio>

namespace assetgen {

namespace {

// Raise when any drawing of the interface art changes.
constexpr const char* kUiVersion = "ui-9";
// Not part of the job keys, so a new value also calls for raising kUiVersion.
constexpr int kJpegQuality = 88;

// A language whose file cannot be read still gets an entry, holding an empty JSON object.
ui::TextsByLanguage textsSource(const Context& ctx) {
    ui::TextsByLanguage byLanguage;
    for (const auto& language : texts::textLanguages(ctx))
        byLanguage[language] = readBytes(texts::textsFile(ctx, language)).value_or("{}");
    return byLanguage;
}

// The language name is hashed with its text, so swapping the texts of two languages changes the
// key too.
std::string textsKey(const ui::TextsByLanguage& texts) {
    std::string all;
    for (const auto& [language, json] : texts)
        all += language + "\n" + json + "\n";
    return hashHex(all);
}

// Both the declared outputs and the path render writes come from here, so the two cannot drift
// apart. The result is relative to the output root.
std::string fileName(const ui::UiArt& art, int scale) {
    std::string suffix = scale == 2 ? "@2x" : "";
    return "interface/" + art.name + suffix + (art.jpeg ? ".jpg" : ".png");
}

JobResult render(const Context& ctx, const ui::UiArt& art, int scale) {
    if (!art.problem.empty()) return {.ok = false, .message = art.problem};
    const double pixels = scale * art.pixelScale;
    // Fractions round up so nothing is cut off, while the small subtraction absorbs floating-point
    // noise: 100 * 1.1 comes out just above 110 and would otherwise give 111 pixels.
    int w = int(std::ceil(art.w * pixels - 1e-6)), h = int(std::ceil(art.h * pixels - 1e-6));
    Surface surface = makeSurface(w, h);
    Cairo cr = makeCairo(surface);
    cairo_scale(cr.get(), pixels, pixels);
    art.draw(cr.get(), ctx);
    cairo_surface_flush(surface.get());
    auto path = ctx.outputRoot / fileName(art, scale);
    bool ok = art.jpeg ? writeJpeg(surface.get(), path, kJpegQuality) : writePng(surface.get(), path);
    if (!ok) return {.ok = false, .message = "cannot write " + path.string()};
    return {};
}

// Calls each piece's draw function again instead of loading the written images, so it does not
// depend on the other jobs having run.
JobResult contactSheet(const Context& ctx, const std::vector<ui::UiArt>& art) {
    constexpr int cell = 200, label = 22, cols = 9, margin = 16;
    // Rounds up to whole rows: 20 pieces in 9 columns take 3.
    int rows = int((art.size() + cols - 1) / cols);
    int width = cols * cell + 2 * margin, height = rows * (cell + label) + 2 * margin;
    Surface surface = makeSurface(width, height);
    Cairo c = makeCairo(surface);
    cairo_t* cr = c.get();
    cairo_set_source_rgb(cr, 0.55, 0.6, 0.68);
    cairo_paint(cr);
    for (size_t i = 0; i < art.size(); ++i) {
        const auto& a = art[i];
        double x0 = margin + double(i % cols) * cell, y0 = margin + double(i / cols) * (cell + label);
        // A checkerboard shows what is transparent.
        for (int by = 0; by < cell - 8; by += 16)
            for (int bx = 0; bx < cell - 8; bx += 16) {
                bool dark = ((bx + by) / 16) % 2 == 0;
                cairo_set_source_rgb(cr, dark ? 0.62 : 0.7, dark ? 0.66 : 0.74, dark ? 0.74 : 0.8);
                // The 192 pixel square holds exactly 12 tiles of 16; the minimum trims the last
                // ones if cell changes to a size that does not divide evenly.
                cairo_rectangle(cr, x0 + 4 + bx, y0 + 4 + by, std::min(16, cell - 8 - bx),
                                std::min(16, cell - 8 - by));
                cairo_fill(cr);
            }
        // The smaller ratio keeps the aspect within 184 pixels, enlarging small pieces as well. A
        // 368x184 piece gets 0.5 and is centred at offsets 8 and 54.
        double s = std::min((cell - 16) / a.w, (cell - 16) / a.h);
        cairo_save(cr);
        // Keeps art that paints beyond its own size out of the neighbouring cells and labels.
        cairo_rectangle(cr, x0 + 4, y0 + 4, cell - 8, cell - 8);
        cairo_clip(cr);
        cairo_translate(cr, x0 + (cell - a.w * s) / 2, y0 + (cell - a.h * s) / 2);
        cairo_scale(cr, s, s);
        a.draw(cr, ctx);
        cairo_restore(cr);
        cairo_select_font_face(cr, "Carlito", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
        cairo_set_font_size(cr, 14);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_move_to(cr, x0 + 6, y0 + cell + 12);
        cairo_show_text(cr, a.name.c_str());
    }
    auto path = ctx.outputRoot / "../contact/interface.png";
    makeDirs(path.parent_path());
    if (!writePng(surface.get(), path)) return {.ok = false, .message = "cannot write " + path.string()};
    return {};
}

// Makes one job per piece, covering its one or two scales, plus one for the contact sheet.
// Whatever shapes a piece's image has to reach its key: drawing code through kUiVersion, the rest
// through size, pixel scale, source and emoji set.
std::vector<Job> makeUiJobs(const Context& ctx) {
    const ui::TextsByLanguage texts = textsSource(ctx);
    std::string artSet = ui::emojiSetKey(ctx);
    std::vector<Job> jobs;
    for (const auto& art : ui::allArt(texts)) {
        std::vector<int> scales = art.retina ? std::vector<int>{1, 2} : std::vector<int>{1};
        std::vector<std::string> outputs;
        for (int s : scales)
            outputs.push_back(fileName(art, s));
        char size[64];
        std::snprintf(size, sizeof size, " %.2fx%.2f", art.w, art.h);
        std::string key = std::string(kUiVersion) + " " + art.name + size;
        // Added only when it differs from 1, so the keys of ordinary pieces do not carry it.
        if (art.pixelScale != 1) key += " pixels " + std::to_string(art.pixelScale);
        // The lambda copies art and scales, since it runs after the loop variables are gone. It
        // stops at the first failing scale, so a 1x file may already be written when @2x fails.
        jobs.push_back({.name = "interface/" + art.name,
                        .outputs = outputs,
                        .key = key + " " + art.source + " " + artSet,
                        .run = [art, scales](const Context& c) {
                            for (int s : scales) {
                                JobResult r = render(c, art, s);
                                if (!r.ok) return r;
                            }
                            return JobResult{};
                        }});
    }
    // The sheet shows every piece, so its key covers the texts of all languages. The job keeps a
    // copy of the texts and builds the art list again when it runs.
    jobs.push_back({.name = "contact/interface",
                    .outputs = {"../contact/interface.png"},
                    .key = std::string(kUiVersion) + " contact " + textsKey(texts) + " " + artSet,
                    .run = [texts](const Context& c) { return contactSheet(c, ui::allArt(texts)); }});
    return jobs;
}

// Constructing this object during static initialisation hands over makeUiJobs under the name "ui";
// nothing in this namespace calls it directly.
const Registrar registrar("ui", &makeUiJobs);

} // namespace

} // namespace assetgen
