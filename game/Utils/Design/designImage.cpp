/*
 * Turns image paths into positioned engine images, with a transparent placeholder for what cannot
 * be shown. Paths are normalised by resourcePath or built by interfacePath, and newImage does the
 * loading, fallback and event wiring. backgrounImage works out a covering size and hands over to
 * newImage. Handlers go through runHandler, which reads DebugVideo at each event.
 */
#include "Utils/Design/designImage.h"

#include "Utils/Design/designDisplay.h"
#include "Utils/Design/designScene.h"
#include "Utils/Utils.h"
#include "Utils/files.h"
#include "Utils/times.h"

#include <cmath>

namespace designImage {

namespace {

constexpr std::string_view resourcesPrefix = "GameResources/";
constexpr double backgroundRoom = 1.03; // a background is drawn at most this much over its size
constexpr double debugVideoDelayMs = 500;

} // namespace

// The function is taken by value and moved into the timer's callback, so it stays alive until the
// delay has passed.
void runHandler(std::function<void()> fn) {
    if (!DebugVideo) {
        fn();
        return;
    }
    times::newTimer(
        {.delay = debugVideoDelayMs, .onComplete = [fn = std::move(fn)](const times::TimerEvent&) { fn(); }});
}

std::string resourcePath(const std::string& path) {
    if (path.starts_with(resourcesPrefix)) return path.substr(resourcesPrefix.size());
    return path;
}

std::string interfacePath(const std::string& fileName) {
    // Names come from data too (the texts' image records): one that would leave the folder shows
    // the transparent placeholder.
    if (!filesPath::isPlainFileName(fileName)) {
        utils::printLine("interface image refused: " + fileName);
        return nullImage;
    }
    return "interface/" + fileName;
}

std::shared_ptr<engine::Image> newImage(const NewImageParams& params) {
    auto& resources = designScene::resources();
    engine::ImageParams imageParams{.path = resourcePath(params.image), .load = params.load};
    // A size that is not positive is left unset, so the engine uses the file's own.
    if (params.width > 0) imageParams.width = params.width;
    if (params.height > 0) imageParams.height = params.height;
    auto image = engine::Image::create(resources, imageParams);
    // The replacement happens before position, tint and listeners are applied, so they land on
    // whichever image is kept. It copies the failed image's size to hold the layout.
    if (!image->isLoaded()) {
        utils::printLine(params.image + " image NULL");
        image = engine::Image::create(
            resources, {.path = nullImage, .width = image->width(), .height = image->height()});
    }
    image->setPosition(params.x, params.y);
    if (params.fillColor) image->setFillColor(*params.fillColor);
    if (params.onTap)
        image->addTapListener([fn = params.onTap](const engine::TapEvent& e) {
            // The handler and event are captured by copy: with DebugVideo they run after this
            // listener has returned. The event is consumed immediately either way.
            runHandler([fn, e] { fn(e); });
            return true;
        });
    if (params.onTouch)
        image->addTouchListener([fn = params.onTouch](const engine::TouchEvent& e) {
            runHandler([fn, e] { fn(e); });
            return true;
        });
    if (params.group) params.group->insert(image);
    return image;
}

std::shared_ptr<engine::Image> backgrounImage(const BackgroundImageParams& params) {
    const auto cover = designDisplay::fullScreenSize({.width = 1440, .height = 2564});
    const double width = cover.width * params.k, height = cover.height * params.k;
    // Decoded no larger than the screen shows it (with room for the menu's drift of 2 %): on a
    // phone-sized screen a fraction of the file's pixels and memory.
    const double pixels = designScene::resources().contentScale() * backgroundRoom;
    // Rounding up keeps the decoded picture from falling short: a width of 1440 at content scale 1
    // needs 1483.2 pixels and asks for 1484.
    return newImage({.group = params.group,
                     .image = interfacePath(params.image + ".jpg"),
                     .width = width,
                     .height = height,
                     .x = designDisplay::centerX,
                     .y = designDisplay::centerY,
                     .load = {.coverWidth = static_cast<int>(std::ceil(width * pixels)),
                              .coverHeight = static_cast<int>(std::ceil(height * pixels))}});
}

} // namespace designImage
