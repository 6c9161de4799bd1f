// designDisplay.h — screen metrics in canvas units (750 × 1334 design canvas, letterboxed), the
// safe area, and fitting sizes to the screen.
//
// The values below hold after updateSizes(); "origin" values are the canvas coordinates of the
// visible area's top-left edge and are 0 or negative. The facts come from a source function
// (the engine's device and window once designScene is attached; tests set their own).
#pragma once

#include <functional>
#include <optional>

namespace designDisplay {

// What the platform tells about the screen. Pixels are the drawable's; insets are canvas units.
struct ScreenFacts {
    double pixelWidth = 750, pixelHeight = 1334;
    double safeTop = 0, safeLeft = 0, safeBottom = 0, safeRight = 0; // canvas units
    double statusBarHeight = 0;                                      // canvas units
    bool android = true; // sticky immersive mode changes the visible area after a while
};
using ScreenSource = std::function<ScreenFacts()>;
// Null restores the default (the 750 × 1334 canvas, no insets, Android).
void setScreenSource(ScreenSource source);

inline constexpr double canvasWidth = 750, canvasHeight = 1334;

inline double centerX = 375, centerY = 667;                    // canvas centre
inline double screenW = canvasWidth, screenH = canvasHeight;   // canvas size
inline double originX = 0, originY = 0;                        // left and top edge of the visible area
inline double screenFW = canvasWidth, screenFH = canvasHeight; // full visible width and height
inline double maxW = canvasWidth, maxH = canvasHeight;         // right and bottom edge of the visible area
inline double minH = 0;                                        // top edge of the visible area
inline double topStatusBarHeight = 0;
inline double safeOriginX = 0, safeOriginY = 0; // left and top edge of the safe area
inline double safeActualContentWidth = canvasWidth, safeActualContentHeight = canvasHeight;

// Measures the screen, then calls `callback` once. On Android the measurement waits 700 ms for the
// immersive mode to settle; a resize meanwhile re-schedules it 100 ms later.
void applicationStart(std::function<void()> callback);
// The window changed size: cancels a pending measurement and schedules one 100 ms later (Android),
// else measures at once. Keeps working for the life of the app.
void onResize();
// Drops a pending measurement and callback (at exit, or between tests).
void reset();

void updateSizes();

struct SafeAreaInsets {
    double topInset = 0, leftInset = 0, bottomInset = 0, rightInset = 0; // canvas units
};
SafeAreaInsets getSafeAreaInsets();

struct Size {
    double width = 0, height = 0;
};
struct CoverSize {
    double width = 0, height = 0, factor = 1;
};
// Scaled so that the size covers the whole visible area (one side may overflow).
CoverSize fullScreenSize(const Size& size);

struct OptimalSizeArgs {
    double width = 0, height = 0;
    double maxWidth = 0;
};
// Scaled to `maxWidth`; both sides rounded to whole numbers (halves away from zero).
Size optimalScreenSize(const OptimalSizeArgs& args);

} // namespace designDisplay
