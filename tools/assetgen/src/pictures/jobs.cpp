// The pictures' jobs: one per pair (its two JPEGs, the preview where the lists show one, and the
// zones kept for the level data with the pair's figures), then the level data assembled from them
// and the data sources.
#include "../core/output.h"
#include "../runner.h"
#include "difficulty.h"
#include "pair.h"
#include "stickers.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>

namespace assetgen::pictures {

namespace {

// Bump when a change to the drawing or planning code changes the pictures.
constexpr const char* kPicturesVersion = "pictures-11";
// These three preview settings are part of the job keys built in makePictureJobs, so changing one
// changes every key.
constexpr int kPreviewWidth = 520;
constexpr int kPreviewHeight = 310;
constexpr int kPreviewQuality = 80;

// Relative to the output root. runPicture writes this file and runLevelData reads it back, so both
// must take the path from here.
std::string zonesSidecar(const PictureEntry& entry) {
    return ".assetgen/zones/" + entry.fileStem + ".json";
}

// Goes into every job key. Unreadable bytes give "none", while text that does not parse or has no
// version gives "?"; parsing is told not to throw, so neither case stops the job list from being
// built.
std::string artVersion(const Context& context) {
    auto bytes = readBytes(context.artRoot / "@iconify-json/fluent-emoji-flat/package.json");
    if (!bytes) return "none";
    auto json = nlohmann::json::parse(*bytes, nullptr, false);
    return json.is_object() ? json.value("version", std::string("?")) : "?";
}

// The sticker table and the themes' variants as text: a change to either redoes the pictures.
std::string contentKey() {
    std::string key;
    for (const auto& s : stickers()) {
        char buf[160];
        // Sizes enter with three decimals, so a smaller change to a size leaves the key as it was.
        std::snprintf(buf, sizeof buf, "%s %d %.3f %u %u %u;", s.name, static_cast<int>(s.kind), s.size,
                      s.places, s.pools, s.flags);
        key += buf;
    }
    for (const auto& t : themes()) {
        key += t.name + std::to_string(t.pools);
        for (const auto& v : t.variants)
            key += "|" + v.name + std::to_string(static_cast<int>(v.light)) +
                   std::to_string(static_cast<int>(v.season)) + std::to_string(static_cast<int>(v.weather)) +
                   std::to_string(v.layout) + std::to_string(v.pools);
    }
    // The text is hashed to keep the keys short, as it is repeated in each of them.
    return hashHex(key);
}

nlohmann::json figuresJson(const ZoneFigures& f) {
    return {{"area", f.area},
            {"meanDeltaE", std::round(f.meanDeltaE * 10) / 10},
            {"protan", f.areaProtan},
            {"deutan", f.areaDeutan}};
}

// Renders the pair, writes its images, then scores the zones and writes the sidecar last. The
// first failure ends the job with a message naming the picture; files written before it stay in
// place.
JobResult runPicture(const Context& context, const PictureEntry& entry) {
    RenderedPair pair = makePair(context, entry);
    if (!pair.error.empty()) return {.ok = false, .message = "picture " + entry.fileStem + ": " + pair.error};
    auto images = context.outputRoot / "images";
    if (!writeIfChanged(images / (entry.fileStem + "_a.jpg"), pair.jpegA) ||
        !writeIfChanged(images / (entry.fileStem + "_b.jpg"), pair.jpegB))
        return {.ok = false, .message = "cannot write the images of " + entry.fileStem};
    if (entry.preview) {
        // Scaled from the drawn surface rather than from the encoded JPEG, so the preview is
        // compressed only once.
        Surface small = scaledCopy(pair.a.get(), kPreviewWidth, kPreviewHeight);
        if (!writeJpeg(small.get(), images / (entry.fileStem + "_a_s.jpg"), kPreviewQuality))
            return {.ok = false, .message = "cannot write the preview of " + entry.fileStem};
    }
    ImageView viewA = viewOf(pair.a);
    nlohmann::json zones = nlohmann::json::array(), kinds = nlohmann::json::array(),
                   figures = nlohmann::json::array(), scores = nlohmann::json::array();
    std::vector<ZoneScore> zoneScores;
    // Zones, kinds and shipped figures are parallel lists: index i must mean the same difference
    // in all three.
    for (size_t i = 0; i < pair.plan.zones.size(); ++i) {
        const Zone& z = pair.plan.zones[i];
        // Zones are whole field points by construction; written as integers.
        zones.push_back({{"x", std::lround(z.x)}, {"y", std::lround(z.y)}, {"r", std::lround(z.r)}});
        kinds.push_back(changeKindName(pair.plan.kinds[i]));
        const ZoneFigures& f = pair.shipped.zones[i];
        figures.push_back(figuresJson(f));
        // Zones are in field points but clutter is measured on pixels, hence the conversion
        // through zoneBox.
        zoneScores.push_back(scoreZone(pair.plan.kinds[i], f, clutterAround(viewA, zoneBox(z))));
        // Only the written number is rounded; scorePicture below works on the full totals.
        scores.push_back(std::round(zoneScores.back().total * 1000) / 1000);
    }
    // The level data takes only "z" from here. The other entries record how the pair came out: its
    // kinds, attempt, JPEG quality, figures and scores.
    nlohmann::json sidecar = {
        {"z", zones},
        {"kinds", kinds},
        {"backdrop", entry.backdrop.name()},
        {"attempt", pair.attempt},
        {"quality", pair.quality},
        {"objects", pair.plan.a.items.size()},
        {"stickers", pair.plan.stickers},
        {"shipped", figures},
        {"zoneScores", scores},
        {"score",
         std::round(scorePicture(zoneScores, static_cast<int>(pair.plan.a.items.size())) * 1000) / 1000}};
    if (!writeIfChanged(context.outputRoot / zonesSidecar(entry), sidecar.dump(1) + "\n"))
        return {.ok = false, .message = "cannot write the zones of " + entry.fileStem};
    return {};
}

// Tells two failures apart: an unreadable file returns nullopt and leaves the error untouched,
// while broken JSON also fills it in. A caller must therefore check the result as well as the
// error.
std::optional<nlohmann::json> readJson(const std::filesystem::path& path, std::string* error) {
    auto bytes = readBytes(path);
    if (!bytes) return std::nullopt;
    auto json = nlohmann::json::parse(*bytes, nullptr, false);
    if (json.is_discarded()) {
        *error = path.string() + " is not valid JSON";
        return std::nullopt;
    }
    return json;
}

// Reads the sidecar of every catalogue entry, so all the picture jobs must have written theirs
// first; a single missing one fails the whole job and leaves dataobjects.json unwritten.
JobResult runLevelData(const Context& context) {
    nlohmann::ordered_json data;
    // Created up front so that each section exists even when no entry falls into it, and so that
    // the ordered JSON keeps them in this sequence whatever the catalogue's order.
    const char* sections[] = {"questions", "questionsday", "questionsbonus", "questionsonline"};
    for (const char* s : sections)
        data[s] = nlohmann::ordered_json::object();
    for (const auto& entry : pictureCatalogue()) {
        std::string error;
        auto sidecar = readJson(context.outputRoot / zonesSidecar(entry), &error);
        if (!sidecar || !sidecar->contains("z"))
            return {.ok = false, .message = "the zones of picture " + entry.fileStem + " are missing"};
        nlohmann::ordered_json record;
        // Copies just the three zone numbers, which keeps the sidecar's other figures out of the
        // level data.
        record["z"] = nlohmann::ordered_json::array();
        for (const auto& z : (*sidecar)["z"])
            record["z"].push_back({{"x", z["x"]}, {"y", z["y"]}, {"r", z["r"]}});
        switch (entry.category) {
        case Category::Main:
            data["questions"][entry.id] = record;
            break;
        case Category::Daily:
            data["questionsday"][entry.id] = record;
            break;
        case Category::Bonus:
            // The group is written as text, matching the text keys of "groupbonus" below.
            record["g"] = std::to_string(entry.group);
            data["questionsbonus"][entry.id] = record;
            break;
        // Built as a new object so that "i" comes before "z"; adding it to the record would put it
        // last.
        case Category::Duel: {
            nlohmann::ordered_json duel;
            duel["i"] = entry.number;
            duel["z"] = record["z"];
            data["questionsonline"][entry.id] = duel;
            break;
        }
        }
    }
    data["groupbonus"] = nlohmann::ordered_json::object();
    const auto& prices = bonusGroupPrices();
    for (size_t g = 0; g < prices.size(); ++g)
        data["groupbonus"][std::to_string(g + 1)] = {{"price", prices[g]}};

    // The bots and the tutorial steps are written by hand in assets/data.
    std::string error;
    // Both reads share one error text, which stays empty when a file is merely absent; that case
    // is caught by the checks on each value further down.
    auto players = readJson(context.sourceRoot / "assets/data/bots.json", &error);
    auto study = readJson(context.sourceRoot / "assets/data/study.json", &error);
    if (!error.empty()) return {.ok = false, .message = error};
    if (!players || !players->is_object() || !players->contains("me") || !players->contains("other"))
        return {.ok = false, .message = "assets/data/bots.json needs \"me\" and \"other\""};
    if (!study || !study->is_object() || !study->contains("started") || !study->contains("completed"))
        return {.ok = false,
                .message = "assets/data/study.json needs the steps \"started\" and \"completed\""};
    // Dumping and parsing again converts plain JSON to the ordered type. The plain type has
    // already sorted the keys, so the hand-written order of the files is not kept.
    data["players"] = nlohmann::ordered_json::parse(players->dump());
    data["study"] = nlohmann::ordered_json::parse(study->dump());
    if (!writeIfChanged(context.outputRoot / "dataobjects.json", data.dump(1) + "\n"))
        return {.ok = false, .message = "cannot write dataobjects.json"};
    return {};
}

// Makes one job per catalogue entry and a last one for the level data. A job's key must name
// everything its result depends on, so a new input to the drawing or the data needs a place in the
// key too.
std::vector<Job> makePictureJobs(const Context& context) {
    std::vector<Job> jobs;
    std::string common = std::string(kPicturesVersion) + " art " + artVersion(context) + " content " +
                         contentKey() + " s" + std::to_string(kPreviewWidth) + "x" +
                         std::to_string(kPreviewHeight) + "q" + std::to_string(kPreviewQuality);
    std::string all;
    for (const auto& entry : pictureCatalogue()) {
        Job job{.name = "pictures/" + entry.fileStem, .key = common + "\n" + entryKey(entry)};
        job.outputs = {"images/" + entry.fileStem + "_a.jpg", "images/" + entry.fileStem + "_b.jpg",
                       zonesSidecar(entry)};
        if (entry.preview) job.outputs.push_back("images/" + entry.fileStem + "_a_s.jpg");
        // The entry is captured by copy, so the job does not depend on the loop's reference when
        // it runs later.
        job.run = [entry](const Context& c) { return runPicture(c, entry); };
        // Collected for the level data's key, which thus changes when any entry changes, is added
        // or goes away.
        all += entryKey(entry) + "\n";
        jobs.push_back(std::move(job));
    }
    // A missing file puts "absent" in the key, so creating the file later changes the key.
    auto source = [&](const char* path) {
        return readBytes(context.sourceRoot / path).value_or(std::string("absent"));
    };
    std::string prices;
    for (int p : bonusGroupPrices())
        prices += std::to_string(p) + " ";
    // This job reads the sidecars that the picture jobs write, so it has to run after them; it is
    // the only one here given a phase.
    jobs.push_back({.name = "data/dataobjects",
                    .outputs = {"dataobjects.json"},
                    .key = common + "\n" + all + prices + "\n" + source("assets/data/bots.json") + "\n" +
                           source("assets/data/study.json"),
                    .run = runLevelData,
                    .phase = 1});
    return jobs;
}

// Built during static initialisation, which is how the jobs get registered without a call from
// elsewhere in the code.
Registrar registrar("pictures", &makePictureJobs);

} // namespace

} // namespace assetgen::pictures
