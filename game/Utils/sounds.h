// sounds.h — the low-level half of sounds: loading files of the audio folder and playing them on
// the engine's audio channels.
//
// The engine (SDL_mixer, or its silent backend) implements engine::audio::Audio; tests bind a
// recording one. Without a bound audio every call is a harmless no-op, so the model runs anywhere.
// The game-level rules (the sound table, the music loop, the sound setting) live in
// GameModel/Sounds.h.
#pragma once

#include "engine/audio.h"

#include <functional>
#include <optional>
#include <string>

namespace soundsAudio {

using engine::audio::CompletionEvent;
using engine::audio::SoundHandle;

struct PlayOptions {
    int channel = 0;                // 0: the first free channel that is not reserved
    int loops = 0;                  // extra plays; -1 repeats until the channel is stopped
    std::optional<double> duration; // ms
    double fadein = 0;              // ms
    std::function<void(const CompletionEvent&)> onComplete;
    std::string label; // what the played-sounds record shows (the sound key)
};

struct PlayArgs {
    SoundHandle sound;
    PlayOptions options;
};

class SoundChannels {
public:
    void bind(engine::audio::Audio* audio) { audio_ = audio; }
    engine::audio::Audio* audio() const { return audio_; }

    // A file of the audio folder ("GameResources/audio/"); an invalid handle when missing.
    SoundHandle loadSound(const std::string& fileName) const;
    SoundHandle loadMusic(const std::string& fileName) const;
    // The channel used, 0 when nothing played.
    int play(const PlayArgs& args) const;
    void stop(int channel) const;
    void pause(int channel) const;
    void resume(int channel) const;
    void setMasterVolume(double volume) const;
    void setVolume(int channel, double volume) const;
    void reserveChannels(int count) const;

private:
    engine::audio::Audio* audio_ = nullptr;
};

} // namespace soundsAudio
