/*
 * Keeps the shared screen metrics up to date and scales sizes to them. A replaceable source
 * supplies the raw facts, and updateSizes turns them into the global canvas values that layout
 * code reads. Start and resize either measure at once or go through a single delayed timer, which
 * then updates the sizes and fires the start callback. Sizes read before the first measurement are
 * the header's defaults.
 */
#include "Utils/Design/designDisplay.h"

#include "Utils/Utils.h"
#include "Utils/times.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace designDisplay {
namespace {

struct Measuring {
    ScreenSource source;
    std::function<void()> callback; // until the first measurement
    std::optional<times::TimerHandle> pending;
    bool started = false;
};

Measuring& measuring() {
    static Measuring m;
    return m;
}

ScreenFacts facts() {
    auto& m = measuring();
    // With no source set, the default facts say Android, so applicationStart takes the delayed
    // path.
    return m.source ? m.source() : ScreenFacts{};
}

// Halves away from zero, as the sizes of the text are given.
double roundHalfAway(double v) {
    return std::round(v);
}

void measureNow() {
    auto& m = measuring();
    m.pending.reset();
    updateSizes();
    // The callback is moved out and cleared before it is called, so it runs once, and it may
    // itself start another measurement without having its new callback wiped. The sizes are
    // already updated when it runs.
    if (auto cb = std::move(m.callback)) {
        m.callback = nullptr;
        cb();
    }
}

void schedule(double delayMs) {
    auto& m = measuring();
    // Cancelling first keeps at most one measurement pending; a burst of resizes ends in one
    // measurement after the last of them.
    if (m.pending) times::cancelTimer(*m.pending);
    m.pending = times::newTimer({.delay = delayMs,
                                 .iterations = 1,
                                 .tag = "designDisplay",
                                 .onComplete = [](const times::TimerEvent&) { measureNow(); }});
}

} // namespace

void setScreenSource(ScreenSource source) {
    measuring().source = std::move(source);
}

void applicationStart(std::function<void()> callback) {
    auto& m = measuring();
    m.started = true;
    m.callback = std::move(callback);
    if (facts().android) {
        schedule(700); // the immersive mode settles first
    } else {
        measureNow();
    }
}

void onResize() {
    auto& m = measuring();
    if (m.started && facts().android)
        schedule(100);
    else
        updateSizes();
}

void reset() {
    auto& m = measuring();
    // The source and the last measured sizes survive a reset; only the timer, the callback and the
    // started flag go.
    if (m.pending) times::cancelTimer(*m.pending);
    m.pending.reset();
    m.callback = nullptr;
    m.started = false;
}

void updateSizes() {
    const ScreenFacts f = facts();
    const double pw = f.pixelWidth > 0 ? f.pixelWidth : canvasWidth;
    const double ph = f.pixelHeight > 0 ? f.pixelHeight : canvasHeight;
    // Letterbox: the whole canvas is visible, the longer side of the device shows more.
    const double scale = std::min(pw / canvasWidth, ph / canvasHeight);
    // For 1080 × 2400 pixels the scale is min(1.44, 1.80) = 1.44, so about 750 × 1667 canvas units
    // are visible. That gives originX 0, originY about -166 and maxH about 1500.
    const double visibleW = pw / scale, visibleH = ph / scale;

    centerX = canvasWidth / 2;
    centerY = canvasHeight / 2;
    screenW = canvasWidth;
    screenH = canvasHeight;
    originX = -(visibleW - canvasWidth) / 2;
    originY = -(visibleH - canvasHeight) / 2;
    // Must come before the lines below, which derive from originY: the shift also takes 30 off the
    // bottom edge and 60 off the full height.
    if (DebugVideo) originY += 30; // room for the recorder's overlay
    screenFW = canvasWidth - 2 * originX;
    screenFH = canvasHeight - 2 * originY;
    maxW = canvasWidth - originX;
    maxH = canvasHeight - originY;
    minH = originY;
    topStatusBarHeight = f.statusBarHeight;
    safeOriginX = originX + f.safeLeft;
    safeOriginY = originY + f.safeTop;
    safeActualContentWidth = std::max(0.0, screenFW - f.safeLeft - f.safeRight);
    safeActualContentHeight = std::max(0.0, screenFH - f.safeTop - f.safeBottom);
}

SafeAreaInsets getSafeAreaInsets() {
    const ScreenFacts f = facts();
    return {.topInset = f.safeTop,
            .leftInset = f.safeLeft,
            .bottomInset = f.safeBottom,
            .rightInset = f.safeRight};
}

CoverSize fullScreenSize(const Size& size) {
    if (size.width <= 0 || size.height <= 0) {
        utils::printLine("fullScreenSize: an empty size");
        return {.width = size.width, .height = size.height, .factor = 1};
    }
    // The larger of the two possible factors is picked by comparing aspect ratios. On a 750 × 1334
    // screen, 100 × 200 is taller in proportion (2 > 1.78) and gets 7.5, giving 750 × 1500; 100 ×
    // 100 gets 13.34, giving 1334 × 1334.
    const double factor =
        size.height / size.width > screenFH / screenFW ? screenFW / size.width : screenFH / size.height;
    return {.width = size.width * factor, .height = size.height * factor, .factor = factor};
}

Size optimalScreenSize(const OptimalSizeArgs& args) {
    const double w = roundHalfAway(args.maxWidth);
    if (args.width <= 0) {
        utils::printLine("optimalScreenSize: an empty width");
        return {.width = w, .height = roundHalfAway(args.height)};
    }
    // The height follows the already rounded width: 300 × 200 with maxWidth 100.5 gives a width of
    // 101 and a height of 67.33, rounded to 67.
    return {.width = w, .height = roundHalfAway(args.height * w / args.width)};
}

} // namespace designDisplay
