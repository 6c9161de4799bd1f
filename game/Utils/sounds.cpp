/*
 * Loads and plays sounds through an audio engine that is bound from outside and not owned, so it
 * has to be unbound before it is destroyed. Loading gives a handle, play starts it and returns a
 * channel number, and stop, pause, resume and setVolume take that number.
 */
#include "Utils/sounds.h"

#include "Utils/files.h"

namespace soundsAudio {

namespace {
// Gives nothing for a name that could leave the resources area; both loaders then return a default
// handle without asking the engine.
std::optional<std::string> audioPath(const std::string& fileName) {
    return filesPath::resourcePath(std::string(filesPath::audio) + fileName);
}
} // namespace

SoundHandle SoundChannels::loadSound(const std::string& fileName) const {
    const auto path = audioPath(fileName);
    if (!audio_ || !path) return {};
    return audio_->loadSound(*path);
}

// Differs from loadSound only in asking the engine for a stream.
SoundHandle SoundChannels::loadMusic(const std::string& fileName) const {
    const auto path = audioPath(fileName);
    if (!audio_ || !path) return {};
    return audio_->loadStream(*path);
}

int SoundChannels::play(const PlayArgs& args) const {
    if (!audio_) return 0;
    const auto& o = args.options;
    // Options are passed on field by field, times in milliseconds; an absent duration stays
    // absent.
    return audio_
        ->play(args.sound, engine::audio::PlayOptions{.channel = o.channel,
                                                      .loops = o.loops,
                                                      .durationMs = o.duration,
                                                      .fadeInMs = o.fadein,
                                                      .onComplete = o.onComplete,
                                                      .label = o.label})
        .channel;
}

void SoundChannels::stop(int channel) const {
    if (audio_) audio_->stop(channel);
}
void SoundChannels::pause(int channel) const {
    if (audio_) audio_->pause(channel);
}
void SoundChannels::resume(int channel) const {
    if (audio_) audio_->resume(channel);
}
void SoundChannels::setMasterVolume(double volume) const {
    if (audio_) audio_->setMasterVolume(volume);
}
void SoundChannels::setVolume(int channel, double volume) const {
    if (audio_) audio_->setVolume(channel, volume);
}
void SoundChannels::reserveChannels(int count) const {
    if (audio_) audio_->reserveChannels(count);
}

} // namespace soundsAudio
