// headerImage.h — a title drawn as an image whose file and size come from the interface texts: the
// entry of a key is a record {image, w, h}, the file is the interface folder + image + ".png".
#pragma once

#include "engine/display_objects.h"

#include <memory>
#include <string>

namespace headerImage {

struct HeaderImageParams {
    engine::GroupPtr group;
    std::string key; // "everydayImage", "bonusImage", "onlineImage"
    double x = 0, y = 0;
    double scale = 1; // of the entry's size
};

// The image at the entry's size times scale. An entry that is not an image record prints one line
// and shows the key's text instead, so the card still says what it is.
engine::DisplayObjectPtr newHeaderImage(const HeaderImageParams& params);

} // namespace headerImage
