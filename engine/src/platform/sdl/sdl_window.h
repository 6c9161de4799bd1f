// sdl_window.h — the desktop window's habits: it opens where and as large as it was left, and F11
// (or Alt+Enter) toggles full screen.
//
// The placement is a small JSON file beside the saved progress ("window.json" in the documents
// folder), written safely when the app ends. A saved place is used only while enough of the window's
// top strip still lies on one of the displays to grab it; otherwise the window opens centred, at
// the saved size shrunk to fit. Full screen is the desktop's size (no mode change); the size kept
// is always the windowed one, so leaving full screen in the next run gives the old window back.
//
// Dependencies: SDL2 video, engine_core's safe writes.
#pragma once

#include <SDL2/SDL_events.h>
#include <SDL2/SDL_video.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace engine::sdl {

struct ScreenRect {
    int x = 0, y = 0, width = 0, height = 0; // desktop coordinates (points)
};

struct WindowPlacement {
    ScreenRect rect; // the windowed place, even while maximised or full screen
    bool maximized = false;
    bool fullScreen = false;
};

// The smallest window kept; a smaller saved size reads as this.
constexpr int kMinWindowWidth = 160, kMinWindowHeight = 240;
// The share of the display a first window may take, leaving room for its frame and the desktop's.
constexpr double kFirstFit = 0.9;
// How much of the window's top strip must lie on a display for the saved place to count.
constexpr int kGrabWidth = 64, kGrabHeight = 32;

// The placement in a saved file; nothing when it is not a placement (one line says why in `why`).
std::optional<WindowPlacement> parsePlacement(const std::string& text, std::string* why = nullptr);
std::string placementJson(const WindowPlacement& p);

// Where to open: `saved` on its display when its top strip can be grabbed there, else centred on
// the first display at the saved size (shrunk to the display). Displays are usable bounds.
// `fallback` is the size when nothing was saved, scaled down to fit the first display.
struct OpenPlace {
    ScreenRect rect;
    bool centred = false; // rect.x and rect.y are to be ignored: centre on the first display
    bool maximized = false, fullScreen = false;
};
OpenPlace openPlace(const std::optional<WindowPlacement>& saved, const std::vector<ScreenRect>& displays,
                    int fallbackWidth, int fallbackHeight);

// Follows one window: remembers its windowed place as it moves and resizes, toggles full screen,
// and reads and writes the placement file.
class WindowMemory {
public:
    explicit WindowMemory(std::string path) : path_(std::move(path)) {}

    // The saved placement, or nothing (a bad file is reported through `print`-style `why`).
    std::optional<WindowPlacement> load(std::string* why = nullptr) const;
    // The usable bounds of every display now connected.
    static std::vector<ScreenRect> displays();

    // The window was created: its place is the one to keep until it moves or resizes.
    void attach(SDL_Window* window);
    // A window event: keeps the windowed place while the window is neither maximised nor full screen.
    void onWindowEvent(const SDL_WindowEvent& e);
    void toggleFullScreen();
    bool isFullScreen() const;
    WindowPlacement current() const;
    // For the driver's state: the window as it is now (x, y, width, height, fullScreen, maximized)
    // and the windowed place that would be saved.
    nlohmann::json describe() const;
    // Writes the placement file; false when it could not be written (the old one stays).
    bool save() const;

private:
    void track();
    std::string path_;
    SDL_Window* window_ = nullptr;
    ScreenRect windowed_;
};

} // namespace engine::sdl
