/*
 * Builds one scene with text, images, clipping, a tween, a button and a scrolling list, and hooks
 * it into the engine. install paints the picture first, because the scene factory captures its
 * path, then registers the factory, a back key listener and a state provider, and goes to the
 * scene last. Touch handlers and the back key listener raise the caller's Counters, and the state
 * provider reads the same object. All of them hold it by reference, so it must outlive these
 * callbacks.
 */
#include "showcase_scene.h"

#include "engine/display_objects.h"
#include "engine/easing.h"
#include "engine/widgets.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstdio>

namespace showcase {

using namespace engine;

namespace {

// The showcase ships no files: it paints its picture into the temporary folder at start.
std::string paintChecker(const std::string& folder) {
    const std::string path = folder + "/showcase_checker.png";
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 160, 160, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return {};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            SDL_Rect r{x * 40, y * 40, 40, 40};
            const bool dark = (x + y) % 2 == 0;
            SDL_FillRect(s, &r,
                         SDL_MapRGBA(s->format, dark ? 40 : 250, dark ? 110 : 200, dark ? 200 : 60, 255));
        }
    // The result is kept until the surface is freed, so a failed save releases it too; the caller
    // then gets an empty path, which install tests for.
    const bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok ? path : std::string();
}

std::shared_ptr<Text> label(Resources& res, const std::string& text, double size, double x, double y) {
    auto t = Text::create(res, {.text = text, .fontSize = size});
    t->setPosition(x, y);
    return t;
}

class ShowcaseScene final : public Scene {
public:
    ShowcaseScene(Engine& e, Counters& c, std::string image)
        : engine_(e), counters_(c), image_(std::move(image)) {}

    void create(const SceneEvent&) override {
        Resources& res = engine_.resources();
        const GroupPtr& v = view();

        auto bg = Rect::create(750, 1334);
        bg->setPosition(375, 667);
        bg->setGradient(Gradient{{0.10f, 0.14f, 0.32f, 1}, {0.02f, 0.03f, 0.08f, 1}});
        v->insert(bg);

        auto title = label(res, "Engine showcase", 56, 375, 90);
        title->setName("showcase.title");
        title->setFillColor(1, 0.85f, 0.3f);
        v->insert(title);
        auto wrapped = Text::create(
            res, {.text = "Grüße — UTF-8 text, wrapped in a box of 600 units and centred on each line.",
                  .fontSize = 28,
                  .width = 600,
                  .align = TextAlign::Center});
        wrapped->setPosition(375, 220);
        v->insert(wrapped);

        // A group of images: plain, rotated and tinted, and greyscale.
        auto images = Group::create();
        images->setName("showcase.images");
        images->setPosition(375, 380);
        for (int i = 0; i < 3; ++i) {
            auto img = Image::create(res, {.path = image_, .width = 120, .height = 120});
            // Offsets of -200, 0 and 200 from the group's origin at x = 375 put the pictures at
            // 175, 375 and 575 in the view.
            img->setPosition(-200 + i * 200, 0);
            if (i == 1) {
                img->setRotation(20);
                img->setFillColor(1, 0.6f, 0.6f);
            }
            if (i == 2) img->setFillEffect("greyscale");
            images->insert(img);
        }
        v->insert(images);

        // A clipping container with a picture sliding back and forth inside it.
        auto clip = Container::create(400, 140);
        clip->setName("showcase.clip");
        clip->setPosition(375, 560);
        auto frame = Rect::create(400, 140);
        frame->setFillColor(0.2f, 0.8f, 0.4f);
        clip->insert(frame);
        auto slider = Image::create(res, {.path = image_, .width = 240, .height = 240});
        slider->setName("showcase.slider");
        // At -120 the 240 wide picture spans -240 to 0, so the container, whose left edge is at
        // -200, cuts off 40 units; the tween's end mirrors this on the right.
        slider->setPosition(-120, 0);
        clip->insert(slider);
        v->insert(clip);
        // Each round eases x from -120 to 120 in 1500 ms, then begins at -120 again. The handle is
        // dropped: the tween holds the slider weakly and stops once the slider is destroyed.
        engine_.transitions().to(
            slider, {.time = 1500, .transition = easing::inOutQuad, .x = 120.0, .iterations = -1});

        // A button that counts its taps.
        auto face = RoundedRect::create(300, 90, 24);
        face->setFillColor(0.95f, 0.45f, 0.15f);
        auto over = RoundedRect::create(300, 90, 24);
        over->setFillColor(0.75f, 0.3f, 0.05f);
        auto button = Button::create(
            {.width = 300,
             .height = 90,
             .defaultFace = face,
             .overFace = over,
             .onRelease = [this](const TouchEvent&) {
                 // buttonLabel_ is set after this handler is made, but is read through `this` only
                 // on a release; the scene must therefore live as long as the button can be
                 // touched.
                 ++counters_.buttonTaps;
                 buttonLabel_->setText("Taps: " + std::to_string(counters_.buttonTaps));
                 engine_.app().print("showcase: button tapped " + std::to_string(counters_.buttonTaps));
                 return true;
             }});
        button->setName("showcase.button");
        button->setPosition(375, 720);
        buttonLabel_ = label(res, "Taps: 0", 40, 0, 0);
        button->insert(buttonLabel_);
        v->insert(button);

        // A scroll view of rows; each row is a button that a drag hands over to the list.
        auto list =
            ScrollView::create({.width = 600, .height = 400, .backgroundColor = {0.9f, 0.9f, 0.95f, 1}});
        list->setName("showcase.scroll");
        list->setPosition(375, 1030);
        for (int i = 1; i <= 12; ++i) {
            auto rowFace = Rect::create(580, 70);
            rowFace->setFillColor(i % 2 ? 0.3f : 0.4f, 0.5f, 0.8f);
            // The list owns its rows and each row owns its handler, so a shared pointer here would
            // form a ring that keeps the list alive for good.
            std::weak_ptr<ScrollView> weakList = list;
            auto row =
                Button::create({.width = 580,
                                .height = 70,
                                .defaultFace = rowFace,
                                .onEvent = [this, i, weakList](const TouchEvent& e) {
                                    auto l = weakList.lock();
                                    // Only vertical travel of more than 10 units hands the touch
                                    // over: from 900, a move to 910 stays with the row and 911
                                    // scrolls the list. The row then gets `cancelled` instead of
                                    // Ended, so such a drag adds no tap.
                                    if (e.phase == TouchPhase::Moved && l && std::abs(e.y - e.yStart) > 10) {
                                        l->takeFocus(e);
                                    } else if (e.phase == TouchPhase::Ended) {
                                        ++counters_.rowTaps;
                                        counters_.lastRow = i;
                                        // Standard output on purpose: the driver must keep it
                                        // out of its answers and in the printed lines.
                                        std::printf("showcase: row %d\n", i);
                                    }
                                    return true;
                                }});
            row->setName("showcase.row." + std::to_string(i));
            // Positions count from the content's top-left corner, so x = 300 is the middle of 600.
            // Row 1 covers y 10 to 80, row 2 covers 90 to 160, and row 12 ends at 960, well past
            // the 400 high viewport, so there is something to scroll.
            row->setPosition(300, 45 + (i - 1) * 80);
            row->insert(label(res, "Row " + std::to_string(i), 30, 0, 0));
            list->insert(row);
        }
        v->insert(list);
    }

private:
    Engine& engine_;
    Counters& counters_;
    std::string image_;
    std::shared_ptr<Text> buttonLabel_;
};

} // namespace

bool install(Engine& engine, Counters& counters, const std::string& imageFolder) {
    const std::string image = paintChecker(imageFolder);
    // A failed picture only warns: the scene is still registered, with an empty path, and the
    // result of install depends on gotoScene alone.
    if (image.empty()) engine.app().print("WARNING: showcase: cannot paint its picture; images stay empty");
    // The path is captured by value because the local string ends with install, while the factory
    // is kept for later.
    engine.scenes().registerScene("showcase", [&engine, &counters, image] {
        return std::make_shared<ShowcaseScene>(engine, counters, image);
    });
    engine.runtime().addBackKeyListener([&engine, &counters] {
        ++counters.backKeys;
        engine.app().print("showcase: back key");
        return true;
    });
    engine.app().addStateProvider([&counters](nlohmann::json& s) {
        s["showcase"] = {{"buttonTaps", counters.buttonTaps},
                         {"rowTaps", counters.rowTaps},
                         {"lastRow", counters.lastRow},
                         {"backKeys", counters.backKeys}};
    });
    return engine.scenes().gotoScene("showcase");
}

} // namespace showcase
