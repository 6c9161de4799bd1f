// remote_files.h — resource files that are listed but not on this device yet.
//
// A web page starts with only what its first screens need; the rest of the resources arrive
// when a screen asks for them. The renderer and the audio backend ask here before giving up on a
// missing file: a listed file comes with the facts its users need before its bytes (an image's
// pixel size, a sound's length), and is fetched. While a file fetched for the screen is on its
// way the app holds its frames (no input, timers or tweens run, and the frame clock stands
// still), so nothing plays on with a blank picture.
//
// Notes: desktop builds have none (App::remoteFiles() is null). Paths are the resolved file
// names the renderer and the audio open.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace engine {

enum class FetchPriority : uint8_t {
    Screen,    // a screen waits for it: frames hold until it arrives (or fails)
    Background // wanted soon (sounds, the next pictures); nothing waits
};

struct RemoteFileFacts {
    uint64_t bytes = 0;
    int width = 0, height = 0; // images: pixels
    double lengthMs = 0;       // sounds: the length of one play
};

class RemoteFiles {
public:
    virtual ~RemoteFiles() = default;
    // The facts of a file that is listed but not here yet; nothing for a file that is here or
    // unknown.
    virtual std::optional<RemoteFileFacts> facts(const std::string& file) const = 0;
    // Asks for a listed file (once; a second ask joins the first, and may raise its priority);
    // `arrived` runs on the main thread once the file is here. A screen's fetch that keeps failing
    // (no network) stops holding the frames and goes on trying in the background.
    virtual void fetch(const std::string& file, FetchPriority priority,
                       std::function<void()> arrived = {}) = 0;
    // A fetch with FetchPriority::Screen is on its way.
    virtual bool holding() const = 0;
};

} // namespace engine
