/*
 * Builds two small display groups that pair an image with left-aligned text. Both builders first
 * make a group at the requested position, then lay out their parts in that group's own
 * coordinates, so moving the group moves both parts. They differ in which part fixes the layout:
 * one hangs the image off the origin, the other measures the finished text before it can place the
 * image.
 */
#include "Utils/Design/designCustom.h"

#include "Utils/Design/designImage.h"

namespace designCustom {

namespace {

std::shared_ptr<ImageText> makeGroup(const ImageTextParams& params) {
    auto g = ImageText::create();
    g->setPosition(params.x, params.y);
    // A null parent is allowed: the group is then left for the caller to insert.
    if (params.group) params.group->insert(g);
    return g;
}

std::shared_ptr<designText::OutlineText> leftText(const std::shared_ptr<ImageText>& g,
                                                  const ImageTextParams& params, double x, double y) {
    return designText::defaultText({.group = g,
                                    .text = params.text,
                                    .x = x,
                                    .y = y,
                                    .fontSize = params.fontSize,
                                    .align = engine::TextAlign::Left,
                                    .fillColor = params.fillColor,
                                    .anchorX = 0});
}

} // namespace

std::shared_ptr<ImageText> ImageText::create() {
    return engine::makeDisplayObject<ImageText>();
}

std::shared_ptr<ImageText> imageWithText(const ImageTextParams& params) {
    auto g = makeGroup(params);
    // With an image 60 wide the centre is at -30, so it spans -60 to 0 and leaves a gap of 10
    // before the text.
    g->image = designImage::newImage({.group = g,
                                      .image = params.image,
                                      .width = params.imageSize.width,
                                      .height = params.imageSize.height,
                                      .x = -params.imageSize.width / 2});
    g->text = leftText(g, params, 10, -5);
    return g;
}

std::shared_ptr<ImageText> textWithImage(const ImageTextParams& params) {
    auto g = makeGroup(params);
    g->text = leftText(g, params, 0, 0);
    // The text must exist before this point, because its rendered width places the image. The main
    // text is measured when there is one, otherwise the whole outlined object. With a text width
    // of 120 and an image 40 wide, the image's centre is at 140. This happens once, so a later
    // change of text does not move the image.
    const auto* main = g->text->mainDesignText();
    const double textWidth = main ? main->width() : g->text->width();
    g->image = designImage::newImage({.group = g,
                                      .image = params.image,
                                      .width = params.imageSize.width,
                                      .height = params.imageSize.height,
                                      .x = textWidth + params.imageSize.width / 2});
    return g;
}

} // namespace designCustom
