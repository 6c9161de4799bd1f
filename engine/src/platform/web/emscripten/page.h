// page.h — the app inside a web page.
//
// The page's script (web/kestrelle-page.js) owns the browser side: it fetches the resources,
// keeps the saved files in the browser's storage, runs the frame loop on animation frames and
// turns the page's lifecycle into the app's: hidden or left is a phone's suspend (the game saves),
// shown again is resume, the browser's back gesture is the back key, the first touch lets sound
// play. This side answers it: one loop pass per call, the lifecycle events, the files that
// arrived, and the test driver as a function of one line (virtual time, as --driver runs it).
//
// Notes: runMain hands over to runPage, which builds the app, the engine and the Page (before the
// game's setup, so the renderer and the audio know the files still to come) and serves the page:
// main returns to the browser, whose unwinding frees the stack above main's own frame, so all of
// them live on the heap for the page's lifetime. Dependencies: emscripten, the driver.
#pragma once

#include "platform/web/page_files.h"

#include "engine/driver.h"
#include "engine/engine.h"

#include <memory>
#include <string>

namespace engine::web {

// runMain's part on a web page: opens the app, runs the game's setup and serves the page; returns
// only when the app cannot start (1).
int runPage(const LaunchOptions& options, const GameEntry& entry);

class Page {
public:
    Page(App& app, Engine& engine);
    Page(const Page&) = delete;
    Page& operator=(const Page&) = delete;

    // Starts the app and gives the page to the script; does not return (the browser runs on).
    [[noreturn]] void serve(bool driver);

    // The script's calls (through the kestrelle_* functions).
    LoopStep frame();
    void suspend() { app_.suspend(); }
    void resume() { app_.resume(); }
    void back() { app_.postInput(InputEvent::backKey()); }
    // The player's answer to an alert the page showed for the app (button from 1).
    void answerAlert(uint64_t id, int button) { app_.native().answerAlert(id, button); }
    // One driver line; the answer stays valid until the next call. "screenshot" (with or without
    // a path) answers the frame as PNG data too.
    const std::string& drive(const std::string& line);
    // Virtual time that a driver command could not run yet (its frames held for a file); the
    // script runs it once the file is here (continueDriving).
    double owedMs() const { return app_.owedMs() >= App::kFrameMs - 1e-6 ? app_.owedMs() : 0; }
    void continueDriving();
    // On virtual time the canvas shows what the driver made of the frame when asked (the script
    // asks once per animation frame after driver commands).
    void present();
    // For the script: the scene shown, whether a change runs, frames holding, the app ended, the
    // alerts waiting for an answer.
    const std::string& status();
    PageFiles& files() { return files_; }

private:
    void drawToCanvas();

    App& app_;
    Engine& engine_;
    PageFiles files_;
    std::unique_ptr<Driver> driver_;
    std::string answer_;
    std::string status_;
};

} // namespace engine::web
