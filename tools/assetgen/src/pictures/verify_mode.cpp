/*
 * Renders the catalogue's picture pairs again, measures their differences in the JPEG bytes and
 * prints what passes or fails. runPictureModes picks the entries and lets several threads run
 * checkOne, which puts its Result in the slot with the entry's index, so no lock is needed. Once
 * the threads are joined, a single thread adds up the results, applies catalogueRules when no
 * filter is set, and prints the report. The scores of the main pictures then go, in catalogue
 * order, through checkRisingBySet, the plot and the table of sets. The return value is 1 when a
 * pair or a catalogue rule failed.
 */
#include "verify_mode.h"

#include "../core/art.h"
#include "../core/image.h"
#include "../core/output.h"
#include "difficulty.h"
#include "pair.h"
#include "stickers.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace assetgen::pictures {

namespace {

// What checkOne hands back for one picture. kinds and shipped run in parallel by zone index, but
// shipped comes from the verifier and may be shorter, so loops over both stop at the shorter one.
// A picture that gave no image keeps the defaults, with empty lists and a score of 0.
struct Result {
    std::string text;
    std::vector<std::string> failures;
    std::vector<ChangeKind> kinds;
    std::vector<ZoneFigures> shipped;
    std::vector<std::string> stickers;
    int objects = 0;
    int quality = 0;
    double score = 0;
    bool rendered = false;
};

// Pair side by side at half size, as shipped, with each zone square outlined, for people to judge.
bool writeContactSheet(const RenderedPair& pair, const ImageView& a, const ImageView& b,
                       const std::filesystem::path& path) {
    const int w = kWidth / 2, h = kHeight / 2, gap = 12;
    Surface sheet = makeSurface(w * 2 + gap, h);
    Cairo cr = makeCairo(sheet);
    cairo_set_source_rgb(cr.get(), 1, 1, 1);
    cairo_paint(cr.get());
    for (int side = 0; side < 2; ++side) {
        const ImageView& v = side ? b : a;
        // The cairo surface borrows the view's pixels without copying, so they must outlive it.
        // The const_cast only meets cairo's signature: the surface is used as a source and not
        // drawn on. The view counts its stride in pixels, cairo in bytes, hence the factor 4.
        cairo_surface_t* img = cairo_image_surface_create_for_data(
            reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(v.pixels)), CAIRO_FORMAT_RGB24,
            v.width, v.height, v.stride * 4);
        cairo_save(cr.get());
        // Translating before scaling keeps the offset in sheet pixels: the second picture starts
        // at w + 12. After the scale, everything is given in full picture coordinates, so zone
        // boxes need no conversion.
        cairo_translate(cr.get(), side * (w + gap), 0);
        cairo_scale(cr.get(), 0.5, 0.5);
        cairo_set_source_surface(cr.get(), img, 0, 0);
        cairo_paint(cr.get());
        // Only the second picture is marked, which leaves the first one clean to compare. The half
        // scale applies here too: the line of 4 comes out 2 pixels wide and the 24 point label 12
        // high.
        if (side == 1) {
            cairo_set_line_width(cr.get(), 4);
            for (size_t i = 0; i < pair.plan.zones.size(); ++i) {
                Box box = zoneBox(pair.plan.zones[i]);
                cairo_set_source_rgba(cr.get(), 1, 0.1, 0.1, 0.9);
                cairo_rectangle(cr.get(), box.x0, box.y0, box.width(), box.height());
                cairo_stroke(cr.get());
                cairo_move_to(cr.get(), box.x0 + 6, box.y0 + 26);
                cairo_set_font_size(cr.get(), 24);
                cairo_show_text(cr.get(), changeKindName(pair.plan.kinds[i]));
            }
        }
        cairo_restore(cr.get());
        cairo_surface_destroy(img);
    }
    return writePng(sheet.get(), path);
}

// Formats one line of the report for zone i, counted from 1 in the text. When the verifier gave no
// figures for this zone, a default ZoneFigures stands in, so the line is still printed and the
// index stays in bounds.
std::string zoneLine(const RenderedPair& pair, const std::vector<ZoneFigures>& shipped, size_t i) {
    const Zone& z = pair.plan.zones[i];
    ZoneFigures f = i < shipped.size() ? shipped[i] : ZoneFigures{};
    char buf[220];
    std::snprintf(
        buf, sizeof buf,
        "  zone %zu %-13s x %5.0f y %5.0f r %2.0f  shipped: area %6d px  mean dE %5.1f  protan %6d  "
        "deutan %6d",
        i + 1, changeKindName(pair.plan.kinds[i]), z.x, z.y, z.r, f.area, f.meanDeltaE, f.areaProtan,
        f.areaDeutan);
    return buf;
}

// The zones the level data ships for each picture, when a generated output is at hand.
std::map<std::string, nlohmann::json> shippedZones(const Context& context) {
    // The keys are built to match PictureEntry::fileStem, which checkOne looks up. An empty map
    // means there is nothing on disk to compare with, and checkOne then judges the JPEG bytes of
    // this run.
    std::map<std::string, nlohmann::json> out;
    auto bytes = readBytes(context.outputRoot / "dataobjects.json");
    if (!bytes) return out;
    // With exceptions turned off, malformed JSON gives a discarded value. That is not an object,
    // so it ends in the same empty map as a file that can't be read.
    auto data = nlohmann::json::parse(*bytes, nullptr, false);
    if (!data.is_object()) return out;
    // The prefix keeps equal keys of different sections apart: key 7 becomes "7" in questions,
    // "d_7" in questionsday and "b_7" in questionsbonus. Two sections have no prefix, so a key
    // found in both keeps the zones of the later one.
    const std::pair<const char*, const char*> sections[] = {
        {"questions", ""}, {"questionsday", "d_"}, {"questionsbonus", "b_"}, {"questionsonline", ""}};
    for (auto [section, prefix] : sections)
        if (data.contains(section))
            for (auto it = data[section].begin(); it != data[section].end(); ++it)
                out[prefix + it.key()] = (*it)["z"];
    return out;
}

// Runs on several threads at once, so it only reads its arguments and gathers everything in its
// own Result. Problems are collected rather than ending the check, so one run can show all that is
// wrong with a picture; only a missing first image ends it early.
Result checkOne(const Context& context, const PictureEntry& entry, const PictureModes& modes,
                const std::map<std::string, nlohmann::json>& zonesOnDisk) {
    Result r;
    RenderedPair pair = makePair(context, entry);
    std::string name = "picture " + entry.fileStem;
    if (!pair.error.empty()) r.failures.push_back(name + ": " + pair.error);
    if (!pair.a) return r;
    r.rendered = true;
    for (const auto& p : pair.report.problems)
        r.failures.push_back(name + ": " + p);
    // The files a player gets: those on disk when the resources are built, else this run's.
    std::string jpegA = pair.jpegA, jpegB = pair.jpegB;
    // A filled map switches the check from the bytes just rendered to the files on disk. The plan
    // still comes from this run, so old files are measured against the current zones.
    if (!zonesOnDisk.empty()) {
        std::vector<std::string> files = {entry.fileStem + "_a.jpg", entry.fileStem + "_b.jpg"};
        if (entry.preview) files.push_back(entry.fileStem + "_a_s.jpg");
        for (const auto& f : files)
            if (!std::filesystem::exists(context.outputRoot / "images" / f))
                r.failures.push_back(name + ": images/" + f + " is missing");
        // A file that can't be read turns into an empty string instead of stopping the check, so
        // the text and figures of the picture are still put together.
        jpegA = readBytes(context.outputRoot / "images" / files[0]).value_or("");
        jpegB = readBytes(context.outputRoot / "images" / files[1]).value_or("");
        auto it = zonesOnDisk.find(entry.fileStem);
        if (it == zonesOnDisk.end()) {
            r.failures.push_back(name + ": not in dataobjects.json");
        } else {
            // The sizes are compared first so that the loop can index both lists, and the loop
            // ends at the first difference. A zone without x or y gets 1e9 and so counts as
            // different, while a missing r means 50. The comparison has no tolerance: the JSON
            // numbers must read back as exactly those of the plan.
            bool same = it->second.is_array() && it->second.size() == pair.plan.zones.size();
            for (size_t z = 0; same && z < pair.plan.zones.size(); ++z)
                same = it->second[z].value("x", 1e9) == pair.plan.zones[z].x &&
                       it->second[z].value("y", 1e9) == pair.plan.zones[z].y &&
                       it->second[z].value("r", 50.0) == pair.plan.zones[z].r;
            if (!same)
                r.failures.push_back(name + ": the zones in dataobjects.json are not the rendered ones "
                                            "(regenerate GameResources)");
        }
    }
    VerifyThresholds t = thresholdsFor(entry);
    auto decodedA = decodeJpeg(jpegA), decodedB = decodeJpeg(jpegB);
    VerifyReport shipped = verifyJpegs(jpegA, jpegB, pair.plan.zones, t);
    for (const auto& p : shipped.problems)
        r.failures.push_back(name + ": " + p);
    // std::to_string writes six decimals, so cutting to four characters turns 0.350000 into 0.35.
    // The attempt is counted from 0 in the pair and from 1 in the text.
    r.text = name + " (" + entry.backdrop.name() + ", difficulty " +
             std::to_string(entry.difficulty).substr(0, 4) + ", " + std::to_string(pair.plan.a.items.size()) +
             " objects, quality " + std::to_string(pair.quality) + ", attempt " +
             std::to_string(pair.attempt + 1) + ")\n";
    for (size_t z = 0; z < pair.plan.zones.size(); ++z)
        r.text += zoneLine(pair, shipped.zones, z) + "\n";
    r.kinds = pair.plan.kinds;
    r.shipped = shipped.zones;
    r.stickers = pair.plan.stickers;
    r.objects = static_cast<int>(pair.plan.a.items.size());
    r.quality = pair.quality;
    std::vector<ZoneScore> scores;
    ImageView viewA = viewOf(pair.a);
    // The figures of a zone come from the JPEGs being judged, but the clutter around it is
    // measured on the rendered first picture. The double bound covers a verifier that returned
    // fewer zones than the plan has.
    for (size_t z = 0; z < pair.plan.zones.size() && z < shipped.zones.size(); ++z)
        scores.push_back(scoreZone(pair.plan.kinds[z], shipped.zones[z],
                                   clutterAround(viewA, zoneBox(pair.plan.zones[z]))));
    r.score = scorePicture(scores, r.objects);
    char scoreText[48];
    std::snprintf(scoreText, sizeof scoreText, "  score %.3f\n", r.score);
    r.text += scoreText;
    // Both files must have decoded, since the sheet shows the JPEG pixels and not the render. The
    // views only point into decodedA and decodedB, which live until the function returns; their
    // rows are packed, so the stride equals the width.
    if (!modes.contactDir.empty() && decodedA && decodedB)
        writeContactSheet(
            pair, ImageView{decodedA->pixels.data(), decodedA->width, decodedA->height, decodedA->width},
            ImageView{decodedB->pixels.data(), decodedB->width, decodedB->height, decodedB->width},
            modes.contactDir / ("pairs_" + entry.fileStem + ".png"));
    return r;
}

// Every sticker of the table with its name, a few sheets of them, to judge the table by eye.
void writeStickerSheets(const Context& context, const std::filesystem::path& dir) {
    // A sheet holds 16 x 12 = 192 stickers, and the last one is only as tall as it needs to be.
    // With 200 stickers the second sheet gets 8, and (8 + 15) / 16 gives it one row.
    const int cell = 120, columns = 16, perSheet = columns * 12;
    const auto& all = stickers();
    for (size_t first = 0, sheet = 1; first < all.size(); first += perSheet, ++sheet) {
        size_t count = std::min<size_t>(perSheet, all.size() - first);
        int rows = static_cast<int>((count + columns - 1) / columns);
        Surface surface = makeSurface(columns * cell, rows * cell);
        Cairo cr = makeCairo(surface);
        cairo_set_source_rgb(cr.get(), 0.93, 0.95, 0.9);
        cairo_paint(cr.get());
        for (size_t i = 0; i < count; ++i) {
            const Sticker& s = all[first + i];
            // Cells fill row by row: i = 18 is column 2 of row 1, so x = 240 and y = 120. The art
            // is 72 wide with 24 on both sides, which makes up the cell of 120.
            double x = static_cast<double>(i % columns) * cell, y = static_cast<double>(i / columns) * cell;
            // A sticker whose art isn't found leaves its cell without a drawing but still gets its
            // name and figures, so the gap can be traced.
            if (auto svg = emojiSvg(context, s.name)) drawSvg(cr.get(), *svg, x + 24, y + 6, 72, 72);
            cairo_set_source_rgb(cr.get(), 0.1, 0.1, 0.1);
            cairo_set_font_size(cr.get(), 11);
            cairo_move_to(cr.get(), x + 4, y + 94);
            cairo_show_text(cr.get(), s.name);
            char line[64];
            std::snprintf(line, sizeof line, "c%d s%.2f", static_cast<int>(s.kind), s.size);
            cairo_move_to(cr.get(), x + 4, y + 108);
            cairo_show_text(cr.get(), line);
        }
        writePng(surface.get(), dir / ("stickers_" + std::to_string(sheet) + ".png"));
    }
}

// The rules across the whole catalogue.
std::vector<std::string> catalogueRules(const std::vector<const PictureEntry*>& entries,
                                        const std::vector<Result>& results, std::vector<double>* mainScores) {
    std::vector<std::string> problems;
    std::vector<Backdrop> main;
    std::set<std::string> mainNames, otherNames;
    std::map<std::string, int> pictures;
    for (size_t i = 0; i < entries.size(); ++i) {
        const PictureEntry& e = *entries[i];
        if (e.category == Category::Main) {
            main.push_back(e.backdrop);
            mainNames.insert(e.backdrop.name());
            mainScores->push_back(results[i].score);
            // Main pictures numbered from 30 on need at least three differences for which
            // insideObject holds. A picture that gave no image has no kinds, counts 0 here and is
            // reported by this rule as well.
            int inside = static_cast<int>(
                std::count_if(results[i].kinds.begin(), results[i].kinds.end(), insideObject));
            if (e.number >= 30 && inside < 3)
                problems.push_back("picture " + e.fileStem + ": only " + std::to_string(inside) +
                                   " of its differences are inside objects");
        } else {
            otherNames.insert(e.backdrop.name());
        }
        // Stickers are counted over main and other pictures together, so the limit below applies
        // to the catalogue as a whole.
        for (const auto& s : results[i].stickers)
            ++pictures[s];
    }
    if (mainNames.size() < 48)
        problems.push_back("the main sequence shows " + std::to_string(mainNames.size()) +
                           " backdrops, fewer than 48");
    // The window covers the next 11 pictures: picture 1 is compared with 2 to 12, and may share
    // its backdrop with 13. The numbers in the message are places in the main sequence, counted
    // from 1.
    for (size_t i = 0; i < main.size(); ++i)
        for (size_t j = i + 1; j < main.size() && j < i + 12; ++j)
            if (main[i] == main[j])
                problems.push_back("main pictures " + std::to_string(i + 1) + " and " +
                                   std::to_string(j + 1) + " share the backdrop " + main[i].name());
    for (const auto& n : otherNames)
        if (mainNames.count(n))
            problems.push_back("the backdrop " + n + " is both a main and another picture's");
    for (const auto& [sticker, count] : pictures)
        if (count > stickerPictureLimit())
            problems.push_back("the sticker " + sticker + " is in " + std::to_string(count) +
                               " pictures, more than " + std::to_string(stickerPictureLimit()));
    if (auto rising = checkRisingBySet(*mainScores); !rising.empty()) problems.push_back(rising);
    return problems;
}

} // namespace

// Groups the scores in sixes, and the last set may be smaller: 14 scores give sets of 6, 6 and 2,
// with the last sum divided by 2. The outer condition ensures a set has at least one score, so n
// is not 0. No scores at all give an empty answer.
std::string checkRisingBySet(const std::vector<double>& scores, double slack) {
    std::vector<double> means;
    for (size_t set = 0; set * 6 < scores.size(); ++set) {
        double sum = 0;
        size_t n = 0;
        for (size_t i = set * 6; i < std::min(scores.size(), set * 6 + 6); ++i, ++n)
            sum += scores[i];
        means.push_back(sum / static_cast<double>(n));
    }
    char buf[200];
    // With a slack of 0.02, a step from 0.50 to 0.49 passes and one to 0.47 is reported. s is the
    // later set counted from 0, which is also the number of the earlier set counted from 1. Only
    // the first fall is returned.
    for (size_t s = 1; s < means.size(); ++s)
        if (means[s] < means[s - 1] - slack) {
            std::snprintf(buf, sizeof buf, "the difficulty falls from set %zu (%.3f) to set %zu (%.3f)", s,
                          means[s - 1], s + 1, means[s]);
            return buf;
        }
    // Small tolerated dips could add up to a flat curve, so the ends are compared too: from 0.30
    // to 0.45 is too little, to 0.55 is enough. A single set has nothing to rise from and passes.
    if (means.size() >= 2 && means.back() < means.front() + 0.2) {
        std::snprintf(buf, sizeof buf, "the difficulty rises only from %.3f to %.3f over the sets",
                      means.front(), means.back());
        return buf;
    }
    return {};
}

int runPictureModes(const Context& context, const PictureModes& modes, const RunOptions& options) {
    std::vector<const PictureEntry*> entries;
    for (const auto& entry : pictureCatalogue())
        if (options.filter.empty() ||
            ("pictures/" + entry.fileStem).find(options.filter) != std::string::npos)
            entries.push_back(&entry);
    if (!modes.contactDir.empty()) {
        makeDirs(modes.contactDir);
        writeStickerSheets(context, modes.contactDir);
    }
    auto zonesOnDisk =
        context.outputRoot.empty() ? std::map<std::string, nlohmann::json>{} : shippedZones(context);

    // Sized before the threads start, so the vector doesn't move and no two threads write the same
    // element. The order also stays that of entries, whichever picture finishes first.
    std::vector<Result> results(entries.size());
    std::atomic<size_t> next{0};
    auto worker = [&] {
        // The atomic counter gives out each index once, so slow pictures don't hold up a fixed
        // share of the work. A thread ends when it draws an index past the end.
        for (size_t i = next++; i < entries.size(); i = next++)
            results[i] = checkOne(context, *entries[i], modes, zonesOnDisk);
    };
    unsigned threads = options.threads ? options.threads : defaultThreads();
    std::vector<std::thread> pool;
    // Starts at 1 because the calling thread works too; with one thread the pool stays empty.
    for (unsigned t = 1; t < threads; ++t)
        pool.emplace_back(worker);
    worker();
    for (auto& t : pool)
        t.join();

    // smallest and lowestMean start far too high so that the first zone replaces them. If no zone
    // was checked, the summary prints 0 in their place.
    int failedPairs = 0, zonesChecked = 0, inside = 0, smallest = 1 << 30;
    double lowestMean = 1e9;
    std::map<std::string, int> kindCounts;
    std::map<int, int> qualities;
    for (size_t i = 0; i < entries.size(); ++i) {
        const Result& r = results[i];
        if (modes.verify) std::fputs(r.text.c_str(), stdout);
        failedPairs += !r.failures.empty();
        for (size_t z = 0; z < r.kinds.size() && z < r.shipped.size(); ++z) {
            ++zonesChecked;
            inside += insideObject(r.kinds[z]);
            ++kindCounts[changeKindName(r.kinds[z])];
            smallest = std::min(smallest, r.shipped[z].smallestArea());
            lowestMean = std::min(lowestMean, r.shipped[z].meanDeltaE);
        }
        ++qualities[r.quality];
    }
    std::vector<std::string> rules;
    std::vector<double> mainScores;
    // The rules count over the whole catalogue, so a filtered run would break them without reason.
    // It also leaves mainScores empty, which skips the plot and the table of sets.
    if (options.filter.empty()) rules = catalogueRules(entries, results, &mainScores);
    for (const auto& r : results)
        for (const auto& f : r.failures)
            std::fprintf(stdout, "FAILED %s\n", f.c_str());
    for (const auto& f : rules)
        std::fprintf(stdout, "FAILED %s\n", f.c_str());
    if (!modes.plotPath.empty() && !mainScores.empty()) {
        if (writeDifficultyPlot(mainScores, modes.plotPath))
            std::printf("difficulty curve written to %s\n", modes.plotPath.string().c_str());
        else
            std::printf("FAILED cannot write %s\n", modes.plotPath.string().c_str());
    }
    std::string kinds, quality;
    for (const auto& [k, n] : kindCounts)
        kinds += " " + k + " " + std::to_string(n);
    for (const auto& [q, n] : qualities)
        quality += " q" + std::to_string(q) + " x" + std::to_string(n);
    std::printf(
        "pictures verified: %zu pairs, %d zones, %d pairs passed, %d failed; on the shipped files the "
        "smallest change is %d px (all visions), the lowest mean dE %.1f; %d of %d differences inside "
        "objects; JPEG quality:%s; kinds:%s\n",
        entries.size(), zonesChecked, static_cast<int>(entries.size()) - failedPairs, failedPairs,
        zonesChecked ? smallest : 0, zonesChecked ? lowestMean : 0.0, inside, zonesChecked, quality.c_str(),
        kinds.c_str());
    if (!mainScores.empty()) {
        std::printf("main sequence by set: objects / score:");
        for (size_t set = 0; set * 6 < mainScores.size(); ++set) {
            double s = 0, o = 0;
            int n = 0;
            // The same i reads mainScores and results, which fits only as long as the main
            // pictures stand first in the catalogue.
            for (size_t i = set * 6; i < std::min(mainScores.size(), set * 6 + 6); ++i, ++n)
                s += mainScores[i], o += results[i].objects;
            std::printf(" %.0f/%.2f", o / n, s / n);
        }
        std::printf("\n");
    }
    return failedPairs || !rules.empty() ? 1 : 0;
}

} // namespace assetgen::pictures
