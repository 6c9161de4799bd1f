// The toolkit gallery: one screen with every kind of widget the screens are built from, for the
// developer (kestrelle --gallery) and for the screenshot test that checks how they look together.
#include "Utils/Design/designAnimation.h"
#include "Utils/Design/designButton.h"
#include "Utils/Design/designColor.h"
#include "Utils/Design/designCustom.h"
#include "Utils/Design/designDisplay.h"
#include "Utils/Design/designEmitter.h"
#include "Utils/Design/designImage.h"
#include "Utils/Design/designProgress.h"
#include "Utils/Design/designRect.h"
#include "Utils/Design/designScene.h"
#include "Utils/Design/designScroll.h"
#include "Utils/Design/designSpine.h"
#include "Utils/Design/designText.h"

#include <string>
#include <utility>
#include <vector>

namespace {

// Fills the scene's view once in onCreate, one section method per kind of widget, stacked from top
// to bottom. A section takes the view's group and a height, puts its caption above that height and
// builds its samples around it with fixed canvas coordinates. Objects that animate are also kept
// in members. After creation the scene does one piece of work of its own: it passes the frame time
// to the sun rays.
class DesignGallery final : public DesignScene {
public:
    // The background goes in first so that the title and sections, inserted later, lie over it.
    // The numbers are hand-placed heights of each section's main row, not running offsets, so a
    // section that grows needs the ones below it moved. For example, texts at 150 reaches down to
    // 300, and the palette at 400 has its caption at 355.
    void onCreate(const CreateEvent&) override {
        const auto& v = view();
        // With k = 1 the picture gets no extra scale over the cover fit. The name is a base name:
        // backgrounImage turns it into "interface/background.jpg".
        designImage::backgrounImage({.group = v, .image = "background", .k = 1});
        designText::defaultText({.group = v, .text = "Toolkit gallery", .x = 375, .y = 60, .fontSize = 56});
        texts(v, 150);
        palette(v, 400);
        buttons(v, 545);
        shapesAndImages(v, 690);
        progress(v, 830);
        lists(v, 1070);
        effects(v, 1250);
    }

    // A back key leaves the gallery for the first scene of the game.
    bool hasDeviceBackButtonCallback() const override { return true; }
    void deviceBackButtonCallback() override {
        openScene({.name = "PreloadScene", .effect = designScene::Effect::Fade});
    }

private:
    // anchorX 0 makes x the left edge of the text, so captions of different lengths all begin at
    // 30. It is static because it needs nothing but the group it is given.
    static void caption(const engine::GroupPtr& g, const std::string& text, double y) {
        designText::newText({.group = g,
                             .text = text,
                             .x = 30,
                             .y = y,
                             .font = designFont::titleFont,
                             .fontSize = 22,
                             .fillColor = designColor::brown,
                             .anchorX = 0});
    }

    // Lays the samples out in three rows: the first at y, the second at y + 70 to 80 and the third
    // at y + 150. With y = 150 the last row is at 300, which leaves room for the palette's caption
    // at 355.
    void texts(const engine::GroupPtr& v, double y) {
        caption(v, "texts: plain, shrunk to 220, outline, arched, embossed", y - 40);
        // No font is named here, so this sample shows the default font, while the outlined and
        // arched ones ask for the title font.
        designText::newText({.group = v,
                             .text = "Plain text",
                             .x = 130,
                             .y = y,
                             .fontSize = 34,
                             .fillColor = designColor::black});
        // The text is chosen to be wider than maxWidth at size 40; a shorter one would fit as it
        // is and show no shrinking. The 220 is repeated in the section's caption, so change both
        // together.
        auto shrunk = designText::newText({.group = v,
                                           .text = "A long line that shrinks",
                                           .x = 430,
                                           .y = y,
                                           .fontSize = 40,
                                           .fillColor = designColor::green,
                                           .maxWidth = 220});
        shrunk->setName("gallery.shrunk");
        designText::newOutlineText({.group = v,
                                    .text = "Outline",
                                    .x = 650,
                                    .y = y,
                                    .font = designFont::titleFont,
                                    .fontSize = 38,
                                    .fillColor = designColor::lightYellow,
                                    .glow = designText::Glow{.size = 2, .fillColor = designColor::brown}});
        // This Glow names a size but no colour, so it shows the struct's default colour, unlike
        // the outlined sample above, which sets brown.
        designText::newArcheGlowText({.group = v,
                                      .text = "ARCHED TITLE",
                                      .x = 200,
                                      .y = y + 70,
                                      .font = designFont::titleFont,
                                      .fontSize = 40,
                                      .glow = designText::Glow{.size = 2},
                                      .arche = designText::Arche{.radius = 400, .angle = 3.2}});
        // The size is left out on purpose, to show the default. The "40" in the text is typed by
        // hand and does not follow a change of that default.
        designText::defaultText({.group = v, .text = "Default 40", .x = 560, .y = y + 80});
        // This function takes the font's name instead of the whole FontRecord, so the record's
        // offset is not handed over with it.
        designText::newEmbossedText({.group = v,
                                     .text = "Embossed",
                                     .x = 560,
                                     .y = y + 150,
                                     .font = designFont::titleFont.name,
                                     .fontSize = 34,
                                     .fillColor = designColor::brown});
        // Here the outline is requested by a colour alone, through glowFillColor, not by a Glow
        // record with its own size.
        designText::defaultText({.group = v,
                                 .text = "Green hint",
                                 .x = 200,
                                 .y = y + 150,
                                 .fontSize = 34,
                                 .fillColor = designColor::white,
                                 .glowFillColor = designColor::green});
    }

    // Shows each listed colour as a swatch with its name below. The list is kept by hand, so a
    // colour added to designColor appears here only after it gets an entry; the swatches then
    // narrow to make room.
    void palette(const engine::GroupPtr& v, double y) {
        caption(v, "palette", y - 45);
        const std::vector<std::pair<const char*, designColor::Color>> colours = {
            {"black", designColor::black},
            {"lightBlack", designColor::lightBlack},
            {"white", designColor::white},
            {"red", designColor::red},
            {"fade", designColor::fade},
            {"green", designColor::green},
            {"lightGreen", designColor::lightGreen},
            {"yellow", designColor::yellow},
            {"lightYellow", designColor::lightYellow},
            {"brown", designColor::brown},
            {"outline", designColor::outline}};
        // The row covers 690 units from x = 30 to 720, shared equally. With 11 colours a step is
        // about 62.7.
        const double step = 690.0 / static_cast<double>(colours.size());
        for (size_t i = 0; i < colours.size(); ++i) {
            // The added 0.5 gives the middle of the slot, since shapes are placed by their centre:
            // the first swatch is at about 61.4 and the last at about 688.6.
            const double x = 30 + step * (static_cast<double>(i) + 0.5);
            // Taking 8 off the step leaves a gap between neighbours, so a swatch is about 54.7
            // wide. The stroke marks the edge of a swatch whose colour is close to the background.
            designRect::newRoundedRect({.group = v,
                                        .x = x,
                                        .y = y,
                                        .width = step - 8,
                                        .height = 44,
                                        .color = colours[i].second,
                                        .stroke = designColor::lightBlack,
                                        .cornerRadius = 8});
            // The limit is a little less than one step, so a long name such as "lightYellow"
            // shrinks instead of running into the next label.
            designText::newText({.group = v,
                                 .text = colours[i].first,
                                 .x = x,
                                 .y = y + 38,
                                 .fontSize = 16,
                                 .fillColor = designColor::black,
                                 .maxWidth = step - 4});
        }
    }

    // Shows the four ways to build a button, side by side. The widths are matched to the centres:
    // 140 with width 220 spans 30 to 250, and 370 with width 200 spans 270 to 470. No action is
    // passed to any of them, so the row is there for its looks.
    void buttons(const engine::GroupPtr& v, double y) {
        caption(v, "buttons: game, plain, shape, text only", y - 75);
        designButton::gameButton({.group = v,
                                  .x = 140,
                                  .y = y,
                                  .width = 220,
                                  .height = 86,
                                  .image = designImage::interfacePath("button_green.png"),
                                  .label = designButton::LabelParams{.text = "PLAY", .fontSize = 44},
                                  .mute = true,
                                  .name = "gallery.game"});
        designButton::newButton({.group = v,
                                 .x = 370,
                                 .y = y,
                                 .width = 200,
                                 .height = 80,
                                 .image = designImage::interfacePath("button_yel.png"),
                                 .label = designButton::LabelParams{.text = "Shop", .fontSize = 34},
                                 .name = "gallery.plain"});
        // No picture is passed: the body is drawn from ShapeParams, so this sample does not depend
        // on an image file.
        designButton::shapeButton({.group = v,
                                   .x = 560,
                                   .y = y,
                                   .width = 140,
                                   .height = 70,
                                   .label = designButton::LabelParams{.text = "Shape", .fontSize = 28},
                                   .shape = designButton::ShapeParams{.shape = "roundedRect",
                                                                      .fillColor = designColor::lightGreen,
                                                                      .strokeColor = designColor::green,
                                                                      .strokeWidth = 3,
                                                                      .cornerRadius = 14},
                                   .name = "gallery.shape"});
        // With textOnly the label stands without picture or shape, yet the button is still given a
        // size of 90 × 60.
        designButton::newButton(
            {.group = v,
             .x = 680,
             .y = y,
             .width = 90,
             .height = 60,
             .label =
                 designButton::LabelParams{.text = "Text", .fontSize = 30, .labelColor = designColor::brown},
             .textOnly = true,
             .name = "gallery.text"});
    }

    // Places plain shapes, a row of icons, an image with text and the animated star around the
    // same middle line y.
    void shapesAndImages(const engine::GroupPtr& v, double y) {
        caption(v, "shapes, images, a pulsing star, image with text", y - 75);
        designRect::newRect({.group = v,
                             .x = 70,
                             .y = y,
                             .width = 80,
                             .height = 60,
                             .color = designColor::red,
                             .stroke = designColor::black});
        designRect::newCircle({.group = v,
                               .x = 170,
                               .y = y,
                               .radius = 32,
                               .color = designColor::yellow,
                               .stroke = designColor::brown});
        const char* icons[] = {"e_coin.png", "e_key.png", "e_loupe.png", "star-on.png", "lock.png"};
        double x = 250;
        // Icons 60 wide placed every 70 units leave gaps of 10. A file that fails to load still
        // takes its place in the row, because newImage puts the transparent placeholder there at
        // the same size.
        for (const char* icon : icons) {
            designImage::newImage({.group = v,
                                   .image = designImage::interfacePath(icon),
                                   .width = 60,
                                   .height = 60,
                                   .x = x,
                                   .y = y});
            x += 70;
        }
        designCustom::imageWithText({.group = v,
                                     .x = 640,
                                     .y = y,
                                     .image = designImage::interfacePath("e_coin.png"),
                                     .imageSize = {.width = 50, .height = 50},
                                     .text = "600",
                                     .fontSize = 36});
        // The pulsing star is an image of its own, apart from the icon row, so the scale loop
        // changes nothing else. The image and its loop are both held in members for as long as the
        // scene lives.
        star_ = designImage::newImage({.group = v,
                                       .image = designImage::interfacePath("star-on.png"),
                                       .width = 60,
                                       .height = 60,
                                       .x = 530,
                                       .y = y});
        pulse_ = designAnimation::scaleLoop(star_);
    }

    // Shows the picture-based game bar above the plain coloured one. Both come out of their
    // factories with a fill of width 0, so they look empty until updateProgress is called. The
    // percentages are repeated in the caption.
    void progress(const engine::GroupPtr& v, double y) {
        caption(v, "progress bars at 60 % and 35 %", y - 50);
        auto bar =
            designProgress::gameProgress({.group = v,
                                          .x = 330,
                                          .y = y,
                                          .width = 520,
                                          .height = 36,
                                          .backgroundImage = designImage::interfacePath("backprogress.png"),
                                          .fillImage = designImage::interfacePath("fillprogress.png"),
                                          .progressItem = designImage::interfacePath("pritem.png")});
        // At 60 % the 520 wide bar gets a fill of 312, and the marker moves to -260 + 312 = 52,
        // that is 52 units right of the bar's centre.
        bar->updateProgress({.percent = 60});
        auto plain = designProgress::newProgress({.group = v,
                                                  .x = 375,
                                                  .y = y + 70,
                                                  .width = 600,
                                                  .height = 16,
                                                  .backgroundColor = designColor::lightBlack,
                                                  .fillColor = designColor::green});
        // A plain bar has no inset at low values, so 35 % of 600 is simply 210.
        plain->updateProgress({.percent = 35});
    }

    // Here y is the middle of two windows, each 220 high. They reach 110 above it, which is why
    // the caption sits 130 above, more than in the other sections.
    void lists(const engine::GroupPtr& v, double y) {
        caption(v, "scroll list and zoom container", y - 130);
        // The result is a record, and rows must go into its scrollView member; inserted into v
        // they would neither scroll nor be clipped with the list.
        auto list = designScroll::newScrollView({.group = v, .x = 200, .y = y, .width = 320, .height = 220});
        for (int i = 0; i < 8; ++i) {
            auto row = engine::Group::create();
            // Row positions are in the list's own coordinates: 160 is the middle of its 320 width.
            // Rows 48 high every 56 units leave gaps of 8. The eighth is centred at 30 + 7 × 56 =
            // 422 and ends at 446, about twice the window's 220, so there is something to scroll.
            row->setPosition(160, 30 + i * 56);
            // The rectangle and the label take no position, so both sit at the row group's origin
            // and move with it. The rectangle goes in first to stay behind the text.
            designRect::newRoundedRect({.group = row,
                                        .width = 300,
                                        .height = 48,
                                        .color = i % 2 ? designColor::lightYellow : designColor::lightGreen,
                                        .cornerRadius = 10});
            designText::newText({.group = row,
                                 .text = "Row " + std::to_string(i + 1),
                                 .fontSize = 26,
                                 .fillColor = designColor::brown});
            list.scrollView->insert(row);
        }
        auto zoom = designScroll::newZoomContainer(
            {.group = v, .width = 300, .height = 220, .scaleMin = 1, .scaleMax = 3, .x = 560, .y = y});
        zoom->setName("gallery.zoom");
        // The group is null because the container's own insert has to take the picture; newImage
        // would otherwise add it to a parent itself. At 1.7 times the window the picture is 510 ×
        // 374, so it extends past the 300 × 220 window even at the smallest scale of 1. The path
        // is not in the interface folder, so interfacePath is not used.
        zoom->insert(designImage::newImage(
            {.group = nullptr, .image = "images/1_a.jpg", .width = 300 * 1.7, .height = 220 * 1.7}));
        // A frame with the same centre and size as the zoom container. It is added to v after the
        // container, so its stroke lies over the picture and shows where the window ends.
        designRect::newRect({.group = v,
                             .x = 560,
                             .y = y,
                             .width = 300,
                             .height = 220,
                             .color = designColor::null,
                             .stroke = designColor::brown});
    }

    // Starts the animated samples. The scene keeps them in members because some need calls after
    // creation: the sun rays get their time from onEnterFrame, while the sound waves are only
    // started here.
    void effects(const engine::GroupPtr& v, double y) {
        caption(v, "skeleton, sun rays, particles, sound waves", y - 32);
        cursor_ = designSpine::loadSpine({.name = "cursor", .group = v, .x = 110, .y = y - 20, .scale = 0.5});
        // loadSpine can return null, in which case the gallery goes on without the skeleton.
        if (cursor_) cursor_->setAnimation("animation", true);
        // The rays and the star share this group, so one position centres both: each is at the
        // group's origin, which is (300, y + 10) in the view. The star is inserted after the rays
        // and so lies over them.
        auto rays = engine::Group::create();
        rays->setPosition(300, y + 10);
        v->insert(rays);
        sunbeam_ = designAnimation::shaderSunbeam({.group = rays, .radius = 260}); // drawn at a quarter
        sunbeam_->start();
        designImage::newImage(
            {.group = rays, .image = designImage::interfacePath("star-on.png"), .width = 50, .height = 50});
        snow_ = designEmitter::loadFireStarEmitter({.name = "fireworkstars", .group = v, .x = 470, .y = y});
        waves_ = designAnimation::soundWaves({.group = v, .x = 640, .y = y + 10, .radius = 10});
        // Halves the whole effect, so the radius of 10 passed above shows as 5 canvas units.
        waves_->setScale(0.5, 0.5);
        waves_->start();
    }

    // The rays have no clock of their own here: without this call their time would not advance.
    // The check covers frames that come before effects() has created them.
    void onEnterFrame(const FrameRecord& frame) override {
        if (sunbeam_) sunbeam_->onEnterFrame(frame.event.time, frame.deltaTime);
    }

    // Empty until onCreate has run its sections, and cursor_ can stay empty after that, so test a
    // handle before using it.
    engine::DisplayObjectPtr star_;
    std::shared_ptr<DesignSpine> cursor_;
    designEmitter::EmitterPtr snow_;
    std::shared_ptr<designAnimation::Sunbeam> sunbeam_;
    std::shared_ptr<designAnimation::SoundWaves> waves_;
    std::shared_ptr<designAnimation::ScaleLoop> pulse_;
};

} // namespace

// The class is in an unnamed namespace, so this registration is the way other code reaches it. The
// string is the name to open the scene by and must stay in step with its users.
DESIGN_SCENE_REGISTER(DesignGallery, "GameViews.DesignGallery");
