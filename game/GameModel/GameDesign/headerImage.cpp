/*
 * Turns an entry of the interface texts into a title on screen. The entry is fetched by key
 * through locales.value() and checked: a full image record becomes a scaled picture, anything else
 * a plain text at the same place in the same group.
 */
#include "GameModel/GameDesign/headerImage.h"

#include "GameModel/Locales.h"
#include "Utils/Design/designColor.h"
#include "Utils/Design/designFont.h"
#include "Utils/Design/designImage.h"
#include "Utils/Design/designText.h"
#include "Utils/Utils.h"

namespace headerImage {

engine::DisplayObjectPtr newHeaderImage(const HeaderImageParams& params) {
    const Json entry = locales.value(params.key);
    // contains comes before each operator[], because a const Json must not be indexed with a
    // missing key.
    const bool isRecord = entry.is_object() && entry.contains("image") && entry["image"].is_string() &&
                          entry.contains("w") && entry["w"].is_number() && entry.contains("h") &&
                          entry["h"].is_number();
    if (!isRecord) {
        utils::printLine("headerImage: no image record for " + params.key);
        // Only the entry's own "text" member is used; a missing key comes back from value() as a
        // string, so the key itself is shown.
        const std::string shown = entry.is_object() && entry.contains("text") && entry["text"].is_string()
                                      ? entry["text"].get<std::string>()
                                      : params.key;
        return designText::defaultText({.group = params.group,
                                        .text = shown,
                                        .x = params.x,
                                        .y = params.y,
                                        .fontSize = 40 * params.scale});
    }
    return designImage::newImage(
        {.group = params.group,
         .image = designImage::interfacePath(entry["image"].get<std::string>() + ".png"),
         .width = entry["w"].get<double>() * params.scale,
         .height = entry["h"].get<double>() * params.scale,
         .x = params.x,
         .y = params.y});
}

} // namespace headerImage
