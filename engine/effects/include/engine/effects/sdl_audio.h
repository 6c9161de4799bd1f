// sdl_audio.h — the SDL_mixer audio backend, the choice between it and the silent one, and the
// binding to the app's frame loop.
//
// Notes:
// - Sounds are decoded chunks on mixer channels; streams are SDL_mixer's one music stream, shown
//   to the game on whichever channel it was played on (a second stream stops the first).
// - SDL_mixer reports finished channels on its own thread; they are queued under a lock and turned
//   into callbacks by update() on the main thread.
// - Only one SdlAudio may be open at a time (the mixer's callbacks carry no user pointer).
#pragma once

#include "engine/effects/audio_channels.h"

#include <memory>

namespace engine {
class Engine;
}

namespace engine::effects {

class SdlAudio;

// SDL_mixer when there is a device and we are not headless; else the silent backend (with one
// printed line when a device was wanted but could not be opened).
struct AudioOptions {
    bool headless = true;
    int channels = ChannelAudio::defaultChannels;
    PrintFn print;
};
std::unique_ptr<ChannelAudio> createAudio(const AudioOptions& options);

// Keeps `audio` in step with the engine: update() every frame (an enter-frame listener, on the
// frame clock), everything that played paused on suspend and resumed on resume, and the driver's
// state.sounds (the last 50 plays, oldest first). Undone when the binding goes; `audio` must
// outlive it.
class AudioBinding {
public:
    AudioBinding(Engine& engine, ChannelAudio& audio);
    ~AudioBinding();
    AudioBinding(const AudioBinding&) = delete;
    AudioBinding& operator=(const AudioBinding&) = delete;

private:
    Engine& engine_;
    uint64_t frameListener_ = 0;
    int systemListener_ = 0;
    std::shared_ptr<ChannelAudio*> alive_; // the state provider cannot be removed: it checks this
};

} // namespace engine::effects
