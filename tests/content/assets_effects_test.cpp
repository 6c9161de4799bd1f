// The particle descriptions and the hint cursor skeleton as the game's readers see them: the
// key set with 0-255 colours and a texture that ships; a skeleton whose bones, slots, skins,
// atlas regions and looping animation all fit together.
#include "assets_files.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace assets_test;
using nlohmann::json;

namespace {

// Checks the particle descriptions and the hint cursor skeleton in the generated resources folder
// as plain data, with no game code involved. Both tests load JSON through readJson and take
// picture sizes from imageSize; the cursor test also parses the atlas text with readAtlas. The
// skeleton is then followed link by link, from bones to slots, from slots to skin attachments,
// from attachments to atlas regions, and from animation timelines back to bones. When the emitters
// folder is absent, SetUp skips the tests instead of failing them.
class ShippedEffects : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(resources() / "emitters"))
            GTEST_SKIP() << "GameResources not generated in " << resources();
    }
    // A missing file and malformed JSON end the same way: with exceptions switched off, parse
    // returns a discarded value that is not an object. Callers therefore assert is_object() before
    // they index into the result.
    static json readJson(const fs::path& path) {
        return json::parse(readFile(path).value_or(""), nullptr, false);
    }
};

TEST_F(ShippedEffects, EmittersCarryTheKeySetAndTheirTexture) {
    struct Expect {
        const char* name;
        int type;     // 0 gravity, 1 radial
        bool endless; // duration -1: runs until the view stops it
    };
    for (const Expect& e : {Expect{"fallenstars", 0, true}, Expect{"snow", 0, true},
                            Expect{"tapring", 1, false}, Expect{"fireworkstars", 0, false}}) {
        SCOPED_TRACE(e.name);
        json d = readJson(resources() / "emitters" / (std::string(e.name) + ".json"));
        ASSERT_TRUE(d.is_object());
        EXPECT_EQ(d["emitterType"].get<int>(), e.type);
        // Compares two booleans: a negative duration must go with an endless effect, and zero or
        // more with a timed one.
        EXPECT_EQ(d["duration"].get<double>() < 0, e.endless);
        EXPECT_GT(d["maxParticles"].get<double>(), 0);
        EXPECT_GT(d["particleLifespan"].get<double>(), 0);
        for (const char* key :
             {"maxRadius", "minRadius", "angle", "speed", "gravityx", "gravityy", "startParticleSize",
              "finishParticleSize", "blendFuncSource", "blendFuncDestination"})
            EXPECT_TRUE(d.contains(key) && d[key].is_number()) << key;
        // Colours are 0-255 here (the game divides by 255); an 0-1 file would look black.
        double brightest = 0;
        for (const char* phase : {"start", "finish"})
            for (const char* channel : {"Red", "Green", "Blue", "Alpha"}) {
                std::string key = std::string(phase) + "Color" + channel;
                ASSERT_TRUE(d.contains(key)) << key;
                double v = d[key].get<double>();
                EXPECT_GE(v, 0);
                EXPECT_LE(v, 255);
                // Alpha is left out so that an opaque value of 255 cannot hide colour channels
                // that were written in the 0-1 range.
                if (std::string(channel) != "Alpha") brightest = std::max(brightest, v);
            }
        EXPECT_GT(brightest, 1.0);
        EXPECT_GT(d["startColorAlpha"].get<double>(), d["finishColorAlpha"].get<double>())
            << "particles fade out";
        if (!e.endless) {
            // A found difference's ring is removed 1000 ms after it starts: every spark must be gone.
            double lastDeath = d["duration"].get<double>() + d["particleLifespan"].get<double>() +
                               std::abs(d.value("particleLifespanVariance", 0.0));
            if (std::string(e.name) == "tapring") {
                EXPECT_LE(lastDeath, 1.0);
            }
            // Emission runs at capacity / life per second: a timed emitter must emit a fair number.
            double emitted = d["maxParticles"].get<double>() / d["particleLifespan"].get<double>() *
                             d["duration"].get<double>();
            EXPECT_GE(emitted, 20);
        }
        // The texture name is resolved beside the description. The result is empty for an
        // unreadable file and also for one that has neither a PNG nor a JPEG header.
        auto texture = imageSize(resources() / "emitters" / d["textureFileName"].get<std::string>());
        ASSERT_TRUE(texture) << "texture missing";
        EXPECT_GT(texture->w, 8);
    }
}

// Region name -> (x, y, w, h) of the older libGDX text atlas, plus the page line and size.
struct Atlas {
    std::string page;
    int pageW = 0, pageH = 0;
    std::map<std::string, std::array<int, 4>> regions;
};

// Reads line by line, with `region` as the only state: while it is empty, a size belongs to the
// page, and afterwards to the region named last. So "size: 256,128" ahead of the first region sets
// the page size, while "xy: 2, 4" after a region name fills that region's first two numbers.
Atlas readAtlas(const std::string& text) {
    Atlas a;
    std::istringstream in(text);
    std::string line, region;
    auto nums = [](const std::string& v) {
        std::vector<int> out;
        std::istringstream s(v);
        std::string part;
        // The space after a comma needs no trimming, since stoi skips leading whitespace: " 2, 4"
        // gives 2 and 4.
        while (std::getline(s, part, ','))
            out.push_back(std::stoi(part));
        return out;
    };
    while (std::getline(in, line)) {
        auto trim = line.substr(
            line.find_first_not_of(" \t") == std::string::npos ? line.size() : line.find_first_not_of(" \t"));
        if (trim.empty()) continue;
        auto colon = trim.find(':');
        // Tested before the colon, so the first line that isn't blank becomes the page name
        // whatever it contains.
        if (a.page.empty()) {
            a.page = trim;
        } else if (colon == std::string::npos) {
            region = trim;
            a.regions[region] = {0, 0, 0, 0};
        } else {
            std::string key = trim.substr(0, colon);
            // Other keys must be dropped before nums() runs, because stoi throws on values that
            // are words, such as a filter name.
            if (key != "size" && key != "xy") continue;
            auto v = nums(trim.substr(colon + 1));
            if (region.empty() && key == "size" && v.size() == 2) a.pageW = v[0], a.pageH = v[1];
            if (!region.empty() && key == "xy") a.regions[region][0] = v[0], a.regions[region][1] = v[1];
            if (!region.empty() && key == "size") a.regions[region][2] = v[0], a.regions[region][3] = v[1];
        }
    }
    return a;
}

TEST_F(ShippedEffects, CursorSkeletonFitsItsAtlasAndLoops) {
    fs::path dir = resources() / "animation" / "cursor";
    Atlas atlas = readAtlas(readFile(dir / "cursor@2x.atlas").value_or(""));
    ASSERT_FALSE(atlas.page.empty());
    auto page = imageSize(dir / atlas.page);
    ASSERT_TRUE(page) << "atlas page " << atlas.page << " missing";
    EXPECT_EQ(page->w, atlas.pageW);
    EXPECT_EQ(page->h, atlas.pageH);
    // A region must end inside the page: on a page 256 wide, x 200 with width 56 reaches 256 and
    // passes, while width 57 fails. A region that never got a size line keeps its zeros and fails
    // the width check.
    for (const auto& [name, r] : atlas.regions) {
        SCOPED_TRACE(name);
        EXPECT_GT(r[2], 0);
        EXPECT_LE(r[0] + r[2], atlas.pageW);
        EXPECT_LE(r[1] + r[3], atlas.pageH);
    }

    json s = readJson(dir / "cursor.json");
    ASSERT_TRUE(s.is_object());
    std::set<std::string> bones;
    for (const auto& b : s["bones"]) {
        // The set holds just the bones listed so far, so a parent that appears later in the array
        // fails as surely as one that doesn't exist. A bone without a parent key is accepted as a
        // root.
        if (b.contains("parent")) {
            EXPECT_TRUE(bones.count(b["parent"])) << "parent after child: " << b["name"];
        }
        bones.insert(b["name"].get<std::string>());
    }
    ASSERT_TRUE(s["skins"].is_array());
    const auto& attachments = s["skins"][0]["attachments"];
    for (const auto& slot : s["slots"]) {
        SCOPED_TRACE(slot["name"].get<std::string>());
        EXPECT_TRUE(bones.count(slot["bone"]));
        std::string att = slot.value("attachment", "");
        // The skin nests attachments by slot name, then by attachment name. The same attachment
        // name must also be an atlas region, which the next check looks up.
        ASSERT_TRUE(attachments.contains(slot["name"]) && attachments[slot["name"]].contains(att));
        EXPECT_TRUE(atlas.regions.count(att)) << "no atlas region for " << att;
    }

    // The looping animation ends where it starts, so the tap repeats without a jump.
    const auto& anim = s["animations"]["animation"];
    ASSERT_TRUE(anim.is_object());
    double duration = 0;
    for (const auto& [bone, timelines] : anim["bones"].items()) {
        EXPECT_TRUE(bones.count(bone));
        for (const auto& [kind, keys] : timelines.items()) {
            SCOPED_TRACE(bone + " " + kind);
            // Two keys are the least that can describe a change over time, and they make front()
            // and back() different entries for the loop comparison.
            ASSERT_GE(keys.size(), 2u);
            // The animation lasts as long as its longest timeline: last keys at 1.2 and 1.5 give
            // 1.5. A key without a time counts as time 0.
            duration = std::max(duration, keys.back().value("time", 0.0));
            if (bone == "hand") {
                for (const char* axis : {"x", "y"})
                    EXPECT_EQ(keys.front()[axis], keys.back()[axis]);
            }
        }
    }
    EXPECT_GT(duration, 0.5);
    EXPECT_LT(duration, 3.0);
}

} // namespace
