// flag_jobs.cpp — a 120 x 75 JPEG flag for every country the game lists, from the flag-icons
// package (4:3 art, cropped to fill), and a neutral globe for the fallback code "EN" (the
// language's code stands in for an unlisted country, so no nation's flag would be right).
#include "core/art.h"
#include "core/image.h"
#include "core/output.h"
#include "job.h"
#include "ui/paint.h"

#include <cctype>

namespace assetgen {

namespace {

constexpr const char* kFlagVersion = "flags-1";
constexpr int kW = 120, kH = 75, kQuality = 90;

// The configured countries, in the game's order.
const char* const kCountries[] = {
    "US", "RU", "UA", "AU", "CA", "GB", "FR", "ES", "IT", "DE", "NO", "FI", "PL", "CZ", "SK", "LV", "BY",
    "RO", "RS", "AE", "AL", "AM", "AR", "AT", "AZ", "BA", "BE", "BG", "BR", "CH", "CN", "CY", "DK", "EE",
    "EG", "GE", "GR", "HR", "HU", "ID", "IE", "IL", "IN", "IS", "JO", "JP", "KG", "KR", "KZ", "LT", "LU",
    "MD", "MK", "MT", "MX", "MY", "NL", "NZ", "PT", "SG", "SI", "TH", "TR", "UZ", "VN"};

std::string lower(std::string s) {
    for (char& ch : s)
        ch = char(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

void edge(cairo_t* cr) {
    // A faint inner edge so white flags stand out from a white panel.
    cairo_rectangle(cr, 0.5, 0.5, kW - 1, kH - 1);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.18);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

// Draws the flag into (0, 0, kW, kH); a message when its art is missing.
std::string drawFlag(cairo_t* cr, const Context& ctx, const std::string& code) {
    if (code == "en") {
        cairo_rectangle(cr, 0, 0, kW, kH);
        ui::verticalGradient(cr, 0, kH, ui::hex(0x5DB8F5), ui::hex(0x2D6FC4));
        cairo_fill(cr);
        if (!ui::emoji(cr, ctx, "globe-with-meridians", (kW - 62) / 2.0, (kH - 62) / 2.0, 62, 62))
            return "the globe clip art is missing";
    } else {
        auto svg = artFile(ctx, "flag-icons/flags/4x3/" + code + ".svg");
        if (!svg) return "no flag art for " + code;
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        // 4:3 art covers the 16:10 frame at full width; the crop takes equal bands off top and bottom.
        double h = kW * 3.0 / 4.0;
        if (!drawSvg(cr, *svg, 0, (kH - h) / 2, kW, h)) return "cannot draw flag " + code;
    }
    edge(cr);
    return {};
}

JobResult writeFlag(const Context& ctx, const std::string& code) {
    Surface s = makeSurface(kW, kH);
    Cairo c = makeCairo(s);
    std::string problem = drawFlag(c.get(), ctx, code);
    if (!problem.empty()) return {.ok = false, .message = problem};
    cairo_surface_flush(s.get());
    if (!writeJpeg(s.get(), ctx.outputRoot / "flags" / (code + ".jpg"), kQuality))
        return {.ok = false, .message = "cannot write flag " + code};
    return {};
}

// Every flag on one sheet beside the resources, for people to look at.
JobResult flagSheet(const Context& ctx, const std::vector<std::string>& codes) {
    constexpr int cols = 11, pad = 10;
    int rows = int((codes.size() + cols - 1) / cols);
    Surface s = makeSurface(cols * (kW + pad) + pad, rows * (kH + pad) + pad);
    Cairo c = makeCairo(s);
    cairo_set_source_rgb(c.get(), 0.3, 0.32, 0.38);
    cairo_paint(c.get());
    for (size_t i = 0; i < codes.size(); ++i) {
        cairo_save(c.get());
        cairo_translate(c.get(), pad + double(i % cols) * (kW + pad), pad + double(i / cols) * (kH + pad));
        cairo_rectangle(c.get(), 0, 0, kW, kH);
        cairo_clip(c.get());
        drawFlag(c.get(), ctx, codes[i]);
        cairo_restore(c.get());
    }
    auto path = ctx.outputRoot / "../contact/flags.png";
    if (!makeDirs(path.parent_path()) || !writePng(s.get(), path))
        return {.ok = false, .message = "cannot write " + path.string()};
    return {};
}

std::vector<Job> makeFlagJobs(const Context& ctx) {
    std::vector<std::string> codes;
    for (const char* c : kCountries)
        codes.push_back(lower(c));
    codes.push_back("en");
    std::vector<Job> jobs;
    jobs.push_back({.name = "contact/flags",
                    .outputs = {"../contact/flags.png"},
                    .key = std::string(kFlagVersion) + " sheet " + ui::emojiSetKey(ctx),
                    .run = [codes](const Context& c) { return flagSheet(c, codes); }});
    for (const auto& code : codes) {
        std::string out = "flags/" + code + ".jpg";
        jobs.push_back({.name = out,
                        .outputs = {out},
                        .key = std::string(kFlagVersion) + " " + code + " " +
                               hashHex(artFile(ctx, "flag-icons/flags/4x3/" + code + ".svg").value_or("")) +
                               " " + ui::emojiSetKey(ctx),
                        .run = [code](const Context& c) { return writeFlag(c, code); }});
    }
    return jobs;
}

const Registrar registrar("flags", &makeFlagJobs);

} // namespace

} // namespace assetgen
