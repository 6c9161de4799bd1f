#include "tool_modes.h"

#include "core/image.h"
#include "core/output.h"
#include "pictures/pair.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <thread>

namespace assetgen {

namespace {

using namespace pictures;

// Pair side by side at half size with each zone square outlined, for people to judge.
bool writeContactSheet(const RenderedPair& pair, const std::filesystem::path& path) {
    const int w = kWidth / 2, h = kHeight / 2, gap = 12;
    Surface sheet = makeSurface(w * 2 + gap, h);
    Cairo cr = makeCairo(sheet);
    cairo_set_source_rgb(cr.get(), 1, 1, 1);
    cairo_paint(cr.get());
    for (int side = 0; side < 2; ++side) {
        cairo_save(cr.get());
        cairo_translate(cr.get(), side * (w + gap), 0);
        cairo_scale(cr.get(), 0.5, 0.5);
        cairo_set_source_surface(cr.get(), (side ? pair.b : pair.a).get(), 0, 0);
        cairo_paint(cr.get());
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
    }
    return writePng(sheet.get(), path);
}

std::string zoneLine(const RenderedPair& pair, size_t i) {
    const Zone& z = pair.plan.zones[i];
    ZoneFigures f = i < pair.report.zones.size() ? pair.report.zones[i] : ZoneFigures{};
    char buf[200];
    std::snprintf(
        buf, sizeof buf,
        "  zone %zu %-8s x %5.0f y %5.0f r %2.0f  area %6d px  mean dE %5.1f  protan %6d  deutan %6d", i + 1,
        changeKindName(pair.plan.kinds[i]), z.x, z.y, z.r, f.area, f.meanDeltaE, f.areaProtan, f.areaDeutan);
    return buf;
}

// The zones the level data ships for each picture, when a generated output is at hand.
std::map<std::string, nlohmann::json> shippedZones(const Context& context) {
    std::map<std::string, nlohmann::json> out;
    auto bytes = readBytes(context.outputRoot / "dataobjects.json");
    if (!bytes) return out;
    auto data = nlohmann::json::parse(*bytes, nullptr, false);
    if (!data.is_object()) return out;
    const std::pair<const char*, const char*> sections[] = {
        {"questions", ""}, {"questionsday", "d_"}, {"questionsbonus", "b_"}, {"questionsonline", ""}};
    for (auto [section, prefix] : sections)
        if (data.contains(section))
            for (auto it = data[section].begin(); it != data[section].end(); ++it)
                out[prefix + it.key()] = (*it)["z"];
    return out;
}

} // namespace

int runToolMode(const Context& context, const ToolMode& mode, const RunOptions& options) {
    std::vector<const PictureEntry*> entries;
    for (const auto& entry : pictureCatalogue())
        if (options.filter.empty() || ("pictures/" + entry.fileStem).find(options.filter) != std::string::npos)
            entries.push_back(&entry);
    if (!mode.contactDir.empty()) makeDirs(mode.contactDir);
    auto shipped =
        context.outputRoot.empty() ? std::map<std::string, nlohmann::json>{} : shippedZones(context);

    std::vector<std::string> lines(entries.size());
    std::vector<std::vector<std::string>> failures(entries.size());
    std::map<std::string, int> kindCounts;
    int zonesChecked = 0, minArea = 1 << 30, minColourBlind = 1 << 30;
    double minDeltaE = 1e9;
    std::mutex mutex;
    std::atomic<size_t> next{0};
    auto worker = [&] {
        for (size_t i = next++; i < entries.size(); i = next++) {
            const PictureEntry& entry = *entries[i];
            RenderedPair pair = makePair(context, entry);
            std::string name = "picture " + entry.fileStem;
            std::string text = name + " (" + entry.theme->name + ", difficulty " +
                               std::to_string(entry.difficulty).substr(0, 4) + ", attempt " +
                               std::to_string(pair.attempt + 1) + ")\n";
            if (!pair.error.empty() && !pair.a) failures[i].push_back(name + ": " + pair.error);
            for (const auto& problem : pair.report.problems)
                failures[i].push_back(name + ": " + problem);
            if (pair.a) {
                for (size_t z = 0; z < pair.plan.zones.size(); ++z)
                    text += zoneLine(pair, z) + "\n";
                if (!shipped.empty()) {
                    std::vector<std::string> files = {entry.fileStem + "_a.jpg", entry.fileStem + "_b.jpg"};
                    if (entry.preview) files.push_back(entry.fileStem + "_a_s.jpg");
                    for (const auto& f : files)
                        if (!std::filesystem::exists(context.outputRoot / "images" / f))
                            failures[i].push_back(name + ": images/" + f + " is missing");
                    if (!shipped.count(entry.fileStem))
                        failures[i].push_back(name + ": not in dataobjects.json");
                }
                if (auto it = shipped.find(entry.fileStem); it != shipped.end()) {
                    bool same = it->second.is_array() && it->second.size() == pair.plan.zones.size();
                    for (size_t z = 0; same && z < pair.plan.zones.size(); ++z)
                        same = it->second[z].value("x", 1e9) == pair.plan.zones[z].x &&
                               it->second[z].value("y", 1e9) == pair.plan.zones[z].y &&
                               it->second[z].value("r", 50.0) == pair.plan.zones[z].r;
                    if (!same)
                        failures[i].push_back(name + ": the zones in dataobjects.json are not the rendered "
                                                     "ones (regenerate GameResources)");
                }
                if (!mode.contactDir.empty())
                    writeContactSheet(pair, mode.contactDir / ("pairs_" + entry.fileStem + ".png"));
            }
            lines[i] = text;
            std::lock_guard lock(mutex);
            for (size_t z = 0; z < pair.plan.zones.size() && z < pair.report.zones.size(); ++z) {
                ++zonesChecked;
                ++kindCounts[changeKindName(pair.plan.kinds[z])];
                const auto& f = pair.report.zones[z];
                minArea = std::min(minArea, f.area);
                minDeltaE = std::min(minDeltaE, f.meanDeltaE);
                minColourBlind = std::min({minColourBlind, f.areaProtan, f.areaDeutan});
            }
        }
    };
    unsigned threads = options.threads ? options.threads : defaultThreads();
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t)
        pool.emplace_back(worker);
    worker();
    for (auto& t : pool)
        t.join();

    int failedPairs = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (mode.verifyPictures) std::fputs(lines[i].c_str(), stdout);
        failedPairs += !failures[i].empty();
    }
    for (const auto& list : failures)
        for (const auto& f : list)
            std::fprintf(stdout, "FAILED %s\n", f.c_str());
    std::string kinds;
    for (const auto& [k, n] : kindCounts)
        kinds += " " + k + " " + std::to_string(n);
    std::printf("pictures verified: %zu pairs, %d zones, %d pairs passed, %d failed; smallest change %d px, "
                "lowest mean dE %.1f, smallest colour-blind change %d px; kinds:%s\n",
                entries.size(), zonesChecked, static_cast<int>(entries.size()) - failedPairs, failedPairs,
                zonesChecked ? minArea : 0, zonesChecked ? minDeltaE : 0.0, zonesChecked ? minColourBlind : 0,
                kinds.c_str());
    return failedPairs ? 1 : 0;
}

} // namespace assetgen
