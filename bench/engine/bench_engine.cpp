// Engine figures, each beside a baseline measured in the same run:
//  - headless start to the first drawn frame, against opening the GL context and compiling shaders;
//  - CPU per frame (tree walk and batching, no GL) of a play-like scene, against filling the same
//    quads straight into a draw list; draw calls and vertices as counters;
//  - a frame where nothing changed, against one where something did (headless GL).
#include "engine/app.h"
#include "engine/display_objects.h"
#include "engine/engine.h"
#include "engine/scenegraph.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <benchmark/benchmark.h>

#include <filesystem>

using namespace engine;

namespace {

// Builds one play-like scene and times it in three settings: a full headless App from opening to
// first frame, a bare SceneGraph with fake resources, and an App kept open between frames.
// buildPlayScene supplies the same content to all of them, so their figures describe the same
// load. The two baselines do only part of that work, which makes the difference the interesting
// number. Pictures are painted under this folder on first use.
const std::string kRoot = "/tmp/kestrelle-bench-engine";

// The pictures and sprites the scene shows, painted once per run.
const std::string& resourceRoot() {
    // The function-local static runs the painting on the first call only; later calls return the
    // same path.
    static const std::string root = [] {
        const std::string dir = kRoot + "/res";
        std::filesystem::create_directories(dir);
        // The folder has to exist by now, since saving a PNG does not create it. A null rectangle
        // fills the whole surface, and alpha 255 makes the picture opaque.
        auto paint = [&](const std::string& name, int w, int h, Uint8 r, Uint8 g, Uint8 b) {
            SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
            SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, r, g, b, 255));
            IMG_SavePNG(s, (dir + "/" + name).c_str());
            SDL_FreeSurface(s);
        };
        // These pixel sizes match the widths and heights buildPlayScene asks for.
        paint("picture_0.png", 743, 442, 200, 120, 40);
        paint("picture_1.png", 743, 442, 40, 120, 200);
        paint("sprite.png", 60, 60, 250, 220, 40);
        return dir;
    }();
    return root;
}

// Asking for the configuration also paints the pictures if needed, so they exist before the App
// opens.
AppConfig headless() {
    return {.options = {.headless = true, .documents = kRoot + "/docs"}, .resourceRoot = resourceRoot()};
}

// Two clipped 743 × 442 pictures, 30 sprites, 200 particle-sized quads and 10 texts.
void buildPlayScene(Stage& stage, Resources& res) {
    // The insertion order counts: pictures first, then sprites, because BM_FrameCpu_PlayScene
    // picks its moving object by child index. The clips sit at y 330 and 800, a step of 470 for a
    // height of 442, so they leave a gap of 28.
    for (int p = 0; p < 2; ++p) {
        auto clip = Container::create(743, 442);
        clip->setPosition(375, 330 + p * 470);
        auto pic = Image::create(
            res, {.path = "picture_" + std::to_string(p) + ".png", .width = 743, .height = 442});
        clip->insert(pic);
        stage.insert(clip);
    }
    for (int i = 0; i < 30; ++i) {
        auto s = Image::create(res, {.path = "sprite.png", .width = 60, .height = 60});
        // Ten to a row: sprite 13 lands at x 30 + 3 * 70 = 240, y 1150 + 60 = 1210.
        s->setPosition(30 + (i % 10) * 70, 1150 + (i / 10) * 60);
        stage.insert(s);
    }
    auto particles = Group::create();
    for (int i = 0; i < 200; ++i) {
        auto q = Rect::create(8, 8);
        // The remainder scatters the quads down the height: number 37 gets y 1369 % 1334 = 35.
        q->setPosition(i * 3.7, (i * 37) % 1334);
        q->setBlendMode({BlendMode::Additive});
        particles->insert(q);
    }
    stage.insert(particles);
    for (int i = 0; i < 10; ++i) {
        // Each text is a different string, so no two ask for the same picture of a text.
        auto t = Text::create(res, {.text = "Text " + std::to_string(i), .fontSize = 30});
        t->setPosition(100 + i * 60, 60);
        stage.insert(t);
    }
}

// The App and Engine live inside the loop, so closing them is timed too. The engine is declared
// after the app it refers to and is therefore destroyed first.
void BM_StartToFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        App app(headless());
        if (!app.open()) state.SkipWithError(app.error().c_str());
        Engine engine(app);
        buildPlayScene(engine.stage(), app.resources());
        app.stepFrame(true);
        benchmark::DoNotOptimize(app.lastFrame().drawCalls);
    }
}
BENCHMARK(BM_StartToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

// Opens the same App but adds no engine, scene or frame; what BM_StartToFirstFrame takes beyond
// this is the cost of those.
void BM_Baseline_OpenContextAndShaders(benchmark::State& state) {
    for (auto _ : state) {
        App app(headless());
        if (!app.open()) state.SkipWithError(app.error().c_str());
        benchmark::DoNotOptimize(app.renderer().hasGL());
    }
}
BENCHMARK(BM_Baseline_OpenContextAndShaders)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FrameCpu_PlayScene(benchmark::State& state) {
    FakeResources res;
    SceneGraph graph;
    buildPlayScene(graph.stage(), res);
    DrawList list;
    size_t batches = 0;
    double t = 0;
    // The first sprite, as the two clipped pictures come before it in buildPlayScene.
    auto& mover = graph.stage().child(2);
    for (auto _ : state) {
        // `t` is both the sprite's x and the clock passed to the graph, one step further each
        // iteration.
        mover->setX(t); // one change a frame, as in play
        t += 1;
        graph.updateTweens(t);
        graph.enterFrame(t);
        list.clear();
        graph.draw(list, t);
        batches = list.batchCount();
        benchmark::DoNotOptimize(batches);
    }
    state.counters["drawCalls"] = static_cast<double>(batches);
    // The list still holds the last frame here, since clearing happens at the start of an
    // iteration.
    state.counters["vertices"] = static_cast<double>(list.vertices().size());
}
BENCHMARK(BM_FrameCpu_PlayScene)->Unit(benchmark::kMicrosecond);

void BM_Baseline_FillQuadsDirectly(benchmark::State& state) {
    DrawList list;
    const Affine m;
    for (auto _ : state) {
        list.clear();
        // One quad for each picture, sprite, particle and text, 242 in all. The first 32 (pictures
        // and sprites) use one texture handle and the rest another.
        for (int i = 0; i < 2 + 30 + 200 + 10; ++i)
            list.addQuad({.texture = static_cast<TextureHandle>(i < 32 ? 1 : 2)}, m, 0, 0, 8, 8, Color{});
        benchmark::DoNotOptimize(list.commands().data());
    }
}
BENCHMARK(BM_Baseline_FillQuadsDirectly)->Unit(benchmark::kMicrosecond);

// Members are destroyed in reverse order, so the mover and the engine go before the app. If the
// app fails to open, `engine` stays null and callers must check it before touching `mover`.
struct GlScene {
    App app{headless()};
    std::unique_ptr<Engine> engine;
    std::shared_ptr<Circle> mover;
    GlScene() {
        if (!app.open()) return;
        engine = std::make_unique<Engine>(app);
        buildPlayScene(engine->stage(), app.resources());
        mover = Circle::create(20);
        engine->stage().insert(mover);
        // Draws the new scene once, so the first timed frame does not include its initial draw.
        app.stepFrame(true);
    }
};

void BM_FrameStill(benchmark::State& state) {
    GlScene s;
    if (!s.engine) return state.SkipWithError("no GL");
    for (auto _ : state)
        s.app.stepFrame(true);
    // Shows the last frame's `drawn` value, for comparison with the one in BM_FrameChanged.
    state.counters["drawn"] = s.app.lastFrame().drawn;
}
BENCHMARK(BM_FrameStill)->Unit(benchmark::kMicrosecond);

void BM_FrameChanged(benchmark::State& state) {
    GlScene s;
    if (!s.engine) return state.SkipWithError("no GL");
    double x = 0;
    for (auto _ : state) {
        // The new position is set before the step, so every timed frame has a change to handle.
        // The scene is otherwise that of BM_FrameStill.
        s.mover->setX(x += 1);
        s.app.stepFrame(true);
    }
    state.counters["drawn"] = s.app.lastFrame().drawn;
    state.counters["drawCalls"] = s.app.lastFrame().drawCalls;
}
BENCHMARK(BM_FrameChanged)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
