// emitter_jobs.cpp — the particle descriptions of assets/emitters/ (particle-designer keys,
// colours 0-255) checked and written to the emitters folder with their white textures, which the
// descriptions' colours tint.
#include "core/image.h"
#include "core/output.h"
#include "job.h"
#include "ui/paint.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace assetgen {

namespace {

// Part of each job's key: raise it when the drawing or the checks change, or unchanged
// descriptions keep their old output.
constexpr const char* kEmitterVersion = "emitters-1";
constexpr double kPi = 3.14159265358979323846;

// Each name is both the stem of the source file and the selector in drawTexture.
const char* const kEmitters[] = {"fallenstars", "snow", "tapring", "fireworkstars"};

// Keys every description must carry for the game and the engine's reader.
const char* const kRequiredKeys[] = {"emitterType",
                                     "maxParticles",
                                     "duration",
                                     "particleLifespan",
                                     "angle",
                                     "speed",
                                     "gravityx",
                                     "gravityy",
                                     "maxRadius",
                                     "minRadius",
                                     "startParticleSize",
                                     "finishParticleSize",
                                     "startColorRed",
                                     "startColorGreen",
                                     "startColorBlue",
                                     "startColorAlpha",
                                     "finishColorRed",
                                     "finishColorGreen",
                                     "finishColorBlue",
                                     "finishColorAlpha",
                                     "blendFuncSource",
                                     "blendFuncDestination",
                                     "textureFileName"};
// A subset of kRequiredKeys: checkDescription has proved these present before it indexes them,
// which the const operator[] of the JSON library requires.
const char* const kColourKeys[] = {"startColorRed",   "startColorGreen", "startColorBlue",
                                   "startColorAlpha", "finishColorRed",  "finishColorGreen",
                                   "finishColorBlue", "finishColorAlpha"};

// Empty when the description is usable, else what is wrong.
std::string checkDescription(const nlohmann::json& d) {
    // A failed parse leaves a discarded value, which is no object either and ends here too.
    if (!d.is_object()) return "not a JSON object";
    for (const char* key : kRequiredKeys)
        if (!d.contains(key)) return std::string("missing key ") + key;
    for (const char* key : kColourKeys) {
        if (!d[key].is_number()) return std::string(key) + " is not a number";
        double v = d[key].get<double>();
        // Both ends are allowed: 0 and 255 pass, 255.5 does not.
        if (v < 0 || v > 255) return std::string(key) + " is outside 0-255";
    }
    if (!d["textureFileName"].is_string() || d["textureFileName"].get<std::string>().empty())
        return "textureFileName is empty";
    if (d["maxParticles"].get<double>() <= 0) return "maxParticles must be positive";
    return {};
}

// Fills a disc around (c, c) with white that fades outwards: opaque at the centre, 0.75 at 35% of
// the radius, clear at the rim. With r = 32 the middle stop lies 11.2 pixels out.
void glowDot(cairo_t* cr, double c, double r) {
    cairo_pattern_t* p = cairo_pattern_create_radial(c, c, 0, c, c, r);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 1);
    cairo_pattern_add_color_stop_rgba(p, 0.35, 1, 1, 1, 0.75);
    cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 0);
    cairo_arc(cr, c, c, r, 0, 2 * kPi);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    // The context holds its own reference to its source, so this one can be dropped.
    cairo_pattern_destroy(p);
}

// Textures are white (with a faint grey edge for shape) so the emitter's colours tint them.
void drawTexture(cairo_t* cr, const std::string& name, double size) {
    // The texture is square, so c is both centre coordinates and the largest radius that fits: 32
    // at size 64.
    double c = size / 2;
    if (name == "fallenstars") {
        glowDot(cr, c, c);
        ui::starPath(cr, c, c + size * 0.02, size * 0.42, size * 0.19);
        cairo_set_source_rgb(cr, 1, 1, 1);
        // Keeps the path, so the grey stroke below outlines the same star.
        cairo_fill_preserve(cr);
        cairo_set_source_rgba(cr, 0.85, 0.85, 0.85, 1);
        cairo_set_line_width(cr, size * 0.03);
        cairo_stroke(cr);
    } else if (name == "snow") {
        glowDot(cr, c, c * 0.6);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.95);
        cairo_set_line_width(cr, size * 0.07);
        // Six arms 60 degrees apart gather in one path and are stroked once, so the 0.95 opacity
        // does not build up where they cross at the centre.
        for (int i = 0; i < 6; ++i) {
            double a = i * kPi / 3, r = size * 0.42;
            cairo_move_to(cr, c, c);
            cairo_line_to(cr, c + r * std::cos(a), c + r * std::sin(a));
            for (int s : {-1, 1}) { // the small barbs of each arm
                // Barbs leave the arm at 60% of its length and turn 0.8 radians, about 46 degrees,
                // to either side.
                double bx = c + r * 0.6 * std::cos(a), by = c + r * 0.6 * std::sin(a);
                cairo_move_to(cr, bx, by);
                cairo_line_to(cr, bx + r * 0.3 * std::cos(a + s * 0.8), by + r * 0.3 * std::sin(a + s * 0.8));
            }
        }
        cairo_stroke(cr);
    } else if (name == "tapring") {
        glowDot(cr, c, c);
    } else {
        // A name without a branch of its own lands here; of kEmitters that is fireworkstars.
        glowDot(cr, c, c * 0.7);
        ui::starPath(cr, c, c, size * 0.48, size * 0.1, 4);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_fill(cr);
    }
}

// Builds one job per emitter. The source is read and parsed now, because the output names and the
// key depend on it; a bad description is reported only when its job runs, so it does not keep the
// others from being listed.
std::vector<Job> makeEmitterJobs(const Context& ctx) {
    std::vector<Job> jobs;
    for (const char* name : kEmitters) {
        auto source = ctx.sourceRoot / "assets" / "emitters" / (std::string(name) + ".json");
        // A missing file becomes an empty text, which the job reports as unreadable; an empty file
        // ends the same way.
        std::string text = readBytes(source).value_or("");
        // The false turns exceptions off, so bad JSON gives a discarded value for checkDescription
        // to refuse.
        auto d = nlohmann::json::parse(text, nullptr, false);
        // The job must name its outputs even when the description is unusable, so a missing or
        // non-string name falls back to, for example, snow.png.
        std::string texture =
            d.is_object() && d.contains("textureFileName") && d["textureFileName"].is_string()
                ? d["textureFileName"].get<std::string>()
                : std::string(name) + ".png";
        std::string json = "emitters/" + std::string(name) + ".json";
        // The lambda copies what it uses, since it runs after this loop's variables are gone. The
        // key holds the hash of the source text, so any edit to the description reruns the job.
        jobs.push_back({.name = json,
                        .outputs = {json, "emitters/" + texture},
                        .key = std::string(kEmitterVersion) + " " + name + " " + hashHex(text),
                        .run = [=](const Context& c) -> JobResult {
                            // Empty text is tested first, so a missing file gets its own message
                            // instead of the one about JSON.
                            std::string problem =
                                text.empty() ? "cannot read " + source.string() : checkDescription(d);
                            if (!problem.empty())
                                return {.ok = false, .message = source.string() + ": " + problem};
                            // Writes the parsed description with two-space indents, so the spacing
                            // of the source does not reach the output.
                            if (!writeIfChanged(c.outputRoot / json, d.dump(2) + "\n"))
                                return {.ok = false, .message = "cannot write " + json};
                            constexpr int size = 64;
                            Surface s = makeSurface(size, size);
                            Cairo cr = makeCairo(s);
                            drawTexture(cr.get(), name, size);
                            // Completes pending drawing before the pixels are read for encoding.
                            cairo_surface_flush(s.get());
                            if (!writePng(s.get(), c.outputRoot / "emitters" / texture))
                                return {.ok = false, .message = "cannot write the texture " + texture};
                            return {};
                        }});
    }
    return jobs;
}

// Constructed at static initialisation, which is how the tool learns of makeEmitterJobs.
const Registrar registrar("emitters", &makeEmitterJobs);

} // namespace

} // namespace assetgen
