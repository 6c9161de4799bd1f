// audio_measure.h — the shipped sounds as the game hears them: decoded by SDL_mixer (the game's
// own decoder, libmpg123 for MP3 in Debian's build) into the mixer's 44.1 kHz stereo, and a music
// track played by the mixer's own loop, captured after mixing. SDL runs on its disk driver into
// /dev/null with no delay, so the mixer works as fast as it can and nothing is heard.
#pragma once

#include "audio/loudness.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace audio_measure {

namespace meter = assetgen::audio::meter;

constexpr int kRate = 44100;

struct Pcm {
    std::vector<float> left, right;
    size_t frames() const { return left.size(); }
    meter::Channels channels() const { return {left, right}; }
    void append(const Pcm& other) {
        left.insert(left.end(), other.left.begin(), other.left.end());
        right.insert(right.end(), other.right.begin(), other.right.end());
    }
    void appendSilence(size_t count) {
        left.resize(left.size() + count, 0.0f);
        right.resize(right.size() + count, 0.0f);
    }
    // The largest sample magnitude, in 16-bit steps.
    int peak() const {
        float top = 0;
        for (const auto* ch : {&left, &right})
            for (float s : *ch)
                top = std::max(top, std::abs(s));
        return int(std::lround(top * 32768.0f));
    }
};

inline Pcm fromS16(const Uint8* bytes, size_t byteCount) {
    Pcm p;
    const size_t frames = byteCount / 4;
    p.left.resize(frames);
    p.right.resize(frames);
    for (size_t i = 0; i < frames; ++i) {
        Sint16 l, r;
        std::memcpy(&l, bytes + 4 * i, 2);
        std::memcpy(&r, bytes + 4 * i + 2, 2);
        p.left[i] = float(l) / 32768.0f;
        p.right[i] = float(r) / 32768.0f;
    }
    return p;
}

// The mixer opened as the game opens it: 44.1 kHz, 16-bit stereo, 1024-frame buffers.
class Mixer {
public:
    Mixer() {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
        setenv("SDL_DISKAUDIODELAY", "0", 1);
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            error_ = SDL_GetError();
            return;
        }
        Mix_Init(MIX_INIT_MP3);
        if (Mix_OpenAudio(kRate, AUDIO_S16SYS, 2, kBufferFrames) != 0) {
            error_ = Mix_GetError();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return;
        }
        open_ = true;
    }
    ~Mixer() {
        if (!open_) return;
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    static constexpr int kBufferFrames = 1024;
    bool isOpen() const { return open_; }
    const std::string& error() const { return error_; }

    // The whole file decoded to the mixer's format (a mono effect comes out on both channels).
    std::optional<Pcm> decode(const std::filesystem::path& path) const {
        if (!open_) return std::nullopt;
        Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
        if (!chunk) return std::nullopt;
        Pcm p = fromS16(chunk->abuf, chunk->alen);
        Mix_FreeChunk(chunk);
        return p;
    }

    // The music stream played `plays` times by the mixer's loop (Mix_PlayMusic), as mixed; the
    // capture runs on for a few buffers of silence after the end.
    std::optional<Pcm> playMusic(const std::filesystem::path& path, int plays) const {
        if (!open_) return std::nullopt;
        Mix_Music* music = Mix_LoadMUS(path.c_str());
        if (!music) return std::nullopt;
        capture().clear();
        finished() = false;
        Mix_HookMusicFinished([] { finished() = true; });
        Mix_VolumeMusic(MIX_MAX_VOLUME);
        // The mixer's device is not the one SDL_LockAudio locks, so a buffer may be mixed between
        // these two calls: the capture starts with the first buffer the music is mixed into (each
        // buffer is mixed whole under the mixer's lock, the music before the post-mix).
        started() = false;
        Mix_SetPostMix(
            [](void*, Uint8* stream, int len) {
                if (!started()) started() = Mix_PlayingMusic() != 0;
                if (started()) capture().insert(capture().end(), stream, stream + len);
            },
            nullptr);
        const bool playing = Mix_PlayMusic(music, plays) == 0;
        const Uint64 start = SDL_GetTicks64();
        while (playing && !finished() && SDL_GetTicks64() - start < 60000)
            SDL_Delay(2);
        Mix_SetPostMix(nullptr, nullptr); // under the mixer's lock: no buffer is being captured after it
        Mix_HookMusicFinished(nullptr);
        Mix_HaltMusic();
        Mix_FreeMusic(music);
        if (!playing || !finished()) return std::nullopt;
        return fromS16(capture().data(), capture().size());
    }

private:
    // The mixer's callbacks carry no user pointer; they run on the mixer's thread under its lock.
    static std::vector<Uint8>& capture() {
        static std::vector<Uint8> bytes;
        return bytes;
    }
    static std::atomic<bool>& started() {
        static std::atomic<bool> flag{false};
        return flag;
    }
    static std::atomic<bool>& finished() {
        static std::atomic<bool> flag{false};
        return flag;
    }

    bool open_ = false;
    std::string error_;
};

// Seconds from the start to the end of the last 10 ms stretch whose level is within `rangeDb` of
// the loudest stretch: how long a sound is heard over a quiet room.
inline double audibleSeconds(const Pcm& p, double rangeDb = 40) {
    const size_t step = kRate / 100;
    std::vector<double> power;
    for (size_t at = 0; at < p.frames(); at += step) {
        double sum = 0;
        for (size_t i = at; i < std::min(p.frames(), at + step); ++i)
            sum += double(p.left[i]) * p.left[i] + double(p.right[i]) * p.right[i];
        power.push_back(sum);
    }
    const double top = *std::max_element(power.begin(), power.end());
    size_t last = 0;
    for (size_t i = 0; i < power.size(); ++i)
        if (power[i] > 0 && 10 * std::log10(power[i] / top) > -rangeDb) last = i + 1;
    return double(std::min(p.frames(), last * step)) / kRate;
}

// The short-term (3 s) loudness across a join: the lowest value of the windows that hold the
// join, against the median of every window. A gap or a fade at the join shows as a dip.
struct Join {
    double median = 0, lowest = 0;
    double dip() const { return median - lowest; }
};

inline Join joinLoudness(const Pcm& joined, size_t joinFrame, meter::Band band) {
    const auto segments = meter::segmentEnergies(joined.channels(), kRate, band);
    const auto shortTerm = meter::loudnessOverTime(segments, 3.0);
    Join j;
    if (shortTerm.empty()) return j;
    auto sorted = shortTerm;
    std::sort(sorted.begin(), sorted.end());
    j.median = sorted[sorted.size() / 2];
    j.lowest = j.median;
    // Window i spans segments [i, i + 30).
    const size_t joinSegment = joinFrame / segments.samplesPerSegment;
    for (size_t i = 0; i < shortTerm.size(); ++i)
        if (i <= joinSegment && joinSegment < i + 30) j.lowest = std::min(j.lowest, shortTerm[i]);
    return j;
}

} // namespace audio_measure
