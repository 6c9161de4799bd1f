// The frame loop and the two backends: a window (any SDL video driver) and headless (SDL's
// offscreen driver: EGL on Mesa, no display). Both run the same GLES2 renderer.
#include "engine/app.h"

#include "engine/files.h"

#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_window.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <dlfcn.h>
#include <link.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace engine {

const char* systemEventName(SystemEvent e) {
    switch (e) {
    case SystemEvent::Start:
        return "applicationStart";
    case SystemEvent::Suspend:
        return "applicationSuspend";
    case SystemEvent::Resume:
        return "applicationResume";
    case SystemEvent::Exit:
        return "applicationExit";
    }
    return "";
}

#if defined(__SANITIZE_ADDRESS__)
// Leak checking in the sanitizer build: the GL driver keeps allocations until the process ends and
// is unloaded before the leak report, which then blames "unknown" code. Keeping every library that
// the context loaded in memory lets the checker see those allocations as the driver's, still held.
static void keepGLDriverLoaded() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name && *info->dlpi_name)
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}
#else
static void keepGLDriverLoaded() {}
#endif

namespace {

// Large blocks (decoded pictures, the GL driver's texture storage) get pages of their own and go
// back to the system when freed: glibc's default raises that threshold to the size of the last large
// block freed, after which every picture of that size lives in the heap and a long session's memory
// only grows. Fixed once, for the whole process.
void keepLargeBlocksMapped() {
#if defined(__GLIBC__)
    static const bool once [[maybe_unused]] = mallopt(M_MMAP_THRESHOLD, 256 * 1024) != 0;
#endif
}

// Gives the heap's free pages back after the renderer let go of large textures (a scene left).
void trimHeap() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

// Real time whose calendar starts at a chosen moment (--time with a window).
class ShiftedClock final : public Clock {
public:
    explicit ShiftedClock(int64_t epochAtStart) : shift_(epochAtStart - base_.epochSeconds()) {}
    double frameMs() const override { return base_.frameMs(); }
    int64_t epochSeconds() const override { return base_.epochSeconds() + shift_; }

private:
    SystemClock base_;
    int64_t shift_;
};
} // namespace

// Real time whose frame clock stands still while the frames hold for a file, so a tween or a
// timer goes on where it stood; the calendar keeps going.
class App::HoldClock final : public Clock {
public:
    explicit HoldClock(std::unique_ptr<Clock> base) : base_(std::move(base)) {}
    double frameMs() const override { return held_ ? heldAt_ : base_->frameMs() - heldMs_; }
    int64_t epochSeconds() const override { return base_->epochSeconds(); }
    void hold(bool on) {
        if (on == held_) return;
        if (on)
            heldAt_ = frameMs();
        else
            heldMs_ = base_->frameMs() - heldAt_;
        held_ = on;
    }

private:
    std::unique_ptr<Clock> base_;
    bool held_ = false;
    double heldAt_ = 0; // the frame time that stands while held
    double heldMs_ = 0; // real time spent held, in all
};

struct App::Backend {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    sdl::InputTranslator input;
    std::unique_ptr<sdl::WindowMemory> memory; // a desktop window only
    std::vector<InputEvent> scratch;
    bool sdlStarted = false;

    ~Backend() {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        if (sdlStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
};

App::App(AppConfig config)
    : config_(std::move(config)),
      native_(config_.options.headless ? NativeMode::Recorded : NativeMode::Desktop) {
    keepLargeBlocksMapped();
    // A file-size limit fails a save with an error the game reports, and the old file stays.
    files::ignoreFileSizeSignal();
    if (config_.options.headless || config_.options.driver) {
        auto v = std::make_unique<VirtualClock>();
        if (config_.options.time) v->setEpoch(*config_.options.time);
        virtual_ = v.get();
        clock_ = std::move(v);
    } else {
        std::unique_ptr<Clock> real;
        if (config_.options.time)
            real = std::make_unique<ShiftedClock>(*config_.options.time);
        else
            real = std::make_unique<SystemClock>();
        auto held = std::make_unique<HoldClock>(std::move(real));
        holdClock_ = held.get();
        clock_ = std::move(held);
    }
    timers_ = TimerScheduler(clock_->frameMs());
    renderer_ = std::make_unique<Renderer>(RendererConfig{.resourceRoot = config_.resourceRoot,
                                                          .canvasWidth = config_.canvasWidth,
                                                          .canvasHeight = config_.canvasHeight,
                                                          .defaultFont = config_.defaultFont});
    device_ = makeDeviceInfo(config_.options);
    storage_ =
        makeStorageFolders({.resourceRoot = config_.resourceRoot, .documents = config_.options.documents});
    if (!storage_.ok) print("WARNING: " + storage_.error);
}

App::~App() {
    if (renderer_) renderer_->dropGLObjects(backend_ && backend_->context);
    backend_.reset();
}

bool App::open() {
    backend_ = std::make_unique<Backend>();
    const bool headless = config_.options.headless;
    if (headless) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0"); // fingers arrive as fingers only
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error_ = std::string("cannot start video: ") + SDL_GetError();
        if (!headless)
            error_ +=
                "\nno display here: play headless with --headless --driver, or under a virtual display: "
                "xvfb-run -a ./build/dev/game/kestrelle";
        return false;
    }
    backend_->sdlStarted = true;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);

    int w = config_.options.screenWidth, h = config_.options.screenHeight;
    if (!headless) {
        // A phone-shaped window that fits the desktop: the canvas is letterboxed into whatever size.
        SDL_DisplayMode mode;
        if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && h > mode.h * 9 / 10) {
            const double k = mode.h * 0.9 / h;
            w = static_cast<int>(w * k);
            h = static_cast<int>(h * k);
        }
    }
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (!headless) flags |= SDL_WINDOW_RESIZABLE;
    const sdl::OpenPlace place = windowPlace(w, h);
    if (place.maximized) flags |= SDL_WINDOW_MAXIMIZED;
    const int x = place.centred ? int(SDL_WINDOWPOS_CENTERED) : place.rect.x;
    const int y = place.centred ? int(SDL_WINDOWPOS_CENTERED) : place.rect.y;
    backend_->window =
        SDL_CreateWindow(config_.title.c_str(), x, y, place.rect.width, place.rect.height, flags);
    if (!backend_->window) {
        error_ = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    if (backend_->memory) {
        backend_->memory->attach(backend_->window);
        if (place.fullScreen) backend_->memory->toggleFullScreen();
        setWindowIcon();
        addStateProvider([this](nlohmann::json& s) {
            if (backend_ && backend_->memory) s["window"] = backend_->memory->describe();
        });
    }
    backend_->context = SDL_GL_CreateContext(backend_->window);
    if (!backend_->context) {
        error_ = std::string("cannot make a GLES2 context: ") + SDL_GetError();
        return false;
    }
    SDL_GL_MakeCurrent(backend_->window, backend_->context);
    keepGLDriverLoaded();
    if (!headless) SDL_GL_SetSwapInterval(1);
    updateViewport();
    if (!renderer_->initGL()) {
        error_ = renderer_->lastError();
        return false;
    }
    return true;
}

sdl::OpenPlace App::windowPlace(int width, int height) {
    if (config_.options.headless || !storage_.ok) return {.rect = {0, 0, width, height}, .centred = true};
    backend_->memory = std::make_unique<sdl::WindowMemory>(storage_.pathFor(config_.windowPlacement));
    std::string why;
    auto saved = backend_->memory->load(&why);
    if (!why.empty()) print("WARNING: " + why);
    if (config_.options.screenGiven) return {.rect = {0, 0, width, height}, .centred = true}; // as asked
    return sdl::openPlace(saved, sdl::WindowMemory::displays(), width, height);
}

void App::setWindowIcon() {
    if (config_.windowIcon.empty() || config_.resourceRoot.empty()) return;
    const std::string path = config_.resourceRoot + "/" + config_.windowIcon;
    if (!files::exists(path)) return;
    if (SDL_Surface* icon = IMG_Load(path.c_str())) {
        SDL_SetWindowIcon(backend_->window, icon);
        SDL_FreeSurface(icon);
    }
}

void App::toggleFullScreen() {
    if (!backend_ || !backend_->memory) return;
    backend_->memory->toggleFullScreen();
    redrawAll_ = true;
}

void App::updateViewport() {
    if (!backend_ || !backend_->window) return;
    int dw = 0, dh = 0, ww = 0, wh = 0;
    SDL_GL_GetDrawableSize(backend_->window, &dw, &dh);
    SDL_GetWindowSize(backend_->window, &ww, &wh);
    const Viewport v = Viewport::letterbox(dw, dh, config_.canvasWidth, config_.canvasHeight);
    renderer_->setViewport(v);
    backend_->input.setGeometry(ww, wh, v);
    redrawAll_ = true; // a new size or an uncovered window shows whatever the buffer held
}

int App::onSystemEvent(std::function<void(SystemEvent)> listener) {
    systemListeners_.emplace_back(nextListener_, std::move(listener));
    return nextListener_++;
}

void App::removeSystemListener(int id) {
    std::erase_if(systemListeners_, [&](const auto& l) { return l.first == id; });
}

int App::onResize(std::function<void(int, int)> listener) {
    resizeListeners_.emplace_back(nextListener_, std::move(listener));
    return nextListener_++;
}

void App::removeResizeListener(int id) {
    std::erase_if(resizeListeners_, [&](const auto& l) { return l.first == id; });
}

void App::notifyResize(int width, int height) {
    const auto listeners = resizeListeners_; // a listener may remove itself
    for (const auto& [id, fn] : listeners)
        fn(width, height);
}

void App::sendSystemEvent(SystemEvent e) {
    const auto listeners = systemListeners_; // a listener may remove itself
    for (const auto& [id, fn] : listeners)
        fn(e);
}

void App::start() {
    if (started_) return;
    started_ = true;
    sendSystemEvent(SystemEvent::Start);
}

void App::suspend() {
    if (suspended_ || quit_) return;
    suspended_ = true;
    timers_.suspend();
    sendSystemEvent(SystemEvent::Suspend);
}

void App::resume() {
    if (!suspended_ || quit_) return;
    suspended_ = false;
    redrawAll_ = true;
    timers_.resumeAll(nowMs());
    sendSystemEvent(SystemEvent::Resume);
}

void App::quit() {
    if (quit_) return;
    if (!suspended_) suspend();
    sendSystemEvent(SystemEvent::Exit);
    quit_ = true;
    if (backend_ && backend_->memory && !backend_->memory->save())
        print("WARNING: cannot write " + storage_.pathFor(config_.windowPlacement));
}

void App::print(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
    capturePrinted(line);
}

void App::capturePrinted(const std::string& line) {
    log_.push_back(line);
    while (log_.size() > config_.logLines)
        log_.pop_front();
}

void App::pumpBackendEvents() {
    if (!backend_ || !backend_->sdlStarted) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            quit();
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            suspend();
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            resume();
            break;
        case SDL_APP_TERMINATING:
            quit();
            break;
        case SDL_RENDER_DEVICE_RESET:
            simulateContextLoss();
            break;
        case SDL_WINDOWEVENT:
            if (backend_->memory) backend_->memory->onWindowEvent(e.window);
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_EXPOSED)
                updateViewport();
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                int dw = 0, dh = 0;
                SDL_GL_GetDrawableSize(backend_->window, &dw, &dh);
                notifyResize(dw, dh);
            }
            break;
        default:
            backend_->scratch.clear();
            if (backend_->input.translate(e, nowMs(), backend_->scratch))
                for (const auto& ev : backend_->scratch)
                    input_.push_back(ev);
        }
    }
}

void App::runFrameSteps() {
    const double now = nowMs();
    pumpBackendEvents();
    if (native_.exitRequested() && !quit_) quit();
    native_.deliverDue(clock_->epochSeconds());
    // Only what was queued before this frame: events posted by a listener wait for the next one.
    for (size_t n = input_.size(); n > 0 && !input_.empty(); --n) {
        InputEvent e = input_.front();
        input_.pop_front();
        if (e.timeMs == 0) e.timeMs = now;
        if (e.kind == InputEvent::Kind::Key && e.key == KeyCode::FullScreen)
            toggleFullScreen(); // the window's own key, never the game's
        else if (client_ && !suspended_)
            client_->input(e);
    }
    if (suspended_) return; // a phone runs no frames in the background
    timers_.update(now);
    if (client_) {
        client_->updateTweens(now);
        client_->enterFrame(now);
    }
    if (renderer_->takeTrimRequest()) trimHeap();
}

void App::stepFrame(bool draw) {
    if (virtual_) {
        ++frameIndex_;
        virtual_->advanceMs(static_cast<double>(frameIndex_) * kFrameMs - virtual_->frameMs());
    }
    runFrameSteps();
    const bool changed = takeRedraw();
    frame_.drawn = changed;
    if (draw && changed) drawNow();
}

bool App::takeRedraw() {
    const bool changed = (client_ && client_->needsRedraw()) || redrawAll_;
    redrawAll_ = false;
    return changed;
}

void App::setRemoteFiles(RemoteFiles* files) {
    remoteFiles_ = files;
    renderer_->setRemoteFiles(files);
}

void App::advance(double ms) {
    pendingMs_ += std::max(0.0, ms);
    // A hair of tolerance: 1000 ms is exactly 60 frames even after rounding in the sums.
    while (pendingMs_ >= kFrameMs - 1e-6 && !quit_ && !holdingFrames()) {
        pendingMs_ -= kFrameMs;
        stepFrame(false);
    }
    if (pendingMs_ < 0) pendingMs_ = 0;
}

FrameInfo App::drawNow() {
    drawList_.clear();
    if (client_) client_->draw(drawList_, nowMs());
    if (!renderer_->hasGL()) {
        frame_.drawCalls = static_cast<int>(drawList_.batchCount());
        frame_.vertices = static_cast<int>(drawList_.vertices().size());
        return frame_;
    }
    const FrameStats s = renderer_->render(drawList_, nowMs() / 1000.0);
    // Headless there is no swap to end the frame: the GL is told to start on it at once, so each
    // frame is done as on a screen and nothing of it (or of the textures it used) waits for a later one.
    if (isHeadless()) renderer_->flush();
    frame_.drawCalls = s.drawCalls;
    frame_.vertices = s.vertices;
    return frame_;
}

ScreenshotResult App::screenshot(const std::string& path) {
    if (!renderer_->hasGL()) return {false, "no GL context"};
    drawNow();
    auto r = renderer_->screenshot(path);
    if (backend_ && backend_->window && !isHeadless()) SDL_GL_SwapWindow(backend_->window);
    return r;
}

bool App::simulateContextLoss() {
    if (!backend_ || !backend_->window) return false;
    renderer_->dropGLObjects(backend_->context != nullptr);
    if (backend_->context) SDL_GL_DeleteContext(backend_->context);
    backend_->context = SDL_GL_CreateContext(backend_->window);
    if (!backend_->context) {
        print(std::string("WARNING: cannot make a new GL context: ") + SDL_GetError());
        return false;
    }
    SDL_GL_MakeCurrent(backend_->window, backend_->context);
    const bool ok = renderer_->rebuildGLObjects();
    redrawAll_ = true;
    if (!ok) print("WARNING: " + renderer_->lastError());
    return ok;
}

LoopStep App::runLoopStep() {
    if (quit_) return {.quit = true};
    const bool hold = holdingFrames();
    if (holdClock_) holdClock_->hold(hold);
    if (hold) return {.waitMs = 50}; // events wait in the backend's queue until the file is here
    runFrameSteps();
    if (quit_) return {.quit = true};
    if (suspended_) return {.waitMs = 1000}; // in the background there is no surface to draw on
    const bool animating = client_ && client_->animating();
    const bool changed = takeRedraw();
    frame_.drawn = changed;
    if (changed) {
        drawNow();
        if (backend_ && backend_->window) SDL_GL_SwapWindow(backend_->window);
    }
    if (animating || changed || !input_.empty()) return {.busy = true};
    // A still screen: sleep until an event arrives or the next timer is due.
    const double due = timers_.nextDueMs();
    int wait = 1000;
    if (due >= 0) wait = static_cast<int>(std::clamp(std::ceil(due - nowMs()), 1.0, 1000.0));
    return {.waitMs = wait};
}

int App::run() {
    start();
    while (!quit_) {
        const double frameStart = nowMs();
        const LoopStep step = runLoopStep();
        if (step.quit) break;
        if (step.busy) {
            // Keep the frame rate even where the swap does not wait for the display.
            const double left = kFrameMs - (nowMs() - frameStart);
            if (left > 1) SDL_Delay(static_cast<Uint32>(left));
            continue;
        }
        SDL_WaitEventTimeout(nullptr, step.waitMs);
    }
    return 0;
}

} // namespace engine
