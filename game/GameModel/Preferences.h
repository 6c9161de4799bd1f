// Preferences.h — the player's settings ("preferencesdata.json" in the documents, also carried in
// the cloud save): the sound and music switches, reduced motion, the interface language and the player's
// country.
//
// Loaded first at start-up, kept in memory for the life of the app, written at every suspend and
// at every setPreferences that does not defer the writing.
#pragma once

#include "BusinessLayer/SavedRecords.h"
#include "Utils/Utils.h"

#include <optional>
#include <string>

class Preferences {
public:
    struct InitArgs {
        const Json* serverObjects = nullptr; // the cloud records keyed by file name, or nothing
    };

    // The defaults, then every entry of the cloud record under "preferencesdata.json", else of
    // the local file, copied over them. A source that is not a JSON object counts as absent.
    void initPreferences(const InitArgs& args);
    void initPreferences() { initPreferences(InitArgs{}); }
    // Stores the values (a JSON object of key -> value); writes the file unless deferred.
    void setPreferences(const Json& values, bool deferWrite = false);
    // The value, or nothing.
    std::optional<Json> getPreference(const std::string& key) const;
    void savePreferences() const;
    // For the save bundle: the file name and the record, without writing.
    SaveRecord savedPreferences() const;

    // The app goes to the background: the file is written (the engine's suspend listener). Not
    // before the preferences are loaded, so an early suspend cannot write defaults over them.
    void onSuspend() const {
        if (loaded_) savePreferences();
    }
    bool isLoaded() const { return loaded_; }

    bool soundOn() const; // `soundon` (the effects), true unless set to false
    // `musicon`, as `soundon` while unset: a player who turned all sound off before music had its
    // own switch keeps a silent game.
    bool musicOn() const;
    // `reducemotion`, false unless set to true: no drifting, falling or turning decoration, and
    // fades in place of shakes.
    bool reducedMotion() const;
    const Json& record() const { return record_; }

private:
    Json record_ = Json::object();
    bool loaded_ = false;
};

inline Preferences preferences;
