/*
 * Converts a desktop window's place to JSON and back, works out where a new window opens, and
 * follows the live window in between. A placement read by load, together with the list from
 * displays, is what openPlace needs to choose a position. attach has to come before tracking,
 * toggling or saving, since those do nothing while window_ is null. From then on windowed_ holds
 * the last known ordinary place, and current falls back on it whenever the window is full screen,
 * maximised or minimised. save writes what current returns.
 */
#include "platform/sdl/sdl_window.h"

#include "engine/files.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine::sdl {

namespace {

// Accepts only JSON integers from -100000 to 100000; 12.0 is a float and is refused. `out` is left
// untouched on failure.
bool intField(const nlohmann::json& j, const char* key, int& out) {
    const auto it = j.find(key);
    if (it == j.end() || !it->is_number_integer()) return false;
    // Large unsigned values are refused before the signed read: 18446744073709551615 would turn
    // into -1 as an int64_t and pass the range test below.
    if (it->is_number_unsigned() && it->get<uint64_t>() > 100000) return false;
    const int64_t v = it->get<int64_t>();
    if (v < -100000 || v > 100000) return false;
    out = static_cast<int>(v);
    return true;
}

// A missing key or a value of another type reads as false, so a file with only the four numbers is
// still a valid placement.
bool boolField(const nlohmann::json& j, const char* key) {
    const auto it = j.find(key);
    return it != j.end() && it->is_boolean() && it->get<bool>();
}

// The area two rectangles share.
ScreenRect overlap(const ScreenRect& a, const ScreenRect& b) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    // Rectangles that lie apart would give negative sizes, so these stop at 0. Spans 0..100 and
    // 150..200 give x0 = 150 and x1 = 100, hence width 0.
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

} // namespace

std::optional<WindowPlacement> parsePlacement(const std::string& text, std::string* why) {
    const auto fail = [&](const char* reason) -> std::optional<WindowPlacement> {
        if (why) *why = reason;
        return std::nullopt;
    };
    // With exceptions off, malformed text yields a discarded value, which is not an object, so the
    // next check covers both bad syntax and a wrong top-level type.
    const auto j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object()) return fail("not a JSON object");
    WindowPlacement p;
    if (!intField(j, "x", p.rect.x) || !intField(j, "y", p.rect.y) || !intField(j, "width", p.rect.width) ||
        !intField(j, "height", p.rect.height))
        return fail("x, y, width and height must be whole numbers");
    // Must come before the minimums are applied, or a zero or negative size would be raised to 160
    // by 240 and accepted.
    if (p.rect.width <= 0 || p.rect.height <= 0) return fail("the size must be positive");
    p.rect.width = std::max(p.rect.width, kMinWindowWidth);
    p.rect.height = std::max(p.rect.height, kMinWindowHeight);
    p.maximized = boolField(j, "maximized");
    p.fullScreen = boolField(j, "fullScreen");
    return p;
}

// The keys must match those parsePlacement looks up; renaming one here makes saved files
// unreadable or silently drops a flag.
std::string placementJson(const WindowPlacement& p) {
    return nlohmann::json{{"x", p.rect.x},
                          {"y", p.rect.y},
                          {"width", p.rect.width},
                          {"height", p.rect.height},
                          {"maximized", p.maximized},
                          {"fullScreen", p.fullScreen}}
               .dump(1) +
           "\n";
}

OpenPlace openPlace(const std::optional<WindowPlacement>& saved, const std::vector<ScreenRect>& displays,
                    int fallbackWidth, int fallbackHeight) {
    OpenPlace place{.rect = {0, 0, fallbackWidth, fallbackHeight}, .centred = true};
    if (!saved) {
        // A first start: the canvas's shape, as large as fits the display with room for the frame.
        if (!displays.empty() && fallbackWidth > 0 && fallbackHeight > 0) {
            // The 1.0 keeps the window from growing past the fallback size. For a 750 x 1334
            // canvas on a 1920 x 1040 display the ratios are 2.304 and about 0.702, so the height
            // decides and the window becomes 526 x 936.
            const double fit = std::min({1.0, displays.front().width * kFirstFit / fallbackWidth,
                                         displays.front().height * kFirstFit / fallbackHeight});
            place.rect.width = std::max(kMinWindowWidth, static_cast<int>(std::lround(fallbackWidth * fit)));
            place.rect.height =
                std::max(kMinWindowHeight, static_cast<int>(std::lround(fallbackHeight * fit)));
        }
        return place;
    }
    // The flags are carried over even when the saved position turns out to be unusable below; only
    // the rectangle changes then.
    place.maximized = saved->maximized;
    place.fullScreen = saved->fullScreen;
    place.rect = saved->rect;
    // The top strip is where a window is grabbed: it must be reachable on one display.
    const ScreenRect strip{saved->rect.x, saved->rect.y, saved->rect.width, kGrabHeight};
    for (const auto& d : displays) {
        const ScreenRect o = overlap(strip, d);
        // The strip is exactly kGrabHeight tall, so all of its height must be on this display: a
        // saved y of -1 on a display starting at 0 leaves 31 and fails. Across, on a display 1920
        // wide, a 400-wide window at x = 1856 shows 64 and passes, while x = 1860 shows 60 and
        // fails. Parts on different displays are not added up.
        if (o.width >= std::min(kGrabWidth, saved->rect.width) && o.height >= kGrabHeight) {
            place.centred = false;
            return place;
        }
    }
    // Off every screen (a monitor unplugged, a smaller desktop): centred, shrunk to fit.
    if (!displays.empty()) {
        // The minimum is applied last, so it wins over a display smaller than it. rect.x and
        // rect.y keep their saved values here, but centred is still true and tells the caller to
        // ignore them.
        place.rect.width = std::max(kMinWindowWidth, std::min(place.rect.width, displays.front().width));
        place.rect.height = std::max(kMinWindowHeight, std::min(place.rect.height, displays.front().height));
    }
    return place;
}

std::optional<WindowPlacement> WindowMemory::load(std::string* why) const {
    const auto text = files::readFile(path_);
    if (!text) return std::nullopt; // never saved: not worth a line
    auto p = parsePlacement(*text, why);
    // parsePlacement has already put its reason in `why`; this adds the path and the consequence.
    // A file that could not be read returned earlier and leaves `why` as it was.
    if (!p && why) *why = path_ + ": " + *why + "; the window opens at its default place";
    return p;
}

std::vector<ScreenRect> WindowMemory::displays() {
    std::vector<ScreenRect> out;
    const int n = SDL_GetNumVideoDisplays();
    for (int i = 0; i < n; ++i) {
        SDL_Rect r;
        // The full bounds stand in when the usable ones cannot be had. A display that gives
        // neither is skipped, so positions in the result need not match SDL's display indices. An
        // error from SDL_GetNumVideoDisplays is negative and gives an empty list.
        if (SDL_GetDisplayUsableBounds(i, &r) == 0 || SDL_GetDisplayBounds(i, &r) == 0)
            out.push_back({r.x, r.y, r.w, r.h});
    }
    return out;
}

void WindowMemory::attach(SDL_Window* window) {
    window_ = window;
    // Cleared first so that attaching null leaves no place from an earlier window behind.
    windowed_ = {};
    if (!window_) return;
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_, &windowed_.width, &windowed_.height);
}

void WindowMemory::track() {
    if (!window_) return;
    const Uint32 flags = SDL_GetWindowFlags(window_);
    // In these states SDL's position and size are not the ordinary ones, and storing them would
    // lose the place to return to.
    if (flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)) return;
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_, &windowed_.width, &windowed_.height);
}

void WindowMemory::onWindowEvent(const SDL_WindowEvent& e) {
    if (!window_ || e.windowID != SDL_GetWindowID(window_)) return;
    // Restoring counts too, because the window may come back to its ordinary state; track checks
    // the flags itself, so an event sent while maximised changes nothing.
    if (e.event == SDL_WINDOWEVENT_MOVED || e.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
        e.event == SDL_WINDOWEVENT_RESTORED)
        track();
}

bool WindowMemory::isFullScreen() const {
    // SDL_WINDOW_FULLSCREEN_DESKTOP contains the SDL_WINDOW_FULLSCREEN bit, so this test holds for
    // both kinds of full screen.
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

void WindowMemory::toggleFullScreen() {
    if (!window_) return;
    const bool leaving = isFullScreen();
    // Has to run before the switch: once the full-screen flag is set, track returns without
    // reading anything.
    if (!leaving) track(); // the place to come back to
    SDL_SetWindowFullscreen(window_, leaving ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    if (leaving) {
        // Some window managers hand back the full-screen size; the windowed place is ours.
        SDL_SetWindowSize(window_, windowed_.width, windowed_.height);
        SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
    }
}

WindowPlacement WindowMemory::current() const {
    WindowPlacement p{.rect = windowed_};
    if (!window_) return p;
    const Uint32 flags = SDL_GetWindowFlags(window_);
    p.fullScreen = (flags & SDL_WINDOW_FULLSCREEN) != 0;
    p.maximized = (flags & SDL_WINDOW_MAXIMIZED) != 0;
    // In the ordinary state SDL is asked afresh, so a move whose event has not been handled yet is
    // still included.
    if (!(flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED))) {
        SDL_GetWindowPosition(window_, &p.rect.x, &p.rect.y);
        SDL_GetWindowSize(window_, &p.rect.width, &p.rect.height);
    }
    return p;
}

// The outer x, y, width and height are the live ones, so in full screen they can differ from
// "saved", which is built by the same placementJson that save uses. Without a window the result is
// JSON null.
nlohmann::json WindowMemory::describe() const {
    if (!window_) return nullptr;
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(window_, &x, &y);
    SDL_GetWindowSize(window_, &w, &h);
    const WindowPlacement p = current();
    return nlohmann::json{{"x", x},
                          {"y", y},
                          {"width", w},
                          {"height", h},
                          {"fullScreen", p.fullScreen},
                          {"maximized", p.maximized},
                          {"saved", nlohmann::json::parse(placementJson(p))}};
}

bool WindowMemory::save() const {
    // An empty path means nothing is kept, and is reported as false just like a failed write.
    if (!window_ || path_.empty()) return false;
    return files::writeFileAtomic(path_, placementJson(current()));
}

} // namespace engine::sdl
