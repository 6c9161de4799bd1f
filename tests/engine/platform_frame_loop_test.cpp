// The frame loop on virtual time: the order of a frame's steps, exact frame counts, timers that
// sleep through a suspension, system events on quit, drawing only what changed, and a steady frame
// that allocates nothing.
#include "engine/app.h"
#include "engine/display_objects.h"
#include "engine/engine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

using namespace engine;

// Counts allocations made while `g_counting` is set (this test program only; the sanitizer build
// keeps its own allocator).
static std::atomic<bool> g_counting{false};
static std::atomic<long> g_allocations{0};

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kCountsAllocations = false;
#else
constexpr bool kCountsAllocations = true;
void* operator new(std::size_t n) {
    if (g_counting) ++g_allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#endif

namespace {

struct Recorder final : FrameClient {
    std::vector<std::string> steps;
    bool dirty = false;
    int draws = 0;
    void input(const InputEvent& e) override {
        steps.push_back(e.kind == InputEvent::Kind::Key ? "key" : "touch");
    }
    void updateTweens(double) override { steps.push_back("tweens"); }
    void enterFrame(double) override { steps.push_back("enterFrame"); }
    bool needsRedraw() override { return dirty; }
    bool animating() const override { return false; }
    void draw(DrawList& out, double) override {
        ++draws;
        dirty = false;
        out.addQuad({}, Affine{}, 0, 0, 10, 10, Color{});
    }
    std::vector<NamedObject> find(const std::string&) override { return {}; }
    std::vector<NamedObject> controls() override { return {}; }
    std::vector<ShownText> texts() override { return {}; }
};

AppConfig headless() {
    return {.options = {.headless = true, .documents = KESTRELLE_TEST_OUTPUT_DIR "/frame_loop"}};
}

} // namespace

TEST(FrameLoop, EachFrameRunsInputThenTimersThenTweensThenEnterFrame) {
    App app(headless());
    Recorder r;
    app.setClient(&r);
    app.timers().add({.delayMs = 10, .onComplete = [&](const TimerEvent&) { r.steps.push_back("timer"); }});
    app.postInput(InputEvent::touch(InputPhase::Began, 1, 5, 5));
    app.stepFrame(false);
    EXPECT_EQ(r.steps, (std::vector<std::string>{"touch", "timer", "tweens", "enterFrame"}));

    // Input posted by a listener waits for the next frame.
    r.steps.clear();
    app.postInput(InputEvent::backKey());
    app.stepFrame(false);
    EXPECT_EQ(r.steps.front(), "key");
}

TEST(FrameLoop, AdvanceRunsExactFramesAndEveryDueTimer) {
    App app(headless());
    Recorder r;
    app.setClient(&r);
    int fired = 0;
    app.timers().add({.delayMs = 100, .iterations = -1, .onComplete = [&](const TimerEvent&) { ++fired; }});
    app.advance(1000);
    EXPECT_EQ(std::count(r.steps.begin(), r.steps.end(), "tweens"), 60);
    EXPECT_NEAR(app.nowMs(), 1000, 1e-6);
    EXPECT_EQ(fired, 10);
    app.advance(10); // less than a frame: kept for later
    EXPECT_NEAR(app.nowMs(), 1000, 1e-6);
    app.advance(10);
    EXPECT_NEAR(app.nowMs(), 1000 + 1000.0 / 60, 1e-6);
}

TEST(FrameLoop, SuspendStopsTimersAndFramesAndQuitSuspendsFirst) {
    App app(headless());
    Recorder r;
    app.setClient(&r);
    std::vector<SystemEvent> events;
    app.onSystemEvent([&](SystemEvent e) { events.push_back(e); });
    int fired = 0;
    app.timers().add({.delayMs = 500, .onComplete = [&](const TimerEvent&) { ++fired; }});
    app.start();
    app.advance(300);
    app.suspend();
    r.steps.clear();
    app.advance(5000);
    EXPECT_EQ(fired, 0) << "no timer fires in the background";
    EXPECT_TRUE(r.steps.empty()) << "no frames run in the background";
    app.resume();
    app.advance(150);
    EXPECT_EQ(fired, 0) << "the timer kept its remaining 200 ms";
    app.advance(100);
    EXPECT_EQ(fired, 1);
    app.quit();
    app.quit();
    EXPECT_EQ(events, (std::vector<SystemEvent>{SystemEvent::Start, SystemEvent::Suspend, SystemEvent::Resume,
                                                SystemEvent::Suspend, SystemEvent::Exit}));
    EXPECT_TRUE(app.hasQuit());

    // A request to end from the app goes the same way on the next frame.
    App other(headless());
    std::vector<SystemEvent> ev2;
    other.onSystemEvent([&](SystemEvent e) { ev2.push_back(e); });
    other.start();
    other.native().requestExit();
    other.advance(100);
    EXPECT_EQ(ev2, (std::vector<SystemEvent>{SystemEvent::Start, SystemEvent::Suspend, SystemEvent::Exit}));
}

TEST(FrameLoop, OnlyChangedFramesAreDrawnAndASteadyFrameAllocatesNothing) {
    App app(headless());
    ASSERT_TRUE(app.open()) << app.error();
    Engine engine(app);
    // A small scene of the usual kinds: shapes, an image-less texture quad, text, a clip.
    auto clip = Container::create(300, 200);
    clip->setPosition(375, 400);
    for (int i = 0; i < 20; ++i) {
        auto r = Rect::create(40, 40);
        r->setPosition(-140 + i * 14, 0);
        clip->insert(r);
    }
    engine.stage().insert(clip);
    auto text = Text::create(app.resources(), {.text = "Kestrelle", .fontSize = 40});
    text->setPosition(375, 100);
    engine.stage().insert(text);
    auto moving = Circle::create(30);
    engine.stage().insert(moving);

    app.stepFrame(true);
    EXPECT_TRUE(app.lastFrame().drawn);
    EXPECT_GT(app.lastFrame().drawCalls, 0);
    app.stepFrame(true);
    EXPECT_FALSE(app.lastFrame().drawn) << "nothing changed";

    if (!kCountsAllocations) GTEST_SKIP() << "allocations are counted outside the sanitizer build";
    // Warm up with a moving object so every buffer has grown, then count.
    for (int i = 0; i < 3; ++i) {
        moving->setX(100 + i);
        app.stepFrame(true);
    }
    g_allocations = 0;
    g_counting = true;
    {
        std::vector<int> probe(64); // the counter itself must see allocations
        probe[0] = 1;
        EXPECT_EQ(g_allocations.load(), 1);
    }
    g_allocations = 0;
    for (int i = 0; i < 10; ++i) {
        moving->setX(200 + i);
        app.stepFrame(true);
    }
    g_counting = false;
    EXPECT_TRUE(app.lastFrame().drawn);
    EXPECT_EQ(g_allocations.load(), 0) << "allocations in 10 drawn frames of a steady scene";
}

TEST(FrameLoop, TheWallClockStartsAtTheChosenMomentOnVirtualAndRealTime) {
    AppConfig shifted = headless();
    shifted.options.time = 1800000000;
    App virtualTime(shifted);
    EXPECT_TRUE(virtualTime.usesVirtualTime());
    virtualTime.advance(2500);
    EXPECT_EQ(virtualTime.clock().epochSeconds(), 1800000002);

    shifted.options.headless = false; // a window run, not opened here
    App realTime(shifted);
    EXPECT_FALSE(realTime.usesVirtualTime());
    EXPECT_NEAR(static_cast<double>(realTime.clock().epochSeconds()), 1800000000, 1);
}
