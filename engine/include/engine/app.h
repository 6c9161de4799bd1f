// app.h — the engine context: backend (window or headless), clock, timers, renderer, device,
// storage, native stand-ins, system events and the frame loop.
//
// Each frame, in order: input events → due timers → tweens → enter-frame listeners → render.
// Frames are 1000/60 ms apart on the frame clock. Headless (or under the driver) the clock is
// virtual: advance(ms) runs exactly that many frames without drawing; a frame is drawn only for a
// screenshot or when frame figures are asked for. With a window, a frame is drawn only when
// something visible changed; otherwise the loop sleeps until the next event or due timer.
//
// Notes: the display tree plugs in through FrameClient, so this layer knows nothing of it.
// Dependencies: SDL2 (video, events), the renderer, engine_core.
#pragma once

#include "engine/clock.h"
#include "engine/device.h"
#include "engine/draw_list.h"
#include "engine/native.h"
#include "engine/remote_files.h"
#include "engine/renderer.h"
#include "engine/storage.h"
#include "engine/timers.h"

#include <nlohmann/json.hpp>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

namespace sdl {
struct OpenPlace;
}

enum class InputPhase : uint8_t { Began, Moved, Ended, Cancelled };
// Back: Escape or a phone's back key. FullScreen: F11 or Alt+Enter; the window takes it itself.
enum class KeyCode : uint8_t { Back, FullScreen };

// One event of the backend's input queue, in canvas units and frame time.
struct InputEvent {
    enum class Kind : uint8_t { Touch, Key } kind = Kind::Touch;
    InputPhase phase = InputPhase::Began;
    int64_t id = 1; // the finger; the mouse is finger 1
    float x = 0, y = 0;
    double timeMs = 0;
    KeyCode key = KeyCode::Back;

    static InputEvent touch(InputPhase p, int64_t id, float x, float y, double t = 0) {
        return {Kind::Touch, p, id, x, y, t, KeyCode::Back};
    }
    static InputEvent backKey(double t = 0) { return keyPress(KeyCode::Back, t); }
    static InputEvent keyPress(KeyCode k, double t = 0) {
        return {Kind::Key, InputPhase::Began, 0, 0, 0, t, k};
    }
};

enum class SystemEvent : uint8_t { Start, Suspend, Resume, Exit };
const char* systemEventName(SystemEvent e); // "applicationStart", "applicationSuspend", ...

// A rectangle on the canvas by its centre.
struct CanvasArea {
    float x = 0, y = 0, width = 0, height = 0;
};

struct NamedObject {
    std::string name;
    float x = 0, y = 0;          // centre, canvas units
    float width = 0, height = 0; // canvas units
    bool visible = false;        // shown on screen (it and its ancestors visible, alpha above 0)
    bool takesTaps = false;      // a tap at its centre would reach it (or one of its listeners)
    // Where a tap reaches what takes the tap at its centre (a button's touch area, else the
    // listener's bounds); none when nothing of it takes that tap.
    std::optional<CanvasArea> touch;
};

// A text on screen as the player reads it.
struct ShownText {
    std::string text;
    std::string owner;  // the nearest named object holding it (or itself), "" for none
    float fontSize = 0; // as set
    float size = 0;     // rendered: the font size times the vertical scale to the canvas
    CanvasArea bounds;  // its laid-out box on the canvas
};

// What the frame loop drives: the display tree, its input dispatch, tweens and scenes.
class FrameClient {
public:
    virtual ~FrameClient() = default;
    virtual void input(const InputEvent& e) = 0;
    virtual void updateTweens(double nowMs) = 0;
    virtual void enterFrame(double nowMs) = 0;
    virtual bool needsRedraw() = 0;                     // something visible changed since the last draw
    virtual bool animating() const = 0;                 // tweens or transitions are running
    virtual void draw(DrawList& out, double nowMs) = 0; // emits the frame; clears the dirty state
    virtual std::vector<NamedObject> find(const std::string& name) = 0;
    // Every shown named object that takes taps at its centre, in drawing order.
    virtual std::vector<NamedObject> controls() = 0;
    // Every shown text that is not blank, in drawing order.
    virtual std::vector<ShownText> texts() = 0;
};

struct FrameInfo {
    bool drawn = false;
    int drawCalls = 0;
    int vertices = 0;
};

// What one pass of the window loop asks of the loop around it.
struct LoopStep {
    bool quit = false; // the app has ended
    bool busy = false; // something moves or waits to be handled: the next frame follows at the frame rate
    int waitMs = 0;    // otherwise: the loop may sleep this long unless an event comes first
};

struct AppConfig {
    LaunchOptions options;
    std::string resourceRoot;
    std::string title = "Kestrelle";
    float canvasWidth = 750, canvasHeight = 1334;
    size_t logLines = 200; // printed lines kept for the driver
    std::string defaultFont = "/usr/share/fonts/truetype/crosextra/Carlito-Bold.ttf"; // texts without a font
    std::string windowIcon = "icons/128x128.png"; // in the resource root; the window's icon when there
    std::string windowPlacement = "window.json";  // in the documents folder; where the window was left
};

// A `service NAME ARGS…` handler: steers a stand-in; answers a JSON object ({"ok":...} added).
using ServiceHandler = std::function<nlohmann::json(const std::vector<std::string>& args)>;
using StateProvider = std::function<void(nlohmann::json& state)>;

class App {
public:
    explicit App(AppConfig config);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // Opens the window or the offscreen surface and the GL context; false with error().
    bool open();
    const std::string& error() const { return error_; }
    bool isHeadless() const { return config_.options.headless; }
    bool usesVirtualTime() const { return virtual_ != nullptr; }

    Clock& clock() { return *clock_; }
    VirtualClock* virtualClock() { return virtual_; } // null on real time
    TimerScheduler& timers() { return timers_; }
    Renderer& renderer() { return *renderer_; }
    Resources& resources() { return *renderer_; }
    Native& native() { return native_; }
    const DeviceInfo& device() const { return device_; }
    const StorageFolders& storage() const { return storage_; }
    const AppConfig& config() const { return config_; }
    double nowMs() const { return clock_->frameMs(); }

    void setClient(FrameClient* client) { client_ = client; }
    FrameClient* client() const { return client_; }

    // System events: start is sent by run() (or start()), the others as they happen.
    int onSystemEvent(std::function<void(SystemEvent)> listener);
    void removeSystemListener(int id);
    // The window's drawable changed size (pixels); the backend calls notifyResize.
    int onResize(std::function<void(int width, int height)> listener);
    void removeResizeListener(int id);
    void notifyResize(int width, int height);
    void start();
    void suspend();
    void resume();
    bool isSuspended() const { return suspended_; }
    // Ends the app as a phone does: suspend (when running), then exit. The loop stops.
    void quit();
    bool hasQuit() const { return quit_; }

    // Input goes through one queue, from the backend and from the driver alike; it is dispatched
    // at the start of the next frame.
    void postInput(const InputEvent& e) { input_.push_back(e); }

    // One frame on the frame clock: moves it by a frame (virtual time) and runs the frame's steps;
    // draws when `draw` is set.
    void stepFrame(bool draw);
    // Runs `ms` of virtual time frame by frame (a part frame is kept for the next call). While
    // frames hold for a file, the time is kept too and runs once they go on (advance(0)).
    void advance(double ms);
    double owedMs() const { return pendingMs_; }
    // Draws the current frame (without moving time) and returns its figures.
    FrameInfo drawNow();
    const FrameInfo& lastFrame() const { return frame_; }
    // What the last drawn frame handed the renderer (kept until the next draw).
    const DrawList& lastDrawList() const { return drawList_; }
    ScreenshotResult screenshot(const std::string& path);
    // The window loop (real time), until quit. Headless, use advance/stepFrame or the driver.
    int run();
    // One pass of the window loop: the frame's steps on real time and a draw when something
    // visible changed. run() is these passes with its sleeps between; a web page calls it from its
    // own animation frames. While a file a screen waits for is on its way, the pass does nothing and
    // the frame clock stands still.
    LoopStep runLoopStep();
    // Something the display tree does not know of changed what the screen shows (a picture's
    // pixels arrived): the next frame is drawn.
    void requestRedraw() { redrawAll_ = true; }

    // Resource files that are listed but not here yet (a web page's); null when every file is on
    // the device. Shared with the renderer. Not owned; must outlive the app's frames.
    void setRemoteFiles(RemoteFiles* files);
    RemoteFiles* remoteFiles() const { return remoteFiles_; }

    // Full screen on and off (F11); nothing headless.
    void toggleFullScreen();

    // Drops every GL object and makes a new context, as when a phone gives the context back.
    bool simulateContextLoss();

    // Diagnostics: to standard error, and kept (the last logLines) for the driver's state.
    void print(const std::string& line);
    const std::deque<std::string>& printed() const { return log_; }
    // Lines the app wrote to standard output go here too when the driver captures it.
    void capturePrinted(const std::string& line);

    void registerService(const std::string& name, ServiceHandler handler) {
        services_[name] = std::move(handler);
    }
    const std::map<std::string, ServiceHandler>& services() const { return services_; }
    // Asked for a name no handler is registered under (e.g. the app's own steering registry).
    void setServiceFallback(
        std::function<nlohmann::json(const std::string& name, const std::vector<std::string>& args)> f) {
        serviceFallback_ = std::move(f);
    }
    const auto& serviceFallback() const { return serviceFallback_; }
    void addStateProvider(StateProvider provider) { stateProviders_.push_back(std::move(provider)); }
    const std::vector<StateProvider>& stateProviders() const { return stateProviders_; }

    static constexpr double kFrameMs = 1000.0 / 60.0;

private:
    struct Backend;
    void runFrameSteps();
    void sendSystemEvent(SystemEvent e);
    void pumpBackendEvents();
    void updateViewport();
    sdl::OpenPlace windowPlace(int width, int height); // where the window opens; starts its memory
    void setWindowIcon();
    bool takeRedraw(); // whether this frame must be drawn; clears the engine's own reasons
    bool holdingFrames() const { return remoteFiles_ && remoteFiles_->holding(); }

    AppConfig config_;
    std::unique_ptr<Clock> clock_;
    VirtualClock* virtual_ = nullptr;
    class HoldClock;
    HoldClock* holdClock_ = nullptr; // real time: stands still while frames hold for a file
    RemoteFiles* remoteFiles_ = nullptr;
    TimerScheduler timers_;
    std::unique_ptr<Renderer> renderer_;
    Native native_;
    DeviceInfo device_;
    StorageFolders storage_;
    std::unique_ptr<Backend> backend_;
    FrameClient* client_ = nullptr;
    DrawList drawList_;
    FrameInfo frame_;
    std::deque<InputEvent> input_;
    std::vector<std::pair<int, std::function<void(SystemEvent)>>> systemListeners_;
    std::vector<std::pair<int, std::function<void(int, int)>>> resizeListeners_;
    int nextListener_ = 1;
    std::map<std::string, ServiceHandler> services_;
    std::function<nlohmann::json(const std::string&, const std::vector<std::string>&)> serviceFallback_;
    std::vector<StateProvider> stateProviders_;
    std::deque<std::string> log_;
    std::string error_;
    int64_t frameIndex_ = 0;
    double pendingMs_ = 0;
    bool started_ = false, suspended_ = false, quit_ = false;
    bool redrawAll_ = true; // the first frame, a resize, an uncovered window, a new GL context
};

} // namespace engine
