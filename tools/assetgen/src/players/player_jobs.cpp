// player_jobs.cpp — the bots' photos: a drawn portrait per bot of assets/data/bots.json
// (players/<name in lower case>.jpg), and the one fixed photo used when recording videos.
#include "core/image.h"
#include "core/output.h"
#include "job.h"
#include "ui/paint.h"

#include <nlohmann/json.hpp>

#include <cctype>

namespace assetgen {

namespace {

// Part of the key of the sheet and of the photo jobs. The keys don't cover the drawing code, so
// this text has to change when the drawing does; otherwise the old stamps still match and the old
// photos stay.
constexpr const char* kPlayerVersion = "players-1";
constexpr int kSize = 160, kQuality = 90;
// The photo the game shows for every bot while recording promotional videos.
constexpr const char* kVideoBotPhoto = "videobot";

// A portrait per bot name that suits the name; a name not listed here cycles through them.
struct Portrait {
    // Compared with the lowered bot name, so it must be written in lower case here.
    const char* name;
    const char* art;
};
const Portrait kPortraits[] = {{"anna", "woman-blonde-hair-light"},
                               {"lucas", "man-curly-hair-medium"},
                               {"emma", "woman-light"},
                               {"liam", "man-medium-dark"},
                               {"sofia", "woman-curly-hair-medium-light"},
                               {"mateo", "man-beard-medium-light"},
                               {"olivia", "woman-red-hair-light"},
                               {"noah", "man-blonde-hair-light"},
                               {"elias", "man-light"},
                               {"aino", "woman-blonde-hair-medium-light"},
                               {"jakub", "man-red-hair-medium-light"},
                               {"tereza", "woman-medium"},
                               {"ivan", "man-beard-light"},
                               {"olena", "woman-red-hair-medium-light"},
                               {"yuki", "woman-medium-light"},
                               {"minjun", "man-medium-light"},
                               {"arjun", "man-medium"},
                               {"mehmet", "man-beard-medium"},
                               {"freja", "woman-white-hair-light"},
                               {"daan", "man-blonde-hair-medium-light"},
                               {"amelia", "woman-curly-hair-dark"},
                               {"diego", "man-curly-hair-medium-dark"},
                               {"lena", "woman-curly-hair-light"},
                               {"wei", "person-medium-light"},
                               {"videobot", "person-curly-hair-medium"}};

// A listed name gets its own portrait wherever the bot stands in the file. Other names take the
// entry at their index, wrapping around: with 25 entries, index 27 gets the entry at place 2. The
// index must not be negative.
std::string portraitFor(const std::string& file, int index) {
    for (const auto& p : kPortraits)
        if (file == p.name) return p.art;
    return kPortraits[size_t(index) % std::size(kPortraits)].art;
}
// The first colour of a pair is the middle of the gradient, the second its edge. drawPhoto wraps
// its backdrop number at 6, so a change in the number of pairs has to be made there too.
const unsigned kBackdrops[][2] = {{0xFFD27A, 0xF59B42}, {0x9FD8FF, 0x4A90E2}, {0xC9F28B, 0x6CBF3A},
                                  {0xFFB3C7, 0xE0607E}, {0xD7C2FF, 0x8A63D2}, {0x9EF0E0, 0x2BB39A}};

std::string lower(std::string s) {
    // std::tolower is only defined for values of unsigned char and EOF, so a negative char from a
    // name beyond ASCII has to be cast first.
    for (char& ch : s)
        ch = char(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

// Draws at the origin in a square of kSize, so the contact sheet can place it by moving the
// context. The result is that of ui::emoji, and the background is already painted when it fails.
bool drawPhoto(cairo_t* cr, const Context& ctx, const std::string& portrait, int backdrop) {
    const auto& b = kBackdrops[backdrop % 6];
    // The light spot sits up and to the left, at (64, 48). The outer circle has a radius of 120
    // around the centre, and the corners are about 113 away, so the gradient reaches over the
    // whole square.
    cairo_pattern_t* p =
        cairo_pattern_create_radial(kSize * 0.4, kSize * 0.3, 5, kSize / 2.0, kSize / 2.0, kSize * 0.75);
    ui::Rgb in = ui::hex(b[0]), out = ui::hex(b[1]);
    cairo_pattern_add_color_stop_rgb(p, 0, in.r, in.g, in.b);
    cairo_pattern_add_color_stop_rgb(p, 1, out.r, out.g, out.b);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
    // The bust fills the lower part of the frame, as a photo framed to the shoulders would.
    return ui::emoji(cr, ctx, portrait, kSize * 0.08, kSize * 0.12, kSize * 0.84, kSize * 0.95);
}

JobResult writePhoto(const Context& ctx, const std::string& file, const std::string& portrait, int backdrop) {
    Surface s = makeSurface(kSize, kSize);
    Cairo c = makeCairo(s);
    if (!drawPhoto(c.get(), ctx, portrait, backdrop))
        return {.ok = false, .message = "no portrait art " + portrait};
    // Cairo may hold back drawing, so it is flushed before the pixels are read for the JPEG.
    cairo_surface_flush(s.get());
    if (!writeJpeg(s.get(), ctx.outputRoot / "players" / (file + ".jpg"), kQuality))
        return {.ok = false, .message = "cannot write players/" + file + ".jpg"};
    return {};
}

// Reads the bot list while the jobs are being made, not when they run. The jobs therefore capture
// their names and indexes by value, as the local lists are gone by then.
std::vector<Job> makePlayerJobs(const Context& ctx) {
    std::string text = readBytes(ctx.sourceRoot / "assets" / "data" / "bots.json").value_or("");
    auto bots = nlohmann::json::parse(text, nullptr, false);
    std::vector<std::pair<std::string, int>> photos; // file, portrait index
    if (bots.is_object() && bots.contains("other") && bots["other"].is_array()) {
        // Only entries with a text name take an index, so a malformed one leaves no gap. The index
        // chooses the backdrop and the fallback portrait, so moving a bot in the list can change
        // its photo.
        int i = 0;
        for (const auto& bot : bots["other"])
            if (bot.is_object() && bot.contains("n") && bot["n"].is_string())
                photos.push_back({lower(bot["n"]), i++});
    }
    std::vector<Job> jobs;
    // A missing, malformed or empty list becomes a job that fails, so the run reports it instead
    // of quietly making no photos. runJobs keeps no stamp for a failed job, so it is tried again
    // on the next run.
    if (photos.empty()) {
        jobs.push_back({.name = "players/bots", .outputs = {}, .key = text, .run = [](const Context& c) {
                            return JobResult{.ok = false,
                                             .message = "no bots in " +
                                                        (c.sourceRoot / "assets/data/bots.json").string()};
                        }});
        return jobs;
    }
    // The video photo takes the index after the last bot and is from here on treated like the
    // others, on the sheet as well.
    photos.push_back({kVideoBotPhoto, int(photos.size())});
    // Every photo on one sheet beside the resources, masked to a circle as the duel shows them.
    jobs.push_back({.name = "contact/players",
                    .outputs = {"../contact/players.png"},
                    .key = std::string(kPlayerVersion) + " sheet " + text + " " + ui::emojiSetKey(ctx),
                    .run = [photos](const Context& c) -> JobResult {
                        // The rows are rounded up: 25 photos need (25 + 8) / 9 = 3. A cell is 160
                        // + 12, so the sheet is then 9 x 172 + 12 = 1560 wide and 528 high.
                        constexpr int cols = 9, pad = 12;
                        int rows = int((photos.size() + cols - 1) / cols);
                        Surface s = makeSurface(cols * (kSize + pad) + pad, rows * (kSize + pad) + pad);
                        Cairo cr = makeCairo(s);
                        cairo_set_source_rgb(cr.get(), 0.3, 0.32, 0.38);
                        cairo_paint(cr.get());
                        for (size_t i = 0; i < photos.size(); ++i) {
                            cairo_save(cr.get());
                            cairo_translate(cr.get(), pad + double(i % cols) * (kSize + pad),
                                            pad + double(i / cols) * (kSize + pad));
                            // The clip lasts until the restore below; without that, the next photo
                            // would be cut by this circle too.
                            cairo_arc(cr.get(), kSize / 2.0, kSize / 2.0, kSize / 2.0, 0, 6.283185307179586);
                            cairo_clip(cr.get());
                            // Portrait and backdrop are worked out just as in the photo jobs
                            // below, so the sheet shows the same pictures as the files.
                            drawPhoto(cr.get(), c, portraitFor(photos[i].first, photos[i].second),
                                      photos[i].second + photos[i].second / 6);
                            cairo_restore(cr.get());
                        }
                        // Has to name the same file as the job's outputs, because runJobs fails a
                        // job whose declared output doesn't exist.
                        auto path = c.outputRoot / "../contact/players.png";
                        if (!makeDirs(path.parent_path()) || !writePng(s.get(), path))
                            return {.ok = false, .message = "cannot write " + path.string()};
                        return {};
                    }});
    for (const auto& [file, index] : photos) {
        std::string portrait = portraitFor(file, index);
        std::string out = "players/" + file + ".jpg";
        // The key holds all that varies between photos, so a new bot at the end of the list leaves
        // the earlier bots' photos up to date.
        jobs.push_back({.name = out,
                        .outputs = {out},
                        .key = std::string(kPlayerVersion) + " " + file + " " + portrait + " " +
                               std::to_string(index) + " " + ui::emojiSetKey(ctx),
                        .run = [file, portrait, index](const Context& c) {
                            // Adding index / 6 moves the colours on by one after six photos:
                            // indexes 0 to 5 use backdrops 0 to 5, index 6 gives 7 and so backdrop
                            // 1. Without it, a backdrop would return at the same place in every
                            // group of six.
                            return writePhoto(c, file, portrait, index + index / 6);
                        }});
    }
    return jobs;
}

// Constructing this object adds makePlayerJobs to the registry, so no other code has to call the
// function by name.
const Registrar registrar("players", &makePlayerJobs);

} // namespace

} // namespace assetgen
