// The preload scene's two marks: the start runs once, at whichever of the model's loading and the
// background's fade ends last.
#include "screens_menu_support.h"

#include "GameViews/PreloadScene.h"

#include <fstream>
#include <string>

namespace {

using menu_test::MenuFixture;

class PreloadMarks : public MenuFixture {
protected:
    // Opens the preload scene; how long until it led on to the next scene (checked every 50 ms).
    double runUntilMenu(double maxMs) {
        EXPECT_TRUE(designScene::gotoScene({.name = "PreloadScene"}));
        const double t0 = app->nowMs();
        while (app->nowMs() - t0 < maxMs) {
            app->advance(50);
            if (currentScene() != "PreloadScene") return app->nowMs() - t0;
        }
        return -1;
    }
    // The start sends "App:Started" once.
    int startsSent() {
        std::ifstream in(documents / "analytics.jsonl");
        int n = 0;
        for (std::string line; std::getline(in, line);)
            n += line.find("App:Started") != std::string::npos ? 1 : 0;
        return n;
    }
};

TEST_F(PreloadMarks, LoadingDoneFirstStartsAtTheEndOfTheFade) {
    const double at = runUntilMenu(3000);
    // Android measures the screen after 700 ms, then the background fades in for 500 ms.
    EXPECT_GE(at, 1150);
    EXPECT_LE(at, 1600);
    app->advance(2000);
    EXPECT_EQ(currentScene(), "menu");
    EXPECT_EQ(topPanel::get()->panelType(), "menu");
    EXPECT_EQ(startsSent(), 1);
}

TEST_F(PreloadMarks, FadeDoneFirstStartsWhenLoadingEnds) {
    steer("consent", {"late", "2500"}); // a step of the loading chain answers late
    const double at = runUntilMenu(5000);
    EXPECT_GE(at, 2500);
    EXPECT_LE(at, 2700);
    app->advance(3000);
    EXPECT_EQ(currentScene(), "menu");
    EXPECT_EQ(startsSent(), 1);
}

} // namespace
