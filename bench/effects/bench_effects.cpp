// CPU per frame of the effects: four emitters of 200 particles and three looping skeletons, as a
// busy screen of the game would have them. Each figure is also given as `framePct`, its part of
// the 16.7 ms frame (percent); one emitter alone is the baseline of the same run.
#include "engine/effects/emitter.h"
#include "engine/effects/skeleton.h"

#ifdef KESTRELLE_BENCH_DISPLAY
#include "engine/effects/effect_objects.h"
#include "engine/stage.h"
#endif

#include <benchmark/benchmark.h>

#include <chrono>

using namespace engine::effects;

namespace {

// Warms up emitters and skeletons, then times one simulated 60 Hz frame of them per benchmark
// iteration. Set-up runs before the clock starts, and setFigures turns the elapsed time into the
// shared figures once the loop has ended. Most benchmarks call the simulation and the quad or mesh
// building directly; with KESTRELLE_BENCH_DISPLAY defined, one more drives a similar load through
// a stage and its draw list. Time is in seconds for the direct calls and in milliseconds for the
// stage.
constexpr double frameSeconds = 1.0 / 60;

// Both kinds get every setting, so the two configurations differ in `type` alone.
EmitterConfig snow(bool radial) {
    EmitterConfig c;
    c.type = radial ? EmitterType::Radial : EmitterType::Gravity;
    c.maxParticles = 200;
    c.life = 2;
    c.lifeVar = 0.5f;
    c.speed = 80;
    c.speedVar = 20;
    c.angleVar = 3.14f;
    c.posVarX = 300;
    c.gravityY = -40;
    c.radialAccel = 10;
    c.tangentialAccel = 5;
    c.maxRadius = 100;
    c.minRadius = 10;
    c.rotatePerSecond = 1;
    c.startSize = 12;
    c.finishSize = 4;
    c.rotationEnd = 180;
    c.startColor = {1, 1, 1, 1};
    c.finishColor = {0.5f, 0.7f, 1, 0};
    return c;
}

// Emitters already at their steady 200 particles.
std::vector<ParticleEmitter> warmEmitters(int n) {
    std::vector<ParticleEmitter> out;
    for (int i = 0; i < n; ++i) {
        // Even indices give gravity emitters and odd ones radial, so four emitters are two of
        // each. The second argument runs from 1 to n, the same in every run.
        out.emplace_back(snow(i % 2 == 1), static_cast<uint64_t>(i + 1));
        // A single step of 3 s outlasts `life` plus `lifeVar` (2 + 0.5 s), which puts the start-up
        // phase before the timing.
        out.back().update(3);
    }
    return out;
}

std::shared_ptr<const SkeletonData> cursorData() {
    std::string dir = std::string(KESTRELLE_FIXTURES_DIR) + "/effects/scene/";
    auto r = loadSkeleton(dir + "cursor.json", dir + "cursor.atlas");
    // A fixture that fails to load ends the whole process here, before a null pointer can reach a
    // skeleton.
    if (!r.data) std::abort();
    return r.data;
}

using Clock = std::chrono::steady_clock;

// Items per second, and the per-frame time as a percentage of the 16.7 ms frame.
void setFigures(benchmark::State& state, double perFrameItems, Clock::time_point started) {
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * perFrameItems));
    // `started` must be taken just before the loop, because the whole span is divided by the
    // iterations. At 0.1 ms per iteration this gives 0.0001 / (1/60) * 100 = 0.6 percent.
    const double perIteration =
        std::chrono::duration<double>(Clock::now() - started).count() / state.iterations();
    state.counters["framePct"] = perIteration / frameSeconds * 100;
}

void BM_OneEmitter200(benchmark::State& state) {
    auto emitters = warmEmitters(1);
    std::vector<ParticleVertex> quads;
    const auto started = Clock::now();
    for (auto _ : state) {
        // Clearing keeps the vector's capacity, so later iterations reuse the memory instead of
        // timing its growth.
        quads.clear();
        emitters[0].update(frameSeconds);
        emitters[0].buildQuads(quads);
        benchmark::DoNotOptimize(quads.data());
    }
    // 200 is the configured `maxParticles`, not a count read back from the emitter.
    setFigures(state, 200, started);
}
BENCHMARK(BM_OneEmitter200);

void BM_FourEmitters200(benchmark::State& state) {
    auto emitters = warmEmitters(4);
    std::vector<ParticleVertex> quads;
    const auto started = Clock::now();
    for (auto _ : state) {
        quads.clear();
        for (auto& e : emitters) {
            e.update(frameSeconds);
            e.buildQuads(quads);
        }
        benchmark::DoNotOptimize(quads.data());
    }
    // 4 x 200 particles, so items per second compares directly with BM_OneEmitter200.
    setFigures(state, 800, started);
}
BENCHMARK(BM_FourEmitters200);

void BM_ThreeSkeletons(benchmark::State& state) {
    auto data = cursorData();
    // Each rig has its own pose and playback position; the loaded data is shared by all three.
    struct Rig {
        Skeleton skeleton;
        AnimationState anim;
    };
    std::vector<Rig> rigs;
    for (int i = 0; i < 3; ++i) {
        rigs.push_back({Skeleton(data), AnimationState(data)});
        rigs.back().anim.setAnimation(0, "tap", true);
        // Starts the rigs 0, 0.1 and 0.2 s into the loop, so they are not all at the same point of
        // the animation.
        rigs.back().anim.update(0.1f * static_cast<float>(i));
    }
    std::vector<SkeletonVertex> mesh;
    std::vector<SkeletonBatch> batches;
    const auto started = Clock::now();
    for (auto _ : state) {
        for (auto& r : rigs) {
            // The order matters: playback advances, its pose is applied to the skeleton, world
            // transforms follow from that pose, and the mesh is built from them.
            r.anim.update(static_cast<float>(frameSeconds));
            r.anim.apply(r.skeleton);
            r.skeleton.updateWorldTransform();
            r.skeleton.buildMesh(mesh, batches);
            benchmark::DoNotOptimize(mesh.data());
        }
    }
    setFigures(state, 3, started);
}
BENCHMARK(BM_ThreeSkeletons);

#ifdef KESTRELLE_BENCH_DISPLAY
// The whole CPU side of a frame on the display tree: frame updates and the draw-list walk.
void BM_FourEmittersThreeSkeletonsOnStage(benchmark::State& state) {
    engine::FakeResources res;
    auto stage = engine::Stage::create();
    std::string tex = std::string(KESTRELLE_FIXTURES_DIR) + "/effects/cursor_old.atlas"; // any existing file
    for (int i = 0; i < 4; ++i) {
        auto c = snow(i % 2 == 1);
        c.texturePath = tex;
        auto e = ParticleEmitterObject::create(res, c, static_cast<uint64_t>(i + 1));
        e->setPosition(100 + 150 * i, 300);
        stage->insert(e);
    }
    std::string dir = std::string(KESTRELLE_FIXTURES_DIR) + "/effects/scene/";
    for (int i = 0; i < 3; ++i) {
        auto s = SkeletonObject::create(res, {.json = dir + "cursor.json", .atlas = dir + "cursor.atlas"});
        s->setAnimation(0, "tap", true);
        s->setPosition(200 + 150 * i, 800);
        stage->insert(s);
    }
    // The stage clock is in milliseconds and must keep rising: the 180 warm-up frames bring it to
    // 3000 ms, the same 3 s as in warmEmitters, and the timed loop carries on from there.
    double now = 0;
    for (int i = 0; i < 180; ++i)
        stage->updateFrame(now += 1000.0 / 60); // steady state
    engine::DrawList list;
    const auto started = Clock::now();
    for (auto _ : state) {
        stage->updateFrame(now += 1000.0 / 60);
        list.clear();
        stage->draw(list, now);
        benchmark::DoNotOptimize(list.vertices().data());
    }
    // Items here are display objects, 4 emitters and 3 skeletons, so this rate does not compare
    // with the per-particle ones.
    setFigures(state, 7, started);
    // The list is cleared at the start of an iteration, not after it, so both counters describe
    // the last frame.
    state.counters["drawCalls"] = static_cast<double>(list.batchCount());
    state.counters["vertices"] = static_cast<double>(list.vertices().size());
}
BENCHMARK(BM_FourEmittersThreeSkeletonsOnStage);
#endif

} // namespace

BENCHMARK_MAIN();
