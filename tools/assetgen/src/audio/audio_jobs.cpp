// audio_jobs.cpp — one job per sound effect and per music track, written to the audio folder.
#include "audio/effects.h"
#include "audio/encode.h"
#include "core/output.h"
#include "job.h"

namespace assetgen {

namespace {

// Raise when a recipe, the synthesiser or an encoder setting changes (7: files written while two
// tracks met in the MP3 library are made again).
constexpr const char* kAudioVersion = "audio-7";
constexpr int kMusicKbps = 128;

JobResult writeOut(const Context& ctx, const std::string& relative, const std::string& bytes) {
    if (bytes.empty()) return {.ok = false, .message = "encoder failed for " + relative};
    auto path = ctx.outputRoot / relative;
    if (!makeDirs(path.parent_path()) || !writeIfChanged(path, bytes))
        return {.ok = false, .message = "cannot write " + path.string()};
    return {};
}

std::vector<Job> makeAudioJobs(const Context&) {
    std::vector<Job> jobs;
    for (const auto& recipe : audio::effectRecipes()) {
        std::string out = "audio/" + recipe.file;
        jobs.push_back({.name = out,
                        .outputs = {out},
                        .key = std::string(kAudioVersion) + " " + out,
                        .run = [out, recipe](const Context& ctx) {
                            return writeOut(ctx, out, audio::wavBytes(audio::renderEffect(recipe)));
                        }});
    }
    for (int track : {1, 2}) {
        std::string out = "audio/music_" + std::to_string(track) + ".mp3";
        jobs.push_back({.name = out,
                        .outputs = {out},
                        .key = std::string(kAudioVersion) + " " + out + " " + std::to_string(kMusicKbps),
                        .run = [out, track](const Context& ctx) {
                            return writeOut(ctx, out,
                                            audio::mp3BytesAtLevel(audio::renderMusic(track), kMusicKbps));
                        }});
    }
    return jobs;
}

const Registrar registrar("audio", &makeAudioJobs);

} // namespace

} // namespace assetgen
