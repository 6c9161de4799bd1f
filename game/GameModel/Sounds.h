// Sounds.h — sound effects by key, the background music and the sound setting.
//
// The sound table is built from serviceConfigs.audio(): key -> sound file and its loop count
// (`hintshow` repeats until its channel is stopped). A sound is read and decoded when it is first
// played, not at start: a start, headless or not, reads no audio it does not play. Music keeps channel 1:
// "music_1" and "music_2" alternate for as long as the app runs, at a quarter of the effects' volume; the
// music fades in when it starts, and each track change joins the next track without a fade. With the
// sound setting off both volumes are 0; sounds keep playing silently, so nothing needs restarting.
#pragma once

#include "GameModel/Preferences.h"
#include "Utils/sounds.h"

#include <functional>
#include <map>
#include <optional>
#include <string>

class Sounds {
public:
    static constexpr int musicChannel = 1;
    static constexpr double musicVolume = 0.25;
    static constexpr double musicFadeInMs = 1000;

    explicit Sounds(Preferences& prefs) : prefs_(prefs) {}

    // The engine's audio channels; tests bind a recording implementation. Bound after the table was
    // made, each sound is loaded on the new channels when it next plays.
    void bind(engine::audio::Audio* audio);

    // Makes the table of sounds and music tracks (nothing is loaded yet), then applies the preferences.
    void initSounds();

    struct PlaySoundArgs {
        std::string key;
        std::optional<int> channel;
        std::optional<int> loops;       // else as configured
        std::optional<double> duration; // ms
        std::optional<double> fadein;   // ms
        std::function<void(const soundsAudio::CompletionEvent&)> onComplete;
    };
    struct PlaySoundResult {
        int channel = 0; // 0 when the audio had no channel for it
    };
    // Nothing, with the printed line "NO playSound: " + key, for a key outside the table.
    std::optional<PlaySoundResult> playSound(const PlaySoundArgs& args);

    void playBackgroundMusic();
    void pauseBackgroundMusic() { channels_.pause(musicChannel); }
    void resumeBackgroundMusic() { channels_.resume(musicChannel); }
    int musicIndex() const { return musicIndex_; } // 1 or 2: the track that plays

    // `soundon` sets the effects' channels to 1 or 0, `musicon` the music's to 0.25 or 0; the master
    // volume is 0 only when both are off.
    void updateWithPreferences();

    soundsAudio::SoundHandle loadSound(const std::string& fileName) const {
        return channels_.loadSound(fileName);
    }
    soundsAudio::SoundHandle loadMusic(const std::string& fileName) const {
        return channels_.loadMusic(fileName);
    }
    int play(const soundsAudio::PlayArgs& args) const { return channels_.play(args); }
    void stop(int channel) const { channels_.stop(channel); }
    void pause(int channel) const { channels_.pause(channel); }
    void resume(int channel) const { channels_.resume(channel); }

    bool hasSound(const std::string& key) const { return table_.contains(key); }

private:
    // A file of the audio folder, loaded on its first play (once: a file that fails stays silent).
    struct Lazy {
        std::string file;
        bool stream = false;
        std::optional<soundsAudio::SoundHandle> sound; // set once loading was tried
    };
    struct Entry {
        Lazy file;
        std::optional<int> loops;
    };
    void playMusicTrack(unsigned generation, double fadeInMs);
    soundsAudio::SoundHandle loaded(Lazy& lazy);

    Preferences& prefs_;
    soundsAudio::SoundChannels channels_;
    std::map<std::string, Entry> table_;
    std::map<int, Lazy> music_; // music index -> stream
    int musicIndex_ = 1;
    bool loaded_ = false;
    unsigned musicGeneration_ = 0; // a restarted loop ignores the end of the track it replaced
};

inline Sounds sounds{preferences};
