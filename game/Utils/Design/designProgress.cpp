/*
 * Builds progress bars as groups centred on their own origin, so a bar runs from -width / 2 to
 * width / 2. The two factories create the parts and leave the fill empty; updateProgress then
 * turns a percentage into a fill width and, for game bars, a marker position, set at once or
 * through transitions.
 */
#include "Utils/Design/designProgress.h"

#include "Utils/Design/designImage.h"
#include "Utils/Design/designScene.h"
#include "Utils/Utils.h"
#include "engine/engine.h"

#include <algorithm>
#include <cmath>

namespace designProgress {

namespace {

constexpr double kLoupeSize = 70;
constexpr double kLoupeInset = 15; // from the bar's right end
constexpr double kLoupeRise = 12;
constexpr double kMarkerWidth = 74, kMarkerHeight = 40;
constexpr double kMarkerRise = 8;
constexpr double kLowInset = 2; // below 50 % the fill starts this far in and is 2 × this shorter
constexpr double kSizerHeight = 100;

// An empty path gives null, and the caller picks the substitute: imageOrBlank an invisible
// rectangle, newProgress a coloured one.
engine::DisplayObjectPtr image(const engine::GroupPtr& group, const std::string& path, double w, double h) {
    if (path.empty()) return nullptr;
    return designImage::newImage({.group = group, .image = path, .width = w, .height = h});
}

// A transparent stand-in of the same size when no image is named, so the bar's geometry holds.
engine::DisplayObjectPtr imageOrBlank(const engine::GroupPtr& group, const std::string& path, double w,
                                      double h) {
    if (auto img = image(group, path, w, h)) return img;
    auto r = engine::Rect::create(w, h);
    r->setAlpha(0);
    group->insert(r);
    return r;
}

// The bar's own transitions win, then those of the engine a scene is attached to. The result can
// be null, which callers must check. It is looked up at each use, so a bar built before a scene is
// attached can still animate later.
engine::Transitions* transitionsOr(engine::Transitions* given) {
    if (given) return given;
    return designScene::isAttached() ? &designScene::boundEngine().transitions() : nullptr;
}

// With the anchor at the left middle, a change of width moves only the right end.
void placeAtLeftEnd(engine::DisplayObject& o, double barWidth) {
    o.setAnchor(0, 0.5);
    o.setPosition(-barWidth / 2, 0);
}

} // namespace

std::shared_ptr<ProgressBar> ProgressBar::make(BarKind kind, engine::Transitions* transitions, double width,
                                               double height) {
    auto bar = engine::makeDisplayObject<ProgressBar>();
    bar->kind_ = kind;
    bar->transitions_ = transitions;
    bar->width_ = width;
    bar->height_ = height;
    return bar;
}

std::shared_ptr<ProgressBar> gameProgress(const GameProgressParams& params) {
    auto bar = ProgressBar::make(BarKind::Game, params.transitions, params.width, params.height);
    bar->setPosition(params.x, params.y);
    const engine::GroupPtr group = bar;

    // Gives the group a fixed size, whatever the fill and marker do.
    auto sizer = engine::Rect::create(params.width * 1.5, kSizerHeight);
    sizer->setAlpha(0);
    bar->insert(sizer);

    // Insertion order is the stacking order: background, fill, loupe, then marker on top.
    bar->backgroundRect = imageOrBlank(group, params.backgroundImage, params.width, params.height);
    placeAtLeftEnd(*bar->backgroundRect, params.width);
    bar->fillRect = imageOrBlank(group, params.fillImage, params.width, params.height);
    placeAtLeftEnd(*bar->fillRect, params.width);
    bar->fillRect->setWidth(0);
    bar->loupe = imageOrBlank(group, params.loupeImage, kLoupeSize, kLoupeSize);
    bar->loupe->setPosition(params.width / 2 - kLoupeInset, -kLoupeRise);
    bar->progressItem = imageOrBlank(group, params.progressItem, kMarkerWidth, kMarkerHeight);
    bar->progressItem->setPosition(-params.width / 2, -kMarkerRise);

    if (params.group) params.group->insert(bar);
    return bar;
}

std::shared_ptr<ProgressBar> newProgress(const NewProgressParams& params) {
    auto bar = ProgressBar::make(BarKind::Plain, params.transitions, params.width, params.height);
    bar->setPosition(params.x, params.y);
    const engine::GroupPtr group = bar;

    // A plain bar never gets a loupe or progressItem; both stay null, so shared methods must check
    // the kind or the pointer before using them.
    bar->backgroundRect = image(group, params.backgroundImage, params.width, params.height);
    if (!bar->backgroundRect) {
        auto r = engine::Rect::create(params.width, params.height);
        r->setFillColor(params.backgroundColor);
        if (params.strokeColor) r->setStroke(engine::Stroke{.color = *params.strokeColor});
        bar->insert(r);
        bar->backgroundRect = r;
    }
    placeAtLeftEnd(*bar->backgroundRect, params.width);
    bar->fillRect = image(group, params.fillImage, params.width, params.height);
    if (!bar->fillRect) {
        auto r = engine::Rect::create(params.width, params.height);
        r->setFillColor(params.fillColor);
        bar->insert(r);
        bar->fillRect = r;
    }
    placeAtLeftEnd(*bar->fillRect, params.width);
    bar->fillRect->setWidth(0);

    if (params.group) params.group->insert(bar);
    return bar;
}

void ProgressBar::updateProgress(const UpdateProgressParams& params) {
    // A percent that is not a number shows an empty bar rather than poisoning the layout.
    const double p = std::isnan(params.percent) ? 0 : std::clamp(params.percent, 0.0, 100.0) / 100;
    // The marker follows the fill's right end. On a game bar 520 wide at 25 %, w becomes 516 and
    // the fill starts at -258 with width 129; the marker goes to -258 + 129 = -129. At 60 % w
    // stays 520 and the fill is 312 wide.
    double w = backgroundRect->width();
    const bool game = kind_ == BarKind::Game;
    if (game && p < 0.5) {
        // The fill's rounded end would poke out of the background's ends at small widths.
        w -= 2 * kLowInset;
        fillRect->setX(-width_ / 2 + kLowInset);
    }
    const double fillWidth = p * w;
    const double markerX = -w / 2 + p * w;

    // Giving a delay asks for animation too, even when animated is false.
    bool animated = params.animated || params.delay.has_value();
    engine::Transitions* transitions = transitionsOr(transitions_);
    if (animated && !transitions) {
        utils::printLine("designProgress: no transitions to animate with, the progress is shown at once");
        animated = false;
    }
    if (!animated) {
        // Running transitions are cancelled first, or they would go on to overwrite the values set
        // here. onComplete then runs before this call returns.
        stop();
        fillRect->setWidth(fillWidth);
        if (game) progressItem->setX(markerX);
        if (params.onComplete) params.onComplete();
        return;
    }
    const double delay = params.delay.value_or(0);
    // Only the fill's transition carries onComplete, so it is not reported a second time by the
    // marker. Equal time and delay keep the two moving together.
    transitions->to(
        fillRect, {.time = params.time, .delay = delay, .width = fillWidth, .onComplete = params.onComplete});
    if (game) transitions->to(progressItem, {.time = params.time, .delay = delay, .x = markerX});
}

void ProgressBar::stop() {
    engine::Transitions* transitions = transitionsOr(transitions_);
    if (!transitions) return;
    transitions->cancel(fillRect.get());
    // Plain bars have no marker to cancel.
    if (progressItem) transitions->cancel(progressItem.get());
}

void ProgressBar::changefillColor(const engine::Rgba& color) {
    fillRect->setFillColor(color);
}

} // namespace designProgress
