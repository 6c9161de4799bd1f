// startup_run.h — one start of the game model over files of the caller's choosing: the loading
// chain, the merge into fresh objects and a save, the way the preload scene and the first suspend
// run them. The fuzz targets of the saved and shipped data files and their regression test share it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fuzzrun {

// The outside file the bytes replace; every other file is the known good set.
enum class Input {
    levelData,     // GameResources/dataobjects.json (shipped)
    texts,         // GameResources/interface_en.json (shipped)
    gameObjects,   // documents/gameobjects.json
    economy,       // documents/economyobjects.json
    preferences,   // documents/preferencesdata.json
    purchases,     // documents/iapdata.json
    analytics,     // documents/analdata.json
    cloudDocument, // the cloud's "player_save" document
    cloudValues,   // the cloud's key-value store
};

// The input's file name as the regression fixtures' folders are named.
const char* inputName(Input input);
std::optional<Input> inputByName(std::string_view name);
const std::vector<Input>& allInputs();

struct Outcome {
    bool started = false;                         // the loading chain ran its callback
    std::optional<std::string> failure;           // why the start stopped (level data only)
    std::vector<std::string> printedLines;        // what the game printed on the way
    std::optional<std::string> inputAfterLoad;    // the fuzzed file's bytes once loading was done
    std::vector<std::string> unreadableAfterSave; // written documents that do not parse
};

// `scratch` is emptied and filled with resources, documents and a cloud folder; the known good
// files come from the test fixtures of the source tree at `sourceDir`.
Outcome runStartup(Input input, std::string_view bytes, const std::string& scratch,
                   const std::string& sourceDir);

} // namespace fuzzrun
