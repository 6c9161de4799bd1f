/*
 * Holds the settings as one JSON record in memory, made of the configured defaults with saved
 * values laid over them. Changes go into the record first, and a deferred one stays in memory
 * until a later write of the whole record. The switches read the record at each call.
 */
#include "GameModel/Preferences.h"

#include "GameModel/ServiceConfigs.h"
#include "Utils/preferences.h"

namespace {
const std::string& fileName() {
    return serviceConfigs._files.preferences;
}
} // namespace

void Preferences::initPreferences(const InitArgs& args) {
    Json record = serviceConfigs.preferences();
    std::optional<Json> source;
    if (args.serverObjects && args.serverObjects->is_object()) {
        const auto it = args.serverObjects->find(fileName());
        if (it != args.serverObjects->end() && it->is_object()) source = *it;
    }
    // The local file is read only when the cloud has no usable record; the two are never merged.
    if (!source) source = preferencesStore::readRecord(fileName());
    if (source)
        for (const auto& [key, value] : source->items())
            record[key] = value;
    record_ = std::move(record);
    loaded_ = true;
}

void Preferences::setPreferences(const Json& values, bool deferWrite) {
    if (!values.is_object()) return;
    for (const auto& [key, value] : values.items())
        record_[key] = value;
    if (!deferWrite) savePreferences();
}

std::optional<Json> Preferences::getPreference(const std::string& key) const {
    // A stored null counts as no value.
    const auto it = record_.find(key);
    if (it == record_.end() || it->is_null()) return std::nullopt;
    return *it;
}

void Preferences::savePreferences() const {
    preferencesStore::writeRecord(fileName(), record_);
}

SaveRecord Preferences::savedPreferences() const {
    return {.fileName = fileName(), .contents = record_};
}

bool Preferences::soundOn() const {
    const auto value = getPreference("soundon");
    // Only a boolean false turns the sound off; a value of another type leaves it on.
    return !(value && value->is_boolean() && !value->get<bool>());
}

bool Preferences::musicOn() const {
    const auto value = getPreference("musicon");
    if (value && value->is_boolean()) return value->get<bool>();
    return soundOn();
}

bool Preferences::reducedMotion() const {
    const auto value = getPreference("reducemotion");
    return value && value->is_boolean() && value->get<bool>();
}
