// Images with their transparent fallback, cover-fit backgrounds, rectangles and circles, and the
// two image-and-text composites.
#include "widgets_fixture.h"

#include "Utils/Design/designCustom.h"
#include "Utils/Design/designDisplay.h"
#include "Utils/Design/designImage.h"
#include "Utils/Design/designRect.h"

namespace {

using ImageTest = WidgetsFixture;

// The fallback image takes the place of the missing file but keeps the size, position and tap
// handler asked for, so a lost picture leaves the layout and the controls working.
TEST_F(ImageTest, AMissingFileLogsItsPathShowsNothingAndStillAnswersTaps) {
    int taps = 0;
    auto img = designImage::newImage({.group = root,
                                      .image = "GameResources/interface/no-such.png",
                                      .width = 200,
                                      .height = 100,
                                      .x = 375,
                                      .y = 600,
                                      .onTap = [&](const engine::TapEvent&) { ++taps; }});
    EXPECT_TRUE(printed("GameResources/interface/no-such.png image NULL"));
    EXPECT_EQ(img->path(), designImage::nullImage);
    EXPECT_TRUE(img->isLoaded());
    EXPECT_DOUBLE_EQ(img->width(), 200);
    EXPECT_DOUBLE_EQ(img->height(), 100);
    EXPECT_DOUBLE_EQ(img->x(), 375);
    tap(375, 600);
    EXPECT_EQ(taps, 1);
    // Nothing visible: the frame is the clear colour where the image stands.
    advance(20);
    screenshot("missing_image");
    // The centre of the image. The channels are not negative, so a sum of 0 means that each of
    // them is 0.
    const auto p = app.renderer().readPixel(375, 600);
    EXPECT_EQ(p[0] + p[1] + p[2], 0);
}

TEST_F(ImageTest, AnInterfaceImageNameFromDataCannotLeaveTheInterfaceFolder) {
    // A picture of the level (a real file outside the folder) named through the texts' image record.
    for (const std::string name : {"../images/1_a.jpg", "../../GameResources/images/1_a.jpg", "/etc/hostname",
                                   "sub/../../images/1_a.jpg", ".."}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(designImage::interfacePath(name), designImage::nullImage);
        EXPECT_TRUE(printed("interface image refused: " + name));
        // The refused name goes on to newImage as the null image, so a caller can pass the result
        // along without a check of its own.
        auto img =
            designImage::newImage({.group = root, .image = designImage::interfacePath(name), .width = 50});
        EXPECT_EQ(img->path(), designImage::nullImage);
    }
    // An ordinary name still passes and gets its folder, which shows that the refusals above are
    // not a blanket answer.
    EXPECT_EQ(designImage::interfacePath("star-on.png"), "interface/star-on.png");
}

TEST_F(ImageTest, PathsTakeTheResourcesPrefixOrNotAndTintsAndTouchesApply) {
    int touches = 0, beneath = 0;
    // A full-canvas listener placed under the image. It returns true to accept touches, so a touch
    // let through by the image would be counted in beneath.
    auto under = engine::Rect::create(750, 1334);
    under->setAnchor(0, 0);
    under->addTouchListener([&](const engine::TouchEvent&) { return ++beneath, true; });
    root->insert(under);
    auto a = designImage::newImage({.group = root,
                                    .image = "GameResources/interface/star-on.png",
                                    .width = 48,
                                    .height = 45,
                                    .x = 100,
                                    .y = 100,
                                    .fillColor = designColor::red,
                                    .onTouch = [&](const engine::TouchEvent&) { ++touches; }});
    // Made without a group: an image can be loaded and measured before it has a parent. It also
    // has to reach the same path as the one written with GameResources/ in front.
    auto b = designImage::newImage({.image = "interface/star-on.png"});
    EXPECT_EQ(a->path(), "interface/star-on.png");
    EXPECT_TRUE(a->isLoaded() && b->isLoaded());
    EXPECT_EQ(a->fillColor(), designColor::red);
    EXPECT_GT(b->width(), 0); // size 0: the image's own size
    tap(100, 100);
    EXPECT_EQ(touches, 2); // began and ended, both consumed
    EXPECT_EQ(beneath, 0);
}

// With DebugVideo set, the handler is put off and not dropped: no tap is counted right after the
// touch, and one is counted 520 ms later, just over the half second.
TEST_F(ImageTest, ImageHandlersWaitHalfASecondWhileRecordingVideo) {
    DebugVideo = true;
    int taps = 0;
    designImage::newImage({.group = root,
                           .image = "interface/star-on.png",
                           .width = 100,
                           .height = 100,
                           .x = 375,
                           .y = 600,
                           .onTap = [&](const engine::TapEvent&) { ++taps; }});
    tap(375, 600);
    EXPECT_EQ(taps, 0);
    advance(520);
    EXPECT_EQ(taps, 1);
}

TEST_F(ImageTest, BackgroundCoversTheVisibleAreaTimesK) {
    // The visible area is set by hand, so the expected sizes do not depend on the window of the
    // fixture.
    designDisplay::screenFW = 750;
    designDisplay::screenFH = 1334;
    auto bg = designImage::backgrounImage({.group = root, .image = "background", .k = 1.04});
    EXPECT_EQ(bg->path(), "interface/background.jpg");
    // Cover takes the larger factor: 750 / 1440 = 0.5208 against 1334 / 2564 = 0.5203. The width
    // decides, and k comes on top: 750 * 1.04 = 780.
    EXPECT_NEAR(bg->width(), 780, 1e-9);
    EXPECT_NEAR(bg->height(), 2564 * 750.0 / 1440 * 1.04, 1e-9);
    EXPECT_NEAR(bg->height(), 1388.83, 0.01);
    EXPECT_DOUBLE_EQ(bg->x(), designDisplay::centerX);
    EXPECT_DOUBLE_EQ(bg->y(), designDisplay::centerY);
    // Without k the factor is 1, so the width is exactly that of the visible area.
    auto game = designImage::backgrounImage({.group = root, .image = "backgroundGame"});
    EXPECT_NEAR(game->width(), 750, 1e-9);
}

// The three shapes differ in the stroke they get from a colour alone: width 1 for a rectangle, 0
// for a rounded one, 4 for a circle. Sharing one default between them would change how existing
// screens look.
TEST_F(ImageTest, RectanglesAndCirclesTakeTheirDefaults) {
    auto r = designRect::newRect(
        {.group = root, .x = 10, .y = 20, .width = 30, .height = 40, .stroke = designColor::black});
    EXPECT_EQ(r->parent(), root.get());
    EXPECT_EQ(r->fillColor(), designColor::white);
    EXPECT_DOUBLE_EQ(r->anchorX(), 0.5);
    ASSERT_TRUE(r->stroke());
    EXPECT_DOUBLE_EQ(r->stroke()->width, 1);

    auto rr = designRect::newRoundedRect({.group = root,
                                          .width = 100,
                                          .height = 50,
                                          .anchorX = 0,
                                          .stroke = designColor::red,
                                          .cornerRadius = 12});
    EXPECT_DOUBLE_EQ(rr->cornerRadius(), 12);
    EXPECT_DOUBLE_EQ(rr->anchorX(), 0);
    ASSERT_TRUE(rr->stroke());
    EXPECT_EQ(rr->stroke()->color, designColor::red);
    EXPECT_DOUBLE_EQ(rr->stroke()->width, 0); // a colour without a width

    auto c = designRect::newCircle({.group = root, .stroke = designColor::green});
    EXPECT_DOUBLE_EQ(c->radius(), 10);
    ASSERT_TRUE(c->stroke());
    EXPECT_DOUBLE_EQ(c->stroke()->width, 4);
    // Without a stroke colour there is no stroke at all, so callers must test it before reading
    // its width.
    EXPECT_FALSE(designRect::newCircle({})->stroke());
}

TEST_F(ImageTest, CompositesPlaceTheImageAndTheTextSideBySide) {
    auto iw = designCustom::imageWithText({.group = root,
                                           .x = 300,
                                           .y = 400,
                                           .image = "interface/e_coin.png",
                                           .imageSize = {60, 50},
                                           .text = "250",
                                           .fontSize = 40});
    EXPECT_EQ(iw->parent(), root.get());
    // The image is placed by its centre: 60 wide at -30, it spans -60 to 0.
    EXPECT_DOUBLE_EQ(iw->image->x(), -30); // ends at the origin
    EXPECT_DOUBLE_EQ(iw->image->width(), 60);
    EXPECT_DOUBLE_EQ(iw->text->x(), 10);
    EXPECT_DOUBLE_EQ(iw->text->y(), -5);
    // The group's left edge is the image's, so adding the image width of 60 gives its right edge;
    // the text may not begin before it.
    EXPECT_GE(iw->text->contentBounds().xMin,
              iw->contentBounds().xMin + 60); // the text starts right of the image

    auto tw = designCustom::textWithImage({.group = root,
                                           .x = 300,
                                           .y = 600,
                                           .image = "interface/e_key.png",
                                           .imageSize = {40, 40},
                                           .text = "x10",
                                           .fontSize = 40,
                                           .fillColor = designColor::lightYellow});
    // The image's place depends on the measured text, so the width is read back here and not
    // written as a number that would change with the font.
    const double textWidth = tw->text->mainDesignText()->width();
    EXPECT_GT(textWidth, 0);
    // 20 is half the image's width of 40, which lets a centred image begin where the measured text
    // width ends.
    EXPECT_DOUBLE_EQ(tw->image->x(), textWidth + 20);
    EXPECT_EQ(tw->text->mainText->fillColor(), designColor::lightYellow);
    advance(20);
    app.drawNow();
    screenshot("composites");
}

} // namespace
