// The picture pair view played through the engine's input path: taps judged on the zone squares
// and the wrong-tap surface, found marks on both pictures, the pictures kept in step, taps off the
// zones ignored around a pinch, the zones' canvas positions at zoom and pan, the loupe hint and the
// bot's pick.
#include "GameModel/Preferences.h"
#include "play_views_fixture.h"

#include "GameViews/GameView.h"
#include "Utils/Design/designZoomContainer.h"

#include "engine/display_objects.h"
#include "engine/scenegraph.h"

#include <algorithm>
#include <cmath>

using namespace playviews;

namespace {

// The zones of picture 1 of the main sequence, as the content tool writes them.
const std::vector<std::array<double, 3>> pictureOneZones = {
    {118, 101, 70}, {-124, -88, 70}, {-200, 118, 70}, {106, -141, 70}, {-47, 133, 70}, {266, -103, 70}};

class PairView : public PlayViewsFixture {
protected:
    static constexpr double left = 375, top = 120; // where the stand-in scene puts the pair

    void SetUp() override {
        PlayViewsFixture::SetUp();
        scene.group->setPosition(left, top);
        gv = GameView::newGame({.gameScene = &scene});
        frameListener = eng->runtime().addEnterFrameListener([this](const engine::FrameEvent&) {
            if (gv) gv->onEnterFrame();
        });
    }
    void TearDown() override {
        eng->runtime().removeEnterFrameListener(frameListener);
        gv.reset();
        PlayViewsFixture::TearDown();
    }
    void start(const std::vector<std::array<double, 3>>& zones = pictureOneZones) {
        gv->startQuestion({.gameQuestion = questionWithZones(zones)});
        advance(20);
    }
    // A field point of the top (1) or bottom (2) picture on the canvas at scale 1, centred.
    static engine::Point at(int picture, double fx, double fy) {
        const double centreY = top + (picture == 1 ? 221 : 221 + 442 + 10);
        return {left + fx, centreY + fy};
    }
    void tapAt(const engine::Point& p) { tap(p.x, p.y); }
    void tapField(int picture, double fx, double fy) { tapAt(at(picture, fx, fy)); }
    // The last judged tap: the zone id for a right one, 0 for a wrong one, -1 for none.
    int lastAnswer(size_t before) const {
        if (scene.answers.size() == before) return -1;
        const auto& a = scene.answers.back();
        return a.isRight ? a.rightObject->id : 0;
    }
    void find(int id, bool bot = false) {
        gv->performAnswer(
            {.isRight = true, .rightObject = gv->zoom_1().rightObject(id), .player = gamePlayer(bot)});
    }
    std::vector<engine::NamedObject> wrongMarks() { return eng->graph().find("game.error"); }

    std::shared_ptr<GameView> gv;
    engine::ListenerId frameListener = 0;
};

TEST_F(PairView, LayoutStacksBothPicturesAndNamesThemForTheDriver) {
    start();
    const auto topPicture = eng->graph().find("game.top");
    const auto bottomPicture = eng->graph().find("game.bottom");
    ASSERT_EQ(topPicture.size(), 1u);
    ASSERT_EQ(bottomPicture.size(), 1u);
    EXPECT_NEAR(topPicture[0].x, left, 0.5);
    EXPECT_NEAR(topPicture[0].y, top + 221, 0.5);
    EXPECT_NEAR(bottomPicture[0].y, top + 673, 0.5);
    EXPECT_NEAR(topPicture[0].width, 743, 0.5);
    EXPECT_NEAR(topPicture[0].height, 442, 0.5);
    EXPECT_TRUE(topPicture[0].takesTaps);
}

// The wrong-tap surface takes taps at alpha 0: a frame draws each picture once and nothing else the
// size of a picture over it.
TEST_F(PairView, WrongTapSurfaceDrawsNothing) {
    start();
    app->drawNow();
    const auto& list = app->lastDrawList();
    int pictureSized = 0;
    for (const auto& c : list.commands()) {
        float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
        for (uint32_t k = 0; k < c.vertexCount; ++k) {
            const auto& v = list.vertices()[c.firstVertex + k];
            x0 = std::min(x0, v.x), x1 = std::max(x1, v.x), y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
        }
        if (std::fabs(x1 - x0 - 743) < 1 && std::fabs(y1 - y0 - 442) < 1) ++pictureSized;
    }
    EXPECT_EQ(pictureSized, 2) << "the two pictures";
    const size_t before = scene.answers.size();
    tapField(1, -300, 200);
    EXPECT_EQ(lastAnswer(before), 0) << "a tap beside the zones is still a wrong answer";
}

// Where a tap lands decides the answer: inside the square (corners included) of an unfound zone is
// right, anything else wrong; a zone without r has a 100 × 100 square.
TEST_F(PairView, TapsAreJudgedOnTheZoneSquares) {
    start({{118, 101, 70}, {-200, 50, 0}});
    struct Case {
        int picture;
        double fx, fy;
        int expected; // zone id, or 0 for wrong
    } cases[] = {
        {1, 118, 101, 1},           {1, 118 + 68, 101 - 68, 1}, // a corner of the square, outside the circle
        {2, 118 - 68, 101 + 68, 1}, {1, 118 + 73, 101, 0},      {1, -200 + 48, 50, 2},
        {2, -200, 50 - 48, 2},      {1, -200 + 53, 50, 0},      {2, 0, -150, 0},
    };
    for (const Case& c : cases) {
        const size_t before = scene.answers.size();
        tapField(c.picture, c.fx, c.fy);
        EXPECT_EQ(lastAnswer(before), c.expected)
            << "picture " << c.picture << " at " << c.fx << ", " << c.fy;
        advance(600); // the wrong marks go
    }
}

TEST_F(PairView, RightTapMarksBothPicturesAndTheFoundZoneThenAnswersWrong) {
    start();
    size_t before = scene.answers.size();
    tapField(2, 118, 101); // on the bottom picture
    ASSERT_EQ(lastAnswer(before), 1);
    find(1);
    for (GamePictureView* p : {&gv->zoom_1(), &gv->zoom_2()}) {
        const auto zone = p->rightObject(1);
        EXPECT_TRUE(zone->isFound());
        EXPECT_EQ(zone->foundBy, "player");
        EXPECT_EQ(zone->circle, nullptr) << "the circle shows when the ring starts, not at once";
    }
    advance(600);
    for (GamePictureView* p : {&gv->zoom_1(), &gv->zoom_2()}) {
        const auto circle = std::dynamic_pointer_cast<engine::Image>(p->rightObject(1)->circle);
        ASSERT_NE(circle, nullptr);
        EXPECT_NE(circle->path().find("circle.png"), std::string::npos);
        EXPECT_NEAR(circle->contentBounds().width(), 140, 1); // 2r, inside the picture
    }
    EXPECT_EQ(gv->zoom_1().getAnswered(false).size(), 5u);

    before = scene.answers.size();
    tapField(1, 118, 101); // the found zone again
    EXPECT_EQ(lastAnswer(before), 0);
    const auto marks = wrongMarks();
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_NEAR(marks[0].x, at(1, 118, 101).x, 7); // shaking
    EXPECT_NEAR(marks[0].y, at(1, 118, 101).y, 7);
    EXPECT_NEAR(marks[0].width, 75, 1);
    advance(600);
    EXPECT_TRUE(wrongMarks().empty()) << "the wrong mark goes after its shake";
}

TEST_F(PairView, WithReducedMotionTheWrongMarkFadesInPlaceOfTheShake) {
    preferences.setPreferences(Json{{"reducemotion", true}}, true);
    start();
    tapField(1, -300, 200);
    const auto spot = at(1, -300, 200);
    std::vector<double> alphas;
    for (int i = 0; i < 4; ++i) {
        advance(100);
        const auto marks = wrongMarks();
        ASSERT_EQ(marks.size(), 1u) << i;
        EXPECT_DOUBLE_EQ(marks[0].x, spot.x) << "still at " << i;
        EXPECT_DOUBLE_EQ(marks[0].y, spot.y) << "still at " << i;
        auto& stage = designScene::boundEngine().stage();
        for (size_t c = 0; c < stage.numChildren(); ++c)
            if (stage.child(c)->name() == "game.error") alphas.push_back(stage.child(c)->alpha());
    }
    EXPECT_TRUE(std::is_sorted(alphas.rbegin(), alphas.rend()) && alphas.front() > alphas.back() + 0.3)
        << alphas.front() << " to " << alphas.back();
    advance(200);
    EXPECT_TRUE(wrongMarks().empty());
    preferences.setPreferences(Json{{"reducemotion", false}}, true);
}

TEST_F(PairView, BotFindsDrawItsOwnCircleAndItsPickIsAlwaysUnfound) {
    start();
    for (int i = 0; i < 5; ++i) {
        const auto pick = gv->getFreeObject();
        ASSERT_NE(pick, nullptr);
        EXPECT_FALSE(pick->isFound());
        gv->performAnswer({.isRight = true, .rightObject = pick, .player = gamePlayer(true)});
        EXPECT_TRUE(gv->zoom_1().rightObject(pick->id)->isFound());
        EXPECT_TRUE(gv->zoom_2().rightObject(pick->id)->isFound());
    }
    advance(600);
    for (const auto& zone : gv->zoom_2().getAnswered(true)) {
        EXPECT_EQ(zone->foundBy, "bot");
        EXPECT_NE(std::dynamic_pointer_cast<engine::Image>(zone->circle)->path().find("circle-no.png"),
                  std::string::npos);
    }
    ASSERT_NE(gv->getFreeObject(), nullptr); // one left
    find(gv->zoom_1().getAnswered(false).front()->id);
    EXPECT_EQ(gv->getFreeObject(), nullptr);
}

// A still first finger lifted with the second is a tap on an empty spot: it counts for nothing
// until 50 ms after the pinch; the bottom picture follows the pinch from the next frame.
TEST_F(PairView, PinchZoomsBothPicturesAndCancelsTapsAroundIt) {
    start();
    const engine::Point c = at(1, 0, 0);
    const size_t before = scene.answers.size();
    pinch(c.x, c.y, 100, 200);
    EXPECT_EQ(scene.answers.size(), before) << "the lift that ended the pinch gave an answer";
    EXPECT_TRUE(wrongMarks().empty());
    advance(20);
    EXPECT_NEAR(gv->zoom_1().scale(), 2, 0.01);
    EXPECT_DOUBLE_EQ(gv->zoom_2().scale(), gv->zoom_1().scale());

    advance(60);
    tapField(1, -20, -200); // an empty spot at zoom 2, 60 ms and more after the pinch
    EXPECT_EQ(lastAnswer(before), 0);
}

TEST_F(PairView, PanningOnePicturePansTheOtherTheSameAmount) {
    start();
    pinch(at(2, 0, 0).x, at(2, 0, 0).y, 100, 300); // zoom the bottom one to 3
    advance(300);
    drag(at(2, 0, 0).x, at(2, 0, 0).y, at(2, 0, 0).x + 150, at(2, 0, 0).y + 60);
    advance(1500);
    const engine::Point a = gv->zoom_1().offset(), b = gv->zoom_2().offset();
    EXPECT_GT(b.x, 100);
    EXPECT_NEAR(a.x, b.x, 1e-6);
    EXPECT_NEAR(a.y, b.y, 1e-6);
    EXPECT_DOUBLE_EQ(gv->zoom_1().scale(), 3);
}

// The driver's zone positions are where the player sees the zones: tapping there finds them, at
// zoom and after a pan, on both pictures, and r grows with the zoom.
TEST_F(PairView, ZoneCanvasPositionsFollowZoomAndPan) {
    start();
    pinch(at(1, 0, 0).x, at(1, 0, 0).y, 100, 200);
    advance(300);
    drag(at(1, 0, 0).x, at(1, 0, 0).y, at(1, 0, 0).x - 120, at(1, 0, 0).y - 40);
    advance(1500);
    const double s = gv->zoom_1().scale();
    ASSERT_NEAR(s, 2, 0.01);

    Json play = {{"zones", Json::array({{{"id", 1}, {"r", 70}}, {{"id", 2}, {"r", 70}}})}};
    gv->extendPlayState(play);
    const Json& z1 = play["zones"][0];
    EXPECT_NEAR(z1["r"].get<double>(), 140, 0.5);
    EXPECT_NEAR(z1["b"]["y"].get<double>() - z1["a"]["y"].get<double>(), 452, 0.5);
    EXPECT_NEAR(z1["b"]["x"].get<double>(), z1["a"]["x"].get<double>(), 0.5);
    // Offsets of the centre times the scale from the viewport's centre plus the pan.
    const engine::Point off = gv->zoom_1().offset();
    EXPECT_NEAR(z1["a"]["x"].get<double>(), left + off.x + 118 * s, 0.5);
    EXPECT_NEAR(z1["a"]["y"].get<double>(), top + 221 + off.y + 101 * s, 0.5);

    size_t before = scene.answers.size();
    tap(z1["b"]["x"].get<double>() + 120, z1["b"]["y"].get<double>() - 120); // in the scaled square
    EXPECT_EQ(lastAnswer(before), 1);
    before = scene.answers.size();
    tap(z1["a"]["x"].get<double>() + 150, z1["a"]["y"].get<double>()); // just outside it
    EXPECT_EQ(lastAnswer(before), 0);
}

TEST_F(PairView, WithTouchOffNeitherPicturePansNorAnswersOffTheZones) {
    start();
    pinch(at(1, 0, 0).x, at(1, 0, 0).y, 100, 200);
    advance(300);
    gv->enableTouchIteraction(false);
    const engine::Point before = gv->zoom_1().offset();
    drag(at(1, 0, 0).x, at(1, 0, 0).y, at(1, 0, 0).x + 150, at(1, 0, 0).y);
    pinch(at(2, 0, 0).x, at(2, 0, 0).y, 100, 300);
    advance(500);
    EXPECT_NEAR(gv->zoom_1().offset().x, before.x, 1e-6);
    EXPECT_NEAR(gv->zoom_1().scale(), 2, 0.01);
    const size_t answers = scene.answers.size();
    tapField(2, -20, -200); // no zone there at zoom 2
    EXPECT_EQ(scene.answers.size(), answers);
    gv->enableTouchIteraction(true);
    drag(at(1, 0, 0).x, at(1, 0, 0).y, at(1, 0, 0).x + 150, at(1, 0, 0).y);
    advance(500);
    EXPECT_GT(gv->zoom_1().offset().x, before.x + 50);
}

TEST_F(PairView, LoupePointsAtOneUnfoundZoneOnBothPicturesUntilTheNextFind) {
    start();
    ASSERT_TRUE(gv->canPerformLoupe().value);
    ASSERT_TRUE(gv->performLoupe());
    const auto hinted = [&](GamePictureView& p) -> int {
        for (const auto& [id, zone] : p.rightObjects())
            if (p.isHintShowing() && p.hintView()->parent() == zone->group.get()) return id;
        return 0;
    };
    const int id = hinted(gv->zoom_1());
    ASSERT_NE(id, 0);
    EXPECT_EQ(hinted(gv->zoom_2()), id);
    EXPECT_FALSE(gv->canPerformLoupe().value) << "a second hint while one shows";
    EXPECT_FALSE(gv->performLoupe());

    const size_t before = scene.answers.size();
    tapField(1, -300, 200); // wrong taps leave it
    EXPECT_EQ(lastAnswer(before), 0);
    EXPECT_TRUE(gv->zoom_1().isHintShowing());
    find(id == 1 ? 2 : 1); // any right answer hides it
    EXPECT_FALSE(gv->zoom_1().isHintShowing());
    EXPECT_FALSE(gv->zoom_2().isHintShowing());

    for (const auto& zone : gv->zoom_1().getAnswered(false))
        find(zone->id);
    EXPECT_FALSE(gv->canPerformLoupe().value);
    EXPECT_FALSE(gv->performLoupe());
}

// At zoom 3 and panned away, the hint brings its zone back to where it shows at scale 1, and the
// cursor keeps its size on screen and faces the zone from the picture's centre side.
TEST_F(PairView, LoupeBringsItsZoneIntoViewAtAnyZoom) {
    start({{266, -103, 70}});
    pinch(at(1, 0, 0).x, at(1, 0, 0).y, 100, 400);
    advance(300);
    drag(at(1, 0, 0).x, at(1, 0, 0).y, at(1, 0, 0).x + 200, at(1, 0, 0).y + 100);
    advance(1500);
    ASSERT_DOUBLE_EQ(gv->zoom_1().scale(), 3);
    ASSERT_TRUE(gv->performLoupe());
    advance(2000);
    for (int picture : {1, 2}) {
        GamePictureView& p = picture == 1 ? gv->zoom_1() : gv->zoom_2();
        const engine::Point pos = p.rightObject(1)->getPosition();
        EXPECT_NEAR(pos.x, at(picture, 266, -103).x, 1) << picture;
        EXPECT_NEAR(pos.y, at(picture, 266, -103).y, 1) << picture;
        EXPECT_NEAR(p.hintView()->xScale() * p.scale(), 1, 1e-9);
        EXPECT_LT(p.hintView()->x(), 0) << "toward the centre from a zone on the right";
        EXPECT_GT(p.hintView()->y(), 0) << "toward the centre from a zone above it";
    }
}

// The cursor stands 20 points from its zone toward the picture's centre and is mirrored to face it.
TEST_F(PairView, LoupeCursorFacesItsZoneFromTheCentreSide) {
    start({{150, -100, 60}, {-150, -100, 60}, {150, 100, 60}, {-150, 100, 60}});
    std::vector<int> hintedIds;
    for (int round = 0; round < 4; ++round) {
        ASSERT_TRUE(gv->performLoupe());
        GamePictureView& p = gv->zoom_2();
        const auto& hint = p.hintView();
        const auto zone = std::find_if(p.rightObjects().begin(), p.rightObjects().end(), [&](const auto& e) {
                              return hint->parent() == e.second->group.get();
                          })->second;
        ASSERT_EQ(hint->numChildren(), 1u);
        const auto& cursor = hint->child(0);
        EXPECT_EQ(hint->x(), zone->x > 0 ? -20 : 20);
        EXPECT_EQ(hint->y(), zone->y > 0 ? -20 : 20);
        EXPECT_EQ(cursor->xScale() < 0, zone->x > 0) << zone->id;
        EXPECT_EQ(cursor->yScale() < 0, zone->y > 0) << zone->id;
        EXPECT_NEAR(std::abs(cursor->xScale()), 0.5, 1e-9);
        hintedIds.push_back(zone->id);
        find(zone->id);
    }
    std::sort(hintedIds.begin(), hintedIds.end());
    EXPECT_EQ(hintedIds, (std::vector<int>{1, 2, 3, 4})) << "each loupe points at a zone still unfound";
}

TEST_F(PairView, ScreenshotShowsAFoundMarkAndAWrongMark) {
    start();
    tapField(1, 118, 101);
    find(1);
    advance(700);
    tapField(2, -300, 180);
    advance(100); // mid-shake
    const auto path = shot("pair_view_marks.png");
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_NE(gv->zoom_1().rightObject(1)->circle, nullptr);
    EXPECT_NE(gv->zoom_2().rightObject(1)->circle, nullptr);
    EXPECT_EQ(wrongMarks().size(), 1u);
}

} // namespace
