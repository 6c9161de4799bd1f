// levels.h — how loud each sound is made, as heard on a phone's speaker: BS.1770 loudness on the
// 500 Hz-8 kHz band (audio/loudness.h), in LUFS, of the sound as the mixer plays it (a mono
// effect on both outputs).
//
// The game plays music at a quarter of the effects' volume (-12 dB), and the music should sit a
// few dB under the effects there, so the music files are mastered louder than the effects.
#pragma once

#include <string_view>

namespace assetgen::audio::levels {

// The effects' reference level; each effect sits a little over or under it by its role.
constexpr double kEffects = -19.5;

// The game's music volume, in dB (20 log10 0.25), and how far the music sits under the effects.
constexpr double kMusicVolumeDb = -12.0412;
constexpr double kMusicUnderEffects = 4.5;
constexpr double kMusic = kEffects - kMusicUnderEffects - kMusicVolumeDb;

// No sample above this (-1 dBFS); the MP3 encoder's overshoot stays under full scale.
constexpr double kCeiling = 0.891;
constexpr double kMusicCeiling = 0.80; // -1.9 dBFS before MP3 encoding

struct EffectLevel {
    std::string_view file;
    double lufs;
};

// Short interface ticks sit under the reference (a 35 ms tick is measured over a 400 ms block, so
// it is heard louder than its figure), the prompts that repeat lower still; the rewards over it.
constexpr EffectLevel kEffectLevels[] = {
    {"click.wav", kEffects - 3},      {"close.wav", kEffects - 2},
    {"coinresult.wav", kEffects},     {"countdown_1.wav", kEffects - 1},
    {"countdown_f.wav", kEffects},    {"dailyalert.wav", kEffects + 1},
    {"taperror.wav", kEffects},       {"levelcomplete.wav", kEffects + 1.5},
    {"levellose.wav", kEffects},      {"logo.wav", kEffects + 0.5},
    {"nextstart.wav", kEffects - 1},  {"setcomplete.wav", kEffects + 1.5},
    {"tapright.wav", kEffects + 0.5}, {"hintshow.wav", kEffects - 3},
};

constexpr double effectLevel(std::string_view file) {
    for (const auto& e : kEffectLevels)
        if (e.file == file) return e.lufs;
    return kEffects;
}

} // namespace assetgen::audio::levels
