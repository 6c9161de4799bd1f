// Every kept fuzz input and malformed file through its loader: no crash, a failure with one line
// saying why, a start of the game that falls back to defaults, leaves the broken file as it was
// and saves files that read back.
#include "regress_files.h"
#include "support/startup_run.h"

#include "Utils/files.h"

#include "engine/effects/atlas.h"
#include "engine/effects/emitter.h"
#include "engine/effects/skeleton.h"
#include "engine/effects/skeleton_data.h"
#include "engine/effects/sound_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

using namespace fuzzregress;
using namespace engine::effects;

namespace {

// A failure's message is one line.
void expectOneLine(const std::string& error, const InputFile& f) {
    EXPECT_FALSE(error.empty()) << f.path;
    EXPECT_EQ(error.find('\n'), std::string::npos) << f.path;
}

// Returns null instead of asserting, because ASSERT macros need a function returning void; the
// calling test has to check the pointer before any skeleton is parsed against it.
std::shared_ptr<const Atlas> cursorAtlas() {
    auto r = loadAtlas(KESTRELLE_FIXTURES_DIR "/effects/scene/cursor.atlas");
    return r.atlas ? std::make_shared<const Atlas>(std::move(*r.atlas)) : nullptr;
}

} // namespace

// Each loader is wrapped in a function that returns its error, or an empty string after success.
// The wrappers also use what they loaded, so data that parses but breaks when played fails here as
// well.
TEST(FuzzRegress, EffectDescriptionsLoadOrSayWhy) {
    const auto atlas = cursorAtlas();
    ASSERT_TRUE(atlas);
    struct Loader {
        const char* name;
        std::function<std::string(const std::string&)> load; // the error, empty when loaded
    };
    const std::vector<Loader> loaders = {
        {"atlas",
         [](const std::string& bytes) {
             const auto r = parseAtlas(bytes, "pages");
             if (!r.atlas) return r.error;
             for (const auto& region : r.atlas->regions) {
                 // The cast turns a negative page into a huge number, so this one comparison
                 // rejects indexes below zero as well as those past the last page.
                 EXPECT_LT(static_cast<size_t>(region.page), r.atlas->pages.size()) << region.name;
             }
             return std::string();
         }},
        {"emitter",
         [](const std::string& bytes) {
             const auto r = parseEmitter(bytes, {.baseDir = "emitters"});
             if (!r.config) return r.error;
             ParticleEmitter emitter(*r.config, 7);
             emitter.start();
             // Parsing alone would not show a config that breaks the simulation, so the emitter
             // runs 40 steps of 0.05, 2.0 in total.
             for (int i = 0; i < 40; ++i)
                 emitter.update(0.05);
             return std::string();
         }},
        {"skeleton",
         [&](const std::string& bytes) {
             const auto r = parseSkeleton(bytes, atlas);
             if (!r.data) return r.error;
             Skeleton skeleton(r.data);
             AnimationState state(r.data);
             // One skeleton and one state serve all the animations in turn, so each starts from
             // whatever the previous one left behind. The order inside the loop matters: the state
             // advances, is applied to the skeleton, and only then are world transforms computed
             // from the new pose.
             for (const auto& animation : r.data->animations) {
                 state.setAnimation(0, animation.name, true);
                 state.update(0.5f);
                 state.apply(skeleton);
                 skeleton.updateWorldTransform();
             }
             return std::string();
         }},
    };
    for (const auto& loader : loaders) {
        // The loader's name is also the name of its input folder, so a renamed entry finds no
        // files and fails the next check rather than passing with nothing tested.
        const auto inputs = inputsOf(loader.name);
        EXPECT_FALSE(inputs.empty()) << "no inputs for " << loader.name;
        for (const auto& f : inputs) {
            SCOPED_TRACE(f.path.string());
            const std::string error = loader.load(f.bytes);
            if (f.malformed) {
                // Loaded with its bad parts skipped, or refused with one line.
                if (!error.empty()) expectOneLine(error, f);
            } else {
                // Files from the corpus are known to be good, so any error at all is a failure,
                // and the comparison prints its text.
                EXPECT_EQ(error, "") << "a seed that no longer loads";
            }
        }
    }
}

TEST(FuzzRegress, SoundLengthsAreFiniteOrAbsent) {
    const auto inputs = inputsOf("sound");
    ASSERT_FALSE(inputs.empty());
    for (const auto& f : inputs) {
        SCOPED_TRACE(f.path.string());
        // Every file goes through both format readers whatever its type, so the WAV reader also
        // meets MP3 bytes and the other way round. An absent length is accepted here; a present
        // one must be finite and not negative.
        for (const auto& ms :
             {wavLengthMs(f.bytes), mp3LengthMs(f.bytes), soundFileLength(f.path.string()).ms})
            if (ms) {
                EXPECT_TRUE(std::isfinite(*ms) && *ms >= 0) << *ms;
            }
        const auto r = soundFileLength(f.path.string());
        // The loop above kept only the lengths, so the result is read again for its error: a file
        // without a length must say why.
        if (!r.ms) expectOneLine(r.error, f);
        if (!f.malformed) {
            EXPECT_TRUE(r.ms) << "a seed whose length no longer reads";
        }
    }
}

TEST(FuzzRegress, StartUpOverEveryOutsideFile) {
    const std::string scratch = KESTRELLE_TEST_OUTPUT_DIR "/fuzz_regress/startup";
    for (const auto input : fuzzrun::allInputs()) {
        const std::string name = fuzzrun::inputName(input);
        const auto inputs = inputsOf(name);
        EXPECT_FALSE(inputs.empty()) << "no inputs for " << name;
        for (const auto& f : inputs) {
            SCOPED_TRACE(f.path.string());
            const auto out = fuzzrun::runStartup(input, f.bytes, scratch, KESTRELLE_SOURCE_DIR);
            // Compared byte for byte, so even a rewrite with equal meaning but different
            // formatting would fail.
            EXPECT_EQ(out.inputAfterLoad, f.bytes) << "loading changed the file it read";
            EXPECT_EQ(out.unreadableAfterSave, std::vector<std::string>{});
            // Counts the printed lines that contain the given text, so a message repeated on
            // several lines is counted each time.
            const auto printed = [&](const std::string& part) {
                return std::count_if(out.printedLines.begin(), out.printedLines.end(),
                                     [&](const std::string& l) { return l.find(part) != std::string::npos; });
            };
            if (input == fuzzrun::Input::levelData && f.malformed) {
                // Broken level data stops the start with one clear line.
                EXPECT_FALSE(out.started);
                ASSERT_TRUE(out.failure);
                EXPECT_EQ(printed("cannot start"), 1);
                // Nothing below applies to a start that was refused, since those checks expect the
                // game to be running.
                continue;
            }
            EXPECT_TRUE(out.started) << out.failure.value_or("");
            // Level data, texts and cloud values are left out, so a broken one of these is not
            // required to print the line checked below.
            const bool savedDocument = input != fuzzrun::Input::levelData && input != fuzzrun::Input::texts &&
                                       input != fuzzrun::Input::cloudValues;
            // A saved record that is not JSON reads as absent, with a line naming the file.
            if (f.malformed && savedDocument && !filesData::decodeJson(f.bytes)) {
                EXPECT_GE(printed("not valid"), 1);
            }
        }
    }
}
