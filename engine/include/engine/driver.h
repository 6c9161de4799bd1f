// driver.h — the test driver: a line protocol that plays the app like a finger, on virtual time.
//
// One command per line in; exactly one JSON object per line out ({"ok":true,...} or
// {"ok":false,"error":"..."}). A blank line, or one whose first word starts with "#", runs nothing
// and is answered {"ok":true,"skipped":"blank"|"comment"}. Coordinates are canvas units. Commands: advance
// MS, tap X Y, touch PHASE ID X Y, drag X1 Y1 X2 Y2 MS, pinch CX CY D1 D2 MS, key back|f11, suspend, resume,
// clock EPOCH|+SECONDS|-SECONDS, find NAME, tapon NAME, controls, texts, state, screenshot PATH, service NAME
// ARGS…, quit. `key f11` is the full-screen key (F11 or Alt+Enter on a desktop): it goes through the window's
// own input path.
//
// find NAME: {"objects":[{name, x, y, width, height, visible, takesTaps, touch}]}: x, y the centre and
// width, height the size of its drawn content on the canvas; touch {x, y, width, height} the area
// where a tap reaches what takes a tap at its centre (a button's grown touch area), null when
// nothing of it does. controls: {"controls":[...]} the same for every shown named object that takes
// taps. texts: {"texts":[{text, owner, fontSize, size, x, y, width, height}]} every shown text, size
// the font size times the vertical scale to the canvas, owner the nearest named object holding it.
//
// Notes: under runStdio the app's own standard output (printf, std::cout) is diverted to
// standard error and kept in the printed lines, so nothing but answers reaches the reader.
#pragma once

#include "engine/app.h"

#include <functional>
#include <istream>
#include <string>
#include <vector>

namespace engine {

class Driver {
public:
    explicit Driver(App& app);
    ~Driver();
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    // One line; its answer without a line break.
    std::string handle(const std::string& line);
    nlohmann::json command(const std::vector<std::string>& words);
    bool finished() const { return app_.hasQuit(); }

    // Reads commands until the end of input or quit; answers through `write`.
    int run(std::istream& in, const std::function<void(const std::string&)>& write);
    // run() on standard input and output, with the app's standard output diverted.
    int runStdio();

    // The engine's part of `state` (time, frame, log, native, notifications), then every provider.
    nlohmann::json state();

private:
    void tapAt(float x, float y);
    void frames(double ms);
    void drainCaptured();

    App& app_;
    int capturedFd_ = -1; // read end of the pipe that replaced standard output
    int answerFd_ = -1;   // the real standard output
    std::string partial_;
};

std::vector<std::string> splitWords(const std::string& line);

} // namespace engine
