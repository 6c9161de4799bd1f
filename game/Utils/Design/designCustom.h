// designCustom.h — two small composites of an image and a standard outlined text.
//
// imageWithText: the image ends at the group's origin (centred at −width / 2, 0) and the text
// starts at (10, −5), left-aligned. textWithImage: the text starts at the origin, left-aligned, and
// the image is centred right after it, at (text width + image width / 2, 0).
#pragma once

#include "Utils/Design/designText.h"

#include "engine/display_objects.h"

#include <memory>
#include <optional>
#include <string>

namespace designCustom {

struct ImageSize {
    double width = 0, height = 0;
};

struct ImageTextParams {
    engine::GroupPtr group; // parent; the composite is inserted into it
    double x = 0, y = 0;    // the group's position
    std::string image;      // path
    ImageSize imageSize;
    std::string text;
    double fontSize = 40;
    std::optional<designColor::Color> fillColor; // the text's colour (default white)
};

class ImageText : public engine::Group {
public:
    static std::shared_ptr<ImageText> create();

    std::shared_ptr<engine::Image> image;
    std::shared_ptr<designText::OutlineText> text;

protected:
    ImageText() = default;
};

std::shared_ptr<ImageText> imageWithText(const ImageTextParams& params);
std::shared_ptr<ImageText> textWithImage(const ImageTextParams& params);

} // namespace designCustom
