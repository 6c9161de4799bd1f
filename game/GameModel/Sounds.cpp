#include "GameModel/Sounds.h"

#include "GameModel/ServiceConfigs.h"

void Sounds::bind(engine::audio::Audio* audio) {
    channels_.bind(audio);
    // Handles belong to the audio that loaded them: each sound loads again on the new one.
    for (auto& [key, entry] : table_)
        entry.file.sound.reset();
    for (auto& [index, track] : music_)
        track.sound.reset();
    if (loaded_) updateWithPreferences();
}

void Sounds::initSounds() {
    loaded_ = true;
    const AudioConfig config = serviceConfigs.audio();
    table_.clear();
    for (const auto& [key, entry] : config.sounds)
        table_[key] = Entry{.file = {.file = entry.file}, .loops = entry.loops};
    music_.clear();
    for (int index : {1, 2}) {
        const auto it = config.music.find("music_" + std::to_string(index));
        if (it != config.music.end()) music_[index] = Lazy{.file = it->second, .stream = true};
    }
    updateWithPreferences();
}

soundsAudio::SoundHandle Sounds::loaded(Lazy& lazy) {
    if (!channels_.audio()) return {}; // nothing to load on: tried again once audio is bound
    if (!lazy.sound)
        lazy.sound = lazy.stream ? channels_.loadMusic(lazy.file) : channels_.loadSound(lazy.file);
    return *lazy.sound;
}

std::optional<Sounds::PlaySoundResult> Sounds::playSound(const PlaySoundArgs& args) {
    const auto it = table_.find(args.key);
    if (it == table_.end()) {
        utils::printLine("NO playSound: " + args.key);
        return std::nullopt;
    }
    const int channel =
        channels_.play({.sound = loaded(it->second.file),
                        .options = {.channel = args.channel.value_or(0),
                                    .loops = args.loops.value_or(it->second.loops.value_or(0)),
                                    .duration = args.duration,
                                    .fadein = args.fadein.value_or(0),
                                    .onComplete = args.onComplete,
                                    .label = args.key}});
    return PlaySoundResult{.channel = channel};
}

void Sounds::playBackgroundMusic() {
    channels_.reserveChannels(musicChannel);
    musicIndex_ = 1;
    playMusicTrack(++musicGeneration_, musicFadeInMs);
}

void Sounds::playMusicTrack(unsigned generation, double fadeInMs) {
    const auto it = music_.find(musicIndex_);
    const soundsAudio::SoundHandle track =
        it == music_.end() ? soundsAudio::SoundHandle{} : loaded(it->second);
    channels_.play({.sound = track,
                    .options = {.channel = musicChannel,
                                .fadein = fadeInMs,
                                .onComplete =
                                    [this, generation](const soundsAudio::CompletionEvent& e) {
                                        // Only a track that played to its end moves the loop on;
                                        // one stopped or replaced on channel 1 ends it.
                                        if (!e.completed || generation != musicGeneration_) return;
                                        // The tracks play at full level to their last
                                        // sample: the next one joins without a fade.
                                        musicIndex_ = musicIndex_ == 2 ? 1 : 2;
                                        playMusicTrack(generation, 0);
                                    },
                                .label = "music_" + std::to_string(musicIndex_)}});
}

void Sounds::updateWithPreferences() {
    const bool effects = prefs_.soundOn(), music = prefs_.musicOn();
    channels_.setMasterVolume(effects || music ? 1.0 : 0.0);
    channels_.setVolume(0, effects ? 1.0 : 0.0); // every channel, then music's own
    channels_.setVolume(musicChannel, music ? musicVolume : 0.0);
}
