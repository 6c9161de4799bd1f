// designImage.h — images of a given size with a transparent fallback, and the cover-fit
// background images.
//
// Notes:
// - Paths are relative to the resource root; a leading "GameResources/" (as in filesPath::interface)
//   is accepted and dropped.
// - A file that cannot be loaded prints its path followed by " image NULL" and the interface's
//   transparent "null.png" stands in at the same size and position, so layout and handlers hold.
// - Tap and touch handlers consume the event. With DebugVideo they run 500 ms late.
#pragma once

#include "engine/display_objects.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace designImage {

inline constexpr const char* nullImage = "interface/null.png"; // the transparent placeholder

struct NewImageParams {
    engine::GroupPtr group;       // parent; none: the image stands alone
    std::string image;            // path
    double width = 0, height = 0; // canvas units; 0: the image's own size
    double x = 0, y = 0;
    std::optional<engine::Rgba> fillColor; // a tint
    engine::TextureLoadOptions load;       // how the file becomes a texture
    std::function<void(const engine::TapEvent&)> onTap;
    std::function<void(const engine::TouchEvent&)> onTouch;
};
std::shared_ptr<engine::Image> newImage(const NewImageParams& params);

struct BackgroundImageParams {
    engine::GroupPtr group;
    std::string image; // a base name: the file is the interface folder + image + ".jpg"
    double k = 1;      // extra scale over the cover fit
};
// A 1440 × 2564 picture fitted to cover the whole visible area, times k, at the screen centre.
std::shared_ptr<engine::Image> backgrounImage(const BackgroundImageParams& params);

// The resource path of `path` with a leading "GameResources/" dropped.
std::string resourcePath(const std::string& path);
// The interface folder's file `fileName` ("interface/" + fileName); a name that is not one plain
// file name (see filesPath::isPlainFileName) gives the placeholder nullImage, with one printed line.
std::string interfacePath(const std::string& fileName);

// Runs a button action or image handler: at once, or 500 ms later with DebugVideo.
void runHandler(std::function<void()> fn);

} // namespace designImage
